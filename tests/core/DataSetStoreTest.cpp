/*
 * Checks how a memory image is parsed into the store's parallel vectors, and how its full size is
 * foretold from its directory. Images come from the builder, and some are then damaged by cutting
 * bytes or overwriting an end offset. The directory entries are 16 bytes each, the first at offset
 * 16 with its end offset 12 bytes in, and the points start at 320. A failed parse must leave the
 * store as it was, so those tests begin with a filled one.
 */
#include <gtest/gtest.h>

#include "ImageBuilder.h"
#include "core/DataSetStore.h"

using testimage::Set;

namespace {

// Handed to the parser as the current time, so results do not depend on the real clock.
constexpr TDateTime kNow = 46000.25;

// A store that already holds one set, to see that failed parses leave it alone.
DataSetStore PreviousStore() {
    DataSetStore s;
    const auto img = testimage::Build({{.points = 2}});
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(ParseMemoryImage(img, long(img.size()), 1, kNow, s), drSuccess);
    return s;
}

void ExpectSameStore(const DataSetStore& a, const DataSetStore& b) {
    EXPECT_EQ(a.SampleValues, b.SampleValues);
    EXPECT_EQ(a.SampleTimes, b.SampleTimes);
    EXPECT_EQ(a.SetStartTimes, b.SetStartTimes);
    EXPECT_EQ(a.SetIntervals, b.SetIntervals);
    EXPECT_EQ(a.SetPointCounts, b.SetPointCounts);
    EXPECT_EQ(a.SetUnitFlags, b.SetUnitFlags);
    EXPECT_EQ(a.SetStartOffsets, b.SetStartOffsets);
}

}  // namespace

TEST(ParseMemoryImage, ThreeSetsLandInParallelVectorsSetAfterSet) {
    const auto img = testimage::Build({
        {.points = 3, .intervalCode = 44, .unitFlags = 0},
        {.points = 2, .intervalCode = 16, .unitFlags = 1, .date = {26, 1, 2, 3, 4, 5}},
        {.points = 4, .intervalCode = 120, .unitFlags = 0, .date = {26, 6, 7, 8, 9, 10},
         .samples = {{-2001, 13701}, {-2000, 13700}, {0, -1}, {999, 321}}},
    });
    DataSetStore s;
    ASSERT_EQ(ParseMemoryImage(img, long(img.size()), 3, kNow, s), drSuccess);

    EXPECT_EQ(s.SetPointCounts, (std::vector<int>{3, 2, 4}));
    // A point takes 4 bytes: set 1 has 3 points, so set 2 starts at 320 + 12 = 332, and set 3 at
    // 332 + 8 = 340.
    EXPECT_EQ(s.SetStartOffsets, (std::vector<int>{320, 332, 340}));
    EXPECT_EQ(s.SetIntervals, (std::vector<int>{300, 3600, 120}));
    EXPECT_EQ(s.SetUnitFlags, (std::vector<uint8_t>{0, 1, 0}));
    ASSERT_EQ(s.SampleValues.size(), 18u);
    ASSERT_EQ(s.SampleTimes.size(), 18u);

    // Set 3 follows all points of sets 1 and 2.
    EXPECT_EQ(s.FirstPoint(2), 5);
    // Raw values are tenths. The limits -2000 and 13700 still count as readings, while one step
    // beyond them gives -9999 or 9999. Sets 1 and 2 hold 5 points of two values, so set 3 starts
    // at index 10.
    const float set3[] = {-9999.0f, 9999.0f, -200.0f, 1370.0f, 0.0f, -0.1f, 99.9f, 32.1f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(s.SampleValues[size_t(10 + i)], set3[i]) << i;
    // Set 1 keeps the builder's pattern: first value 50.0 + i/10, second 20.0 - i/10.
    EXPECT_FLOAT_EQ(s.SampleValues[2], 50.1f);
    EXPECT_FLOAT_EQ(s.SampleValues[3], 19.9f);

    // Every point's time stands twice; points step by the interval from the start.
    const TDateTime start3 = *EncodeValidDateTime(2026, 6, 7, 8, 9, 10);
    EXPECT_DOUBLE_EQ(s.SetStartTimes[2], start3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(s.SampleTimes[size_t(10 + 2 * i)], start3 + i * (120 / 86400.0));
        EXPECT_DOUBLE_EQ(s.SampleTimes[size_t(11 + 2 * i)], s.SampleTimes[size_t(10 + 2 * i)]);
    }
}

TEST(ParseMemoryImage, FailuresGiveTheirCodeAndLeaveTheStoreAsItWas) {
    auto img = testimage::Build({{.points = 4}, {.points = 4}});
    const long size = long(img.size());
    struct Case { long imageSize; int count; int result; };
    const Case cases[] = {
        {size, 0, drNoDataSets}, {size, -1, drBadSetCount}, {size, 16, drBadSetCount},
        {size - 1, 2, drSetBeyondImage},  // the second set ends one byte too far
        {-5, 2, drSetBeyondImage},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, so that one bad parse cannot blur the next.
        DataSetStore s = PreviousStore();
        const DataSetStore before = s;
        const int r = ParseMemoryImage(img, c.imageSize, c.count, kNow, s);
        EXPECT_EQ(r, c.result) << c.imageSize << " " << c.count;
        ExpectSameStore(s, before);
    }
}

TEST(ParseMemoryImage, AnEndAtTheImageSizeIsAcceptedAndAnEmptySetHasNoPoints) {
    const auto img = testimage::Build({{.points = 0}, {.points = 5}});
    DataSetStore s;
    ASSERT_EQ(ParseMemoryImage(img, long(img.size()), 2, kNow, s), drSuccess);
    EXPECT_EQ(s.SetPointCounts, (std::vector<int>{0, 5}));
    EXPECT_EQ(s.SampleValues.size(), 10u);
}

TEST(ParseMemoryImage, NeverTrustsSizesBeyondTheBytesHeld) {
    // The directory says 100 points, the caller says the image is large, but the bytes stop early.
    auto img = testimage::Build({{.points = 100}});
    // 100 points would need 320 + 400 = 720 bytes, so the claimed size of 1 << 20 must not be
    // enough to let them through.
    img.resize(400);
    DataSetStore s = PreviousStore();
    EXPECT_EQ(ParseMemoryImage(img, 1 << 20, 1, kNow, s), drSetBeyondImage);

    // A directory that the bytes do not even hold.
    std::vector<uint8_t> tiny(20, 0x7F);
    EXPECT_EQ(ParseMemoryImage(tiny, 1 << 20, 5, kNow, s), drSetBeyondImage);
    ExpectSameStore(s, PreviousStore());
}

TEST(ParseMemoryImage, AnEntryEndingBelowItsStartHoldsNoPoints) {
    auto img = testimage::Build({{.points = 10}, {.points = 3}, {.points = 2}});
    // Set 2 claims to end inside set 1; set 3 goes on from there to its own end.
    testimage::PutU32(img, 16 + 16 + 12, 340);
    DataSetStore s;
    ASSERT_EQ(ParseMemoryImage(img, long(img.size()), 3, kNow, s), drSuccess);
    // Set 2 runs from 360 back to 340 and holds nothing. Set 3 then starts at 340 and, with its
    // end still at 380, holds 10 points instead of the 2 it was built with.
    EXPECT_EQ(s.SetPointCounts, (std::vector<int>{10, 0, (380 - 340) / 4}));
    EXPECT_EQ(s.SetStartOffsets, (std::vector<int>{320, 360, 340}));
    for (int c : s.SetPointCounts) EXPECT_GE(c, 0);
    EXPECT_EQ(s.SampleValues.size(), size_t(2 * 20));

    // The first set ending inside the directory.
    testimage::PutU32(img, 16 + 12, 100);
    // An end of 100 lies before the first point at 320, so the set is empty rather than negative.
    ASSERT_EQ(ParseMemoryImage(img, long(img.size()), 1, kNow, s), drSuccess);
    EXPECT_EQ(s.SetPointCounts, (std::vector<int>{0}));
}

TEST(ParseMemoryImage, AnImpossibleStartDateTakesTheCurrentTime) {
    const auto img = testimage::Build({{.points = 2, .date = {26, 0, 14, 9, 30, 15}},
                                       {.points = 2, .date = {26, 1, 32, 9, 30, 15}},
                                       {.points = 2, .date = {26, 1, 1, 24, 0, 0}},
                                       {.points = 2, .date = {26, 1, 1, 23, 0, 0}}});
    DataSetStore s;
    ASSERT_EQ(ParseMemoryImage(img, long(img.size()), 4, kNow, s), drSuccess);
    EXPECT_EQ(s.SetStartTimes[0], kNow);
    EXPECT_EQ(s.SetStartTimes[1], kNow);
    EXPECT_EQ(s.SetStartTimes[2], kNow);
    EXPECT_NE(s.SetStartTimes[3], kNow);
    // Times stand twice per point, so index 2 is the second point of set 1, one interval of 300
    // seconds after the substituted start.
    EXPECT_DOUBLE_EQ(s.SampleTimes[2], kNow + 300 / 86400.0);
}

TEST(ExpectedImageSize, RoundsTheLastEndUpToWholePackets) {
    struct Case { uint32_t lastEnd; int expected; };
    // Packets are 64 bytes: 321 needs a sixth one and gives 384, while 320 fills five exactly. The
    // top byte of the end offset is ignored, so 0xFF000400 counts as 0x400, which is 1024.
    const Case cases[] = {{1000, 1024}, {1024, 1024}, {321, 384}, {320, 320}, {0xFF000400u, 1024}, {0x00FFFFFFu, 0x1000000}};
    for (const Case& c : cases) {
        auto img = testimage::Build({{.points = 1}, {.points = 1}}, 256);
        testimage::PutU32(img, 16 + 16 + 12, c.lastEnd);
        EXPECT_EQ(ExpectedImageSize(img), c.expected) << c.lastEnd;
    }
    // Without sets there is no last end to round, and the size is 0.
    EXPECT_EQ(ExpectedImageSize(testimage::Build({})), 0);
}
