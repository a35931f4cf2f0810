/*
 * Plays the PC's side of a serial line and supplies the fixture that puts a running simulator on
 * the other end. Reads wait in poll() against a deadline on a non-blocking descriptor, so a silent
 * device costs a test its timeout and does not hang it. The fixture starts the simulator first,
 * because the port is opened through the link that exists only after the start.
 */
#include "PcLine.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace simtest {

namespace {
int msLeft(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return int(std::max<long long>(0, left.count()));
}
}  // namespace

PcLine::~PcLine() { close(); }

bool PcLine::open(const QString& path)
{
    close();
    m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    // Raw mode turns off echo, line buffering and character translation, so binary frames pass
    // through unchanged.
    termios tio{};
    tcgetattr(m_fd, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B19200);
    cfsetospeed(&tio, B19200);
    tcsetattr(m_fd, TCSANOW, &tio);
    return true;
}

void PcLine::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second close() do nothing, as when the destructor follows an explicit call.
    m_fd = -1;
}

bool PcLine::send(const QByteArray& bytes)
{
    // A write that takes only part of the bytes counts as a failure; the rest is not sent later.
    return m_fd >= 0 && ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

QByteArray PcLine::read(int count, std::chrono::milliseconds timeout)
{
    QByteArray out;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (m_fd >= 0 && out.size() < count) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, msLeft(end)) <= 0)
            break;
        char buffer[512];
        // Never takes more than was asked for: with 60 of 67 bytes in, it requests 7, and what
        // follows stays for the next call.
        const ssize_t n = ::read(m_fd, buffer, size_t(std::min<int>(int(sizeof buffer), count - int(out.size()))));
        if (n <= 0)
            break;
        out.append(buffer, int(n));
    }
    return out;
}

QByteArray PcLine::readUntilQuiet(std::chrono::milliseconds quiet)
{
    QByteArray out;
    for (;;) {
        // The end comes only when a whole period of `quiet` brings no byte.
        const QByteArray more = read(4096, quiet);
        if (more.isEmpty())
            return out;
        out += more;
    }
}

bool PcLine::hungUp(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (m_fd >= 0) {
        pollfd p{m_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, msLeft(end));
        if (r <= 0)
            return false;
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        // Bytes still queued are read and thrown away, or poll() would keep returning at once for
        // them. EAGAIN only means that nothing is there yet.
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno != EAGAIN)
            return true;
        if (n == 0)
            return true;
    }
    return false;
}

QByteArray frame(char letter, const QByteArray& parameters)
{
    QByteArray f;
    f += char(0xEF);
    f += letter;
    f += parameters;
    f += char(0xFE);
    return f;
}

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

uint8_t packetSum(const QByteArray& packet)
{
    uint8_t sum = 0;
    // Byte 0 is left out and the sum wraps at 256: 64 bytes of FF add up to 16320, which gives C0.
    // A short packet is summed as far as it goes.
    for (int i = 1; i <= 64 && i < packet.size(); ++i)
        sum = uint8_t(sum + uint8_t(packet[i]));
    return sum;
}

void SimTest::SetUp()
{
    ASSERT_TRUE(runtimeDir.isValid());
    // Set before the start, because the simulator takes its link folder from this variable.
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    sim.setPacing(false);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    ASSERT_TRUE(pc.open(sim.linkPath()));
}

void SimTest::TearDown()
{
    pc.close();
    sim.stop();
}

std::vector<QByteArray> SimTest::dumpAll(char command, int count)
{
    std::vector<QByteArray> packets;
    pc.send(frame(command));
    for (int i = 0; i < count; ++i) {
        // A packet cut short is still returned and answered; only complete silence ends the loop
        // early.
        const QByteArray packet = pc.read(67);
        if (packet.isEmpty())
            break;
        packets.push_back(packet);
        pc.send(frame('y'));
    }
    // The end of the dump: nothing comes after the last packet's answer.
    EXPECT_TRUE(pc.read(1, 200ms).isEmpty()) << "the dump goes on after " << count << " packets";
    return packets;
}

}  // namespace simtest
