// The serial port against a pseudo-terminal: the test holds the master side as the peer.
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/Tick.h"
#include "EnvGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Drives a TComPort against a real pseudo-terminal pair: the port opens the slave by its path
// while the test writes and reads the master. The fixture gives the port that path but leaves it
// closed, so a test sets its handlers first and then activates it. Receive events need a running
// event loop, so tests of events pause through waitUntil or WaitMilliseconds, while polling tests
// use WaitForInput and QThread::msleep. Errors are observed as exceptions, through the OnError
// handler, or as boxes recorded by DialogSeam. The tests outside the fixture build their own ports
// to check names, the port list, restored line settings and discarded old input.
class PtyPeer {
public:
    PtyPeer()
    {
        // openpty writes the slave's path here; that path is what the port under test is told to
        // open.
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        path = QString::fromLocal8Bit(name);
    }
    ~PtyPeer() { closeAll(); }
    // Also called by tests to make the device vanish. Both ends must go, because an open slave
    // descriptor here would keep the terminal alive.
    void closeAll()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        // The destructor calls closeAll again after a test has done so; -1 keeps it from closing a
        // descriptor number that has since been given to something else.
        master = slave = -1;
    }
    // A failed ASSERT leaves only this function, so the calling test runs on and fails again where
    // the bytes are missed.
    void send(const QByteArray& bytes) const { ASSERT_EQ(::write(master, bytes.constData(), size_t(bytes.size())), bytes.size()); }
    // Collects until at least count bytes are there, since one read may bring only part of them.
    // The time limit applies to each poll, not to the whole call. On a timeout or error the result
    // is simply short, and it can be longer than count because a read takes up to 512 bytes.
    QByteArray receive(int count, int timeoutMs = 2000) const
    {
        QByteArray got;
        while (got.size() < count) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            char buf[512];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, int(n));
        }
        return got;
    }
    int master = -1;
    int slave = -1;  // kept open so that the master stays usable while the port is closed
    QString path;
};

// Waits with events running until cond holds or the time is up.
template <typename C>
bool waitUntil(C cond, uint32_t limitMs = 3000)
{
    const uint32_t start = platform::GetTickCount();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events.
    while (!cond()) {
        if (platform::GetTickCount() - start > limitMs)
            return false;
        // This pause is what lets handlers run; a plain sleep would leave the condition unchanged
        // until the limit.
        platform::WaitMilliseconds(1);
    }
    return true;
}

class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seam's records outlast a test, so they are emptied here for checks on Shown to see
        // only this test's boxes.
        platform::DialogSeam::Clear();
        platform::DialogSeam::StartRecording();
        port.SetDeviceName(peer.path);
    }
    void TearDown() override
    {
        platform::DialogSeam::StopRecording();
        platform::DialogSeam::Clear();
    }
    // Notes each error text and answers caAbort, which turns the failure into EAbort instead of
    // EComError.
    void abortOnError()
    {
        port.SetOnError([this](const EComError& e, TComErrorAction& a) {
            errors << QString::fromStdString(e.what());
            a = TComErrorAction::caAbort;
        });
    }
    // Declared before the port, hence destroyed after it: the port lets go of its device while the
    // terminal still exists.
    PtyPeer peer;
    TComPort port;
    QStringList errors;
};

// The 256 values include those a terminal in its usual mode would act on, such as 0x03
// (interrupt), 0x0D (turned into a newline) and 0x11 and 0x13 (flow control). They pass only if
// the port has switched all that off.
TEST_F(ComPortTest, PassesEveryByteValueUnchangedBothWays)
{
    port.SetActive(true);
    ASSERT_TRUE(port.Active());
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));

    EXPECT_EQ(port.WriteBytes(all.constData(), int(all.size())), 256);
    EXPECT_EQ(peer.receive(256), all);

    peer.send(all);
    QByteArray got;
    // The bytes may come in several pieces, so reading goes on until all 256 are there or nothing
    // arrives for two seconds.
    while (got.size() < 256 && port.WaitForInput(2000)) {
        char buf[300];
        got.append(buf, port.ReadBytes(buf, int(sizeof buf)));
    }
    EXPECT_EQ(got, all);
    EXPECT_EQ(port.PendingInputBytes(), 0);
}

// Neither WaitForInput nor msleep may deliver receive events, so the handler's count stays 0
// although bytes are waiting.
TEST_F(ComPortTest, CountsWaitingBytesWithoutAnyEventsRunning)
{
    int events = 0;
    port.SetOnRxChar([&] { ++events; });
    port.SetActive(true);
    peer.send(QByteArray::fromHex("ef3731384fe0"));
    ASSERT_TRUE(port.WaitForInput(2000));
    // The pseudo-terminal hands bytes over in steps; the count must reach all of them.
    for (int i = 0; i < 200 && port.PendingInputBytes() < 6; ++i)
        QThread::msleep(5);
    EXPECT_EQ(port.PendingInputBytes(), 6);
    EXPECT_EQ(events, 0);
    char buf[4];
    EXPECT_EQ(port.ReadBytes(buf, 4), 4);
    // Counting takes nothing out: of the 6 bytes 4 were read, which leaves 4f and e0.
    EXPECT_EQ(port.PendingInputBytes(), 2);
    EXPECT_EQ(QByteArray(buf, 4), QByteArray::fromHex("ef373138"));
}

// The handler runs inside waitUntil's pause on the test's own thread, which is why it can fill got
// without a lock.
TEST_F(ComPortTest, ReceiveEventRunsOnTheUiThreadInsideThePause)
{
    QByteArray got;
    Qt::HANDLE thread = nullptr;
    port.SetOnRxChar([&] {
        thread = QThread::currentThreadId();
        char buf[64];
        // Asks for no more than is waiting, and no more than the buffer holds.
        got.append(buf, port.ReadBytes(buf, port.PendingInputBytes() < 64 ? port.PendingInputBytes() : 64));
    });
    port.SetActive(true);
    peer.send("hello");
    EXPECT_TRUE(waitUntil([&] { return got.size() >= 5; }));
    EXPECT_EQ(got, "hello");
    EXPECT_EQ(thread, QThread::currentThreadId());

    // Detached: bytes wait in the port for whoever polls them.
    port.SetOnRxChar({});
    got.clear();
    peer.send("x");
    ASSERT_TRUE(port.WaitForInput(2000));
    // Runs events long enough for a handler that was still attached to fire and empty the port.
    platform::WaitMilliseconds(30);
    EXPECT_TRUE(got.isEmpty());
    EXPECT_EQ(port.PendingInputBytes(), 1);
}

// The first call sends four more bytes and then pauses with events running, the very moment a
// second call could start inside it. Taking one byte per call, the 6 bytes of "ab" and "more" need
// at least 6 calls, and depth never passes 1.
TEST_F(ComPortTest, HandlerIsNeverNestedAndLeftoverBytesComeAgain)
{
    int depth = 0, maxDepth = 0, calls = 0;
    QByteArray got;
    port.SetOnRxChar([&] {
        ++calls;
        maxDepth = std::max(maxDepth, ++depth);
        if (calls == 1)
            peer.send("more");  // arrives while this handler pauses
        platform::WaitMilliseconds(20);
        char c;
        if (port.ReadBytes(&c, 1) == 1)  // one byte per event: the rest must come again
            got.append(c);
        --depth;
    });
    port.SetActive(true);
    peer.send("ab");
    EXPECT_TRUE(waitUntil([&] { return got.size() >= 6; }));
    EXPECT_EQ(got, "abmore");
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GE(calls, 6);
}

// The handler leaves its single byte unread, so three calls show that the event repeats for as
// long as input waits, not just once per arrival.
TEST_F(ComPortTest, HandlerThatTakesNothingIsAskedAgainLater)
{
    int calls = 0;
    port.SetOnRxChar([&] { ++calls; });
    port.SetActive(true);
    peer.send("z");
    EXPECT_TRUE(waitUntil([&] { return calls >= 3; }));
    EXPECT_EQ(port.PendingInputBytes(), 1);
}

// Both clear calls must be accepted on a closed port, unlike reading, writing or counting, which
// raise an error there.
TEST_F(ComPortTest, ClearInputDropsWaitingBytesAndIsHarmlessWhileClosed)
{
    port.ClearInputBuffer();
    port.ClearOutputBuffer();
    port.SetActive(true);
    peer.send("stale bytes");
    ASSERT_TRUE(port.WaitForInput(2000));
    // Lets the rest of the text arrive before clearing; a late piece would otherwise turn up in
    // front of "new".
    QThread::msleep(20);
    port.ClearInputBuffer();
    EXPECT_EQ(port.PendingInputBytes(), 0);
    peer.send("new");
    ASSERT_TRUE(port.WaitForInput(2000));
    char buf[16];
    EXPECT_EQ(QByteArray(buf, port.ReadBytes(buf, 16)), "new");
}

// An action of caAbort gives EAbort. With caNone, or with no handler at all, the caller gets the
// EComError itself.
TEST_F(ComPortTest, ErrorsGoThroughOnErrorAndItsAction)
{
    struct Case {
        const char* name;
        bool handler;
        TComErrorAction action;
        bool expectAbort;
    };
    const Case cases[] = {
        {"abort", true, TComErrorAction::caAbort, true},
        {"handler leaves the action", true, TComErrorAction::caNone, false},
        {"no handler", false, TComErrorAction::caNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new port for each case, so that no handler is carried over into the one without.
        TComPort p;
        int seen = 0;
        QString text;
        if (c.handler) {
            p.SetOnError([&](const EComError& e, TComErrorAction& a) {
                ++seen;
                text = QString::fromUtf8(e.what());
                a = c.action;
            });
        }
        p.SetDeviceName(QStringLiteral("ttyNoSuchPort99"));
        auto open = [&] { p.SetActive(true); };
        if (c.expectAbort)
            EXPECT_THROW(open(), EAbort);
        else
            EXPECT_THROW(open(), EComError);
        EXPECT_FALSE(p.Active());
        // Checked before the calls below, since they fail too and would reach the handler again.
        EXPECT_EQ(seen, c.handler ? 1 : 0);
        if (c.handler) {
            // The name was given without a folder; the message must carry the full path that was
            // tried.
            EXPECT_TRUE(text.contains(QLatin1String("/dev/ttyNoSuchPort99"))) << text.toStdString();
        }

        // Using a port that is not open is an error of the same kind.
        char b;
        if (c.expectAbort) {
            EXPECT_THROW(p.PendingInputBytes(), EAbort);
            EXPECT_THROW(p.WriteBytes("x", 1), EAbort);
            EXPECT_THROW(p.ReadBytes(&b, 1), EAbort);
        } else {
            EXPECT_THROW(p.PendingInputBytes(), EComError);
            EXPECT_THROW(p.WriteBytes("x", 1), EComError);
            EXPECT_THROW(p.ReadBytes(&b, 1), EComError);
        }
    }
}

// A plain file can be opened like any other, so the port has to notice that it is no terminal. The
// one failure must be reported once.
TEST_F(ComPortTest, AFileThatIsNoSerialPortDoesNotOpen)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    port.SetDeviceName(f.fileName());
    abortOnError();
    EXPECT_THROW(port.SetActive(true), EAbort);
    EXPECT_FALSE(port.Active());
    EXPECT_EQ(errors.size(), 1);
}

// The claim on the device holds even between two ports of the same process, and closing the first
// must give it up at once.
TEST_F(ComPortTest, APortHeldByAnotherIsInUseUntilItIsClosed)
{
    port.SetActive(true);
    TComPort second;
    second.SetDeviceName(peer.path);
    EXPECT_THROW(second.SetActive(true), EComError);
    EXPECT_FALSE(second.Active());
    port.SetActive(false);
    EXPECT_NO_THROW(second.SetActive(true));
    EXPECT_TRUE(second.Active());
    second.SetActive(false);
    port.SetActive(true);  // reopening after a close works
    EXPECT_TRUE(port.Active());
}

TEST_F(ComPortTest, AVanishedDeviceIsReportedNotHidden)
{
    int rxCalls = 0;
    port.SetOnRxChar([&] { ++rxCalls; });
    abortOnError();
    port.SetActive(true);
    peer.closeAll();  // the device goes away under the open port

    // The receive notifier sees the hang-up and reports it once, without spinning.
    EXPECT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    // Time for a second report: a hung-up terminal stays readable, so a notifier left on would
    // fire again and again.
    platform::WaitMilliseconds(50);
    // Counted before the calls below, which add their own errors to the list.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(rxCalls, 0);
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());  // an abort is silent

    // The hang-up does not close the port. It stays active and every use fails until its owner
    // closes it.
    EXPECT_TRUE(port.Active());
    EXPECT_THROW(port.PendingInputBytes(), EAbort);
    EXPECT_THROW(port.WriteBytes("A", 1), EAbort);
    char b;
    EXPECT_THROW(port.ReadBytes(&b, 1), EAbort);
    port.SetActive(false);  // closing a dead port is quiet
    EXPECT_FALSE(port.Active());
}

// The handler closes its own port and then uses it. The exception must end the handler, leaving
// after false, yet not escape into the event loop that called it.
TEST_F(ComPortTest, ErrorInsideTheReceiveHandlerStaysInsideTheEvent)
{
    // With the abort action the handler ends silently; without a handler the error box shows it.
    for (bool abort : {true, false}) {
        SCOPED_TRACE(abort ? "abort" : "error box");
        PtyPeer p;
        TComPort c;
        c.SetDeviceName(p.path);
        if (abort)
            c.SetOnError([](const EComError&, TComErrorAction& a) { a = TComErrorAction::caAbort; });
        bool after = false, ran = false;
        c.SetOnRxChar([&] {
            ran = true;
            c.SetActive(false);
            c.PendingInputBytes();  // fails: the port is closed
            after = true;
        });
        c.SetActive(true);
        platform::DialogSeam::Clear();
        p.send("q");
        // The handler runs within waitUntil's pause, so once ran is seen as true it has ended and
        // its box, if any, is recorded.
        EXPECT_TRUE(waitUntil([&] { return ran; }));
        EXPECT_FALSE(after);
        EXPECT_EQ(platform::DialogSeam::Shown().size(), abort ? 0 : 1);
    }
}

TEST_F(ComPortTest, BaudRatesReachTheLine)
{
    port.SetActive(true);
    const struct { int baud; speed_t speed; } rates[] = {
        {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    for (const auto& r : rates) {
        port.SetBaudRate(r.baud);
        termios tio{};
        // Line settings belong to the terminal, not to a descriptor, so the slave held here shows
        // what the port has set.
        ASSERT_EQ(::tcgetattr(peer.slave, &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), r.speed) << r.baud;
        EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
        EXPECT_EQ(port.BaudRate(), r.baud);
    }
    // A rate without a matching constant is refused and the last good one, 115200, stays in force.
    EXPECT_THROW(port.SetBaudRate(12345), EComError);
    EXPECT_EQ(port.BaudRate(), 115200);
}

TEST_F(ComPortTest, ChangingTheDeviceWhileOpenReopensOnTheNewOne)
{
    PtyPeer other;
    port.SetActive(true);
    port.SetDeviceName(other.path);
    EXPECT_TRUE(port.Active());
    // No second SetActive is needed; the byte comes out at the new terminal.
    port.WriteBytes("n", 1);
    EXPECT_EQ(other.receive(1), "n");
}

TEST(ComPortNames, DeviceNamesMapToPaths)
{
    const struct { const char* name; const char* path; } cases[] = {
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"\\\\.\\ttyS0", "/dev/ttyS0"},
        {"/tmp/korvane-ports/sim", "/tmp/korvane-ports/sim"},
        {"\\\\.\\/dev/pts/3", "/dev/pts/3"},
        {"\\\\.\\", "/dev/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TComPort::DevicePathFor(QString::fromLatin1(c.name)), QString::fromLatin1(c.path)) << c.name;
}

TEST(ComPortList, ListsRealPortsThenRegisteredVirtualPorts)
{
    QTemporaryDir runtime;
    const EnvGuard runtimeEnv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString folder = runtime.path() + QStringLiteral("/korvane-ports");
    EXPECT_EQ(TComPort::VirtualPortFolder(), folder);

    // Made before the links, because a link older than its terminal is not listed.
    PtyPeer a, b;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(b.path, folder + QStringLiteral("/sim10")));
    ASSERT_TRUE(QFile::link(a.path, folder + QStringLiteral("/sim2")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/pts/77"), folder + QStringLiteral("/stale")));

    const QStringList ports = TComPort::ListSerialPorts();
    // The system's own ports differ between machines, so only the last two entries are known: sim2
    // before sim10, though plain text order would reverse them. The stale link must be missing.
    ASSERT_GE(ports.size(), 2);
    EXPECT_EQ(ports.mid(ports.size() - 2), (QStringList{folder + QStringLiteral("/sim2"), folder + QStringLiteral("/sim10")}));
    for (const QString& p : ports.mid(0, ports.size() - 2))
        EXPECT_TRUE(p.startsWith(QLatin1String("/dev/"))) << p.toStdString();

    // A listed virtual port opens like any other.
    TComPort port;
    port.SetDeviceName(ports.back());
    port.SetActive(true);
    port.WriteBytes("v", 1);
    EXPECT_EQ(b.receive(1), "v");
}

}  // namespace

namespace {

// A device goes back to the settings it had when the port lets it go, whether closed or
// dropped while open: raw mode without echo must not stay behind on a terminal.
TEST(ComPortOpen, LettingTheDeviceGoPutsItsSettingsBack)
{
    PtyPeer peer;
    termios mine{};
    ASSERT_EQ(::tcgetattr(peer.slave, &mine), 0);
    // Turns on what raw mode turns off, so that settings left behind would show.
    mine.c_lflag |= ECHO | ICANON | ISIG;
    mine.c_iflag |= ICRNL | IXON;
    ::cfsetspeed(&mine, B9600);
    ASSERT_EQ(::tcsetattr(peer.slave, TCSANOW, &mine), 0);
    // Read back instead of trusting mine, as the terminal need not take over every requested bit.
    termios before{};
    ASSERT_EQ(::tcgetattr(peer.slave, &before), 0);
    // Compares field by field, since the bytes of the whole structure may include padding.
    const auto same = [](const termios& a, const termios& b) {
        return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
               ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b) &&
               std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
    };

    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "port object dropped while open" : "port closed");
        {
            TComPort port;
            port.SetDeviceName(peer.path);
            port.SetActive(true);
            termios raw{};
            ASSERT_EQ(::tcgetattr(peer.slave, &raw), 0);
            EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
            // The port's starting rate differs from the 9600 set above, so the final comparison
            // also proves that the speed is put back.
            EXPECT_EQ(::cfgetospeed(&raw), speed_t(B19200));
            if (!dropped)
                port.SetActive(false);
        }
        termios after{};
        ASSERT_EQ(::tcgetattr(peer.slave, &after), 0);
        EXPECT_TRUE(same(after, before));
    }
}

// Only a name that leads to a listed port counts as one: through a link, or typed without
// its folder; a terminal that is no port, a folder or nothing at all does not.
TEST(ComPortNames, ANameIsAPortWhenItLeadsToAListedOne)
{
    QTemporaryDir dir;
    PtyPeer listed, other;
    const QString link = dir.filePath(QStringLiteral("sim"));
    ASSERT_TRUE(QFile::link(listed.path, link));
    // The list holds the link, not its target, so listed.path matches only if links are followed.
    // /dev/null serves as an entry that can be named without its folder, while tty exists in /dev
    // but is not listed.
    const QStringList ports{link, QStringLiteral("/dev/null")};
    const struct {
        QString name;
        bool port;
    } cases[] = {
        {link, true},
        {listed.path, true},
        {QStringLiteral("null"), true},
        {QStringLiteral("\\\\.\\null"), true},
        {other.path, false},
        {QStringLiteral("tty"), false},
        {dir.path(), false},
        {QString(), false},
        {dir.filePath(QStringLiteral("missing")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TComPort::IsPortOf(c.name, ports), c.port) << c.name.toStdString();
}

// "old" is left unread at closing, and "while closed" arrives with only the peer's slave holding
// the terminal. Opening again must drop both.
TEST(ComPortOpen, StartsWithAnEmptyInputLikeAFreshlyOpenedPort)
{
    PtyPeer peer;
    TComPort port;
    port.SetDeviceName(peer.path);
    port.SetActive(true);
    peer.send("old");
    ASSERT_TRUE(port.WaitForInput(2000));
    port.SetActive(false);
    peer.send("while closed");
    QThread::msleep(20);
    port.SetActive(true);
    EXPECT_EQ(port.PendingInputBytes(), 0);
    peer.send("new");
    ASSERT_TRUE(port.WaitForInput(2000));
    // Gives all three bytes time to arrive, as the single read below takes only what is there.
    QThread::msleep(20);
    char buf[16];
    EXPECT_EQ(QByteArray(buf, port.ReadBytes(buf, 16)), "new");
}

}  // namespace
