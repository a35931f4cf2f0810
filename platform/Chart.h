// Chart: our stand-in for the chart component the graph windows were designed on, drawn
// with QCustomPlot (which only Chart*.cpp includes). The chart's whole state is a
// chart::ChartState (core/ChartState.h); setters change that state, and the actions
// sgResetImage / sgInvalidateImage bring the picture up to date, as the forms expect:
//
//   graph->SetSubsets(2); graph->SetPoints(n); graph->SetAllX(...); graph->SetAllY(...);
//   graph->Redraw();   // PEnarg1 0, PEnarg2 0, PEactions sgResetImage, then sgInvalidateImage
//
// sgInvalidateImage alone redraws only the annotation layer (cheap: the cursor-line drag
// uses it), sgResetImage rebuilds the plot from the state.
//
// Conventions: X cells are TDateTime days (shown as dates and times when DateTimeMode is 1);
// a Y cell equal to NullDataValueY is not drawn (the line breaks there); subset s is drawn
// against Y axis AxisOfSubset(s); WorkingAxis selects the axis the Y-scale calls apply to.
// Index -1 in SetXDataII/SetYDataII means "every subset"; in SetMultiAxesSubsets it clears the list.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/ChartState.h"

class QPainter;

using chart::PEargb;

class PESGraph : public QWidget {
    Q_OBJECT
public:
    explicit PESGraph(QWidget* parent = nullptr);
    ~PESGraph() override;

    // ---- data ----
    int Subsets() const;
    void SetSubsets(int n);             // keeps the cells that stay in range
    int Points() const;
    // pace (see chart::Pace) lets events through while the cells of millions of points are made.
    void SetPoints(int n, const chart::Pace& pace = {});
    double XDataII(int subset, int point) const;  // 0.0 outside the chart
    void SetXDataII(int subset, int point, double x);
    float YData(int subset, int point) const;     // 0.0 outside the chart
    void SetYData(int subset, int point, float y);
    void SetYDataII(int subset, int point, double y) { SetYData(subset, point, float(y)); }
    // All cells of the chart in one call, point after point and for each point subset 0, 1, ...
    // (the layout of the data-set store). count is the number of cells given; cells beyond
    // subsets x points are ignored, missing ones keep their value. Returns the cells taken.
    size_t SetAllX(const double* cells, size_t count);
    size_t SetAllY(const float* cells, size_t count);
    // Every point empty: X 0.0 and Y the null value, in every subset.
    void ClearCells();
    // One subset's cells, contiguous, for statistics and searches.
    std::span<const double> XOf(int subset) const;
    std::span<const float> YOf(int subset) const;
    double NullDataValueY() const;
    void SetNullDataValueY(double v);
    void SetLineGapThreshold(double v);
    void SetUsingXDataII(bool on);
    void SetDateTimeMode(int mode);     // 1: the X axis shows dates and times
    void SetSubsetByPoint(bool on);

    // ---- titles, subsets ----
    QString MainTitle() const;
    void SetMainTitle(const QString& t);
    QString SubTitle() const;
    void SetSubTitle(const QString& t);
    QString XAxisLabel() const;
    void SetXAxisLabel(const QString& t);
    QString SubsetLabels(int subset) const;
    void SetSubsetLabels(int subset, const QString& t);
    uint32_t SubsetColors(int subset) const;
    void SetSubsetColors(int subset, uint32_t argb);
    int SubsetLineTypes(int subset) const;
    void SetSubsetLineTypes(int subset, int type);

    // ---- axes ----
    int WorkingAxis() const;
    void SetWorkingAxis(int axis);
    // These act on the working axis.
    int ManualScaleControlY() const;
    void SetManualScaleControlY(int control);   // chart::ScaleControl
    double ManualMinY() const;
    void SetManualMinY(double v);
    double ManualMaxY() const;
    void SetManualMaxY(double v);
    QString YAxisLabel() const;
    void SetYAxisLabel(const QString& t);
    int ManualScaleControlX() const;
    void SetManualScaleControlX(int control);
    double ManualMinX() const;
    void SetManualMinX(double v);
    double ManualMaxX() const;
    void SetManualMaxX(double v);
    int MultiAxesSubsets(int axis) const;
    void SetMultiAxesSubsets(int axis, int count);
    double MultiAxesProportions(int axis) const;   // 0.0 when not set
    void SetMultiAxesProportions(int axis, double v);
    void SetMultiAxesSeparators(int v);
    // The Y range each axis shows now (after automatic scaling or a zoom).
    void DisplayedRangeY(int axis, double& min, double& max) const;
    void DisplayedRangeX(double& min, double& max) const;

    // ---- vertical line annotations (index 0, 1, 2, ...) ----
    double VertLineAnnotation(int index) const;
    void SetVertLineAnnotation(int index, double x);
    int VertLineAnnotationType(int index) const;
    void SetVertLineAnnotationType(int index, int type);
    uint32_t VertLineAnnotationColor(int index) const;
    void SetVertLineAnnotationColor(int index, uint32_t argb);
    QString VertLineAnnotationText(int index) const;
    void SetVertLineAnnotationText(int index, const QString& t);
    int VertLineAnnotationCount() const;
    void SetShowVertLineAnnotations(bool on);
    int LineAnnotationTextSize() const;
    void SetLineAnnotationTextSize(int percent);

    // ---- graph annotations: text (type 0) and cross (type 2) marks at X/Y of axis 0 ----
    double GraphAnnotationX(int index) const;
    void SetGraphAnnotationX(int index, double x);
    double GraphAnnotationY(int index) const;
    void SetGraphAnnotationY(int index, double y);
    int GraphAnnotationType(int index) const;
    void SetGraphAnnotationType(int index, int type);
    uint32_t GraphAnnotationColor(int index) const;
    void SetGraphAnnotationColor(int index, uint32_t argb);
    QString GraphAnnotationText(int index) const;
    void SetGraphAnnotationText(int index, const QString& t);
    int GraphAnnotationCount() const;
    bool ShowGraphAnnotations() const;
    void SetShowGraphAnnotations(bool on);
    void SetGraphAnnotationTextSize(int percent);

    // ---- behaviour ----
    void SetAllowDataHotSpots(bool on);
    void SetAllowVertLineAnnotHotSpots(bool on);
    bool AllowGraphAnnotHotSpots() const;
    void SetAllowGraphAnnotHotSpots(bool on);
    void SetAllowGraphHotSpots(bool on);
    void SetAllowZooming(int mode);     // 0 off, 1 horizontal, 2 vertical, 3 both
    void SetScrollingHorzZoom(bool on);
    void SetScrollingVertZoom(bool on);
    void SetAllowCustomization(bool on);
    void SetAllowExporting(bool on);
    void SetAllowMaximization(bool on);
    void SetAllowPopup(bool on);
    void SetAllowAxisPage(bool on);
    void SetAllowArea(bool on);
    void SetAllowDataLabels(int v);
    int ArrowCursor() const;
    void SetArrowCursor(int v);         // 0 cross, 1 arrow, 2 text beam
    int PrintStyleControl() const;
    void SetPrintStyleControl(int v);

    // ---- style codes (kept with the state; the drawing maps what it can) ----
    void SetRenderEngine(int v);
    void SetPrepareImages(bool on);
    void SetNoHelp(bool on);
    void SetPlottingMethod(int v);
    void SetBorderTypes(int v);
    void SetBitmapGradientMode(bool on);
    void SetDeskGradientStyle(int v);
    void SetQuickStyle(int v);
    void SetImageAdjustRight(int v);
    void SetGridStyle(int v);

    // ---- actions ----
    void SetPEnarg1(int v) { m_narg1 = v; }
    void SetPEnarg2(int v) { m_narg2 = v; }
    void PEactions(int action);         // chart::Action
    // The chart redraw: PEnarg1 0, PEnarg2 0, PEactions sgResetImage, PEactions sgInvalidateImage.
    void Redraw();
    // Takes changed cells into the drawing now, without drawing: a loop that stored a million
    // of them can do this before it lets events through, so the reset that follows is quick.
    // pace as in ImportState: called between steps of the work.
    void PrepareCells(const chart::Pace& pace = {});
    bool Zoomed() const;
    // Result of the last customisation dialog: 1 accepted, 0 cancelled.
    int DialogResult() const { return m_dialogResult; }

    // ---- the whole state ----
    const chart::ChartState& State() const;
    // pace (see chart::Pace) lets a file command process events while millions of cells are
    // moved; the chart is left as it is until the block has been read whole. A pace whose
    // events delete the chart throws, so that no step after it runs on the chart.
    // points: the leading points of each subset that the block keeps (see chart::WriteChartState).
    QByteArray ExportState(const chart::Pace& pace = {}, int points = -1) const;
    // Takes the state of a block; a damaged or foreign block is refused and the chart stays as it was.
    // The chart shows the new state after PrepareCells (or the next redraw), with no redraw asked.
    bool ImportState(const QByteArray& block, const chart::Pace& pace = {});
    bool ImportState(std::span<const uint8_t> block, const chart::Pace& pace = {});

    // ---- mouse position ----
    // The last mouse position recorded over the chart, in this widget's pixels.
    QPoint LastMousePosition() const;
    // The rectangle of the graph area (axes' inside), in the same pixels.
    QRect GraphRect() const;
    // A pixel position in data units against Y axis `axis` (X as TDateTime days).
    void PixelToData(int axis, int px, int py, double& x, double& y) const;
    // The other way, for tests and printing layouts.
    QPoint DataToPixel(int axis, double x, double y) const;
    // Records a mouse position as if the mouse had moved there (tests, scripted input).
    void SetLastMousePosition(QPoint p);

    // ---- drawing ----
    void RenderTo(QPainter& painter, const QRect& target);   // prints or exports the picture
    QImage Grab(QSize size);
    // Number of full rebuilds and light repaints so far (tests check the drag stays light).
    int ResetCount() const { return m_resetCount; }
    int InvalidateCount() const { return m_invalidateCount; }
    // Number of times the whole picture was drawn (every layer, all the cells): what a user
    // action costs. A redraw that changes nothing but the cursor lines draws only their layer.
    int FullReplotCount() const;

    // ---- events (the form wires its handlers here) ----
    std::function<void()> OnClick;
    std::function<void(bool dblClick, int subset, int point)> OnDataHotSpot;
    std::function<void(bool dblClick, int index)> OnVertLineAnnotHotSpot;
    std::function<void(bool dblClick, int index)> OnGraphAnnotHotSpot;
    std::function<void(bool dblClick, int axis, double x, double y)> OnGraphHotSpot;
    std::function<void(Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseUp;
    std::function<void()> OnZoomIn;
    std::function<void()> OnCustomizeDlg;

    // ---- seams for the chart's own modal dialogs ----
    // When set, PEactions(sgCustomize) calls the hook instead of showing the dialog; the hook
    // may change the chart and returns the dialog result (1 accepted, 0 cancelled).
    static void SetCustomizeDialogHook(std::function<int(PESGraph&)> hook);
    // When set, PEactions(sgPrintDialog) calls the hook instead of the print dialog.
    static void SetPrintDialogHook(std::function<void(PESGraph&)> hook);

    // Hit tests as the mouse press uses them (pixels of this widget); -1 when nothing is hit.
    int VertLineAt(QPoint p) const;
    int GraphAnnotationAt(QPoint p) const;
    bool DataPointAt(QPoint p, int& subset, int& point) const;
    // The X axis' ticks as last laid out: the moment (TDateTime in date-time mode) and its text.
    std::vector<std::pair<double, QString>> XAxisTicks() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    struct Impl;   // defined only inside the chart's own sources

private:
    friend struct Impl;
    std::unique_ptr<Impl> d;
    int m_narg1 = 0;
    int m_narg2 = 0;
    int m_dialogResult = 0;
    int m_resetCount = 0;
    int m_invalidateCount = 0;
};
