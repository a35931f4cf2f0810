// Generated memories: the layout the PC reads, and the damage the options ask for.
#include "CommandReader.h"
#include "MemoryImageBuilder.h"
#include "SimOptions.h"

#include <gtest/gtest.h>

using namespace loggersim;

namespace {

// Reads two bytes, low byte first: B0 FF gives 0xFFB0, which is -80 as int16_t. The casts to
// uint8_t keep a low byte of 0x80 or more from spreading its sign over the high byte.
int16_t le16(const QByteArray& b, int at) { return int16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// Uses EXPECT because ASSERT cannot return from a function with a result. After a parse error the
// test therefore goes on with whatever was filled in.
SimConfig parsed(const QStringList& args)
{
    SimConfig c;
    QString error;
    EXPECT_TRUE(parseArguments(args, c, &error)) << error.toStdString();
    return c;
}

}  // namespace

TEST(SimMemory, IntervalCodes)
{
    // Five intervals have a code of their own; 1, 120 and 7200 come out as the plain number of
    // seconds.
    const std::pair<int, uint16_t> table[] = {{300, 44}, {600, 88}, {1200, 0xFFB0}, {1800, 8}, {3600, 16},
                                              {1, 1}, {120, 120}, {7200, 7200}};
    for (const auto& [seconds, code] : table)
        EXPECT_EQ(intervalCodeFor(seconds), code) << seconds;
}

TEST(SimMemory, DirectoryDescribesEverySet)
{
    MemoryLayout layout;
    // The sets hold 170, 0 and 3 points, so the image has 173 samples of 4 bytes behind 320 bytes
    // of header. Set 0 ends at 320 + 4 * 170 = 1000, the empty set 1 also at 1000, and set 2 at
    // 1000 + 4 * 3 = 1012.
    layout.sets = {SetLayout{170, 1200, false, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)), ValuePattern::Ramp, {}},
                 SetLayout{0, 60, true, {}, ValuePattern::Constant, {}},
                 SetLayout{3, 300, true, {}, ValuePattern::OutOfRange, std::array<uint8_t, 6>{26, 0, 32, 24, 0, 0}}};
    const QByteArray m = buildImage(layout);
    ASSERT_EQ(m.size(), 320 + 4 * 173);
    EXPECT_EQ(entryEndOffset(m, 0), 1000u);
    EXPECT_EQ(entryEndOffset(m, 1), 1000u) << "a set without points ends where it starts";
    EXPECT_EQ(entryEndOffset(m, 2), 1012u);
    EXPECT_EQ(entryEndOffset(m, 3), 0u) << "the directory ends after the last set";

    // Directory entries are 16 bytes long and begin at offset 16, so entry 1 is at 32 and entry 2
    // at 48. Within an entry, byte 1 is the unit flag, bytes 2 and 3 the interval code, and bytes
    // 4 to 9 the start as year, month, day, hour, minute and second. These are plain binary: 2026
    // is stored as 26, or 1a.
    const int e0 = 16;
    EXPECT_EQ(uint8_t(m[e0 + 1]), 0);
    EXPECT_EQ(uint16_t(le16(m, e0 + 2)), 0xFFB0);
    EXPECT_EQ(m.mid(e0 + 4, 6), QByteArray::fromHex("1a0506070809"));
    EXPECT_EQ(uint8_t(m[16 + 16 + 1]), 1) << "Fahrenheit flag";
    EXPECT_EQ(m.mid(16 + 32 + 4, 6), QByteArray::fromHex("1a0020180000")) << "raw date kept as given";
    // The second set follows the first an hour after its end: 170 points of 20 min.
    const QDateTime second = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)).addSecs(170 * 1200 + 3600);
    // 170 * 1200 + 3600 = 207600 s is 57 h 40 min, which moves the start from 6 May 07:08:09 to 8
    // May 16:48:09. The day byte must be 8.
    EXPECT_EQ(uint8_t(m[16 + 16 + 6]), second.date().day());

    // Samples: humidity first, temperature second.
    EXPECT_EQ(le16(m, 320 + 4 * 5), 5);
    // Point 5 starts at 320 + 4 * 5 = 340, and its temperature follows two bytes later.
    EXPECT_EQ(le16(m, 320 + 4 * 5 + 2), -95);
    // Set 2 begins where set 0 ended, as set 1 takes no room. Offsets 0, 4 and 8 are the
    // humidities of its three points, offset 2 the temperature of the first.
    const int out = 1000;
    EXPECT_EQ(le16(m, out), -2001);
    EXPECT_EQ(le16(m, out + 4), -2000);
    EXPECT_EQ(le16(m, out + 8), 13700);
    EXPECT_EQ(le16(m, out + 2), 13700);
}

TEST(SimMemory, DamagedDirectories)
{
    MemoryLayout layout;
    layout.sets = {SetLayout{}, SetLayout{}};
    // The index counts from 0: the second set gets the bad end, while the first keeps 720 = 320 +
    // 4 * 100, the end of a default set of 100 points.
    layout.badEndSet = 1;
    layout.garbageDirectory = true;
    const QByteArray m = buildImage(layout);
    EXPECT_EQ(entryEndOffset(m, 0), 720u);
    EXPECT_EQ(entryEndOffset(m, 1), uint32_t(m.size() + 1000)) << "end beyond the memory";
    // An end of 0 would close the directory, so the garbage must give each entry after the two
    // real sets, up to the last at index 14, another value.
    for (int k = 2; k < 15; ++k)
        EXPECT_NE(entryEndOffset(m, k), 0u) << "entry " << k << " must count as a set";

    // A layout without sets still yields the 320 bytes of header, with an end of 0 in the first
    // entry.
    EXPECT_EQ(buildImage(MemoryLayout{}).size(), 320);
    EXPECT_EQ(entryEndOffset(buildImage(MemoryLayout{}), 0), 0u);
}

TEST(SimMemory, CommandLineBuildsTheMemoryAndTheFaults)
{
    const SimConfig c = parsed({"--sets", "3", "--points", "10,20", "--intervals", "300", "--units", "c,f",
                                "--patterns", "ramp,out-of-range", "--start", "2026-01-02 03:04:05", "--bad-end", "2",
                                "--bad-sum", "1,4", "--bad-sum-always", "--cut-packet", "2:12", "--junk", "00ff",
                                "--yes-byte", "0x4E", "--model", "719", "--vanish-after", "3", "--silence-after", "99",
                                "--symbols", "both", "--temperature", "-52", "--interval", "13", "--no-pacing",
                                "--reply-delay", "20", "--clock", "2030-06-07 08:09:10", "--unit", "f", "--flood", "00ff"});
    // ASSERT, because the lines below index up to sets[2].
    ASSERT_EQ(c.memory.sets.size(), 3u);
    EXPECT_EQ(c.memory.sets[2].points, 20) << "a short list repeats its last value";
    EXPECT_TRUE(c.memory.sets[1].fahrenheit);
    EXPECT_TRUE(c.memory.sets[2].fahrenheit);
    EXPECT_EQ(c.memory.sets[0].pattern, ValuePattern::Ramp);
    EXPECT_EQ(c.memory.sets[2].pattern, ValuePattern::OutOfRange);
    EXPECT_EQ(c.memory.sets[0].start, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(c.memory.badEndSet, 2);
    EXPECT_EQ(c.faults.badSumBlocks, (std::set<int>{1, 4}));
    EXPECT_TRUE(c.faults.badSumEveryTime);
    EXPECT_EQ(c.faults.cutBlock, 2);
    EXPECT_EQ(c.faults.cutLength, 12);
    EXPECT_EQ(c.faults.junkBeforeReply, QByteArray::fromHex("00ff"));
    EXPECT_EQ(c.faults.floodOnDump, QByteArray::fromHex("00ff"));
    // The byte is given in hex: 0x4E is 'N'.
    EXPECT_EQ(c.faults.yesByte, 'N');
    EXPECT_EQ(c.faults.modelDigits, "719");
    EXPECT_EQ(c.faults.vanishAfterPackets, 3);
    EXPECT_EQ(c.faults.silenceAfterBytes, 99);
    EXPECT_TRUE(c.live.celsiusLit && c.live.fahrenheitLit);
    // A value that starts with a minus sign must be read as a value, not as the next option.
    EXPECT_EQ(c.live.temperature, -52);
    EXPECT_EQ(c.intervalIndex, 13);
    EXPECT_FALSE(c.pacing);
    EXPECT_EQ(c.replyDelayMs, 20);
    EXPECT_EQ(c.clock, QDateTime(QDate(2030, 6, 7), QTime(8, 9, 10)));
    EXPECT_EQ(c.unit, 1);

    EXPECT_EQ(parsed({}).memory.sets.size(), defaultMemory().sets.size()) << "a memory to download by default";
    // An explicit 0 means an empty memory, unlike leaving the option out, which gives the default
    // one.
    EXPECT_TRUE(parsed({"--sets", "0"}).memory.sets.empty());
}

TEST(SimMemory, CommandLineRejectsWhatItCannotUse)
{
    // Among the rows are an odd number of hex digits, a model of four digits, a stray word, and
    // --image together with --sets. "1:67" asks for a cut at 67 bytes, the length of a whole
    // packet as the tests read it.
    const QStringList bad[] = {{"--sets", "16"},        {"--points", "-1"},          {"--units", "k"},
                               {"--patterns", "saw"},   {"--junk", "abc"},           {"--model", "7180"},     {"--flood", "zz"},
                               {"--start", "yesterday"}, {"--image", "x.718", "--sets", "2"},
                               {"--cut-packet", "1:67"}, {"stray"}};
    for (const QStringList& args : bad) {
        SimConfig c;
        QString error;
        EXPECT_FALSE(parseArguments(args, c, &error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SimReader, CutsFramesLikeTheLogger)
{
    using K = ReceivedFrame::Kind;
    // Junk and Wake frames carry no letter, so their expected letter is 0.
    struct Case {
        const char* bytes;
        std::vector<std::pair<K, char>> frames;
    };
    // In the row with 'i', the FE right after 69 does not end the frame: the 00 FE behind it
    // yields no Wake or Junk, and the next frame out is 'M'.
    const Case cases[] = {
        {"ef41fe", {{K::Command, 'A'}}},
        {"1234ef41fe", {{K::Junk, 0}, {K::Command, 'A'}}},
        {"00ef41fe", {{K::Wake, 0}, {K::Command, 'A'}}},
        {"0241c103", {{K::Framed, 'A'}}},
        {"ef69fe00feef4dfe", {{K::Command, 'i'}, {K::Command, 'M'}}},
        {"ef4112feef4dfe", {{K::Junk, 0}, {K::Command, 'M'}}},  // EF 41 12 FE is no frame
        {"ef5101020304fe", {{K::Command, 'Q'}}},           // an unknown letter runs to FE
        {"efef41fe", {{K::Junk, 0}, {K::Command, 'A'}}},  // a lone EF does not swallow the next frame
        {"ef0241c103", {{K::Junk, 0}, {K::Framed, 'A'}}},
    };
    for (const Case& c : cases) {
        // A new reader for each row, so bytes held back from one cannot change the next.
        CommandReader reader;
        const auto out = reader.feed(QByteArray::fromHex(c.bytes), Clock::now());
        ASSERT_EQ(out.size(), c.frames.size()) << c.bytes;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].kind, c.frames[i].first) << c.bytes << " #" << i;
            EXPECT_EQ(out[i].letter, c.frames[i].second) << c.bytes << " #" << i;
        }
    }

    // A frame split over two reads comes out once, after its last byte.
    CommandReader reader;
    EXPECT_TRUE(reader.feed(QByteArray::fromHex("ef74"), Clock::now()).empty());
    const auto out = reader.feed(QByteArray::fromHex("1a0102030405fe"), Clock::now());
    ASSERT_EQ(out.size(), 1u);
    // The parameters come without the EF, the letter and the closing FE.
    EXPECT_EQ(out[0].parameters, QByteArray::fromHex("1a0102030405"));
    EXPECT_TRUE(reader.pending().isEmpty());
}
