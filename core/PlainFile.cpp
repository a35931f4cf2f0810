/*
 * Opens a path only when it names a regular file, and checks that twice. The check by name turns
 * away a pipe already standing there unopened; the one on the descriptor covers a name that
 * changed hands in between. Both are needed, in this order.
 */
#include "core/PlainFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plainfile {

QString NotADataFileReason() { return QStringLiteral("it is not a data file"); }

QString ErrnoText(int err)
{
    // Created once and kept for the life of the process; if that fails, strerror answers in the
    // current locale.
    static const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    return QString::fromLocal8Bit(english ? ::strerror_l(err, english) : std::strerror(err));
}

bool OpenForReading(QFile& file, const QString& path, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return fail(ErrnoText(errno));
    if (!S_ISREG(st.st_mode))
        return fail(NotADataFileReason());
    // Without waiting, in case something else took the name since: a pipe put there now
    // opens at once, and is refused all the same.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(ErrnoText(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(NotADataFileReason());
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // From here a successful open makes the QFile close the descriptor; until then each failure
    // path has to close it itself.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

}  // namespace plainfile
