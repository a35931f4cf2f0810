// The string grid: written cells, cells from a source, and what survives changes of shape.
#include <gtest/gtest.h>

#include "platform/StringGrid.h"

TEST(StringGrid, WrittenCellsAndSourceCellsAcrossChangesOfShape)
{
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(1000001);
    grid.SetCellSource([](int col, int row) { return QStringLiteral("s%1.%2").arg(col).arg(row); });
    grid.SetCells(1, 0, QStringLiteral("Head"));
    grid.SetCells(2, 7, QStringLiteral("seven"));

    struct Case {
        int col, row;
        const char* text;
    } before[] = {
        {1, 0, "Head"}, {0, 0, ""},           {2, 7, "seven"},  {1, 7, "s1.7"},
        {0, 1000000, "s0.1000000"}, {3, 5, ""}, {0, 1000001, ""}, {-1, 2, ""},
    };
    for (const Case& c : before)
        EXPECT_EQ(grid.Cells(c.col, c.row), QString::fromLatin1(c.text)) << c.col << "," << c.row;

    // More columns keep what was written; rows cut away lose their texts, also when the
    // grid grows again.
    grid.SetColCount(4);
    EXPECT_EQ(grid.Cells(2, 7), QStringLiteral("seven"));
    EXPECT_EQ(grid.Cells(3, 7), QStringLiteral("s3.7"));
    grid.SetRowCount(5);
    EXPECT_EQ(grid.Cells(2, 7), QString());
    grid.SetRowCount(10);
    EXPECT_EQ(grid.Cells(2, 7), QStringLiteral("s2.7"));
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("Head"));
    grid.SetColCount(2);
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("Head"));
    EXPECT_EQ(grid.Cells(2, 3), QString());

    // Without a source, a cell never written is empty.
    TStringGrid plain;
    plain.SetRowCount(4);
    plain.SetCells(0, 3, QStringLiteral("x"));
    EXPECT_EQ(plain.Cells(0, 3), QStringLiteral("x"));
    EXPECT_EQ(plain.Cells(0, 2), QString());
}
