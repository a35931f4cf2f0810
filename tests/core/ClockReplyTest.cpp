/*
 * Checks how clock replies are cut out of a growing byte buffer and turned into a date and time. A
 * reply is eight bytes: EF, six values from year to second, then FE. The cutter takes whole
 * replies out of the caller's buffer and leaves there what may still become one, so the tests look
 * at both the replies and the rest.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "core/ClockReply.h"

namespace {

// Takes ints because values above 0x7F, such as 0xEF, would not pass as char in a braced list
// where char is signed.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

const QByteArray kReply = Bytes({0xEF, 26, 12, 17, 13, 45, 30, 0xFE});

}  // namespace

TEST(ClockReplyCutter, CutsRepliesOutOfTheReceivedBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int replies;
        QByteArray left;
    };
    const Case cases[] = {
        {"whole reply", kReply, 1, {}},
        {"junk in front is dropped", Bytes({0x12, 0x34}) + kReply, 1, {}},
        {"two replies in one event", kReply + kReply, 2, {}},
        {"short tail waits", kReply + Bytes({0xEF, 1, 2}), 1, Bytes({0xEF, 1, 2})},
        {"seven bytes wait", kReply.left(7), 0, kReply.left(7)},
        {"eight bytes without EF are dropped", Bytes({1, 2, 3, 4, 5, 6, 7, 8}), 0, {}},
        {"seven bytes without EF wait", Bytes({1, 2, 3, 4, 5, 6, 7}), 0, Bytes({1, 2, 3, 4, 5, 6, 7})},
        // EF then seven bytes without FE in the eighth place: one byte is lost and the
        // search resumes at the EF inside the broken candidate.
        {"broken candidate gives way to the next EF", Bytes({0xEF, 1, 2, 3}) + kReply, 1, {}},
        {"broken candidate without another EF", Bytes({0xEF, 1, 2, 3, 4, 5, 6, 7, 9}), 0, {}},
    };
    for (const Case& c : cases) {
        // A copy, since the cutter shortens the buffer it is given.
        QByteArray buffer = c.bytes;
        const auto replies = CutClockReplies(buffer);
        EXPECT_EQ(int(replies.size()), c.replies) << c.name;
        EXPECT_EQ(buffer, c.left) << c.name;
        // Each case with a reply is built from kReply, so the same six values are expected
        // throughout.
        for (const ClockReply& r : replies) {
            EXPECT_EQ(r.year, 26) << c.name;
            EXPECT_EQ(r.month, 12) << c.name;
            EXPECT_EQ(r.day, 17) << c.name;
            EXPECT_EQ(r.hour, 13) << c.name;
            EXPECT_EQ(r.minute, 45) << c.name;
            EXPECT_EQ(r.second, 30) << c.name;
        }
    }
}

TEST(ClockReplyCutter, ReplySplitOverTwoEventsIsTakenOnce)
{
    // Five bytes must stay untouched until the other three complete the eight.
    QByteArray buffer = kReply.left(5);
    EXPECT_TRUE(CutClockReplies(buffer).empty());
    EXPECT_EQ(buffer.size(), 5);
    buffer += kReply.mid(5);
    EXPECT_EQ(CutClockReplies(buffer).size(), 1u);
    EXPECT_TRUE(buffer.isEmpty());
}

// Position alone decides what a byte means: EF as the year and FE as the month neither start nor
// end a reply. They must also come back as 239 and 254, not as negative numbers.
TEST(ClockReplyCutter, FrameBytesInsideValuesAreValues)
{
    QByteArray buffer = Bytes({0xEF, 0xEF, 0xFE, 0, 0, 0, 0, 0xFE});
    const auto replies = CutClockReplies(buffer);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].year, 0xEF);
    EXPECT_EQ(replies[0].month, 0xFE);
}

TEST(ClockReplyTime, ValidValuesGiveTheMomentInvalidOnesNothing)
{
    const auto t = ClockReplyDateTime(ClockReply{26, 12, 17, 12, 0, 0});
    ASSERT_TRUE(t.has_value());
    // The result counts days from 30 December 1899, with the time as a fraction: year 26 means
    // 2026, and noon adds 0.5.
    EXPECT_DOUBLE_EQ(*t, QDate(1899, 12, 30).daysTo(QDate(2026, 12, 17)) + 0.5);

    const ClockReply invalid[] = {
        {26, 0, 1, 0, 0, 0},    // month 0
        {26, 13, 1, 0, 0, 0},   // month 13
        {26, 2, 30, 0, 0, 0},   // 30 February
        {26, 1, 0, 0, 0, 0},    // day 0
        {26, 1, 1, 24, 0, 0},   // hour 24
        {26, 1, 1, 0, 60, 0},   // minute 60
        {26, 1, 1, 0, 0, 60},   // second 60
    };
    for (const ClockReply& r : invalid)
        EXPECT_FALSE(ClockReplyDateTime(r).has_value()) << int(r.month) << "/" << int(r.day) << " " << int(r.hour);
    EXPECT_TRUE(ClockReplyDateTime(ClockReply{28, 2, 29, 23, 59, 59}).has_value());  // leap day
}
