#include <gtest/gtest.h>

#include "core/TextPageLayout.h"

using namespace printing;

TEST(TextPageLayout, LinesPerPageRoundsDownToTensButNeverToZero)
{
    struct Case {
        int pageHeight, pitch, expected;
    } cases[] = {
        {6000, 100, 60}, {6099, 100, 60}, {5999, 100, 50}, {1000, 100, 10},
        {999, 100, 9},  // fewer than ten fit: as many as fit
        {50, 100, 1},   // not even one fits: still one a page
        {6000, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinesPerPage(c.pageHeight, c.pitch), c.expected) << c.pageHeight << "/" << c.pitch;
}

TEST(TextPageLayout, LinePitchIsOneAndAHalfLinesTruncated)
{
    EXPECT_EQ(LinePitch(13), 19);
    EXPECT_EQ(LinePitch(20), 30);
}

TEST(TextPageLayout, EveryCellIsFollowedBySixBlanks)
{
    EXPECT_EQ(LineText({"No.", "Date", "Time"}), "No.      Date      Time      ");
    EXPECT_EQ(LineText({"1"}), "1      ");
    EXPECT_EQ(LineText({}), "");
}

TEST(TextPageLayout, PagesBreakEverySixtyRowsWithoutRepeatingTheHeader)
{
    const int L = 60, H = 30;
    EXPECT_EQ(PlaceLine(0, L, H).y, H);
    EXPECT_FALSE(PlaceLine(0, L, H).newPageBefore);
    EXPECT_EQ(PlaceLine(59, L, H).page, 0);
    EXPECT_EQ(PlaceLine(59, L, H).y, 60 * H);
    const auto row60 = PlaceLine(60, L, H);
    EXPECT_TRUE(row60.newPageBefore);
    EXPECT_EQ(row60.page, 1);
    EXPECT_EQ(row60.y, H);
    EXPECT_FALSE(PlaceLine(61, L, H).newPageBefore);
}

// Line i of a page spans (i + 1) pitches to (i + 2) pitches from the top.
TEST(TextPageLayout, TheLastLineOfAPageEndsOnThePage)
{
    struct Case {
        int pageHeight, pitch, expected;
    } cases[] = {
        {6000, 100, 50},   // a 60th line would start at the bottom edge
        {6100, 100, 60},   // it ends exactly on the edge
        {6550, 100, 60},
        {650, 100, 5},
        {150, 100, 1},     // nothing fits whole: still one a page
        {6000, 0, 1},
    };
    for (const auto& c : cases) {
        const int l = LinesPerPageBelowTopLine(c.pageHeight, c.pitch);
        EXPECT_EQ(l, c.expected) << c.pageHeight << "/" << c.pitch;
        if (c.pitch > 0 && c.pageHeight >= 2 * c.pitch) {
            EXPECT_LE(PlaceLine(l - 1, l, c.pitch).y + c.pitch, c.pageHeight);
        }
    }
}
