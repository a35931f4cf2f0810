#include <gtest/gtest.h>

#include <string>

#include "ImageBuilder.h"
#include "core/DataSetStore.h"
#include "core/DumpTransfer.h"

namespace {

std::vector<uint8_t> Packet(const std::vector<uint8_t>& image, size_t block, bool goodSum = true) {
    std::vector<uint8_t> p(67, 0);
    p[0] = 0xAA;
    for (size_t i = 0; i < 64; ++i) p[1 + i] = block * 64 + i < image.size() ? image[block * 64 + i] : 0;
    p[65] = uint8_t(DumpPacketSum(std::span(p).subspan(1, 64)) + (goodSum ? 0 : 1));
    p[66] = 0x55;
    return p;
}

// Drives a transfer like the port loop does, with a clock the test moves.
struct Line {
    explicit Line(DumpTransferRules rules = {}, uint32_t start = 1000) : now(start), t(rules, start) {}

    // Offers bytes as waiting on the line; returns the reply sent, if any.
    char Offer(const std::vector<uint8_t>& bytes, uint32_t afterMs = 10) {
        now += afterMs;
        if (t.Poll(int(bytes.size()), now) != DumpTransfer::Action::Read) return 0;
        const DumpTransfer::Outcome o = t.Take(bytes, now);
        replies += o.reply;
        if (o.directoryComplete) directoryAt = t.Received();
        return o.reply;
    }
    DumpTransfer::Action IdleUntil(uint32_t ms) {
        now = ms;
        return t.Poll(0, now);
    }
    uint32_t now;
    DumpTransfer t;
    std::string replies;
    int directoryAt = -1;
};

std::vector<uint8_t> ThreeSetImage() {
    return testimage::Build({{.points = 40}, {.points = 60}, {.points = 70}});  // ends at 1000
}

}  // namespace

TEST(DumpTransfer, CleanTransferKeepsEveryBlockAndEndsAfterThreeSilentSeconds) {
    const auto img = ThreeSetImage();
    ASSERT_EQ(img.size(), 1000u);
    Line line;
    for (size_t b = 0; b < 16; ++b) EXPECT_EQ(line.Offer(Packet(img, b)), 'y') << b;

    EXPECT_EQ(line.directoryAt, 256);
    EXPECT_EQ(line.t.DirectorySetCount(), 3);
    EXPECT_EQ(line.t.ExpectedSize(), 1024);
    EXPECT_FALSE(line.t.Short());
    EXPECT_EQ(std::vector<uint8_t>(line.t.Kept().begin(), line.t.Kept().begin() + 1000), img);

    const uint32_t last = line.now;
    EXPECT_EQ(line.IdleUntil(last + 2999), DumpTransfer::Action::Wait);
    EXPECT_EQ(line.IdleUntil(last + 3000), DumpTransfer::Action::Ended);
    EXPECT_EQ(line.t.EndReason(), DumpTransfer::End::Silence);
}

TEST(DumpTransfer, RefusedPacketIsTakenAgainAndTheImageMatchesACleanOne) {
    const auto img = ThreeSetImage();
    Line line;
    for (size_t b = 0; b < 16; ++b) {
        if (b == 2 || b == 9) {
            EXPECT_EQ(line.Offer(Packet(img, b, false)), 'n');
        }
        EXPECT_EQ(line.Offer(Packet(img, b)), 'y');
    }
    EXPECT_EQ(line.t.Refused(), 2);
    EXPECT_EQ(line.t.Received(), 1024);
    EXPECT_EQ(std::vector<uint8_t>(line.t.Kept().begin(), line.t.Kept().begin() + 1000), img);
    EXPECT_FALSE(line.t.Short());
}

TEST(DumpTransfer, ExtraBytesAfterAPacketAreDroppedAndMoreThanExpectedIsKept) {
    const auto img = ThreeSetImage();
    Line line;
    for (size_t b = 0; b < 20; ++b) {
        auto p = Packet(img, b);
        if (b == 1) p.insert(p.end(), {1, 2, 3});
        EXPECT_EQ(line.Offer(p), 'y');
    }
    EXPECT_EQ(line.t.Received(), 20 * 64);
    EXPECT_EQ(line.t.ExpectedSize(), 1024);
    EXPECT_FALSE(line.t.Short());
}

TEST(DumpTransfer, ALoggerThatNeverStopsSendingEndsAtTheLargestImageADirectoryDescribes) {
    // The largest expected size: a last entry ending at 0xFFFFFF.
    std::vector<uint8_t> dir(DumpTransfer::DirectoryBytes, 0);
    for (int i = 0; i < 3; ++i) dir[16 + 12 + i] = 0xFF;
    ASSERT_EQ(ExpectedImageSize(dir), DumpTransfer::MaxImageBytes);
    ASSERT_EQ(DumpTransfer::MaxImageBytes, 1 << 24);

    for (const auto& image : {ThreeSetImage(), dir}) {
        Line line;
        auto p = Packet(image, 0);
        const int packets = DumpTransfer::MaxImageBytes / DumpTransfer::DataSize;
        for (int b = 0; b < packets; ++b) {
            if (b < 4) p = Packet(image, size_t(b));
            line.now += 1;
            ASSERT_EQ(line.t.Poll(DumpTransfer::PacketSize, line.now), DumpTransfer::Action::Read) << b;
            ASSERT_EQ(line.t.Take(p, line.now).reply, 'y') << b;
        }
        EXPECT_EQ(line.t.Poll(DumpTransfer::PacketSize, line.now + 1), DumpTransfer::Action::Ended);
        EXPECT_EQ(line.t.EndReason(), DumpTransfer::End::Full);
        EXPECT_EQ(line.t.Received(), DumpTransfer::MaxImageBytes);
        EXPECT_FALSE(line.t.Short());
        // A packet offered anyway is neither kept nor answered.
        EXPECT_EQ(line.t.Take(p, line.now + 2).reply, 0);
        EXPECT_EQ(line.t.Received(), DumpTransfer::MaxImageBytes);
    }
}

TEST(DumpTransfer, PartialPacketIsDroppedOnlyAfterOneAndAHalfSeconds) {
    const auto img = ThreeSetImage();
    Line line;
    EXPECT_EQ(line.Offer(Packet(img, 0)), 'y');
    const uint32_t last = line.now;
    const std::vector<uint8_t> part(30, 0x11);
    EXPECT_EQ(line.t.Poll(30, last + 1500), DumpTransfer::Action::Wait);
    EXPECT_EQ(line.t.MillisecondsToDeadline(30, last + 1000), 501u);
    EXPECT_EQ(line.t.Poll(30, last + 1501), DumpTransfer::Action::Read);
    const auto o = line.t.Take(part, last + 1501);
    EXPECT_EQ(o.reply, 'n');
    EXPECT_TRUE(o.partial);
    EXPECT_EQ(line.t.Refused(), 1);
    EXPECT_EQ(line.t.Received(), 64);
    // Dropping it counts as activity: the silence limit starts again.
    EXPECT_EQ(line.t.Poll(0, last + 1501 + 2999), DumpTransfer::Action::Wait);
    EXPECT_EQ(line.t.MillisecondsToDeadline(0, last + 1501 + 2000), 1000u);
}

TEST(DumpTransfer, TwentyRefusalsAreToleratedTheTwentyFirstEndsIt) {
    const auto img = ThreeSetImage();
    for (int refusals : {20, 21}) {
        Line line;
        for (int i = 0; i < refusals; ++i) EXPECT_EQ(line.Offer(Packet(img, 0, false)), 'n');
        line.now += 10;
        const auto a = line.t.Poll(67, line.now);
        if (refusals == 20) {
            EXPECT_EQ(a, DumpTransfer::Action::Read);
        } else {
            EXPECT_EQ(a, DumpTransfer::Action::Ended);
            EXPECT_EQ(line.t.EndReason(), DumpTransfer::End::TooManyRefused);
            EXPECT_TRUE(line.t.Short());
        }
    }
}

TEST(DumpTransfer, EndingBeforeTheDirectoryOrShortOfTheExpectedSizeIsShort) {
    const auto img = ThreeSetImage();
    Line early;
    for (size_t b = 0; b < 3; ++b) early.Offer(Packet(img, b));
    early.IdleUntil(early.now + 3000);
    EXPECT_TRUE(early.t.Short());
    EXPECT_FALSE(early.t.ExpectedSize());
    EXPECT_FALSE(early.t.DirectorySetCount());

    Line cut;
    for (size_t b = 0; b < 15; ++b) cut.Offer(Packet(img, b));
    cut.IdleUntil(cut.now + 3000);
    EXPECT_TRUE(cut.t.Short());

    // An empty directory expects nothing more.
    const auto empty = testimage::Build({}, 320);
    Line none;
    for (size_t b = 0; b < 4; ++b) none.Offer(Packet(empty, b));
    EXPECT_EQ(none.t.DirectorySetCount(), 0);
    EXPECT_EQ(none.t.ExpectedSize(), 0);
    EXPECT_FALSE(none.t.Short());
}

TEST(DumpTransfer, DirectoryFetchStopsAtItsSizeAndReadsNoDirectory) {
    const auto img = ThreeSetImage();
    Line line({.readsDirectory = false, .stopAfterBytes = 320});
    for (size_t b = 0; b < 5; ++b) EXPECT_EQ(line.Offer(Packet(img, b)), 'y');
    EXPECT_EQ(line.t.Poll(67, line.now), DumpTransfer::Action::Ended);
    EXPECT_EQ(line.t.EndReason(), DumpTransfer::End::Complete);
    EXPECT_EQ(line.t.Received(), 320);
    EXPECT_EQ(line.directoryAt, -1);
    EXPECT_FALSE(line.t.ExpectedSize());
}

TEST(DumpTransfer, TimesRunOnAcrossAWrapOfTheTick) {
    const auto img = ThreeSetImage();
    Line line({}, 0xFFFFF800u);
    for (size_t b = 0; b < 16; ++b) line.Offer(Packet(img, b), 200);  // crosses zero on the way
    EXPECT_LT(line.now, 0xFFFFF800u);
    EXPECT_EQ(line.IdleUntil(line.now + 2000), DumpTransfer::Action::Wait);
    EXPECT_EQ(line.IdleUntil(line.now + 1000), DumpTransfer::Action::Ended);
    EXPECT_EQ(line.t.Received(), 1024);
}
