#include "core/SafeSave.h"

#include "core/Conversions.h"
#include "core/PlainFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safesave {

namespace {

using plainfile::ErrnoText;

QString ResolveLinks(const QString& path);

// The devices a save may write to, as the README names them: /dev/null takes everything,
// /dev/full reports a full disk. Neither ever waits.
bool IsSaveDevice(const struct stat& st)
{
    if (!S_ISCHR(st.st_mode))
        return false;
    for (const char* name : {"/dev/null", "/dev/full"}) {
        struct stat dev {};
        if (::stat(name, &dev) == 0 && S_ISCHR(dev.st_mode) && dev.st_rdev == st.st_rdev)
            return true;
    }
    return false;
}

// A pipe, a socket or another device in the target's place: writing to it would wait for a
// reader, or go where no file is kept.
bool RefusedInPlace(const struct stat& st)
{
    return !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode) && !IsSaveDevice(st);
}

QString TargetOf(const QString& path, Links links)
{
    return links == Links::Follow ? ResolveLinks(path) : QFileInfo(path).absoluteFilePath();
}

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

// The temporary files of saves of this name start with this and end in six random characters.
QByteArray TemporaryPrefix(const QString& target)
{
    return QFile::encodeName(QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral("."));
}

bool IsTemporaryName(const char* name, const QByteArray& prefix)
{
    if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    const char* tail = name + prefix.size();
    if (std::strlen(tail) != 6)
        return false;
    for (const char* c = tail; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

// A save that was killed leaves its temporary file behind. Every save holds a lock on its
// own while it writes, so one that can be locked belongs to no running save: removed.
// Only regular files of this user are touched.
void RemoveLeftovers(const QString& target)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const QByteArray prefix = TemporaryPrefix(target);
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTemporaryName(e->d_name, prefix))
            continue;
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Still the same file under that name: nothing replaced it meanwhile.
            struct stat now {};
            if (::fstatat(dirFd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino &&
                now.st_dev == st.st_dev)
                ::unlinkat(dirFd, e->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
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
    m_target = TargetOf(m_path, m_links);
    const QByteArray target = QFile::encodeName(m_target);

    struct stat st {};
    const bool exists = ::lstat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return Fail(ErrnoText(EISDIR));
    // Replacing goes by the folder's rights: a file the user made read-only must still refuse.
    if (exists && S_ISREG(st.st_mode) && ::access(target.constData(), W_OK) != 0)
        return Fail(ErrnoText(errno));
    // A fixed name of the program's own is taken back from whatever stands there; a name the
    // user chose is refused when it is no file, before anything is written or waited for.
    const bool inPlace = exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
    if (inPlace && m_links == Links::Follow && RefusedInPlace(st))
        return Fail(plainfile::NotADataFileReason());
    if (inPlace && IsSaveDevice(st)) {
        // A device cannot be replaced: it is written in place. Opened without waiting, and
        // checked again in case something else took the name meanwhile.
        const int fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return Fail(ErrnoText(errno));
        struct stat now {};
        if (::fstat(fd, &now) != 0 || !IsSaveDevice(now)) {
            ::close(fd);
            return Fail(plainfile::NotADataFileReason());
        }
        m_file.setFileName(m_target);
        if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return Fail(m_file.errorString());
        }
        m_open = true;
        return true;
    }

    QByteArray pattern = QFile::encodeName(QFileInfo(m_target).absolutePath() + QStringLiteral("/.") +
                                           QFileInfo(m_target).fileName() + QStringLiteral(".XXXXXX"));
    RemoveLeftovers(m_target);
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0)
        return Fail(ErrnoText(errno));
    m_temporary = QFile::decodeName(pattern);
    // Marks the file as in use, so that another save of this name leaves it alone.
    ::flock(m_fd, LOCK_EX);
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

QString TargetRefusal(const QString& path, Links links)
{
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(TargetOf(path, links)).constData(), &st) != 0)
        return {};
    return links == Links::Follow && RefusedInPlace(st) ? plainfile::NotADataFileReason() : QString();
}

QString FailureText(const QString& path, const QString& reason)
{
    QString text = QStringLiteral("Could not save %1: %2.").arg(conv::QuotedPath(path), reason);
    // A failed save changes nothing under the name: a file there now was there before.
    if (QFileInfo(path).isFile())
        text += QStringLiteral(" An earlier file of that name is left as it was.");
    return text;
}

bool MakeFolder(const QString& folder, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (folder.isEmpty())
        return fail(ErrnoText(ENOENT));
    // Level by level from the top, so that the reason names the level that failed: a folder
    // or a link to one is passed, a missing one is made. Nothing is opened, so a pipe in the
    // way is only looked at, never waited on.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    QString path;
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0) {
            if (errno != ENOENT)
                return fail(QStringLiteral("%1 cannot be reached (%2)").arg(conv::QuotedPath(path), ErrnoText(errno)));
            if (::mkdir(name.constData(), 0777) == 0)
                continue;
            if (errno != EEXIST)
                return fail(
                    QStringLiteral("the folder %1 could not be made (%2)").arg(conv::QuotedPath(path), ErrnoText(errno)));
            // Made by someone else meanwhile, or a link that leads nowhere: only a folder will do.
            if (::stat(name.constData(), &st) != 0)
                return fail(QStringLiteral("%1 is not a folder").arg(conv::QuotedPath(path)));
        }
        if (!S_ISDIR(st.st_mode))
            return fail(QStringLiteral("%1 is not a folder").arg(conv::QuotedPath(path)));
    }
    return true;
}

}  // namespace safesave
