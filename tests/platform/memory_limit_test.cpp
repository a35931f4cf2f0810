// Running out of memory for a long list or a large chart: the widgets refuse the size as a
// failed allocation, before Qt (which does not survive one) is asked for the room, and keep
// what they held.
#include <gtest/gtest.h>

#include <new>

#include "AddressSpaceLimit.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"

TEST(MemoryLimit, AGridWhoseRowsDoNotFitThrowsAndKeepsItsRows)
{
    if (!AddressSpaceLimit::Usable)
        GTEST_SKIP() << "the sanitizers' allocators end the process on a failed allocation";
    TStringGrid grid;
    grid.SetColCount(5);
    grid.SetRowCount(11);
    {
        AddressSpaceLimit small(32 << 20);
        EXPECT_THROW(grid.SetRowCount(16 * 1024 * 1024), std::bad_alloc);
    }
    EXPECT_EQ(grid.RowCount(), 11);
    EXPECT_EQ(grid.model()->rowCount(), 10);
    grid.SetRowCount(21);
    EXPECT_EQ(grid.model()->rowCount(), 20);
}

TEST(MemoryLimit, AChartWhoseCellsDoNotFitTheirPlotThrows)
{
    if (!AddressSpaceLimit::Usable)
        GTEST_SKIP() << "the sanitizers' allocators end the process on a failed allocation";
    PESGraph chart;
    chart.SetSubsets(2);
    chart.SetPoints(4 * 1024 * 1024);
    for (int i = 0; i < chart.Points(); i += 4096)
        chart.SetYData(-1, i, 20.0f);
    {
        AddressSpaceLimit small(32 << 20);
        EXPECT_THROW(chart.PrepareCells(), std::bad_alloc);
    }
    chart.SetPoints(1000);
    EXPECT_NO_THROW(chart.PrepareCells());
}

TEST(MemoryLimit, RunningOutOfMemoryIsSaidInWords)
{
    platform::DialogSeam::StartRecording();
    platform::DialogSeam::Clear();
    platform::CallGuarded([] { throw std::bad_alloc(); });
    EXPECT_EQ(platform::DialogSeam::Shown(),
              QStringList{QStringLiteral("There is not enough memory to finish this command. It was abandoned; what "
                                         "was there before is kept.")});
    platform::DialogSeam::StopRecording();
    platform::DialogSeam::Clear();
}
