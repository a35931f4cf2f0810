// The string grid: written cells, cells from a source, and what survives changes of shape.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <vector>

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

// A list of millions of rows is taken by the view a step at a time, with the window's events
// between; it ends as a list set at once ends, also over a longer one, and a stop leaves it be.
TEST(StringGrid, RowsTakenStepByStepEndAsRowsSetAtOnce)
{
    const int step = TStringGrid::RowStep;
    TStringGrid::RowStep = 100;
    struct Restore {
        int step;
        ~Restore() { TStringGrid::RowStep = step; }
    } restore{step};

    TStringGrid grid;
    grid.SetColCount(2);
    grid.SetCells(1, 3, QStringLiteral("kept"));
    grid.SetCells(1, 900, QStringLiteral("cut"));
    grid.SetRowCount(1000);
    grid.SetSelection({0, 500, 1, 500});
    std::vector<int> seen;
    EXPECT_TRUE(grid.SetRowCount(451, [&] { return seen.push_back(grid.RowCount()), true; }));
    EXPECT_EQ(grid.RowCount(), 451);
    EXPECT_EQ(grid.model()->rowCount(), 450);
    // Between the steps the view holds the rows so far, each step at most RowStep more.
    EXPECT_EQ(seen, (std::vector<int>{101, 201, 301, 401}));
    // As after a new row count set at once: nothing selected, the list at its top.
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_TRUE(grid.selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(grid.Cells(1, 3), QStringLiteral("kept"));
    grid.SetRowCount(1000);
    EXPECT_EQ(grid.Cells(1, 900), QString()) << "a row cut away keeps no text";

    // A short list, or no one to let events through: at once.
    int calls = 0;
    EXPECT_TRUE(grid.SetRowCount(50, [&] { return ++calls, true; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(grid.RowCount(), 50);

    // A stop between two steps ends the work there.
    calls = 0;
    EXPECT_FALSE(grid.SetRowCount(1001, [&] { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(grid.RowCount(), 201);
    EXPECT_TRUE(grid.updatesEnabled());
}
