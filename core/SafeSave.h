// Saving a file so that no failure leaves a cut or emptied file behind: the new content is
// written to a temporary file beside the old one, flushed to the disk, and only then put
// in the old one's place. A full disk, a read-only folder or a killed process leave the
// old file as it was.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace safesave {

enum class Links {
    // A symbolic link keeps pointing where it did; the file it names gets the new content.
    // For names the user chose.
    Follow,
    // The name itself gets the new file: a symbolic link there is replaced, its target is
    // never written. For fixed names in folders others may write to.
    Replace,
};

class SafeSaveFile {
public:
    explicit SafeSaveFile(const QString& path, Links links = Links::Follow);
    ~SafeSaveFile();  // an uncommitted temporary file is removed
    SafeSaveFile(const SafeSaveFile&) = delete;
    SafeSaveFile& operator=(const SafeSaveFile&) = delete;

    // Creates the temporary file; false (with ErrorString) when that is impossible. Temporary
    // files that killed saves of the same name left behind are removed first. A target that
    // is no file (see TargetRefusal) is refused; with Links::Replace it is replaced instead.
    bool Open();
    // Where the content goes between Open and Commit.
    QFile& Device() { return m_file; }
    // Puts the new file in place; false (with ErrorString) when anything on the way failed,
    // and then the old file is untouched.
    bool Commit();

    // After Open: whether a file of that name stands there and a Commit would replace it.
    // The caller may then leave the save uncommitted, which keeps that file as it was.
    bool ReplacesFile() const { return m_replaces; }

    QString FileName() const { return m_path; }
    QString ErrorString() const { return m_error; }

private:
    void Discard();
    bool Fail(const QString& reason);

    QString m_path;
    Links m_links;
    QString m_target;     // the file that is replaced
    QString m_temporary;  // empty when writing straight to a device
    int m_fd = -1;
    QFile m_file;
    QString m_error;
    bool m_open = false;
    bool m_replaces = false;
};

// Writes bytes as the whole new content of path; on failure error (when given) says why.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
               Links links = Links::Follow);

// Why a save to path would be refused before anything is written: a pipe, a socket or a
// device other than /dev/null and /dev/full stands there (a pipe would wait for a reader
// without end). Empty when the save may go ahead; the save itself checks again.
QString TargetRefusal(const QString& path, Links links = Links::Follow);

// The message for a save that failed: the file's name and the reason, and, when a file of
// that name exists, that it was kept.
QString FailureText(const QString& path, const QString& reason);

// Makes a folder and the missing folders above it. False, with the reason (when given), when
// something other than a folder stands in the way ("..." is not a folder) or a folder cannot
// be made (the folder "..." could not be made (the system's reason)).
bool MakeFolder(const QString& folder, QString* reason = nullptr);

}  // namespace safesave
