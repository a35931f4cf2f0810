// The data-set store in the "DataLogger" window: the set list and the shown set.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>

#include "FileCommands.h"
#include "UGraph.h"
#include "UMain.h"
#include "core/DataSetList.h"
#include "core/DataTextFile.h"
#include "platform/Chart.h"
#include "platform/StringGrid.h"

namespace {
void SelectWholeRow(TStringGrid* grid, int row) { grid->SetSelection({0, row, grid->ColCount() - 1, row}); }

// Showing a set of millions of points takes a while: every interval the timers and paints get
// a turn (no user input, so nothing can close the window half filled). A small set takes no
// turn at all. False once the "DataLogger" window is gone.
class ShowPace {
public:
    ShowPace() : window_(LoggerGraph), pacer_(filecmd::MonotonicMs, TfrmMain::FileEventIntervalMs) {}
    bool operator()() {
        if (pacer_.Due()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return window_ && window_ == LoggerGraph;
    }

private:
    QPointer<TfrmGraph> window_;
    textfile::EventPacer pacer_;
};
}  // namespace

QWidget* LoggerGraphWidget() {
    if (!LoggerGraph) return nullptr;
    // Inside the main window the frame that minimises and restores is the MDI sub-window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(LoggerGraph->parentWidget())) return sub;
    return LoggerGraph;
}

int TfrmMain::ParseMemoryImage() {
    const int r = ::ParseMemoryImage(ImageBytes, ImageSize, DataSetCount, conv::Now(), DataSets);
    if (r != drSuccess || !LoggerGraph) return r;
    TStringGrid* grid = LoggerGraph->Grid2;
    grid->SetRowCount(DataSets.SetCount() + 1);
    for (int k = 0; k < DataSets.SetCount(); ++k) {
        const QStringList texts = DataSetListRow(DataSets, k);
        for (int col = 0; col < texts.size(); ++col)
            if (col != 5) grid->SetCells(col, k + 1, texts[col]);  // "Type" is left as it is
    }
    SelectWholeRow(grid, 1);
    return r;
}

void TfrmMain::ShowDataSet(int n) {
    if (!LoggerGraph || n < 0 || n >= DataSets.SetCount()) return;
    const size_t k = size_t(n);
    const long long first = DataSets.FirstPoint(n);
    const int count = SetPointCounts[k];
    const int interval = SetIntervals[k];
    const TDateTime start = SetStartTimes[k];
    PESGraph* chart = LoggerGraph->PESGraph1;
    SetupChart(chart, 2, 100.0f, -20.0f, start + count * (interval / 86400.0), start, count);
    // The style template was first written before this window switched its annotation hot
    // spots on, so loading it switches them off again: the user's marks could no longer be
    // removed by a double click in the one window that offers it.
    chart->SetAllowGraphAnnotHotSpots(true);
    // The store already holds the set in the chart's point-by-point layout: one call per array.
    chart->SetAllX(SampleTimes.data() + 2 * first, size_t(2 * count));
    chart->SetAllY(SampleValues.data() + 2 * first, size_t(2 * count));
    LoggerGraph->StoredPoints = -1;
    // The plot makes its cells here, a step at a time, rather than in the redraw below.
    ShowPace pace;
    chart->PrepareCells([&] { pace(); });
    if (!pace()) return;
    LoggerGraph->UpdateStatistics();
    LoggerGraph->txtStartTime->setText(conv::DateTimeToStr(start));
    LoggerGraph->ShowSamplingRate(SetListRateText(interval));
    LoggerGraph->txtDataNo->setText(QString::number(count));
    chart->PEactions(19);
    chart->SetPEnarg1(0);
    chart->SetPEnarg2(0);
    chart->PEactions(2);
    chart->PEactions(3);
}

void TfrmMain::ShowFirstDataSet() {
    ShowPace pace;
    ShowDataSet(0);
    if (!LoggerGraph || !pace()) return;
    LoggerGraph->FillDataList();
    SelectWholeRow(LoggerGraph->Grid3, 1);
    if (!pace()) return;
    LoggerGraph->ShowPointCursor(0);
}

void TfrmGraph::Grid2Click() {
    const int row = Grid2->Selection().Top;
    if (Grid2->Cells(1, row).isEmpty()) return;
    frmMain->ShowDataSet(row - 1);
    FillDataList();
    SelectWholeRow(Grid3, 1);
    ShowPointCursor(0);
}
