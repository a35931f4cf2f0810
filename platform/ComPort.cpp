// Serial port on POSIX termios. Everything runs on the UI thread: the receive event
// comes from a socket notifier on the descriptor, and the counts and reads go straight
// to the descriptor, so PendingInputBytes is right even when no events ran.
#include "platform/ComPort.h"

#include "platform/Dialogs.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool speedFor(int baud, speed_t& out)
{
    static const struct {
        int baud;
        speed_t speed;
    } table[] = {
        {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
        {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& e : table) {
        if (e.baud == baud) {
            out = e.speed;
            return true;
        }
    }
    return false;
}

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Device gone (USB adapter pulled, pseudo-terminal's peer closed)?
bool hungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

TComPort::TComPort(QObject* parent) : QObject(parent) {}

TComPort::~TComPort()
{
    closePort();
}

QString TComPort::DeviceName() const { return m_deviceName; }

void TComPort::SetDeviceName(const QString& name)
{
    if (name == m_deviceName)
        return;
    const bool wasOpen = Active();
    if (wasOpen)
        closePort();
    m_deviceName = name;
    if (wasOpen)
        SetActive(true);
}

QString TComPort::DevicePathFor(const QString& name)
{
    QString n = name;
    // The forms put the Windows device prefix in front of the port's name.
    if (n.startsWith(QLatin1String("\\\\.\\")))
        n = n.mid(4);
    if (n.contains(QLatin1Char('/')))
        return n;
    return QStringLiteral("/dev/") + n;
}

QString TComPort::DevicePath() const { return DevicePathFor(m_deviceName); }

int TComPort::BaudRate() const { return m_baud; }

void TComPort::SetBaudRate(int baud)
{
    speed_t s;
    if (!speedFor(baud, s)) {
        reportError(QStringLiteral("Unsupported baud rate %1").arg(baud));
        return;
    }
    m_baud = baud;
    if (Active())
        applySettings();
}

bool TComPort::Active() const { return m_fd >= 0; }

void TComPort::SetActive(bool open)
{
    if (!open) {
        closePort();
        return;
    }
    if (Active())
        return;
    const QString path = DevicePath();
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        reportError(QStringLiteral("Unable to open com port %1: %2").arg(path, errnoText(err)));
        return;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        reportError(QStringLiteral("Unable to open com port %1: not a serial port").arg(path));
        return;
    }
    // Another program (or another port object of ours) holding the device makes it "in use".
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        reportError(QStringLiteral("Unable to open com port %1: the port is in use").arg(path));
        return;
    }
    m_fd = fd;
    m_hungUp = false;
    m_savedSettings = std::make_unique<termios>();
    if (::tcgetattr(m_fd, m_savedSettings.get()) != 0)
        m_savedSettings.reset();
    applySettings();
    // A port starts empty, as the serial driver the forms were designed on gives it; a
    // pseudo-terminal kept open by its peer would otherwise hand over what came before.
    ::tcflush(m_fd, TCIFLUSH);
    updateNotifier();
}

void TComPort::applySettings()
{
    termios tio{};
    speed_t speed = B19200;
    speedFor(m_baud, speed);
    if (::tcgetattr(m_fd, &tio) != 0) {
        const int err = errno;
        reportError(QStringLiteral("Unable to configure %1: %2").arg(DevicePath(), errnoText(err)));
        return;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetspeed(&tio, speed);
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        const int err = errno;
        reportError(QStringLiteral("Unable to configure %1: %2").arg(DevicePath(), errnoText(err)));
    }
}

void TComPort::closePort()
{
    if (m_notifier) {
        // May run inside the notifier's own signal: let the event loop delete it.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0) {
        // A device that is gone refuses this; nothing is left to put back then.
        if (m_savedSettings)
            ::tcsetattr(m_fd, TCSANOW, m_savedSettings.get());
        m_savedSettings.reset();
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
    m_hungUp = false;
}

void TComPort::SetOnRxChar(RxHandler handler)
{
    m_onRx = std::move(handler);
    updateNotifier();
}

bool TComPort::HasRxHandler() const { return bool(m_onRx); }

void TComPort::SetOnError(ErrorHandler handler) { m_onError = std::move(handler); }

void TComPort::updateNotifier()
{
    const bool want = Active() && m_onRx && !m_hungUp;
    if (!want) {
        if (m_notifier) {
            m_notifier->setEnabled(false);
            m_notifier->deleteLater();
            m_notifier = nullptr;
        }
        return;
    }
    if (!m_notifier) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TComPort::onReadable);
    }
    // Never nested: the notifier stays off while the handler runs.
    m_notifier->setEnabled(!m_inRxHandler && !m_redeliverPending);
}

void TComPort::onReadable()
{
    if (m_inRxHandler || !Active() || !m_onRx)
        return;
    int before = 0;
    if (::ioctl(m_fd, FIONREAD, &before) != 0)
        before = 0;
    if (before <= 0) {
        if (hungUp(m_fd)) {
            m_hungUp = true;
            updateNotifier();
            platform::CallGuarded([this] { reportError(QStringLiteral("The device %1 is gone").arg(DevicePath())); });
        }
        return;
    }

    QPointer<TComPort> self(this);
    m_inRxHandler = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    RxHandler handler = m_onRx;  // the handler may detach itself
    platform::CallGuarded(handler);
    if (!self)
        return;
    m_inRxHandler = false;

    // Bytes the handler left behind get another event. When it took none, wait a little
    // before asking again so that a handler that is not ready does not spin the loop.
    int after = 0;
    if (Active() && ::ioctl(m_fd, FIONREAD, &after) == 0 && after > 0 && after >= before) {
        m_redeliverPending = true;
        QTimer::singleShot(10, this, [this] {
            m_redeliverPending = false;
            updateNotifier();
        });
    }
    updateNotifier();
}

void TComPort::requireOpen(const char* what)
{
    if (!Active())
        reportError(QStringLiteral("%1 on a port that is not open (%2)").arg(QLatin1String(what), DevicePath()));
}

int TComPort::WriteBytes(const void* data, int count)
{
    requireOpen("Write");
    if (count <= 0)
        return 0;
    const char* p = static_cast<const char*>(data);
    int done = 0;
    int waited = 0;
    // One write; only a full output queue makes us wait for room, never for the bytes to leave.
    while (done < count) {
        const ssize_t n = ::write(m_fd, p + done, size_t(count - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        const int err = n < 0 ? errno : EAGAIN;
        if (err == EINTR)
            continue;
        if (err != EAGAIN || waited >= 1000) {
            reportError(QStringLiteral("Write error on %1: %2")
                            .arg(DevicePath(), err == EAGAIN ? QStringLiteral("timeout") : errnoText(err)));
            return done;
        }
        pollfd pfd{m_fd, POLLOUT, 0};
        ::poll(&pfd, 1, 50);
        waited += 50;
    }
    return done;
}

int TComPort::ReadBytes(void* data, int count)
{
    requireOpen("Read");
    if (count <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size_t(count));
        if (n > 0)
            return int(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            const int err = errno;
            reportError(QStringLiteral("Read error on %1: %2").arg(DevicePath(), errnoText(err)));
            return 0;
        }
        if (hungUp(m_fd)) {
            reportError(QStringLiteral("Read error on %1: the device is gone").arg(DevicePath()));
            return 0;
        }
        return 0;
    }
}

int TComPort::PendingInputBytes()
{
    requireOpen("Input count");
    int n = 0;
    if (::ioctl(m_fd, FIONREAD, &n) != 0) {
        const int err = errno;
        reportError(QStringLiteral("Input count error on %1: %2").arg(DevicePath(), errnoText(err)));
        return 0;
    }
    if (n == 0 && hungUp(m_fd))
        reportError(QStringLiteral("The device %1 is gone").arg(DevicePath()));
    return n;
}

bool TComPort::WaitForInput(int timeoutMs)
{
    requireOpen("Wait");
    pollfd p{m_fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, std::max(0, timeoutMs));
    } while (r < 0 && errno == EINTR);
    if (r <= 0)
        return false;
    return PendingInputBytes() > 0;
}

void TComPort::ClearInputBuffer()
{
    if (!Active())
        return;
    if (::tcflush(m_fd, TCIFLUSH) != 0) {
        const int err = errno;
        reportError(QStringLiteral("Unable to clear the input of %1: %2").arg(DevicePath(), errnoText(err)));
    }
}

void TComPort::ClearOutputBuffer()
{
    if (!Active())
        return;
    if (::tcflush(m_fd, TCOFLUSH) != 0) {
        const int err = errno;
        reportError(QStringLiteral("Unable to clear the output of %1: %2").arg(DevicePath(), errnoText(err)));
    }
}

void TComPort::reportError(const QString& text)
{
    EComError error(text.toStdString());
    TComErrorAction action = TComErrorAction::caNone;
    if (m_onError)
        m_onError(error, action);
    if (action == TComErrorAction::caAbort)
        throw EAbort();
    throw error;
}
