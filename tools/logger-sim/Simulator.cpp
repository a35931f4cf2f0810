/*
 * Plays the logger on a pseudo-terminal: a device thread reads what the PC writes, turns it into
 * frames, asks the Device for a reply and writes that back at line speed. start() prepares the
 * terminal and link before launching the thread, and stop() joins the thread before closing
 * anything. Callers and the thread share the device, the frame log and the silence budget under
 * m_mutex, while stop, vanish, pacing and delay requests pass through atomics. On a vanish the
 * thread itself takes down link and terminal; a later start() puts the same device state on a new
 * one.
 */
#include "Simulator.h"

#include "MemoryImageBuilder.h"
#include "core/TerminalLink.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace loggersim {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int kPollMs = 20;  // how quickly the device notices stop() while idle

int64_t monotonicNs()
{
    timespec ts{};
    // Steps of the wall clock must not disturb pacing, and sleepUntilNs() sleeps against this same
    // clock, so the two have to stay in agreement.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

// When the i-th byte (from 0) written after `start` has left the line.
int64_t byteDoneNs(int64_t start, int64_t i)
{
    // Multiplying before dividing keeps rounding from adding up over a long reply: byte 0 is done
    // 520833 ns after start, byte 1 after 1041666 ns.
    return start + (i + 1) * kBitsPerByte * kNsPerSecond / kBaudRate;
}

QString defaultLinkName() { return QStringLiteral("mx718-sim"); }

}  // namespace

Simulator::Simulator() = default;

Simulator::~Simulator() { stop(); }

void Simulator::setLinkName(const QString& name) { m_linkName = name; }

QString Simulator::virtualPortFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // Set but empty counts as not set; otherwise the folder would land in the root directory.
    if (!runtime.isEmpty())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/korvane-ports");
    return QStringLiteral("/tmp/korvane-ports-%1").arg(getuid());
}

bool Simulator::start(QString* error)
{
    // A running device is left as it is, so a link name changed meanwhile waits for the next real
    // start.
    if (running())
        return true;
    stop();  // after a vanish: the old terminal is gone, a new one comes up (the cable plugged in again)
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        // The message was built before this call, so closing cannot disturb the errno it reports.
        // A half-opened terminal is cleaned up here too.
        closeTerminal();
        return false;
    };
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return fail(QStringLiteral("cannot open a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    char name[128] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0)
        return fail(QStringLiteral("cannot name the pseudo-terminal"));
    m_devicePath = QString::fromLocal8Bit(name);
    // Our own handle on the slave side: without it the master reports errors while no PC
    // program has the port open, and the line settings would be lost between openings.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return fail(QStringLiteral("cannot open %1: %2").arg(m_devicePath, QString::fromLocal8Bit(strerror(errno))));
    termios tio{};
    if (tcgetattr(m_slave, &tio) == 0) {
        cfmakeraw(&tio);  // no echo back to the device, no line editing, bytes as they are
        // A pseudo-terminal does not slow bytes down to its set speed; the timing comes from
        // writeReply().
        cfsetispeed(&tio, B19200);
        cfsetospeed(&tio, B19200);
        tcsetattr(m_slave, TCSANOW, &tio);
    }
    // With a full buffer a write then fails with EAGAIN instead of blocking, so the device thread
    // can still notice a stop.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (!registerLink(error)) {
        closeTerminal();
        return false;
    }
    // The stop() above left this flag set, and run() tests it first, so the flags must be reset
    // before the thread exists.
    m_stopRequested = false;
    m_vanishRequested = false;
    m_vanished = false;
    m_running = true;
    m_lineFreeNs = 0;
    m_thread = std::thread([this] { run(); });
    return true;
}

void Simulator::stop()
{
    m_stopRequested = true;
    // Joined before the descriptors are closed, so the thread never reads or writes a closed one.
    // It is also still joinable after a vanish, when run() has already ended.
    if (m_thread.joinable())
        m_thread.join();
    removeLink();
    closeTerminal();
    m_running = false;
}

// m_running stays set after a vanish until stop() is called, so both flags are needed.
bool Simulator::running() const { return m_running && !m_vanished; }

bool Simulator::registerLink(QString* error)
{
    const QString folder = virtualPortFolder();
    if (!QFileInfo::exists(folder)) {
        // EEXIST is fine: another simulator may have created the folder since the check above.
        if (::mkdir(folder.toLocal8Bit().constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
    }
    const bool chosen = !m_linkName.isEmpty();
    const QString base = chosen ? m_linkName : defaultLinkName();
    const QByteArray target = m_devicePath.toLocal8Bit();
    // Tries base, base-2 and so on up to base-100; a name chosen by the user gets only the first
    // try.
    for (int n = 1; n <= 100; ++n) {
        const QString path = folder + QLatin1Char('/') + (n == 1 ? base : base + QStringLiteral("-%1").arg(n));
        const QByteArray p = path.toLocal8Bit();
        if (::symlink(target.constData(), p.constData()) == 0) {
            m_linkPath = path;
            m_linkRegistered = true;
            return true;
        }
        if (errno != EEXIST)
            break;
        // A leftover link is replaced under the same name. If another simulator takes the name
        // between unlink and symlink, the symlink fails and the default name moves on to the next
        // number.
        if (terminallink::OutlivedItsTerminal(path) && ::unlink(p.constData()) == 0 && ::symlink(target.constData(), p.constData()) == 0) {
            m_linkPath = path;
            m_linkRegistered = true;
            return true;
        }
        if (chosen)
            break;
    }
    if (error)
        *error = QStringLiteral("cannot register the port as %1/%2: %3")
                     .arg(folder, base, QString::fromLocal8Bit(strerror(errno)));
    return false;
}

void Simulator::removeLink()
{
    // Tests and clears in one step, so stop() after a vanish finds nothing left to remove.
    if (!m_linkRegistered.exchange(false))
        return;
    // Only our own link: another simulator may have taken the name over after a vanish.
    if (QFileInfo(m_linkPath).symLinkTarget() == m_devicePath)
        ::unlink(m_linkPath.toLocal8Bit().constData());
}

void Simulator::closeTerminal()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    // Makes a second call harmless; the old numbers could by then belong to other open files.
    m_master = m_slave = -1;
}

// Returns true once the deadline has passed, false as soon as a stop or vanish is requested. It
// sleeps in slices of at most 20 ms to notice these, so 50 ms becomes about 20, 20 and 10. The
// deadline is absolute, so an early wake-up just goes round again.
bool Simulator::sleepUntilNs(int64_t deadline)
{
    for (;;) {
        if (m_stopRequested || m_vanishRequested)
            return false;
        const int64_t now = monotonicNs();
        if (now >= deadline)
            return true;
        const int64_t until = std::min(deadline, now + int64_t(kPollMs) * 1'000'000);
        timespec ts{time_t(until / kNsPerSecond), long(until % kNsPerSecond)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    }
}

// Returns false when the caller should give up on the line, but true when the silence fault
// swallows the bytes, so the device goes on reading and logging commands. The lock is held only
// around the budget, never while sleeping or writing, so setters need not wait for a slow reply.
bool Simulator::writeReply(const QByteArray& bytes)
{
    const bool paced = m_pacing;
    const int64_t start = std::max(monotonicNs(), m_lineFreeNs);
    int64_t i = 0;
    while (i < bytes.size()) {
        qint64 chunk = paced ? 1 : bytes.size() - i;
        {
            std::lock_guard lock(m_mutex);
            if (m_silenceBudget == 0)
                return true;  // the device has gone quiet; what it would say is lost
            // With a budget of 5 and 8 unpaced bytes, 5 go out, the budget drops to 0 and the next
            // round discards the other 3.
            if (m_silenceBudget > 0)
                chunk = std::min(chunk, m_silenceBudget);
        }
        // Each deadline counts from the start of the reply, not from the previous byte, so one
        // late wake-up does not delay all that follow. Four bytes take about 2.08 ms.
        if (paced && !sleepUntilNs(byteDoneNs(start, i)))
            return false;
        const ssize_t n = ::write(m_master, bytes.constData() + i, size_t(chunk));
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR)
                return false;
            // The PC has not read for a while and the terminal's buffer is full.
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, kPollMs);
            if (m_stopRequested || m_vanishRequested)
                return false;
            continue;
        }
        // The terminal may accept fewer bytes than offered; the next round continues from here.
        i += n;
        m_bytesSent += n;
        std::lock_guard lock(m_mutex);
        if (m_silenceBudget > 0)
            m_silenceBudget -= n;
    }
    if (paced && i > 0)
        m_lineFreeNs = byteDoneNs(start, i - 1);
    return true;
}

void Simulator::run()
{
    // Kept across reads, and new for each start().
    CommandReader reader;
    char buffer[256];
    while (!m_stopRequested && !m_vanishRequested) {
        // A flooding device streams on between the commands it reads.
        const QByteArray flood = withDevice([](const Device& d) { return d.flood(); });
        if (!flood.isEmpty() && !writeReply(flood))
            break;
        pollfd p{m_master, POLLIN, 0};
        // While flooding, only a quick look for input, so the stream is not held up.
        const int ready = ::poll(&p, 1, flood.isEmpty() ? kPollMs : 0);
        if (ready <= 0)
            continue;
        if (!(p.revents & POLLIN)) {
            ::usleep(kPollMs * 1000);  // a hang-up without data: nothing to do until a PC opens the port
            continue;
        }
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        const auto frames = reader.feed(QByteArray(buffer, int(n)), Clock::now());
        for (const ReceivedFrame& frame : frames) {
            Reply reply;
            {
                // Logging and answering happen under one lock, so whoever sees the frame in the
                // log also sees the device state after it.
                std::lock_guard lock(m_mutex);
                m_log.push_back(frame);
                reply = m_device.respond(frame);
            }
            // Waiters wake before the delay and the reply, so waitForFrames() can return while the
            // answer is still to be sent.
            m_logChanged.notify_all();
            // A vanish without bytes must still pass, to reach the check after writeReply().
            if (reply.bytes.isEmpty() && !reply.vanish)
                continue;
            const int delay = m_replyDelayMs;
            if (delay > 0 && !sleepUntilNs(monotonicNs() + int64_t(delay) * 1'000'000))
                break;
            if (!writeReply(reply.bytes))
                break;
            if (reply.vanish) {
                // Set after the reply is written, so its bytes go out before the port disappears.
                m_vanishRequested = true;
                break;
            }
        }
    }
    // When a stop is requested too, the cleanup is left to stop(), which does it after the join.
    if (m_vanishRequested && !m_stopRequested) {
        // The cable is pulled: both ends of the terminal go, so the PC's next read or write fails.
        // Marked first, so whoever sees the hang-up also sees vanished().
        removeLink();
        m_vanished = true;
        closeTerminal();
    }
}

// Without a device thread there is nothing to wait for, and start() clears the request again.
// Otherwise the wait gives up after 500 rounds of 2 ms, about a second.
void Simulator::vanishNow()
{
    m_vanishRequested = true;
    if (!m_thread.joinable())
        return;
    // Wait until the device thread has closed the terminal, so the caller sees the port gone.
    for (int i = 0; i < 500 && !m_vanished && !m_stopRequested; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Values are stored as given, without a range check here; 235 tenths is 23.5. Each change happens
// under the lock, so a reply is built either before or after it.
void Simulator::setTemperature(int tenths) { changeDevice([&](Device& d) { d.live.temperature = tenths; }); }
void Simulator::setHumidity(int tenths) { changeDevice([&](Device& d) { d.live.humidity = tenths; }); }
void Simulator::setBatteryBars(int bars) { changeDevice([&](Device& d) { d.live.batteryBars = bars; }); }
void Simulator::setMemoryBars(int bars) { changeDevice([&](Device& d) { d.live.memoryBars = bars; }); }
void Simulator::setUnitSymbols(bool celsius, bool fahrenheit)
{
    changeDevice([&](Device& d) {
        d.live.celsiusLit = celsius;
        d.live.fahrenheitLit = fahrenheit;
    });
}
void Simulator::setRecording(bool recording) { changeDevice([&](Device& d) { d.live.recording = recording; }); }
void Simulator::setLiveState(const LiveState& state) { changeDevice([&](Device& d) { d.live = state; }); }
LiveState Simulator::liveState() const { return withDevice([](const Device& d) { return d.live; }); }
void Simulator::setClock(const QDateTime& now) { changeDevice([&](Device& d) { d.setClock(now); }); }
QDateTime Simulator::clock() const { return withDevice([](const Device& d) { return d.clock(); }); }
void Simulator::setIntervalIndex(int index) { changeDevice([&](Device& d) { d.intervalIndex = index; }); }
int Simulator::intervalIndex() const { return withDevice([](const Device& d) { return d.intervalIndex; }); }
void Simulator::setUnit(int unit) { changeDevice([&](Device& d) { d.unit = unit; }); }
int Simulator::unit() const { return withDevice([](const Device& d) { return d.unit; }); }
void Simulator::setMemoryImage(const QByteArray& image) { changeDevice([&](Device& d) { d.memory = image; }); }
QByteArray Simulator::memoryImage() const { return withDevice([](const Device& d) { return d.memory; }); }

bool Simulator::loadMemoryImage(const QString& path, QString* error)
{
    // The file is read before the lock is taken, so the device keeps answering meanwhile. On
    // failure its old memory stays.
    const auto image = loadImageFile(path, error);
    if (!image)
        return false;
    setMemoryImage(*image);
    return true;
}

void Simulator::setFaults(const Faults& faults)
{
    std::lock_guard lock(m_mutex);
    m_device.faults = faults;
    // writeReply() counts this copy down; faults() still returns the configured figure. 0 silences
    // the device at once, a negative value sets no limit.
    m_silenceBudget = faults.silenceAfterBytes;
}

Faults Simulator::faults() const { return withDevice([](const Device& d) { return d.faults; }); }

// Changes this one fault and leaves the running silence count alone, unlike setFaults().
void Simulator::setSwitchedOff(bool off) { changeDevice([&](Device& d) { d.faults.switchedOff = off; }); }

std::vector<ReceivedFrame> Simulator::receivedFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void Simulator::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

std::vector<ReceivedFrame> Simulator::takeReceivedFrames()
{
    std::lock_guard lock(m_mutex);
    std::vector<ReceivedFrame> taken;
    // Swapping under one lock loses no frame, whereas receivedFrames() followed by clearLog()
    // could drop one that arrives in between.
    taken.swap(m_log);
    return taken;
}

bool Simulator::waitForFrames(char letter, int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // Counts the whole log, including frames from before the call, so clear it first to wait for
    // new ones. Returns false if the count is not reached by the timeout.
    return m_logChanged.wait_for(lock, timeout, [&] {
        int seen = 0;
        for (const ReceivedFrame& f : m_log)
            if ((f.kind == ReceivedFrame::Kind::Command || f.kind == ReceivedFrame::Kind::Framed) && f.letter == letter)
                ++seen;
        return seen >= count;
    });
}

}  // namespace loggersim
