/*
 * Checks the reading of a memory image: the directory of sets, the interval codes, the samples and
 * the start times. Build lays out whole images, which some tests then cut short or patch with
 * PutU32 to reach an edge case. Directory entries take 16 bytes each from offset 16, with the
 * set's end offset in their last four bytes, and Build puts the samples from offset 320.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ImageBuilder.h"
#include "core/MemoryImage.h"

using testimage::Set;

TEST(DirectoryCount, CountsEntriesUpToTheFirstZeroEndOffset) {
    EXPECT_EQ(DirectoryCount(testimage::Build({})), 0);
    // A set without points still counts, because its end offset repeats the one before: the three
    // ends are 332, 332 and 352.
    EXPECT_EQ(DirectoryCount(testimage::Build({{.points = 3}, {.points = 0}, {.points = 5}})), 3);

    // Fifteen entries fill the directory up to offset 256, so no zero end offset follows to stop
    // the count.
    std::vector<Set> fifteen(15, Set{.points = 2});
    EXPECT_EQ(DirectoryCount(testimage::Build(fifteen)), 15);

    // Only all four end bytes zero end the directory; later entries are not looked at.
    auto img = testimage::Build({{.points = 1}, {.points = 1}, {.points = 1}});
    // Offset 44 is the end offset of the second entry. Here its top byte alone is nonzero, so a
    // check of the lower bytes would stop too early.
    testimage::PutU32(img, 16 + 16 * 1 + 12, 0x01000000u);
    EXPECT_EQ(DirectoryCount(img), 3);
    testimage::PutU32(img, 16 + 16 * 1 + 12, 0);
    EXPECT_EQ(DirectoryCount(img), 1);
}

TEST(DirectoryCount, AnImageShorterThanTheDirectoryHasNoSets) {
    std::vector<Set> fifteen(15, Set{.points = 2});
    const auto whole = testimage::Build(fifteen);
    // 95 is one byte short of the end of the fifth entry and 255 one short of the whole directory.
    // Complete entries in such a piece do not count either.
    for (size_t size : {size_t(0), size_t(10), size_t(32), size_t(16 + 16 * 4 + 15), size_t(255)}) {
        const std::vector<uint8_t> piece(whole.begin(), whole.begin() + long(size));
        EXPECT_EQ(DirectoryCount(piece), 0) << size;
    }
    // The smallest piece whose first entry ends inside it: not one empty set.
    std::vector<uint8_t> tiny(32, 0);
    testimage::PutU32(tiny, 16 + 12, 32);
    EXPECT_EQ(DirectoryCount(tiny), 0);
    // 256 bytes are enough, though all the samples are cut off: the count does not check the end
    // offsets against the image size.
    EXPECT_EQ(DirectoryCount(std::vector<uint8_t>(whole.begin(), whole.begin() + 256)), 15);
}

TEST(IntervalSeconds, MapsTheFiveCodesAndPassesOthersThrough) {
    // 0xFFB0 must be compared as unsigned, 65456. Codes outside the five are taken as seconds, so
    // 300 and 44 both give 300.
    const std::pair<uint16_t, int> cases[] = {{44, 300}, {88, 600}, {0xFFB0, 1200}, {8, 1800}, {16, 3600},
                                              {120, 120}, {0, 0},   {1, 1},         {300, 300}, {65535, 65535}};
    for (auto [code, secs] : cases) EXPECT_EQ(IntervalSeconds(code), secs) << code;
}

TEST(MemorySample, DecodesTenthsAndReplacesOutOfRangeValues) {
    // The limits -2000 and 13700 themselves are still valid; one step beyond gives -9999 or 9999,
    // by the side on which the value lies.
    const std::pair<int16_t, float> cases[] = {{0, 0.0f},        {235, 23.5f},      {-2000, -200.0f}, {13700, 1370.0f},
                                               {-2001, -9999.0f}, {13701, 9999.0f}, {-32768, -9999.0f}, {32767, 9999.0f},
                                               {-1, -0.1f}};
    for (auto [raw, value] : cases) EXPECT_FLOAT_EQ(DecodeSampleValue(raw), value) << raw;

    // Humidity first, then temperature, both little-endian.
    const uint8_t bytes[4] = {0x5C, 0x02, 0xF6, 0xFF};  // 604, -10
    const MemorySample s = MemorySample::Decode(bytes);
    EXPECT_FLOAT_EQ(s.first, 60.4f);
    EXPECT_FLOAT_EQ(s.second, -1.0f);
}

TEST(DirectoryEntry, ReadsAllFieldsOfAnEntry) {
    // The set before it has one point, so this one ends at 320 + 4 + 28 = 352. Its flags 0x03 hold
    // both unit bits and must still read as Fahrenheit.
    auto img = testimage::Build({{.points = 1}, {.points = 7, .intervalCode = 0xFFB0, .unitFlags = 0x03,
                                                 .date = {27, 12, 31, 23, 59, 58}}});
    const DirectoryEntry e = DirectoryEntry::Read(img, 1);
    EXPECT_EQ(e.unitFlags, 0x03);
    EXPECT_TRUE(e.Fahrenheit());
    EXPECT_EQ(e.intervalCode, 0xFFB0);
    EXPECT_EQ(e.endOffset, 320u + 4 + 28);
    EXPECT_FALSE(e.endsDirectory);
    ASSERT_TRUE(e.StartTime());
    // 2027-12-31 is day 46752 after 1899-12-30.
    EXPECT_NEAR(*e.StartTime(), 46752 + (23 * 3600 + 59 * 60 + 58) / 86400.0, 1e-9);
}

TEST(DirectoryEntry, ImpossibleDatesAndTimesHaveNoStartTime) {
    struct Case { int y, mo, d, h, mi, s; bool valid; };
    // The 29 February rows cover the leap year rule: 2028 divides by 4, 2100 divides by 100 but
    // not by 400, and 2000 divides by 400.
    const Case cases[] = {
        {2026, 3, 14, 9, 30, 15, true}, {2026, 0, 14, 9, 30, 15, false}, {2026, 13, 1, 0, 0, 0, false},
        {2026, 1, 32, 0, 0, 0, false},  {2026, 4, 31, 0, 0, 0, false},   {2026, 1, 0, 0, 0, 0, false},
        {2026, 1, 1, 24, 0, 0, false},  {2026, 1, 1, 0, 60, 0, false},   {2026, 1, 1, 0, 0, 60, false},
        {2027, 2, 29, 0, 0, 0, false},  {2028, 2, 29, 0, 0, 0, true},    {2100, 2, 29, 0, 0, 0, false},
        {2000, 2, 29, 0, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeValidDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s).has_value(), c.valid)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
    // Whole days count from 1899-12-30 and the time is the fraction of a day, so noon on day zero
    // is 0.5.
    EXPECT_DOUBLE_EQ(*EncodeValidDateTime(2000, 1, 1, 0, 0, 0), 36526.0);
    EXPECT_DOUBLE_EQ(*EncodeValidDateTime(1899, 12, 30, 12, 0, 0), 0.5);
}
