/*
 * Checks the byte frames built for the device's setup commands and the judging of its replies,
 * without a port. A frame is 0xEF, a command letter, parameter bytes if the command has them, and
 * 0xFE; the builders' results are compared with such sequences byte for byte, except for one byte
 * of the erase frame. The interval list ties both directions together: a position in it is what
 * the set command sends and what the interval reply returns, so 5 means "00:20" in each. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "core/SetupCommands.h"

using namespace setup;

namespace {

// Takes ints because a braced 0xEF would be a narrowing error for a signed char; each value is cut
// to one byte here.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

}  // namespace

TEST(SetupFrames, CarryTheLetterAndTheirParameterBytes)
{
    struct Case {
        const char* name;
        QByteArray frame;
        QByteArray expected;
    };
    // Numbers travel as plain binary bytes, so 59 is the byte 0x3B. The year is sent without its
    // century: 2026 gives 26 and 2100 gives 0. An index of -1 goes out as its low byte, 0xFF.
    const Case cases[] = {
        {"clock query", ClockQueryFrame(), Bytes({0xEF, 0x54, 0xFE})},
        {"interval query", IntervalQueryFrame(), Bytes({0xEF, 0x49, 0xFE})},
        {"model query", ModelQueryFrame(), Bytes({0xEF, 0x4D, 0xFE})},
        {"load default", LoadDefaultFrame(), Bytes({0xEF, 0x46, 0xFE})},
        {"directory", DirectoryQueryFrame(), Bytes({0xEF, 0x64, 0xFE})},
        {"set clock", SetClockFrame(2026, 12, 17, 23, 59, 58), Bytes({0xEF, 0x74, 26, 12, 17, 23, 59, 58, 0xFE})},
        {"set clock in 2100", SetClockFrame(2100, 1, 2, 0, 0, 0), Bytes({0xEF, 0x74, 0, 1, 2, 0, 0, 0, 0xFE})},
        {"interval 00:20", SetIntervalFrame(5), Bytes({0xEF, 0x69, 5, 0, 0xFE})},
        {"interval 60:00", SetIntervalFrame(13), Bytes({0xEF, 0x69, 13, 0, 0xFE})},
        {"typed interval matching no item", SetIntervalFrame(-1), Bytes({0xEF, 0x69, 0xFF, 0, 0xFE})},
        {"unit Celsius", SetUnitFrame(true), Bytes({0xEF, 0x53, 0, 0xFE})},
        {"unit Fahrenheit", SetUnitFrame(false), Bytes({0xEF, 0x53, 1, 0xFE})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.frame.toHex(' '), c.expected.toHex(' ')) << c.name;

    const QByteArray erase = EraseFrame();
    // The size is asserted first so that the indexing below stays in range. The casts are needed
    // because 0xEF in a signed char would compare as -17.
    ASSERT_EQ(erase.size(), 4);
    EXPECT_EQ(uint8_t(erase[0]), 0xEF);
    EXPECT_EQ(erase[1], 'e');
    EXPECT_EQ(uint8_t(erase[3]), 0xFE);
}

TEST(SetupIntervals, ListRunsFromOneSecondToOneHour)
{
    // Positions matter as much as texts: an item inserted in the middle would shift the index sent
    // for each later one.
    const QStringList items = IntervalItems();
    ASSERT_EQ(items.size(), IntervalItemCount);
    EXPECT_EQ(items.first(), "00:01");
    EXPECT_EQ(items[1], "00:02");
    EXPECT_EQ(items[5], "00:20");
    EXPECT_EQ(items[7], "01:00");
    EXPECT_EQ(items.last(), "60:00");
}

TEST(SetupReplies, IntervalReplyGivesTheIndex)
{
    struct Case {
        QByteArray reply;
        std::optional<int> index;
    };
    // A reply needs 0xEF, an index and 0xFE in its first three bytes; what follows is ignored. An
    // index past 13 still counts as a reply and gives 0, so nullopt means a malformed or short
    // one.
    const Case cases[] = {
        {Bytes({0xEF, 0x05, 0xFE}), 5},
        {Bytes({0xEF, 0x00, 0xFE}), 0},
        {Bytes({0xEF, 0x0D, 0xFE}), 13},
        {Bytes({0xEF, 0x0E, 0xFE}), 0},  // out of the list: the first item
        {Bytes({0xEF, 0xFF, 0xFE}), 0},
        {Bytes({0xEF, 0x05, 0xFE, 0x77}), 5},
        {Bytes({0x41, 0x42, 0x43}), std::nullopt},
        {Bytes({0xEF, 0x05, 0xFD}), std::nullopt},
        {Bytes({0xEF, 0x05}), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntervalFromReply(c.reply), c.index) << c.reply.toHex(' ').constData();
}

TEST(SetupReplies, EraseModelAndYesAreJudgedByTheirOwnRules)
{
    // Erase looks at byte 1 alone.
    EXPECT_TRUE(EraseAccepted(Bytes({0xEF, 'Y', 0xFE})));
    EXPECT_TRUE(EraseAccepted(Bytes({0x00, 'Y', 0x00})));
    EXPECT_FALSE(EraseAccepted(Bytes({0xEF, 'N', 0xFE})));
    // The right byte 1 is not enough: a reply of two bytes is refused.
    EXPECT_FALSE(EraseAccepted(Bytes({0xEF, 'Y'})));

    // Model and yes must be exact in their leading bytes; more bytes may follow.
    EXPECT_TRUE(ExactModelReply(QByteArray("\xEF" "718" "\xFE")));
    // The literals are split because a hex escape takes in every hex digit after it, so "\xEF718"
    // would be read as one number.
    EXPECT_TRUE(ExactModelReply(QByteArray("\xEF" "718" "\xFE" "xx")));
    EXPECT_FALSE(ExactModelReply(QByteArray("\xEF" "716" "\xFE")));
    EXPECT_FALSE(ExactModelReply(QByteArray("x718x")));  // enough for the port search, not here
    EXPECT_FALSE(ExactModelReply(QByteArray("\xEF" "718")));

    EXPECT_TRUE(YesReply(Bytes({0xEF, 'Y', 0xFE})));
    EXPECT_TRUE(YesReply(Bytes({0xEF, 'Y', 0xFE, 0x00})));
    // Stricter than the erase rule, which accepts a 'Y' between two zero bytes.
    EXPECT_FALSE(YesReply(Bytes({0x00, 'Y', 0xFE})));
    EXPECT_FALSE(YesReply(Bytes({0xEF, 'N', 0xFE})));
    EXPECT_FALSE(YesReply(Bytes({0xEF, 'Y'})));
}
