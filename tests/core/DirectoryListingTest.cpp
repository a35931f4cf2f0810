/*
 * Checks how ListDirectory turns a raw directory block into rows of sample counts and start times.
 * Block writes test entries as bytes, ListDirectory decodes them, and Samples reduces the rows to
 * their count strings for comparison. A count is the distance from the previous entry's end, or
 * from 320 for the first entry, divided by 4.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "core/DirectoryListing.h"

using namespace setup;

namespace {

struct Entry {
    uint32_t end;
    int year = 26, month = 3, day = 4, hour = 5, minute = 6, second = 7;
};

std::vector<uint8_t> Block(const std::vector<Entry>& entries, size_t size = DirectoryFetchBytes)
{
    std::vector<uint8_t> block(size, 0);
    // Entries follow 16 leading bytes and take 16 each; one that would not fit whole is left out,
    // so 256 bytes hold at most 15.
    for (size_t k = 0; k < entries.size() && 16 + 16 * k + 16 <= size; ++k) {
        uint8_t* e = block.data() + 16 + 16 * k;
        const Entry& en = entries[k];
        e[4] = uint8_t(en.year);
        e[5] = uint8_t(en.month);
        e[6] = uint8_t(en.day);
        e[7] = uint8_t(en.hour);
        e[8] = uint8_t(en.minute);
        e[9] = uint8_t(en.second);
        // Low byte first: 1000 (0x3E8) is stored as E8 03 00 00.
        for (int i = 0; i < 4; ++i)
            e[12 + i] = uint8_t(en.end >> (8 * i));
    }
    return block;
}

QStringList Samples(const std::vector<DirectoryRow>& rows)
{
    QStringList s;
    for (const auto& r : rows)
        s << r.samples;
    return s;
}

}  // namespace

TEST(DirectoryListing, ListsSampleCountsPerSet)
{
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        QStringList samples;
    };
    // (1000 - 320) / 4 = 170, while 990 - 1000 = -10 gives -2, not -3. A first end of 0 yields no
    // rows, even with a used entry after it.
    const Case cases[] = {
        {"three sets", {{1000}, {2000}, {2400}}, {"170", "250", "100"}},
        {"first entry unused", {{0}, {2000}}, {}},
        {"counts truncate toward zero", {{324}, {330}}, {"1", "1"}},
        {"falling offset is negative", {{1000}, {990}}, {"170", "-2"}},
        {"end offset above 2^31", {{0x80000140u}}, {"536870912"}},
        {"set with no samples", {{320}, {400}}, {"0", "20"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Samples(ListDirectory(Block(c.entries))), c.samples) << c.name;
}

TEST(DirectoryListing, FifteenUsedEntriesFillEveryRow)
{
    std::vector<Entry> entries;
    for (int k = 1; k <= 15; ++k)
        entries.push_back({uint32_t(320 + 40 * k)});
    const auto rows = ListDirectory(Block(entries));
    ASSERT_EQ(rows.size(), 15u);
    for (const auto& r : rows)
        EXPECT_EQ(r.samples, "10");
}

TEST(DirectoryListing, StartIsGivenOnlyForAValidDateAndTime)
{
    std::vector<Entry> entries = {{1000, 26, 12, 17, 13, 14, 15}, {1100, 26, 0, 1}, {1200, 26, 1, 1, 24}};
    const auto rows = ListDirectory(Block(entries));
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_TRUE(rows[0].start.has_value());
    // Days since 1899-12-30 plus the time as a fraction of a day: 47655 / 86400, about 0.5516.
    const double expected =
        QDate(1899, 12, 30).daysTo(QDate(2026, 12, 17)) + (13 * 3600 + 14 * 60 + 15) / 86400.0;
    EXPECT_DOUBLE_EQ(*rows[0].start, expected);
    EXPECT_FALSE(rows[1].start.has_value());  // month 0
    EXPECT_EQ(rows[1].samples, "25");         // still counted
    EXPECT_FALSE(rows[2].start.has_value());  // hour 24
}

TEST(DirectoryListing, ShortBlocksListNothingAndReadNothingBeyondThem)
{
    // Both entries fit even in 192 bytes, so the empty results come from the block's length.
    const std::vector<Entry> entries = {{1000}, {2000}};
    EXPECT_TRUE(ListDirectory(Block(entries, 192)).empty());
    EXPECT_TRUE(ListDirectory({}).empty());
    EXPECT_TRUE(ListDirectory(Block(entries, 255)).empty());
    // 256 bytes (four packets) are enough for the directory.
    EXPECT_EQ(Samples(ListDirectory(Block(entries, 256))), (QStringList{"170", "250"}));
}
