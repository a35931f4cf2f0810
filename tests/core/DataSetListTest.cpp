/*
 * Checks the texts of the data set list: the rate column by itself, then whole rows made from a
 * parsed memory image.
 */
#include <gtest/gtest.h>

#include "ImageBuilder.h"
#include "core/DataSetList.h"

TEST(DataSetList, RateTextsShowTheWholeNumberOfMinutes) {
    struct Case { int secs; const char* text; };
    // Minutes are never carried into hours: 65535 seconds are 1092 minutes and 15 seconds.
    const Case cases[] = {{300, "05:00"}, {3600, "60:00"}, {7200, "120:00"}, {6000, "100:00"}, {1200, "20:00"},
                          {120, "02:00"}, {65, "01:05"},   {0, "00:00"},     {65535, "1092:15"}};
    for (const Case& c : cases)
        EXPECT_EQ(SetListRateText(c.secs), c.text) << c.secs;
}

TEST(DataSetList, RowsDescribeEachSet) {
    // The date column follows the format locale, so it is fixed here and reset at the end.
    conv::SetFormatLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto img = testimage::Build({{.points = 3, .intervalCode = 0xFFB0, .unitFlags = 0, .date = {26, 3, 4, 5, 6, 7}},
                                       {.points = 0, .intervalCode = 120, .unitFlags = 0x81, .date = {27, 12, 31, 23, 59, 59}}});
    DataSetStore s;
    ASSERT_EQ(ParseMemoryImage(img, long(img.size()), 2, 45000.0, s), drSuccess);

    EXPECT_EQ(DataSetListHeaders(), (QStringList{"Set", "DATE", "TIME", "Rate", "Num.", "Type", "Unit"}));
    EXPECT_EQ(DataSetListRow(s, 0), (QStringList{"1", conv::DateToStr(s.SetStartTimes[0]), "05:06:07", "20:00", "3", "", "C"}));
    EXPECT_EQ(DataSetListRow(s, 1), (QStringList{"2", conv::DateToStr(s.SetStartTimes[1]), "23:59:59", "02:00", "0", "", "F"}));
    // The row checks above take their dates from the store itself and would miss a wrong century;
    // this one would not.
    EXPECT_TRUE(DataSetListRow(s, 1)[1].contains("2027"));
    conv::ResetFormatLocale();
}
