// Everything a chart holds, as plain data, and its own state block: the bytes a graph file
// carries. The chart widget (platform/Chart.h) keeps one ChartState as its model and draws
// from it; exporting and importing the block moves a whole chart from one widget to another.
//
// Block layout (all integers little-endian):
//   "KVCS"  magic, 4 bytes
//   u16     format version (ChartStateVersion)
//   u16     reserved, 0
//   u32     field count
//   fields: u16 tag, u8 kind, u32 payload length, payload
//   u32     CRC-32 of every byte before it
// A field's kind says how its payload is laid out, so a reader can skip a tag it does not
// know. The reader checks every length, count and value range, and rejects a block that is
// damaged, truncated, foreign or inconsistent without touching the state it would fill.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace chart {

// Opaque colours are 0xAARRGGBB.
constexpr uint32_t PEargb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// Codes the forms hand to the chart.
enum ScaleControl : int32_t { sgAutoScale = 0, sgManualMin = 1, sgManualMax = 2, sgManualMinAndMax = 3 };
enum Action : int32_t {
    sgReinitAndReset = 0,
    sgResetImage = 2,
    sgInvalidateImage = 3,
    sgCustomize = 5,
    sgPrintDialog = 8,
    sgUndoZoom = 19,
};
enum GraphAnnotationKind : int32_t { gaText = 0, gaCross = 2 };
enum PrintStyle : int32_t { sgPrintDefaultMono = 2 };

struct VertLine {
    double x = 0.0;
    int32_t type = 0;
    uint32_t color = PEargb(255, 0, 0, 0);
    QString text;
    bool operator==(const VertLine&) const = default;
};

struct GraphAnnotation {
    double x = 0.0;
    double y = 0.0;
    int32_t type = gaText;
    uint32_t color = PEargb(255, 0, 0, 0);
    QString text;
    bool operator==(const GraphAnnotation&) const = default;
};

struct AxisScale {
    int32_t control = sgAutoScale;
    double min = 0.0;
    double max = 100.0;
    QString label;
    bool operator==(const AxisScale&) const = default;
};

// Limits the reader enforces; the widget clamps writes to the same limits.
constexpr int32_t kMaxSubsets = 64;
constexpr int64_t kMaxCells = 64 * 1024 * 1024;  // subsets x points
constexpr int32_t kMaxIndexed = 100000;          // annotation indexes, axes
constexpr int32_t kMaxTextBytes = 64 * 1024;
// The largest block the reader takes: the cells of the largest chart (8 bytes of X and 4 of
// Y per cell) and room for everything else. A graph file that names a longer block is
// refused before anything is allocated for it.
constexpr int64_t kMaxStateBlockBytes = kMaxCells * 12 + 256 * 1024 * 1024;

// Called between steps of PaceBytes of work while a block is built, read or checked, so that
// a caller on the user-interface thread can let its events through in a block of millions
// of cells. The writer reads the state between the calls: the caller keeps it unchanged.
using Pace = std::function<void()>;

// Everything of a chart but its X cells, compared field by field.
struct ChartStateFields {
    // Data: cells kept subset after subset, cell (s, i) at s * points + i.
    int32_t subsets = 1;
    int32_t points = 4;
    std::vector<float> y = std::vector<float>(4, 9999.0f);   // a fresh chart's points are empty
    double nullDataValueY = 9999.0;
    double lineGapThreshold = 1e30;
    bool usingXDataII = false;
    int32_t dateTimeMode = 0;
    bool subsetByPoint = false;

    // Texts and subsets.
    QString mainTitle = QStringLiteral("Main Title");
    QString subTitle = QStringLiteral("Sub Title");
    QString xAxisLabel;
    std::vector<QString> subsetLabels;
    std::vector<uint32_t> subsetColors;
    std::vector<int32_t> subsetLineTypes;

    // Axes. Y axis k is drawn when some subset is assigned to it.
    int32_t workingAxis = 0;
    std::vector<AxisScale> yAxes = std::vector<AxisScale>(1);
    std::vector<int32_t> multiAxesSubsets;      // subsets per axis, in subset order
    std::vector<double> multiAxesProportions;
    int32_t multiAxesSeparators = 0;
    int32_t manualScaleControlX = sgAutoScale;
    double manualMinX = 0.0;
    double manualMaxX = 0.0;

    // Annotations.
    bool showVertLineAnnotations = false;
    bool showGraphAnnotations = false;
    int32_t lineAnnotationTextSize = 100;
    int32_t graphAnnotationTextSize = 100;
    std::vector<VertLine> vertLines;
    std::vector<GraphAnnotation> graphAnnotations;

    // Behaviour.
    bool allowDataHotSpots = false;
    bool allowVertLineAnnotHotSpots = false;
    bool allowGraphAnnotHotSpots = false;
    bool allowGraphHotSpots = false;
    int32_t allowZooming = 0;  // 0 none, 1 horizontal, 2 vertical, 3 both
    bool scrollingHorzZoom = false;
    bool scrollingVertZoom = false;
    bool allowCustomization = true;
    bool allowExporting = true;
    bool allowMaximization = true;
    bool allowPopup = true;
    bool allowAxisPage = false;
    bool allowArea = true;
    int32_t allowDataLabels = 0;
    int32_t arrowCursor = 1;
    int32_t printStyleControl = 0;

    // Style codes: kept and saved; the widget maps the ones it draws.
    int32_t renderEngine = 0;
    bool prepareImages = false;
    bool noHelp = false;
    int32_t plottingMethod = 0;
    int32_t borderTypes = 0;
    bool bitmapGradientMode = false;
    int32_t deskGradientStyle = 0;
    int32_t quickStyle = 0;
    int32_t imageAdjustRight = 0;
    int32_t gridStyle = 0;

    bool operator==(const ChartStateFields&) const = default;
};

struct ChartState : ChartStateFields {
    // X cells, subset after subset. Subsets nearly always share their X (one moment per
    // point): then, while xShared, x holds one row of points that stands for every subset,
    // which saves 8 bytes a cell in charts of millions of points. The block is written
    // the same either way.
    std::vector<double> x = std::vector<double>(4, 0.0);
    bool xShared = false;

    // Equal cells are equal whether their X is shared or not.
    bool operator==(const ChartState& o) const;

    // Cell access without bounds checks; callers check against subsets and points.
    double X(int s, int i) const { return x[XRow(s) + size_t(i)]; }
    float Y(int s, int i) const { return y[size_t(s) * size_t(points) + size_t(i)]; }
    std::span<const double> XOf(int s) const { return {x.data() + XRow(s), size_t(points)}; }
    std::span<const float> YOf(int s) const { return {y.data() + size_t(s) * size_t(points), size_t(points)}; }
    // Sets X of cell (s, i), or of point i in every subset when s is -1. A shared row is
    // split into one row per subset before a subset's X leaves the others'.
    void SetX(int s, int i, double v);
    // Keeps X once when every subset has the same X; returns whether it is shared now. pace
    // is called between steps of the comparing and copying (hundreds of megabytes in the
    // largest chart).
    bool ShareX(const Pace& pace = {});
    // One row of X per subset, as the block lays them out.
    void UnshareX();
    // Every X cell the same value.
    void FillX(double v);
    size_t XRow(int s) const { return xShared ? 0 : size_t(s) * size_t(points); }

    // Resizes the cells to subsets x points, keeping the cells that stay in range. pace: as
    // for a block; the state changes only once the new cells are whole.
    void Reshape(int32_t newSubsets, int32_t newPoints, const Pace& pace = {});
    // The Y axis each subset is drawn against, from multiAxesSubsets (all on axis 0 when unset).
    int AxisOfSubset(int s) const;
    int AxisCount() const;
};

constexpr uint16_t ChartStateVersion = 1;

constexpr size_t PaceBytes = 64 * 1024;

// points: the leading points of every subset that the block keeps, as a chart of that many
// points; the cells beyond them are left out. -1 (or more than the chart holds) keeps all.
QByteArray WriteChartState(const ChartState& state, const Pace& pace = {}, int32_t points = -1);
// The state the block holds, or nothing when the block is damaged, foreign or inconsistent.
std::optional<ChartState> ReadChartState(std::span<const uint8_t> block, const Pace& pace = {});
inline std::optional<ChartState> ReadChartState(const QByteArray& block, const Pace& pace = {})
{
    return ReadChartState(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(block.constData()),
                                                   size_t(block.size())),
                          pace);
}

// The checksum the block ends with; the fuzz target uses it to reach the field parser.
uint32_t Crc32(std::span<const uint8_t> bytes, const Pace& pace = {});

}  // namespace chart
