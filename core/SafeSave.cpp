#include "core/SafeSave.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safesave {

namespace {

QString ErrnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

mode_t NewFileMode()
{
    // The mode a plain create would give; umask can only be read by setting it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a chain of symbolic links ends at, whether or not it exists yet.
QString ResolveLinks(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

}  // namespace

SafeSaveFile::SafeSaveFile(const QString& path, Links links) : m_path(path), m_links(links) {}

SafeSaveFile::~SafeSaveFile() { Discard(); }

bool SafeSaveFile::Fail(const QString& reason)
{
    m_error = reason;
    Discard();
    return false;
}

bool SafeSaveFile::Open()
{
    if (m_open || m_path.isEmpty())
        return Fail(ErrnoText(EINVAL));
    m_error.clear();
    m_target = m_links == Links::Follow ? ResolveLinks(m_path) : QFileInfo(m_path).absoluteFilePath();
    const QByteArray target = QFile::encodeName(m_target);

    struct stat st {};
    const bool exists = ::lstat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return Fail(ErrnoText(EISDIR));
    // Replacing goes by the folder's rights: a file the user made read-only must still refuse.
    if (exists && S_ISREG(st.st_mode) && ::access(target.constData(), W_OK) != 0)
        return Fail(ErrnoText(errno));
    if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        // A device or a pipe cannot be replaced: it is written in place.
        m_file.setFileName(m_target);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return Fail(m_file.errorString());
        m_open = true;
        return true;
    }

    QByteArray pattern = QFile::encodeName(QFileInfo(m_target).absolutePath() + QStringLiteral("/.") +
                                           QFileInfo(m_target).fileName() + QStringLiteral(".XXXXXX"));
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0)
        return Fail(ErrnoText(errno));
    m_temporary = QFile::decodeName(pattern);
    m_replaces = exists && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
    const mode_t mode = exists && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : NewFileMode();
    if (::fchmod(m_fd, mode) != 0)
        return Fail(ErrnoText(errno));
    if (!m_file.open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return Fail(m_file.errorString());
    m_open = true;
    return true;
}

bool SafeSaveFile::Commit()
{
    if (!m_open)
        return Fail(m_error.isEmpty() ? ErrnoText(EBADF) : m_error);
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return Fail(m_file.errorString());
    m_file.close();
    if (m_temporary.isEmpty()) {
        m_open = false;
        return true;
    }
    // Only a file that is on the disk in full may take the old one's place.
    if (::fsync(m_fd) != 0)
        return Fail(ErrnoText(errno));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail(ErrnoText(errno));
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        return Fail(ErrnoText(errno));
    m_temporary.clear();
    m_open = false;
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SafeSaveFile::Discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
    m_open = false;
}

bool WriteFile(const QString& path, const QByteArray& bytes, QString* error, Links links)
{
    SafeSaveFile file(path, links);
    bool ok = file.Open();
    if (ok) {
        // Written in pieces, so that a short write anywhere is seen.
        const char* p = bytes.constData();
        qint64 left = bytes.size();
        while (ok && left > 0) {
            const qint64 n = file.Device().write(p, left);
            ok = n > 0;
            p += std::max<qint64>(n, 0);
            left -= std::max<qint64>(n, 0);
        }
        ok = ok && file.Commit();
        if (!ok && file.ErrorString().isEmpty() && error)
            *error = file.Device().errorString();
    }
    if (!ok && error && !file.ErrorString().isEmpty())
        *error = file.ErrorString();
    return ok;
}

QString FailureText(const QString& path, const QString& reason)
{
    return QStringLiteral("Could not save \"%1\": %2. An earlier file of that name is left as it was.")
        .arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace safesave
