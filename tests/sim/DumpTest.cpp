// The memory dump 'D' and the directory fetch 'd', block by block with 'y' and 'n'.
#include "MemoryImageBuilder.h"
#include "PcLine.h"

using namespace simtest;

namespace {

// 320 + 3 * 4 * 7 = 404 bytes: not a multiple of 64, so the last packet is padded.
QByteArray oddSizedMemory()
{
    loggersim::MemoryLayout layout;
    for (int i = 0; i < 3; ++i) {
        loggersim::SetLayout s;
        s.points = 7;
        s.pattern = loggersim::ValuePattern::Ramp;
        layout.sets.push_back(s);
    }
    return loggersim::buildImage(layout);
}

// Keeps bytes 1 to 64 of each packet and drops the lead byte, the sum and the end byte. Padding in
// the last packet stays, so callers cut the result to the memory's size.
QByteArray dataOf(const std::vector<QByteArray>& packets)
{
    QByteArray data;
    for (const QByteArray& p : packets)
        data += p.mid(1, 64);
    return data;
}

}  // namespace

TEST_F(SimTest, DumpSendsTheWholeMemoryInSummedPacketsAndPadsTheLast)
{
    const QByteArray memory = oddSizedMemory();
    ASSERT_EQ(memory.size(), 404);
    sim.setMemoryImage(memory);

    // 404 bytes fill six packets of 64 and 20 bytes of a seventh.
    const auto packets = dumpAll('D', 7);
    ASSERT_EQ(packets.size(), 7u);
    for (const QByteArray& p : packets) {
        ASSERT_EQ(p.size(), 67);
        EXPECT_EQ(uint8_t(p[65]), packetSum(p));
    }
    const QByteArray data = dataOf(packets);
    EXPECT_EQ(data.left(404), memory);
    // Seven packets carry 448 bytes, so the last 44 must be zeros.
    EXPECT_EQ(data.mid(404), QByteArray(448 - 404, '\0'));
    EXPECT_FALSE(sim.faults().switchedOff);
}

TEST_F(SimTest, DirectoryFetchEndsAfter320Bytes)
{
    const QByteArray memory = oddSizedMemory();
    sim.setMemoryImage(memory);
    const auto packets = dumpAll('d', 5);
    ASSERT_EQ(packets.size(), 5u);
    // Five packets of 64 are exactly the 320 bytes ahead of the sets' values, so there is no
    // padding to cut.
    EXPECT_EQ(dataOf(packets), memory.left(320));
}

TEST_F(SimTest, RefusedPacketComesAgainAndAcceptedOneMovesOn)
{
    sim.setMemoryImage(oddSizedMemory());
    pc.send(frame('D'));
    const QByteArray first = pc.read(67);
    pc.send(frame('n'));
    // The same 67 bytes again, sum included: 'n' does not move the dump on.
    EXPECT_EQ(pc.read(67), first);
    pc.send(frame('y'));
    const QByteArray second = pc.read(67);
    ASSERT_EQ(second.size(), 67);
    EXPECT_EQ(second.mid(1, 64), oddSizedMemory().mid(64, 64));

    // A new request starts over at the first block, whatever was running.
    pc.send(frame('D'));
    EXPECT_EQ(pc.read(67), first);
}

TEST_F(SimTest, AnswersWithoutARunningDumpAreIgnored)
{
    sim.setMemoryImage(oddSizedMemory());
    // With no dump running there is no block to repeat or to follow, so neither letter brings a
    // reply.
    pc.send(frame('y') + frame('n'));
    EXPECT_TRUE(pc.read(1, 200ms).isEmpty());

    // Polls during a dump are answered and leave the dump where it was.
    pc.send(frame('D'));
    ASSERT_EQ(pc.read(67).size(), 67);
    pc.send(frame('A'));
    EXPECT_EQ(pc.read(10).size(), 10);
    pc.send(frame('y'));
    // This 'y' still accepts the first block, although a poll was answered in between, so bytes 64
    // to 127 come next.
    EXPECT_EQ(pc.read(67).mid(1, 64), oddSizedMemory().mid(64, 64));
}

TEST_F(SimTest, EmptyMemorySendsNothingAndErasedMemoryOnlyItsHead)
{
    sim.setMemoryImage({});
    EXPECT_TRUE(dumpAll('D', 0).empty());

    sim.setMemoryImage(oddSizedMemory());
    pc.send(frame('e', hex("00")));
    EXPECT_EQ(pc.read(3), hex("EF 59 FE"));
    // Erasing leaves 320 bytes, which makes five packets where seven came before.
    const auto packets = dumpAll('D', 5);
    ASSERT_EQ(packets.size(), 5u);
    // Checks bytes 16 to 255 only; the head's other bytes are not compared.
    EXPECT_EQ(dataOf(packets).mid(16, 240), QByteArray(240, '\0'));
}

TEST_F(SimTest, DumpsAMemoryLoadedFromACollectionFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sets.718"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray memory = oddSizedMemory();
    f.write(memory);
    // Closing writes out what QFile still buffers, so the load below finds the whole file.
    f.close();

    ASSERT_TRUE(sim.loadMemoryImage(path));
    EXPECT_EQ(dataOf(dumpAll('D', 7)).left(memory.size()), memory);

    QString error;
    // A failed load returns false and names the path in the error text.
    EXPECT_FALSE(sim.loadMemoryImage(dir.filePath(QStringLiteral("missing.718")), &error));
    EXPECT_TRUE(error.contains(dir.filePath(QStringLiteral("missing.718")))) << error.toStdString();
    EXPECT_EQ(sim.memoryImage(), memory) << "a failed load keeps the memory";
}
