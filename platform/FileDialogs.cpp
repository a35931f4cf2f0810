// Open and save dialogs over QFileDialog.
#include "platform/FileDialogs.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QQueue>
#include <QStyle>

namespace platform {

namespace {

struct Answer {
    bool cancel = true;
    QString name;
    int filterIndex = 0;
};

struct SeamState {
    bool recording = false;
    QQueue<Answer> answers;
    QList<FileDialogRequest> requests;
};

SeamState& seam()
{
    static SeamState s;
    return s;
}

struct FilterEntry {
    QString description;
    QStringList patterns;
};

QList<FilterEntry> parseFilter(const QString& filter)
{
    QList<FilterEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        FilterEntry e;
        e.description = parts[i];
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            e.patterns << p.trimmed();
        entries << e;
    }
    return entries;
}

// A proposed name with a folder starts there; otherwise the dialog starts in InitialDir.
QString startDir(const QString& proposed, const QString& initialDir)
{
    if (proposed.contains(QLatin1Char('/')))
        return QFileInfo(proposed).path();
    return initialDir;
}

// Tells a listed file's icon and type from its name and from what the folder listing
// already knows of it (folder, file, link), without opening it. The usual provider reads
// a file to guess its type, and some files never answer a read: under /proc the kernel
// log waits for its next line. The dialog's listing asks on the program's own thread, so
// one such read would stop the whole program for good.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider()
        : m_folderLink(QApplication::style()->standardIcon(QStyle::SP_DirLinkIcon)),
          m_fileLink(QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon))
    {
        // A folder's own icon would be read from a file inside it.
        setOptions(DontUseCustomDirectoryIcons);
        // Made once here: the listing also asks from a thread of its own, where the style
        // must not be used.
        m_drive = QFileIconProvider::icon(Drive);
        m_folder = QFileIconProvider::icon(Folder);
        m_file = QFileIconProvider::icon(File);
    }

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return m_drive;
        if (info.isDir())
            return info.isSymLink() ? m_folderLink : m_folder;
        return info.isSymLink() ? m_fileLink : m_file;
    }

    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QStringLiteral("Drive");
        if (info.isDir())
            return QStringLiteral("Folder");
        if (info.isFile()) {
            const QList<QMimeType> byName = m_mimes.mimeTypesForFileName(info.fileName());
            if (!byName.isEmpty())
                return byName.constFirst().comment().isEmpty() ? byName.constFirst().name()
                                                               : byName.constFirst().comment();
            return QStringLiteral("File");
        }
        // Pipes, devices and sockets, and links that lead nowhere.
        return info.isSymLink() ? QStringLiteral("Shortcut") : QStringLiteral("Special file");
    }

private:
    QMimeDatabase m_mimes;
    QIcon m_drive, m_folder, m_file, m_folderLink, m_fileLink;
};

}  // namespace

QString TFileDialog::QtFilter(const QString& filter)
{
    QStringList out;
    for (const FilterEntry& e : parseFilter(filter)) {
        QStringList patterns;
        for (const QString& p : e.patterns) {
            for (const QString& v : {p, p.toLower(), p.toUpper()}) {
                if (!patterns.contains(v))
                    patterns << v;
            }
        }
        out << e.description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString TFileDialog::WithExtension(const QString& path, const QString& filter, int filterIndex,
                                   const QString& defaultExt)
{
    if (defaultExt.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    QString ext = defaultExt;
    const QList<FilterEntry> entries = parseFilter(filter);
    if (filterIndex >= 1 && filterIndex <= entries.size()) {
        const QStringList& ps = entries[filterIndex - 1].patterns;
        if (ps.size() == 1 && ps[0].startsWith(QLatin1String("*."))) {
            const QString candidate = ps[0].mid(2);
            if (!candidate.isEmpty() && !candidate.contains(QLatin1Char('*')) && !candidate.contains(QLatin1Char('?')))
                ext = candidate;
        }
    }
    return path + QLatin1Char('.') + ext;
}

bool TFileDialog::Execute(QWidget* parent)
{
    // Asked again with the name it would have written when the user declines to replace it.
    QString proposed = FileName;
    int index = FilterIndex;
    for (;;) {
        QString chosen;
        if (!Show(parent, proposed, index, chosen))
            return false;
        // The name is complete only with its extension, and that is the file the command
        // writes: the question about replacing it has to name that one.
        QString final = WithExtension(chosen, Filter, index, DefaultExt);
        // An open takes a file that is there under the name as typed when none is there with
        // the extension: the command then says what it makes of that name.
        if (m_kind == Kind::Open && final != chosen && !QFileInfo::exists(final) && QFileInfo::exists(chosen))
            final = chosen;
        // Only a data file is replaced: a folder, a pipe, a socket or a device of that name is
        // refused by the save, which says so, so asking about replacing it would mislead.
        const QFileInfo existing(final);
        if (m_kind == Kind::Save && OverwritePrompt && existing.isFile() && !ConfirmReplace(final)) {
            proposed = final;
            continue;
        }
        FileName = final;
        FilterIndex = index;
        return true;
    }
}

bool TFileDialog::ConfirmReplace(const QString& path)
{
    return MessageDlg(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
                      TMsgDlgType::mtWarning, mbYes | mbNo, mbNo) == mrYes;
}

bool TFileDialog::Show(QWidget* parent, const QString& proposed, int& index, QString& chosen) const
{
    const QList<FilterEntry> entries = parseFilter(Filter);
    const int asked = index;
    if (index < 1 || index > entries.size())
        index = 1;
    const QString start = startDir(proposed, InitialDir);

    if (seam().recording) {
        seam().requests << FileDialogRequest{m_kind,      Title,      Filter,   asked,
                                             InitialDir, DefaultExt, proposed, OverwritePrompt};
        const Answer a = seam().answers.isEmpty() ? Answer{} : seam().answers.dequeue();
        if (a.cancel)
            return false;
        chosen = a.name;
        if (!chosen.contains(QLatin1Char('/')) && !start.isEmpty())
            chosen = QDir(start).filePath(chosen);
        if (a.filterIndex > 0)
            index = a.filterIndex;
        return true;
    }

    // Outlives the dialog, whose listing may still be asking it while the dialog closes.
    NameOnlyIconProvider icons;
    // The dialog lists the folder it is made in at once, with the usual provider that reads
    // files: it is made in the root, which holds folders, and turns to the folder it starts
    // in once it tells types by name. Left to itself it would start in the last folder any
    // dialog showed, which may be one of those whose files never answer.
    QFileDialog dlg(parent, Title, QDir::rootPath());
    // Only the widget dialog is ours to keep answering.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setIconProvider(&icons);
    dlg.setAcceptMode(m_kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Also an open dialog takes the name of a file that is not there: the command that
    // asked decides what that means.
    dlg.setFileMode(QFileDialog::AnyFile);
    // The dialog would ask about the name as typed, before its extension is added; Execute
    // asks about the name that is written instead.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList qtFilters = QtFilter(Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!qtFilters.isEmpty()) {
        dlg.setNameFilters(qtFilters);
        dlg.selectNameFilter(qtFilters.value(index - 1));
    }
    dlg.setDirectory(start.isEmpty() ? QDir::currentPath() : start);
    const QString name = QFileInfo(proposed).fileName();
    if (!name.isEmpty())
        dlg.selectFile(name);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    chosen = dlg.selectedFiles().constFirst();
    const int sel = qtFilters.indexOf(dlg.selectedNameFilter());
    if (sel >= 0)
        index = sel + 1;
    return true;
}

void FileDialogSeam::StartRecording() { seam().recording = true; }
void FileDialogSeam::StopRecording() { seam().recording = false; }
bool FileDialogSeam::Recording() { return seam().recording; }

void FileDialogSeam::QueueFileName(const QString& name, int filterIndex)
{
    seam().answers.enqueue(Answer{false, name, filterIndex});
}

void FileDialogSeam::QueueCancel() { seam().answers.enqueue(Answer{}); }
QList<FileDialogRequest> FileDialogSeam::Requests() { return seam().requests; }

void FileDialogSeam::Clear()
{
    seam().answers.clear();
    seam().requests.clear();
}

}  // namespace platform
