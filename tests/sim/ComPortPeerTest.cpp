// The simulated logger as the program's own serial port sees it: found among the ports,
// polled with receive events, dumped by counting waiting bytes, and lost when it vanishes.
#include "MemoryImageBuilder.h"
#include "PcLine.h"
#include "platform/ComPort.h"
#include "platform/Tick.h"

#include <QElapsedTimer>

using namespace simtest;

namespace {

// Runs the program's serial port class against the simulated logger over the line the simulator
// offers. SetUp frees the line from the test's own PC end and opens the port on it. Most tests
// then send a command through exchange, which polls the waiting bytes, while the receive-event
// test collects replies in a handler and the download test reads packet by packet. Port errors
// land in one shared list and are turned into aborts, so a test can tell a quiet run from a failed
// one.
class ComPortPeer : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        pc.close();  // the program's port takes the line
        port.SetDeviceName(sim.linkPath());
        port.SetOnError([this](const EComError& e, TComErrorAction& action) {
            errors << QString::fromUtf8(e.what());
            action = TComErrorAction::caAbort;
        });
        port.SetActive(true);
        ASSERT_TRUE(port.Active());
    }
    void TearDown() override
    {
        // The port lets go of the line before the base fixture takes down its side, the reverse of
        // the order in SetUp.
        port.SetActive(false);
        SimTest::TearDown();
    }

    // Polls the count of waiting bytes like the program's bounded waits, without events.
    QByteArray exchange(const QByteArray& sent, int expected, int timeoutMs = int(kEventuallyMs))
    {
        port.WriteString(sent);
        QElapsedTimer t;
        t.start();
        // Ends when enough bytes wait or the time is up. A timeout is no failure here: the caller
        // gets what came, perhaps nothing, and compares it.
        while (port.PendingInputBytes() < expected && t.elapsed() < timeoutMs)
            port.WaitForInput(20);
        // Room for more than the expected count, so surplus bytes already waiting are returned too
        // and make the caller's comparison fail.
        QByteArray got(256, '\0');
        got.resize(port.ReadBytes(got.data(), int(got.size())));
        return got;
    }

    TComPort port;
    QStringList errors;
};

}  // namespace

TEST_F(ComPortPeer, IsListedAmongThePortsAndAnswersTheModelQuery)
{
    EXPECT_EQ(TComPort::VirtualPortFolder(), loggersim::Simulator::virtualPortFolder());
    EXPECT_TRUE(TComPort::ListSerialPorts().contains(sim.linkPath()));
    EXPECT_EQ(exchange(frame('M'), 5), hex("EF 37 31 38 FE"));
}

TEST_F(ComPortPeer, PollsAnsweredThroughReceiveEvents)
{
    QByteArray received;
    // The handler runs only while events are let through, so this test waits with WaitMilliseconds
    // and not with exchange.
    port.SetOnRxChar([&] {
        char b[256];
        received.append(b, port.ReadBytes(b, int(sizeof b)));
    });
    // Numbers go low byte first: -52 is CC FF and humidity 5 is 05 00. Then come 3 and 8 for the
    // bars, and 0A for Fahrenheit and recording together.
    sim.setLiveState({-52, 5, 3, 8, false, true, true});
    const QByteArray live = hex("EF CC FF 05 00 03 08 0A 00 FE");

    const auto tenBytesCame = [&] {
        QElapsedTimer t;
        t.start();
        while (received.size() < 10 && t.elapsed() < qint64(kEventuallyMs))
            platform::WaitMilliseconds(10);
    };
    port.WriteString(hex("02 41 C1 03"));  // the one framed poll at the end of start-up
    tenBytesCame();
    EXPECT_EQ(received, live);

    // Without this the ten bytes of the first poll would end the next wait at once.
    received.clear();
    port.WriteString(hex("00"));  // wake byte, a pause, then the poll, as while not connected
    platform::WaitMilliseconds(50);
    port.WriteString(frame('A'));
    tenBytesCame();
    EXPECT_EQ(received, live);
    // The framed poll and the plain one both count as letter 'A', hence two.
    EXPECT_TRUE(sim.waitForFrames('A', 2, kEventually));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ComPortPeer, SetupCommandsOneExchangeEach)
{
    sim.setIntervalIndex(5);
    sim.setMemoryImage(loggersim::buildImage({{loggersim::SetLayout{}}, -1, 0, false}));
    EXPECT_EQ(exchange(frame('I'), 3), hex("EF 05 FE"));
    EXPECT_EQ(exchange(frame('i', hex("0D 00")), 3), hex("EF 59 FE"));
    EXPECT_EQ(exchange(frame('I'), 3), hex("EF 0D FE"));
    EXPECT_EQ(exchange(frame('S', hex("01")), 3), hex("EF 59 FE"));
    EXPECT_EQ(sim.unit(), 1);
    EXPECT_EQ(exchange(frame('t', hex("1B 06 07 08 09 0A")), 3), hex("EF 59 FE"));
    const QByteArray clock = exchange(frame('T'), 8);
    ASSERT_EQ(clock.size(), 8);
    // The clock runs on, so the seconds byte is left out. It was set to 10 seconds past the
    // minute, which leaves 50 seconds before the compared minute could change.
    EXPECT_EQ(clock.left(6), hex("EF 1B 06 07 08 09"));
    EXPECT_EQ(exchange(frame('e', hex("00")), 3), hex("EF 59 FE"));
    EXPECT_EQ(loggersim::entryEndOffset(sim.memoryImage(), 0), 0u);
    // C++ leaves open which operand of + runs first, but each exchange takes its own reply and 'M'
    // changes nothing.
    EXPECT_EQ(exchange(frame('M'), 5) + exchange(frame('F'), 3), hex("EF 37 31 38 FE EF 59 FE"));
    EXPECT_EQ(sim.intervalIndex(), loggersim::kDefaultIntervalIndex);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ComPortPeer, DownloadAtLineSpeedWithARefusedPacket)
{
    loggersim::MemoryLayout layout;
    layout.sets = {loggersim::SetLayout{30, 60, false, {}, loggersim::ValuePattern::Ramp, {}}};
    const QByteArray memory = loggersim::buildImage(layout);  // 440 bytes: 7 packets
    sim.setMemoryImage(memory);
    loggersim::Faults f;
    // Blocks count from 0, so the fifth packet comes with a wrong sum, once.
    f.badSumBlocks = {4};
    sim.setFaults(f);
    sim.setPacing(true);

    QByteArray image;
    int refused = 0;
    port.WriteString(frame('D'));
    QElapsedTimer idle;
    // Restarted after each packet, so the limit is on silence and not on the whole download.
    idle.start();
    while (image.size() < 448 && idle.elapsed() < qint64(kEventuallyMs)) {
        // Packets are taken whole: one lead byte, 64 data bytes, the sum at index 65 and a last
        // byte. Reading fewer would shift all that follow.
        if (port.PendingInputBytes() < 67) {
            port.WaitForInput(10);
            continue;
        }
        char packet[67];
        ASSERT_EQ(port.ReadBytes(packet, 67), 67);
        const QByteArray p(packet, 67);
        if (uint8_t(p[65]) == packetSum(p)) {
            image += p.mid(1, 64);
            port.WriteString(frame('y'));
        } else {
            ++refused;
            port.WriteString(frame('n'));
        }
        idle.restart();
    }
    // The last 'y' has been sent; this leaves time for a packet that must not come.
    port.WaitForInput(200);
    EXPECT_EQ(port.PendingInputBytes(), 0) << "the dump goes on after its last packet";
    EXPECT_EQ(refused, 1);
    ASSERT_EQ(image.size(), 448);
    EXPECT_EQ(image.left(440), memory);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ComPortPeer, VanishedPortIsAnErrorOnTheProgramsSide)
{
    loggersim::MemoryLayout layout;
    layout.sets = {loggersim::SetLayout{}};
    sim.setMemoryImage(loggersim::buildImage(layout));
    loggersim::Faults f;
    // The first packet arrives whole, and accepting it makes the port disappear.
    f.vanishAfterPackets = 1;
    sim.setFaults(f);

    EXPECT_EQ(exchange(frame('D'), 67).size(), 67);
    port.WriteString(frame('y'));
    ASSERT_TRUE(sim.waitForFrames('y', 1, kEventually));
    QElapsedTimer t;
    t.start();
    while (!sim.vanished() && t.elapsed() < qint64(kEventuallyMs))
        platform::WaitMilliseconds(10);
    ASSERT_TRUE(sim.vanished());
    // Whatever the program tries next ends as the silent abort its error handler asks for.
    bool aborted = false;
    // The loss may show only after some calls, so reading and writing go on for up to 100 rounds
    // until one of them raises EAbort.
    try {
        for (int i = 0; i < 100; ++i) {
            char b[256];
            port.ReadBytes(b, int(sizeof b));
            port.WriteString(frame('y'));
            platform::WaitMilliseconds(10);
        }
    } catch (const EAbort&) {
        aborted = true;
    }
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_FALSE(TComPort::ListSerialPorts().contains(sim.linkPath()));
}

TEST_F(ComPortPeer, SwitchedOffLoggerIsSilentUntilSwitchedOn)
{
    sim.setSwitchedOff(true);
    // Silence can only be seen by waiting out the limit, so it is kept short at 600 ms.
    EXPECT_TRUE(exchange(frame('A'), 10, 600).isEmpty());
    sim.setSwitchedOff(false);
    EXPECT_EQ(exchange(frame('A'), 10).size(), 10);
}
