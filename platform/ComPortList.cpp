// The list of serial ports offered in the port box: the system's own ports as udev knows
// them, then the virtual ports of the per-user folder (the simulated logger registers there).
#include "platform/ComPort.h"

#include "core/TerminalLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "ttyS10" after "ttyS2".
bool naturalLess(const QString& a, const QString& b)
{
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            int si = i, sj = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            const qulonglong na = a.mid(si, i - si).toULongLong();
            const qulonglong nb = b.mid(sj, j - sj).toULongLong();
            if (na != nb)
                return na < nb;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return (a.size() - i) < (b.size() - j);
}

// The logger hangs on a USB-serial bridge, so those come first; then the other USB ports
// (CDC-ACM and the like), then the on-board UARTs, and Bluetooth serial links last.
int kindRank(const TComPort::SystemPort& port)
{
    const QString name = QFileInfo(port.path).fileName();
    if (name.startsWith(QLatin1String("ttyUSB")))
        return 0;
    if (port.usb)
        return 1;
    if (name.startsWith(QLatin1String("rfcomm")))
        return 3;
    return 2;
}

}  // namespace

QList<TComPort::SystemPort> TComPort::SystemSerialPorts()
{
    QList<SystemPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.systemLocation(), info.hasVendorIdentifier()});
    return ports;
}

QString TComPort::VirtualPortFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/korvane-ports");
    return QStringLiteral("/tmp/korvane-ports-%1").arg(::getuid());
}

QStringList TComPort::VirtualPorts(const QString& folder)
{
    // lstat: a link standing in the folder's place could lead anywhere, also into a folder
    // that another user may write, so it is not followed.
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    QStringList links;
    const QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (terminallink::OutlivedItsTerminal(fi.absoluteFilePath()))
            continue;
        links << fi.absoluteFilePath();
    }
    std::sort(links.begin(), links.end(), naturalLess);
    return links;
}

QStringList TComPort::MergePortList(QList<SystemPort> system, const QString& virtualFolder)
{
    std::stable_sort(system.begin(), system.end(), [](const SystemPort& a, const SystemPort& b) {
        const int ra = kindRank(a), rb = kindRank(b);
        if (ra != rb)
            return ra < rb;
        return naturalLess(a.path, b.path);
    });
    QStringList names;
    for (const SystemPort& port : system) {
        if (!port.path.isEmpty() && !names.contains(port.path))
            names << port.path;
    }
    for (const QString& link : VirtualPorts(virtualFolder)) {
        if (!names.contains(link))
            names << link;
    }
    return names;
}

bool TComPort::IsPortOf(const QString& name, const QStringList& ports)
{
    const QString device = QFileInfo(DevicePathFor(name)).canonicalFilePath();
    if (device.isEmpty())
        return false;
    return std::any_of(ports.begin(), ports.end(),
                       [&](const QString& port) { return QFileInfo(port).canonicalFilePath() == device; });
}

bool TComPort::IsSerialPort(const QString& name) { return IsPortOf(name, ListSerialPorts()); }

QStringList TComPort::ListSerialPorts()
{
    return MergePortList(SystemSerialPorts(), VirtualPortFolder());
}
