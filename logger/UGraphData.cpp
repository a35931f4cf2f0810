// The point list, the point cursor, the cursor lines A and B and the statistics of a graph
// window. The rules live in core/Statistics and core/CursorDrag; this file reads the chart
// and writes the controls.
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <algorithm>
#include <cmath>

#include "UGraph.h"
#include "core/Statistics.h"
#include "platform/Chart.h"
#include "platform/StringGrid.h"

namespace {
constexpr uint32_t kBlack = PEargb(255, 0, 0, 0);
constexpr uint32_t kBlue = PEargb(255, 0, 0, 255);
constexpr uint32_t kGreen = PEargb(255, 0, 255, 0);
constexpr uint32_t kGrey = PEargb(255, 128, 128, 128);
}  // namespace

// Every read here stays below this count, so surplus chart points are neither listed nor measured.
// With StoredPoints 2 and a chart of 4 the result is 2; with StoredPoints 10 and a chart of 4 it
// is 4, never more than the chart holds.
int TfrmGraph::DataPoints() const
{
    const int n = PESGraph1->Points();
    return StoredPoints < 0 ? n : std::min(n, int(StoredPoints));
}

TfrmGraph* GraphFormOf(const PESGraph* chart)
{
    // Walks up the parents to the nearest graph window. That one decides: if its main chart is
    // another one, the search ends with nullptr instead of going further up.
    for (QWidget* w = chart->parentWidget(); w; w = w->parentWidget())
        if (auto* form = qobject_cast<TfrmGraph*>(w))
            return form->PESGraph1 == chart ? form : nullptr;
    return nullptr;
}

int DataPointsOf(const PESGraph* chart)
{
    const TfrmGraph* form = GraphFormOf(chart);
    return form ? form->DataPoints() : chart->Points();
}

bool TfrmGraph::FillDataList(const std::function<bool()>& between)
{
    // The rows are made as the list shows them: a recording of a million points lists at once.
    Grid3->BeginUpdate();
    // A false return leaves at once, skipping even EndUpdate, because the window may no longer be
    // touched then.
    if (!Grid3->SetRowCount(DataPoints() + 1, between))
        return false;
    FitNumberColumn(DataPoints());
    // The grid asks for texts through this callback, which reads the chart at that moment, so no
    // text is stored per row. It captures this and therefore must not be called after the window
    // is gone.
    Grid3->SetCellSource([this](int col, int row) { return PointCellText(col, row); });
    Grid3->EndUpdate();
    return true;
}

QString TfrmGraph::PointCellText(int col, int row) const
{
    const PESGraph& g = *PESGraph1;
    // Row 0 is the heading, so row 1 shows point 0. The heading and rows past the last point give
    // an empty text, which also covers a point count that shrank after the rows were made.
    const int i = row - 1;
    if (i < 0 || i >= DataPoints())
        return {};
    switch (col) {
    case 0:
        return conv::IntToStr(row);
    case 1:
        return conv::DateToStr(g.XDataII(0, i));
    case 2:
        return conv::TimeToStr(g.XDataII(0, i));
    case 3:
        return ReadingText(g.YData(0, i));
    case 4:
        return ReadingText(g.YData(1, i));
    default:
        return {};
    }
}

void TfrmGraph::ShowPointCursor(int point)
{
    PESGraph& g = *PESGraph1;
    const int n = DataPoints();
    g.SetLineAnnotationTextSize(100);
    QString text;
    if (n > 0) {
        // A point outside the chart is taken as its nearest end: no cell beyond it is read.
        point = std::clamp(point, 0, n - 1);
        const double x = g.XDataII(0, point);
        g.SetVertLineAnnotation(0, x);
        text = conv::TimeToStr(x) + QStringLiteral(" H:") + ReadingText(g.YData(0, point)) + QStringLiteral(" T:") +
               ReadingText(g.YData(1, point));
    }
    g.SetVertLineAnnotationType(0, 0);
    g.SetVertLineAnnotationColor(0, kBlack);
    // The indexes must be set before UpdateCursorStatistics, which reads them. Without points the
    // lines are not moved, as there is no X value to read.
    CursorAIndex = stats::CursorAStart(n);
    CursorBIndex = stats::CursorBStart(n);
    if (n > 0) {
        g.SetVertLineAnnotation(1, g.XDataII(0, CursorAIndex));
        g.SetVertLineAnnotation(2, g.XDataII(0, CursorBIndex));
    }
    UpdateCursorStatistics();
    g.SetVertLineAnnotationText(0, text);
    g.Redraw();
}

// A selection on the heading row gives -1, which ShowPointCursor takes as point 0.
void TfrmGraph::Grid3Click() { ShowPointCursor(Grid3->Selection().Top - 1); }

void TfrmGraph::PESGraph1DataHotSpot(bool, int, int pointIndex)
{
    const int row = pointIndex + 1;
    const int v = Grid3->VisibleRowCount();
    const int t = Grid3->TopRow();
    Grid3->SetSelection({0, row, Grid3->ColCount() - 1, row});
    // A row below the visible part is scrolled to about the middle: with 10 visible rows, top row
    // 1 and row 25, the new top row is 20. Rows that fit on the first page go back to top row 1.
    if (row >= t + v) {
        Grid3->SetTopRow(row - v / 2);
        Grid3->Invalidate();
    } else if (row > v) {
        Grid3->SetTopRow(row - v / 2);
    } else {
        Grid3->SetTopRow(1);
    }
    ShowPointCursor(pointIndex);   // redraws the chart
}

// x and y are written even when the result is false, so callers must check it before using them.
// dx and dy shift the tested point in pixels.
bool TfrmGraph::MousePositionInData(double& x, double& y, int dx, int dy)
{
    const QPoint p = PESGraph1->LastMousePosition() + QPoint(dx, dy);
    const QRect r = PESGraph1->GraphRect();
    PESGraph1->PixelToData(0, p.x(), p.y(), x, y);
    // Both edges count as inside, since QRect's right and bottom are its last pixels: left 10 and
    // width 100 give right 109.
    return r.left() <= p.x() && p.x() <= r.right() && r.top() <= p.y() && p.y() <= r.bottom();
}

void TfrmGraph::PESGraph1VertLineAnnotHotSpot(bool, int nIndex)
{
    if (!Drag.Start(nIndex, Now()))
        return;
    // Grey lasts until PESGraph1MouseUp restores the colours of both lines.
    PESGraph1->SetVertLineAnnotationColor(nIndex, kGrey);
    PESGraph1->Redraw();
}

void TfrmGraph::PESGraph1MouseMove()
{
    double x = 0, y = 0;
    if (!MousePositionInData(x, y))
        return;
    // Drag.Move gets the least time between redraws and tells which line may move now. Only the
    // drawn line follows the mouse here; CursorAIndex and CursorBIndex stay unchanged until the
    // button is released.
    const cursor::CursorDrag::Moves moves = Drag.Move(Now(), RedrawPeriod);
    if (moves.a) {
        PESGraph1->SetVertLineAnnotation(1, x);
        PESGraph1->PEactions(chart::sgInvalidateImage);
    }
    if (moves.b) {
        PESGraph1->SetVertLineAnnotation(2, x);
        PESGraph1->PEactions(chart::sgInvalidateImage);
    }
}

void TfrmGraph::PESGraph1MouseUp()
{
    PESGraph& g = *PESGraph1;
    g.SetVertLineAnnotationColor(1, kBlue);
    g.SetVertLineAnnotationColor(2, kGreen);
    const int n = DataPoints();
    // With fewer than two points, or when first and last share one X, there is no span to place a
    // cursor in, so the drag ends without a new index. The count is tested first, which keeps n -
    // 1 from being read on an empty chart.
    if (n < 2 || g.XDataII(0, 0) == g.XDataII(0, n - 1)) {
        Drag.DraggingCursorA = 0;
        Drag.DraggingCursorB = 0;
        g.Redraw();
        return;
    }
    if (Drag.DraggingCursorA == 1) {
        Drag.DraggingCursorA = 0;
        // The line snaps from the mouse position to the X of the nearest point, so index and line
        // agree again.
        CursorAIndex = NearestPointIndex(1);
        g.SetVertLineAnnotation(1, g.XDataII(0, CursorAIndex));
    }
    if (Drag.DraggingCursorB == 1) {
        Drag.DraggingCursorB = 0;
        CursorBIndex = NearestPointIndex(2);
        g.SetVertLineAnnotation(2, g.XDataII(0, CursorBIndex));
    }
    UpdateCursorStatistics();
    g.Redraw();
}

int TfrmGraph::NearestPointIndex(int cursor)
{
    double x = 0, y = 0;
    // Released outside the graph area, the cursor keeps its index: if A stood on point 40, the
    // line jumps back to point 40.
    if (!MousePositionInData(x, y))
        return cursor == 1 ? CursorAIndex : CursorBIndex;
    // A negative search result becomes 0.
    return std::max(0, stats::NearestPointIndex(PESGraph1->XOf(0).first(size_t(DataPoints())), x));
}

bool TfrmGraph::UpdateStatistics(const std::function<bool()>& between)
{
    PESGraph& g = *PESGraph1;
    const int n = DataPoints();
    if (n > 0) {
        const double first = g.XDataII(0, 0);
        const double last = g.XDataII(0, n - 1);
        txtStartTime->setText(conv::DateTimeToStr(first));
        ShowSamplingRate(stats::SamplingRateText(stats::SamplingRateSeconds(first, last, n)));
    } else {
        txtStartTime->clear();
        ShowSamplingRate(stats::SamplingRateText(0));
    }
    txtDataNo->setText(conv::IntToStr(n));

    // The second tab selects subset 1; any other index, including QTabBar's -1 for no tab, selects
    // subset 0.
    const int t = TabControl1->currentIndex() == 1 ? 1 : 0;
    const std::optional<stats::SubsetStatistics> computed = stats::ComputeSubsetStatistics(
        g.XOf(t).first(size_t(n)), g.YOf(t).first(size_t(n)), StatisticsSlice, between);
    // An empty result means between stopped the work, so this returns before another control is
    // written.
    if (!computed)
        return false;
    const stats::SubsetStatistics& st = *computed;
    // An out-of-range extreme shows "OL" without its time, unlike the fields between the cursors.
    txtT1Max->setText(stats::IsOverLimit(st.max) ? QStringLiteral("OL")
                                                 : ValueText(st.max) + QStringLiteral("@") + conv::DateTimeToStr(st.maxX));
    txtT1Min->setText(stats::IsOverLimit(st.min) ? QStringLiteral("OL")
                                                 : ValueText(st.min) + QStringLiteral("@") + conv::DateTimeToStr(st.minX));
    txtT1Avg->setText(st.HasAverage() ? AverageText(st.Average()) : QStringLiteral("****"));
    return true;
}

void TfrmGraph::UpdateCursorStatistics()
{
    const int t = TabControl1->currentIndex() == 1 ? 1 : 0;
    const size_t n = size_t(DataPoints());
    const stats::CursorStatistics st = stats::ComputeCursorStatistics(PESGraph1->XOf(t).first(n),
                                                                      PESGraph1->YOf(t).first(n), CursorAIndex, CursorBIndex);
    QLineEdit* const all[] = {txtCursorA, txtCursorATime, txtCursorB, txtCursorBTime, txtMaxAB,
                              txtMaxABTime, txtMinAB, txtMinABTime, txtAvgAB};
    // Without a valid result all nine fields are emptied, so no values of an earlier recording or
    // cursor position stay on show.
    if (!st.valid) {
        for (QLineEdit* e : all)
            e->clear();
        return;
    }
    txtCursorA->setText(ReadingText(st.valueA));
    txtCursorATime->setText(conv::DateTimeToStr(st.timeA));
    txtCursorB->setText(ReadingText(st.valueB));
    txtCursorBTime->setText(conv::DateTimeToStr(st.timeB));
    // An out-of-range maximum or minimum says "OL"; its time still tells where it lies.
    txtMaxAB->setText(ReadingText(st.max));
    txtMaxABTime->setText(conv::DateTimeToStr(st.maxX));
    txtMinAB->setText(ReadingText(st.min));
    txtMinABTime->setText(conv::DateTimeToStr(st.minX));
    txtAvgAB->setText(st.HasAverage() ? ValueText(st.average) : QStringLiteral("****"));
}
