// The chart's properties: every setter changes the state; the drawing follows on the next
// sgResetImage / sgInvalidateImage (ChartView.cpp).
#include "platform/Chart.h"

#include <QPointer>
#include <algorithm>
#include <cstring>

#include "platform/ChartImpl.h"

using chart::ChartState;

namespace {

// Makes room for index and returns its slot. The index must not be negative, since the cast would
// turn -1 into a huge size, so callers test IndexOk first. Index 3 on a vector of one entry gives
// four entries, with 1 to 3 set to fill. The reference lasts only until the vector grows again.
template <class T>
T& Grow(std::vector<T>& v, int index, const T& fill = T{})
{
    if (size_t(index) >= v.size())
        v.resize(size_t(index) + 1, fill);
    return v[size_t(index)];
}

// The upper limit also bounds how much memory one stray index can make Grow allocate.
bool IndexOk(int index) { return index >= 0 && index < chart::kMaxIndexed; }

// The reading counterpart of Grow: an index outside the vector gives the fallback and leaves the
// vector as it is, so asking for an entry never changes a count.
template <class T>
T Get(const std::vector<T>& v, int index, const T& fallback = T{})
{
    return index >= 0 && size_t(index) < v.size() ? v[size_t(index)] : fallback;
}

// One hook for all charts, not one per chart. Being a local static, it is constructed at first
// use, whatever the order in which other statics are initialised.
std::function<int(PESGraph&)>& CustomizeHook()
{
    static std::function<int(PESGraph&)> hook;
    return hook;
}
std::function<void(PESGraph&)>& PrintHook()
{
    static std::function<void(PESGraph&)> hook;
    return hook;
}

}  // namespace

void PESGraph::SetCustomizeDialogHook(std::function<int(PESGraph&)> hook) { CustomizeHook() = std::move(hook); }
void PESGraph::SetPrintDialogHook(std::function<void(PESGraph&)> hook) { PrintHook() = std::move(hook); }

PESGraph::~PESGraph() = default;

// ---- data ----

int PESGraph::Subsets() const { return d->s.subsets; }
// Reshapes the cells with the point count kept, as SetPoints does with the subset count kept. The
// dirty flag makes the next PrepareCells rebuild the plot's data.
void PESGraph::SetSubsets(int n)
{
    d->s.Reshape(n, d->s.points);
    d->dataDirty = true;
}
int PESGraph::Points() const { return d->s.points; }
void PESGraph::SetPoints(int n, const chart::Pace& pace)
{
    d->s.Reshape(d->s.subsets, n, pace);
    d->dataDirty = true;
}

// Empties the cells but keeps the numbers of subsets and points: X becomes 0 and Y the null value
// in force now.
void PESGraph::ClearCells()
{
    ChartState& s = d->s;
    s.FillX(0.0);
    s.ShareX();
    std::fill(s.y.begin(), s.y.end(), float(s.nullDataValueY));
    d->dataDirty = true;
}

double PESGraph::XDataII(int subset, int point) const
{
    const ChartState& s = d->s;
    if (subset < 0 || subset >= s.subsets || point < 0 || point >= s.points)
        return 0.0;
    return s.X(subset, point);
}

// Unlike the getter, this lets subset -1 through to SetX. Other indexes out of range are dropped
// without a sign to the caller, and the data is not marked dirty.
void PESGraph::SetXDataII(int subset, int point, double x)
{
    ChartState& s = d->s;
    if (point < 0 || point >= s.points || subset < -1 || subset >= s.subsets)
        return;
    s.SetX(subset, point, x);
    d->dataDirty = true;
}

float PESGraph::YData(int subset, int point) const
{
    const ChartState& s = d->s;
    if (subset < 0 || subset >= s.subsets || point < 0 || point >= s.points)
        return 0.0f;
    return s.Y(subset, point);
}

// Subset -1 writes the point in every subset; otherwise the loop runs once.
void PESGraph::SetYData(int subset, int point, float y)
{
    ChartState& s = d->s;
    if (point < 0 || point >= s.points || subset < -1 || subset >= s.subsets)
        return;
    for (int k = (subset < 0 ? 0 : subset); k < (subset < 0 ? s.subsets : subset + 1); ++k)
        s.y[size_t(k) * size_t(s.points) + size_t(point)] = y;
    d->dataDirty = true;
}

namespace {
// Turns cells given point by point into storage kept subset by subset. With 2 subsets and 3
// points, cells[3] is point 1 of subset 1 and goes to dst[1 * 3 + 1], that is dst[4]. Surplus
// cells are ignored and a short input leaves the remaining cells untouched. dst must already hold
// subsets times points entries. Returns the number of cells taken.
template <class T>
size_t ScatterCells(ChartState& s, std::vector<T>& dst, const T* cells, size_t count)
{
    if (!cells || s.subsets <= 0)
        return 0;
    const size_t total = std::min(count, size_t(s.subsets) * size_t(s.points));
    const size_t subsets = size_t(s.subsets);
    const size_t points = size_t(s.points);
    size_t c = 0;
    for (size_t point = 0; c < total; ++point)
        for (size_t subset = 0; subset < subsets && c < total; ++subset, ++c)
            dst[subset * points + point] = cells[c];
    return total;
}
}  // namespace

// Takes X in the same point-by-point order as ScatterCells and returns how many cells were used.
// The work lies in keeping a single shared X row for as long as the input allows it.
size_t PESGraph::SetAllX(const double* cells, size_t count)
{
    d->dataDirty = true;
    ChartState& s = d->s;
    if (!cells || s.subsets <= 0)
        return 0;
    const size_t subsets = size_t(s.subsets);
    const size_t total = std::min(count, subsets * size_t(s.points));
    if (s.xShared) {
        // Cells that give every subset of a point the same X go into the shared row as they
        // are; only X that differs between subsets costs a row per subset.
        bool same = true;
        // Each step of c is one point, whose first cell is compared with those of the other
        // subsets. Comparing bytes makes identical NaNs equal and keeps 0.0 and -0.0 apart, so
        // sharing never alters a stored value.
        for (size_t c = 0; c < total && same; c += subsets)
            for (size_t k = 1; k < subsets && c + k < total; ++k)
                same = same && std::memcmp(&cells[c], &cells[c + k], sizeof(double)) == 0;
        // The last point given in part keeps the X of the subsets not given.
        if (same && total % subsets != 0 &&
            std::memcmp(&cells[total - total % subsets], &s.x[total / subsets], sizeof(double)) != 0)
            same = false;
        // With 3 subsets and 7 cells, point 2 has only cells[6]. That cell was compared with
        // s.x[2], because a new value there would also have moved the two subsets that were not
        // given.
        if (same) {
            for (size_t c = 0, point = 0; c < total; c += subsets, ++point)
                s.x[point] = cells[c];
            return total;
        }
        // Must come before ScatterCells, which addresses a full row per subset, while the shared
        // row has just one entry per point.
        s.UnshareX();
    }
    ScatterCells(s, s.x, cells, count);
    // Tried again once the new cells are in, since rows that differed before may agree now.
    s.ShareX();
    return total;
}

// Expects the cells point by point, all subsets of point 0 first. The dirty flag is set even if no
// cell is taken.
size_t PESGraph::SetAllY(const float* cells, size_t count)
{
    d->dataDirty = true;
    return ScatterCells(d->s, d->s.y, cells, count);
}

// Gives a view of the chart's own cells, not a copy: do not keep it across a call that reshapes
// the data or imports a state. An unknown subset gives an empty span.
std::span<const double> PESGraph::XOf(int subset) const
{
    if (subset < 0 || subset >= d->s.subsets)
        return {};
    return d->s.XOf(subset);
}
std::span<const float> PESGraph::YOf(int subset) const
{
    if (subset < 0 || subset >= d->s.subsets)
        return {};
    return d->s.YOf(subset);
}

double PESGraph::NullDataValueY() const { return d->s.nullDataValueY; }
// Cells are not rewritten: those that ClearCells filled with the earlier null value keep that
// number. The data is marked dirty because it has to be rebuilt under the new value.
void PESGraph::SetNullDataValueY(double v) { d->s.nullDataValueY = v; d->dataDirty = true; }
void PESGraph::SetLineGapThreshold(double v) { d->s.lineGapThreshold = v; }
void PESGraph::SetUsingXDataII(bool on) { d->s.usingXDataII = on; }
void PESGraph::SetDateTimeMode(int mode) { d->s.dateTimeMode = mode; d->dataDirty = true; }
void PESGraph::SetSubsetByPoint(bool on) { d->s.subsetByPoint = on; }

// ---- titles, subsets ----

QString PESGraph::MainTitle() const { return d->s.mainTitle; }
void PESGraph::SetMainTitle(const QString& t) { d->s.mainTitle = t; }
QString PESGraph::SubTitle() const { return d->s.subTitle; }
void PESGraph::SetSubTitle(const QString& t) { d->s.subTitle = t; }
QString PESGraph::XAxisLabel() const { return d->s.xAxisLabel; }
void PESGraph::SetXAxisLabel(const QString& t) { d->s.xAxisLabel = t; }
QString PESGraph::SubsetLabels(int subset) const { return Get(d->s.subsetLabels, subset); }
void PESGraph::SetSubsetLabels(int subset, const QString& t)
{
    if (IndexOk(subset))
        Grow(d->s.subsetLabels, subset) = t;
}
uint32_t PESGraph::SubsetColors(int subset) const { return Get(d->s.subsetColors, subset, PEargb(255, 0, 0, 0)); }
void PESGraph::SetSubsetColors(int subset, uint32_t argb)
{
    // The fill is the same opaque black that the getter falls back to, so a subset skipped over by
    // Grow reads the same as one beyond the end.
    if (IndexOk(subset))
        Grow(d->s.subsetColors, subset, PEargb(255, 0, 0, 0)) = argb;
}
int PESGraph::SubsetLineTypes(int subset) const { return Get(d->s.subsetLineTypes, subset); }
void PESGraph::SetSubsetLineTypes(int subset, int type)
{
    if (IndexOk(subset))
        Grow(d->s.subsetLineTypes, subset) = type;
}

// ---- axes ----

chart::AxisScale& PESGraph::Impl::WorkingScale()
{
    // The getters come through here too, so merely reading a scale can add default axes up to the
    // working one. The reference returned must not be held while further axes are added.
    EnsureAxes(size_t(s.workingAxis) + 1);
    return s.yAxes[size_t(s.workingAxis)];
}

// Only ever grows the list, so scales already set survive.
void PESGraph::Impl::EnsureAxes(size_t count)
{
    if (s.yAxes.size() < count)
        s.yAxes.resize(count);
}

int PESGraph::WorkingAxis() const { return d->s.workingAxis; }
// Selects the axis that the manual Y scale and Y label calls below act on, so it has to be called
// before them. An index out of range is ignored and leaves the former axis selected, which the
// following calls then change.
void PESGraph::SetWorkingAxis(int axis)
{
    if (IndexOk(axis))
        d->s.workingAxis = axis;
}
int PESGraph::ManualScaleControlY() const { return d->WorkingScale().control; }
void PESGraph::SetManualScaleControlY(int control)
{
    // A control outside this range is ignored and the former one stays.
    if (control >= chart::sgAutoScale && control <= chart::sgManualMinAndMax)
        d->WorkingScale().control = control;
}
double PESGraph::ManualMinY() const { return d->WorkingScale().min; }
void PESGraph::SetManualMinY(double v) { d->WorkingScale().min = v; }
double PESGraph::ManualMaxY() const { return d->WorkingScale().max; }
void PESGraph::SetManualMaxY(double v) { d->WorkingScale().max = v; }
QString PESGraph::YAxisLabel() const { return d->WorkingScale().label; }
void PESGraph::SetYAxisLabel(const QString& t) { d->WorkingScale().label = t; }
int PESGraph::ManualScaleControlX() const { return d->s.manualScaleControlX; }
void PESGraph::SetManualScaleControlX(int control)
{
    if (control >= chart::sgAutoScale && control <= chart::sgManualMinAndMax)
        d->s.manualScaleControlX = control;
}
double PESGraph::ManualMinX() const { return d->s.manualMinX; }
void PESGraph::SetManualMinX(double v) { d->s.manualMinX = v; }
double PESGraph::ManualMaxX() const { return d->s.manualMaxX; }
void PESGraph::SetManualMaxX(double v) { d->s.manualMaxX = v; }
int PESGraph::MultiAxesSubsets(int axis) const { return Get(d->s.multiAxesSubsets, axis); }
// Axis -1 clears the whole list; other axes are set singly, with a negative count stored as 0.
// Setting axis 2 to 4 on an empty list gives 0, 0, 4.
void PESGraph::SetMultiAxesSubsets(int axis, int count)
{
    if (axis == -1)
        d->s.multiAxesSubsets.clear();
    else if (IndexOk(axis))
        Grow(d->s.multiAxesSubsets, axis) = std::max(0, count);
}
double PESGraph::MultiAxesProportions(int axis) const { return Get(d->s.multiAxesProportions, axis); }
// Follows the same convention for -1 as the subset counts, but stores the value as given.
void PESGraph::SetMultiAxesProportions(int axis, double v)
{
    if (axis == -1)
        d->s.multiAxesProportions.clear();
    else if (IndexOk(axis))
        Grow(d->s.multiAxesProportions, axis) = v;
}
void PESGraph::SetMultiAxesSeparators(int v) { d->s.multiAxesSeparators = v; }

// ---- vertical line annotations ----

double PESGraph::VertLineAnnotation(int index) const { return Get(d->s.vertLines, index).x; }
// Position, type, colour and text of a line are set by separate calls in any order. Whichever
// comes first creates the entry, and the others keep their defaults until they are set.
void PESGraph::SetVertLineAnnotation(int index, double x)
{
    if (IndexOk(index))
        Grow(d->s.vertLines, index).x = x;
}
int PESGraph::VertLineAnnotationType(int index) const { return Get(d->s.vertLines, index).type; }
void PESGraph::SetVertLineAnnotationType(int index, int type)
{
    if (IndexOk(index))
        Grow(d->s.vertLines, index).type = type;
}
uint32_t PESGraph::VertLineAnnotationColor(int index) const { return Get(d->s.vertLines, index).color; }
void PESGraph::SetVertLineAnnotationColor(int index, uint32_t argb)
{
    if (IndexOk(index))
        Grow(d->s.vertLines, index).color = argb;
}
QString PESGraph::VertLineAnnotationText(int index) const { return Get(d->s.vertLines, index).text; }
void PESGraph::SetVertLineAnnotationText(int index, const QString& t)
{
    if (IndexOk(index))
        Grow(d->s.vertLines, index).text = t;
}
// This is the highest index set plus one, not the number of lines set: touching only index 4 gives
// 5. No setter here removes an entry.
int PESGraph::VertLineAnnotationCount() const { return int(d->s.vertLines.size()); }
void PESGraph::SetShowVertLineAnnotations(bool on) { d->s.showVertLineAnnotations = on; }
int PESGraph::LineAnnotationTextSize() const { return d->s.lineAnnotationTextSize; }
void PESGraph::SetLineAnnotationTextSize(int percent) { d->s.lineAnnotationTextSize = percent; }

// ---- graph annotations ----

double PESGraph::GraphAnnotationX(int index) const { return Get(d->s.graphAnnotations, index).x; }
void PESGraph::SetGraphAnnotationX(int index, double x)
{
    // Works as for the vertical lines: the first setter to name an index creates it along with any
    // gaps below.
    if (IndexOk(index))
        Grow(d->s.graphAnnotations, index).x = x;
}
double PESGraph::GraphAnnotationY(int index) const { return Get(d->s.graphAnnotations, index).y; }
void PESGraph::SetGraphAnnotationY(int index, double y)
{
    if (IndexOk(index))
        Grow(d->s.graphAnnotations, index).y = y;
}
int PESGraph::GraphAnnotationType(int index) const { return Get(d->s.graphAnnotations, index).type; }
void PESGraph::SetGraphAnnotationType(int index, int type)
{
    if (IndexOk(index))
        Grow(d->s.graphAnnotations, index).type = type;
}
uint32_t PESGraph::GraphAnnotationColor(int index) const { return Get(d->s.graphAnnotations, index).color; }
void PESGraph::SetGraphAnnotationColor(int index, uint32_t argb)
{
    if (IndexOk(index))
        Grow(d->s.graphAnnotations, index).color = argb;
}
QString PESGraph::GraphAnnotationText(int index) const { return Get(d->s.graphAnnotations, index).text; }
void PESGraph::SetGraphAnnotationText(int index, const QString& t)
{
    if (IndexOk(index))
        Grow(d->s.graphAnnotations, index).text = t;
}
int PESGraph::GraphAnnotationCount() const { return int(d->s.graphAnnotations.size()); }
bool PESGraph::ShowGraphAnnotations() const { return d->s.showGraphAnnotations; }
void PESGraph::SetShowGraphAnnotations(bool on) { d->s.showGraphAnnotations = on; }
void PESGraph::SetGraphAnnotationTextSize(int percent) { d->s.graphAnnotationTextSize = percent; }

// ---- behaviour ----

void PESGraph::SetAllowDataHotSpots(bool on) { d->s.allowDataHotSpots = on; }
void PESGraph::SetAllowVertLineAnnotHotSpots(bool on) { d->s.allowVertLineAnnotHotSpots = on; }
bool PESGraph::AllowGraphAnnotHotSpots() const { return d->s.allowGraphAnnotHotSpots; }
void PESGraph::SetAllowGraphAnnotHotSpots(bool on) { d->s.allowGraphAnnotHotSpots = on; }
void PESGraph::SetAllowGraphHotSpots(bool on) { d->s.allowGraphHotSpots = on; }
void PESGraph::SetAllowZooming(int mode) { d->s.allowZooming = mode; }
void PESGraph::SetScrollingHorzZoom(bool on) { d->s.scrollingHorzZoom = on; }
void PESGraph::SetScrollingVertZoom(bool on) { d->s.scrollingVertZoom = on; }
void PESGraph::SetAllowCustomization(bool on) { d->s.allowCustomization = on; }
void PESGraph::SetAllowExporting(bool on) { d->s.allowExporting = on; }
void PESGraph::SetAllowMaximization(bool on) { d->s.allowMaximization = on; }
void PESGraph::SetAllowPopup(bool on) { d->s.allowPopup = on; }
void PESGraph::SetAllowAxisPage(bool on) { d->s.allowAxisPage = on; }
void PESGraph::SetAllowArea(bool on) { d->s.allowArea = on; }
void PESGraph::SetAllowDataLabels(int v) { d->s.allowDataLabels = v; }
int PESGraph::ArrowCursor() const { return d->s.arrowCursor; }
void PESGraph::SetArrowCursor(int v)
{
    d->s.arrowCursor = v;
    // Takes effect on the plot at once, without waiting for a reset: 0 is the cross, 2 the I-beam,
    // and any other value the arrow.
    d->plot->setCursor(v == 0 ? Qt::CrossCursor : v == 2 ? Qt::IBeamCursor : Qt::ArrowCursor);
}
int PESGraph::PrintStyleControl() const { return d->s.printStyleControl; }
void PESGraph::SetPrintStyleControl(int v) { d->s.printStyleControl = v; }

void PESGraph::SetRenderEngine(int v) { d->s.renderEngine = v; }
void PESGraph::SetPrepareImages(bool on) { d->s.prepareImages = on; }
void PESGraph::SetNoHelp(bool on) { d->s.noHelp = on; }
void PESGraph::SetPlottingMethod(int v) { d->s.plottingMethod = v; }
void PESGraph::SetBorderTypes(int v) { d->s.borderTypes = v; }
void PESGraph::SetBitmapGradientMode(bool on) { d->s.bitmapGradientMode = on; }
void PESGraph::SetDeskGradientStyle(int v) { d->s.deskGradientStyle = v; }
void PESGraph::SetQuickStyle(int v) { d->s.quickStyle = v; }
void PESGraph::SetImageAdjustRight(int v) { d->s.imageAdjustRight = v; }
void PESGraph::SetGridStyle(int v) { d->s.gridStyle = v; }

// ---- actions ----

void PESGraph::PEactions(int action)
{
    switch (action) {
    case chart::sgReinitAndReset:
    case chart::sgResetImage:
        d->Rebuild();
        ++m_resetCount;
        // Like a control that invalidates its window: the new image shows at the next paint
        // even when no invalidate action follows.
        d->ScheduleReplot();
        break;
    case chart::sgInvalidateImage:
        d->Invalidate();
        ++m_invalidateCount;
        break;
    case chart::sgUndoZoom:
        // Cleared first, so that ApplyRanges already finds the chart not zoomed.
        d->zoomed = false;
        d->ApplyRanges();
        d->fullReplotPending = true;
        d->ScheduleReplot();
        break;
    case chart::sgCustomize:
        // An installed hook replaces the dialog, and any nonzero answer from it is stored as 1.
        if (CustomizeHook())
            m_dialogResult = CustomizeHook()(*this) ? 1 : 0;
        else
            d->RunCustomizeDialog();
        // Called after the hook or the dialog whatever the answer was, so a handler cannot take
        // the call itself as a sign of acceptance.
        if (OnCustomizeDlg)
            OnCustomizeDlg();
        break;
    case chart::sgPrintDialog:
        if (PrintHook())
            PrintHook()(*this);
        else
            d->RunPrintDialog();
        break;
    default:
        break;
    }
}

// Clears both arguments, then rebuilds before it invalidates, so that the invalidation applies to
// the new image. Both counters go up by one.
void PESGraph::Redraw()
{
    SetPEnarg1(0);
    SetPEnarg2(0);
    PEactions(chart::sgResetImage);
    PEactions(chart::sgInvalidateImage);
}

// Brings the plot's data up to date if a setter has marked it dirty, and completes an import.
// Without either it does nothing. Once alive is null, no member may be touched, hence the early
// return.
void PESGraph::PrepareCells(const chart::Pace& pace)
{
    if (d->dataDirty) {
        // The events the pace lets through may take the chart away.
        const QPointer<PESGraph> alive(this);
        d->RebuildData(pace);
        if (!alive)
            return;
    }
    // A whole new state shows without a redraw, as a control shows what it loaded: the plot
    // is built from it once its cells are made, and drawn at the next paint.
    if (d->stateImported && !d->dataDirty) {
        // Dropped here so that one import causes one rebuild. If RebuildData returns with the data
        // still dirty, this block is skipped and the flag waits for a later call.
        d->stateImported = false;
        d->Rebuild();
        d->ScheduleReplot();
    }
}

bool PESGraph::Zoomed() const { return d->zoomed; }

// ---- the whole state ----

const ChartState& PESGraph::State() const { return d->s; }

QByteArray PESGraph::ExportState(const chart::Pace& pace, int points) const
{
    return chart::WriteChartState(d->s, pace, points);
}

// Passes the array's bytes on without copying them, so the block has to stay unchanged until the
// call returns.
bool PESGraph::ImportState(const QByteArray& block, const chart::Pace& pace)
{
    return ImportState(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(block.constData()),
                                                size_t(block.size())),
                       pace);
}

bool PESGraph::ImportState(std::span<const uint8_t> block, const chart::Pace& pace)
{
    // The pace may let events through: this chart may be gone when the reading ends.
    const QPointer<PESGraph> alive(this);
    // Read into a separate object, so a block that cannot be read leaves the present state whole.
    // False can also mean that the chart was destroyed meanwhile; a caller whose pace lets events
    // through must check for that before using it again.
    std::optional<ChartState> read = chart::ReadChartState(block, pace);
    if (!alive || !read)
        return false;
    d->s = std::move(*read);
    // These two flags hand the rest to PrepareCells, which makes the cells and then builds the
    // plot. The old zoom is dropped because it belonged to the replaced state.
    d->dataDirty = true;
    d->stateImported = true;
    d->zoomed = false;
    // The state holds only the cursor's number; going through the setter puts the matching shape
    // on the plot widget.
    SetArrowCursor(d->s.arrowCursor);
    return true;
}

// ---- mouse position ----

QPoint PESGraph::LastMousePosition() const { return d->lastMouse; }
void PESGraph::SetLastMousePosition(QPoint p) { d->lastMouse = p; }
QRect PESGraph::GraphRect() const { return d->plot->axisRect()->rect(); }

// The plot's X axis runs in keys, not in the chart's X values, so X needs XOfKey after the pixel
// conversion. The axis argument selects the Y axis only; X is common to all of them.
void PESGraph::PixelToData(int axis, int px, int py, double& x, double& y) const
{
    x = d->XOfKey(d->plot->xAxis->pixelToCoord(px));
    y = d->AxisFor(axis)->pixelToCoord(py);
}

QPoint PESGraph::DataToPixel(int axis, double x, double y) const
{
    // The reverse of PixelToData, with X turned into a key first. Rounding picks the nearest
    // pixel, 10.6 giving 11 where a plain cast would give 10; a trip there and back is therefore
    // exact only to the pixel.
    return QPoint(int(std::lround(d->plot->xAxis->coordToPixel(d->KeyOf(x)))),
                  int(std::lround(d->AxisFor(axis)->coordToPixel(y))));
}

void PESGraph::DisplayedRangeY(int axis, double& min, double& max) const
{
    // Taken from the plot's axis as it stands, so it can differ from the manual limits held in the
    // state.
    const QCPRange r = d->AxisFor(axis)->range();
    min = r.lower;
    max = r.upper;
}

void PESGraph::DisplayedRangeX(double& min, double& max) const
{
    const QCPRange r = d->plot->xAxis->range();
    // The axis limits are keys and are converted back, so callers get the same X units as from
    // XDataII.
    min = d->XOfKey(r.lower);
    max = d->XOfKey(r.upper);
}

// The meta-object code lives with the class, not in the library's shared moc unit.
#include "moc_Chart.cpp"
