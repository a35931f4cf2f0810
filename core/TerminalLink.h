// Links to pseudo-terminals, as the simulated logger leaves them in the virtual-port folder.
// Shared by the port list and the simulator, which links no more than this header of ours.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <tuple>

namespace terminallink {

// A link left behind by a simulator that is gone leads nowhere, or, once the system has
// given its pseudo-terminal's number out again, to a terminal of some other program (a shell,
// another simulator), which came to be after the link.
inline bool OutlivedItsTerminal(const QString& link)
{
    struct stat own {}, target {};
    const QByteArray path = QFile::encodeName(link);
    if (::lstat(path.constData(), &own) != 0 || !S_ISLNK(own.st_mode))
        return false;
    if (::stat(path.constData(), &target) != 0)
        return true;
    if (!QFileInfo(link).symLinkTarget().startsWith(QLatin1String("/dev/pts/")))
        return false;
    return std::tie(target.st_ctim.tv_sec, target.st_ctim.tv_nsec) > std::tie(own.st_mtim.tv_sec, own.st_mtim.tv_nsec);
}

}  // namespace terminallink
