// Each fault the simulated logger can put on the line, seen from the PC's end.
#include "MemoryImageBuilder.h"
#include "PcLine.h"

#include <thread>
#include <QFileInfo>

using namespace simtest;
using loggersim::Faults;

namespace {

// Puts one fault at a time on the simulated line and checks what the PC reads, byte by byte. The
// tests set the faults first, then play the PC's part by hand, sending 'D' and answering blocks
// with 'y' or 'n', so that the fault meets a known block. Several also check that the logger
// recovers: a refused packet comes again whole, and a silent, switched-off or vanished logger
// answers once the fault is lifted or it is started anew.
QByteArray memoryOf(int bytes)
{
    loggersim::MemoryLayout layout;
    loggersim::SetLayout s;
    // Four bytes a point after the 320-byte head: 448 bytes need 32 points. The division drops a
    // remainder, so the size is met only if it exceeds 320 by a multiple of 4.
    s.points = (bytes - 320) / 4;
    layout.sets.push_back(s);
    return loggersim::buildImage(layout);
}

}  // namespace

TEST_F(SimTest, WrongSumOnceOrEveryTime)
{
    // 576 bytes make nine packets, enough for both chosen blocks and good ones around them.
    const QByteArray memory = memoryOf(320 + 256);
    sim.setMemoryImage(memory);
    struct Case {
        bool everyTime;
        bool secondTryGood;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.everyTime ? "every time" : "once");
        Faults f;
        // Counted from 0, so the second and the fourth packet are hit.
        f.badSumBlocks = {1, 3};
        f.badSumEveryTime = c.everyTime;
        sim.setFaults(f);

        pc.send(frame('D'));
        const QByteArray block0 = pc.read(67);
        EXPECT_EQ(uint8_t(block0[65]), packetSum(block0));
        pc.send(frame('y'));
        const QByteArray bad = pc.read(67);
        ASSERT_EQ(bad.size(), 67);
        EXPECT_NE(uint8_t(bad[65]), packetSum(bad));
        EXPECT_EQ(bad.mid(1, 64), memory.mid(64, 64)) << "only the sum is wrong";
        pc.send(frame('n'));
        const QByteArray again = pc.read(67);
        EXPECT_EQ(again.mid(1, 64), memory.mid(64, 64));
        EXPECT_EQ(uint8_t(again[65]) == packetSum(again), c.secondTryGood);
        // 'y' moves the dump on even if the repeated packet was bad: the logger goes by the letter
        // alone.
        pc.send(frame('y'));
        const QByteArray block2 = pc.read(67);
        EXPECT_EQ(uint8_t(block2[65]), packetSum(block2)) << "blocks not chosen stay good";
        pc.send(frame('y'));
        const QByteArray block3 = pc.read(67);
        EXPECT_NE(uint8_t(block3[65]), packetSum(block3));
        // Block 3 stays unanswered. Reading until the line is quiet keeps leftovers out of the
        // second round.
        pc.readUntilQuiet();
    }
}

TEST_F(SimTest, WrongSumOnceComesBackInTheNextDump)
{
    // "Once" is per transfer: a second download meets the same damage, like a flaky cell would.
    sim.setMemoryImage(memoryOf(448));
    Faults f;
    f.badSumBlocks = {0};
    sim.setFaults(f);
    for (int attempt = 0; attempt < 2; ++attempt) {
        pc.send(frame('D'));
        const QByteArray p = pc.read(67);
        EXPECT_NE(uint8_t(p[65]), packetSum(p)) << "attempt " << attempt;
    }
}

TEST_F(SimTest, PacketCutShortOnceThenWholeAfterRefusal)
{
    const QByteArray memory = memoryOf(448);
    sim.setMemoryImage(memory);
    Faults f;
    f.cutBlock = 1;
    // Of the 67 bytes only 40 are sent: the lead byte and 39 bytes of data.
    f.cutLength = 40;
    sim.setFaults(f);

    pc.send(frame('D'));
    ASSERT_EQ(pc.read(67).size(), 67);
    pc.send(frame('y'));
    const QByteArray cut = pc.read(40);
    EXPECT_TRUE(pc.read(1, 300ms).isEmpty()) << "more than the cut piece";
    ASSERT_EQ(cut.size(), 40);
    EXPECT_EQ(cut.mid(1), memory.mid(64, 39));
    pc.send(frame('n'));
    const QByteArray whole = pc.read(67);
    ASSERT_EQ(whole.size(), 67);
    EXPECT_EQ(whole.mid(1, 64), memory.mid(64, 64));
}

TEST_F(SimTest, SilenceAfterSomeBytes)
{
    Faults f;
    // The count runs across replies: the model reply uses five bytes, which leaves two for the
    // poll's.
    f.silenceAfterBytes = 7;
    sim.setFaults(f);
    pc.send(frame('M'));
    EXPECT_EQ(pc.read(5), hex("EF 37 31 38 FE"));
    pc.send(frame('A'));
    EXPECT_EQ(pc.read(2), hex("EF EB"));
    EXPECT_TRUE(pc.read(1, 300ms).isEmpty()) << "the reply stops in the middle";
    pc.send(frame('M'));
    EXPECT_TRUE(pc.read(1, 300ms).isEmpty());
    EXPECT_TRUE(sim.waitForFrames('M', 2, kEventually)) << "a silent device still hears";

    sim.setFaults(Faults{});  // back to talking
    pc.send(frame('M'));
    EXPECT_EQ(pc.read(5), hex("EF 37 31 38 FE"));
}

TEST_F(SimTest, JunkBeforeEveryReply)
{
    sim.setMemoryImage(memoryOf(384));
    Faults f;
    // The junk holds an EF itself, so the first EF on the line is not the start of the reply.
    f.junkBeforeReply = hex("12 EF 34");
    sim.setFaults(f);
    pc.send(frame('M'));
    EXPECT_EQ(pc.read(8), hex("12 EF 34 EF 37 31 38 FE"));
    pc.send(frame('D'));
    const QByteArray p = pc.read(70);
    EXPECT_EQ(p.left(3), hex("12 EF 34"));
    // Three junk bytes and the packet's lead byte come first, so the data starts at index 4.
    EXPECT_EQ(p.mid(4, 64), memoryOf(384).left(64));
}

// A dump answered with an endless stream: it goes on while the PC refuses what it reads, and
// stops at the PC's next command, which is answered.
TEST_F(SimTest, FloodAnswersADumpWithoutEndUntilTheNextCommand)
{
    sim.setMemoryImage(memoryOf(384));
    Faults f;
    f.floodOnDump = hex("55 AA");
    sim.setFaults(f);
    pc.send(frame('d'));
    QByteArray stream = pc.read(200);
    // A refusal does not end the stream: 200 bytes before it and 400 after make 300 unbroken
    // pairs.
    pc.send(frame('n'));
    stream += pc.read(400);
    ASSERT_EQ(stream.size(), 600);
    EXPECT_EQ(stream, hex("55 AA").repeated(300)) << "no packet among the stream";

    pc.send(frame('M'));
    // The stream ends with the command: what was on its way still comes, then the reply,
    // then nothing more.
    const QByteArray tail = pc.readUntilQuiet(300ms);
    const QByteArray reply = hex("EF 37 31 38 FE");
    ASSERT_TRUE(tail.endsWith(reply)) << tail.right(16).toHex(' ').constData();
    const QByteArray before = tail.chopped(reply.size());
    // The division drops an odd byte, so the comparison also demands that the stream ended on a
    // whole pair.
    EXPECT_EQ(before, hex("55 AA").repeated(before.size() / 2));
}

TEST_F(SimTest, SwitchedOffAnswersNothingUntilSwitchedOn)
{
    sim.setSwitchedOff(true);
    pc.send(hex("00") + frame('A'));
    pc.send(hex("02 41 C1 03"));
    pc.send(frame('M'));
    EXPECT_TRUE(pc.read(1, 300ms).isEmpty());
    // The frames sent while it was off were heard and logged, only not answered.
    EXPECT_TRUE(sim.waitForFrames('M', 1, kEventually));

    sim.setSwitchedOff(false);
    pc.send(frame('A'));
    EXPECT_EQ(pc.read(10).size(), 10);
}

TEST_F(SimTest, ModelAndYesRepliesWithOtherBytes)
{
    Faults f;
    f.modelDigits = "719";
    // 'N' is 4E. It replaces the 59 in the replies to both commands below.
    f.yesByte = 'N';
    sim.setFaults(f);
    pc.send(frame('M'));
    EXPECT_EQ(pc.read(5), hex("EF 37 31 39 FE"));
    pc.send(frame('F'));
    EXPECT_EQ(pc.read(3), hex("EF 4E FE"));
    pc.send(frame('e', hex("00")));
    EXPECT_EQ(pc.read(3), hex("EF 4E FE"));
}

TEST_F(SimTest, PortVanishesInTheMiddleOfATransfer)
{
    // Ten packets, so the port goes well before the dump would end.
    sim.setMemoryImage(memoryOf(640));
    Faults f;
    f.vanishAfterPackets = 2;
    sim.setFaults(f);
    // Kept from before the port vanishes, so that the later check looks at the path that was
    // registered.
    const QString link = sim.linkPath();

    pc.send(frame('D'));
    ASSERT_EQ(pc.read(67).size(), 67);
    pc.send(frame('y'));
    ASSERT_EQ(pc.read(67).size(), 67);
    pc.send(frame('y'));
    const QByteArray half = pc.read(67);  // ends at the hang-up
    EXPECT_LT(half.size(), 67);
    EXPECT_TRUE(pc.hungUp());
    EXPECT_TRUE(sim.vanished());
    EXPECT_FALSE(sim.running());
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the vanished port is no longer registered";
    // The kernel may finish the terminal's hang-up a moment after the close returned.
    bool writeFailed = false;
    // Tries for about a second at least before giving up, and stops at the first write that fails.
    for (int i = 0; i < 100 && !writeFailed; ++i) {
        writeFailed = !pc.send(frame('y'));
        if (!writeFailed) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(writeFailed) << "writing to a vanished port fails";
}

TEST_F(SimTest, PortVanishesOnRequest)
{
    pc.send(frame('A'));
    ASSERT_EQ(pc.read(10).size(), 10);
    sim.vanishNow();
    EXPECT_TRUE(sim.vanished());
    EXPECT_TRUE(pc.hungUp());

    // Plugged in again: a new terminal under the same link, the state kept.
    sim.setTemperature(-7);
    ASSERT_TRUE(sim.start());
    EXPECT_TRUE(sim.running());
    // The old line is hung up and does not come back, so the new terminal needs a line of its own.
    PcLine again;
    ASSERT_TRUE(again.open(sim.linkPath()));
    again.send(frame('A'));
    // -7 is F9 FF, low byte first: the temperature set while the port was gone is the one shown.
    EXPECT_EQ(again.read(10).left(3), hex("EF F9 FF"));
    sim.stop();
    sim.stop();  // stopping twice is harmless
}
