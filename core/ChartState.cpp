/*
 * Keeps the grid of X and Y cells behind a chart, maps its subsets to axes, and turns the whole
 * state into a checksummed block of bytes and back. Cells lie subset after subset, row s starting
 * at s * points; X may instead be held as one row for all subsets, marked by xShared, and Reshape,
 * SetX, ShareX and UnshareX move between the two layouts. WriteChartState sends each field through
 * Writer as tag, kind, length and payload, then appends a CRC-32. ReadChartState checks that CRC
 * first, walks the fields with Cursor, and returns a state only if the parts agree with each
 * other. Long loops take a Pace callback and call it between steps.
 */
#include "core/ChartState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>

namespace chart {

namespace {

// n cells of value v, made a step of PaceBytes at a time with pace between the steps: the
// memory of millions of cells is taken as they are written.
template <typename T>
std::vector<T> Cells(size_t n, T v, const Pace& pace)
{
    // With no callback there is nothing to let in between steps, so the vector is filled in one
    // go.
    if (!pace)
        return std::vector<T>(n, v);
    std::vector<T> cells;
    // Room for all n cells is taken at once, so the inserts below never move cells already
    // written.
    cells.reserve(n);
    constexpr size_t kStep = PaceBytes / sizeof(T);
    // With a step of 4 cells and n = 10 the inserts are 4, 4 and 2 cells, and pace runs twice: it
    // is not called after the last one.
    while (cells.size() < n) {
        cells.insert(cells.end(), std::min(kStep, n - cells.size()), v);
        if (cells.size() < n)
            pace();
    }
    return cells;
}

}  // namespace

// Changes the shape and keeps the cells that lie in both the old and the new one. New arrays are
// built beside the old, and subsets, points, x and y change only after the last call of pace, so
// code run from pace still finds shape and cells that agree.
void ChartState::Reshape(int32_t newSubsets, int32_t newPoints, const Pace& pace)
{
    // Out-of-range sizes are pulled into range, not refused. The product is taken in 64 bits
    // because two int32 values can overflow, and the division rounds down, so the cut shape never
    // exceeds kMaxCells. The caller may therefore get fewer points than asked for and should read
    // points afterwards.
    newSubsets = std::clamp<int32_t>(newSubsets, 0, kMaxSubsets);
    newPoints = std::max<int32_t>(newPoints, 0);
    if (newSubsets > 0 && int64_t(newSubsets) * newPoints > kMaxCells)
        newPoints = int32_t(kMaxCells / newSubsets);
    // Compared after the limits are applied, so a request that is cut back to the present shape
    // leaves the cells untouched.
    if (newSubsets == subsets && newPoints == points)
        return;
    // The part both shapes have: going from 2 subsets of 3 points to 3 subsets of 2 points keeps 2
    // rows of 2 cells.
    const int keepS = std::min(subsets, newSubsets);
    const int keepP = std::min(points, newPoints);
    // Subsets added start at X 0.0: a shared row stays shared only if that is its X too.
    if (xShared && newSubsets > subsets && subsets > 0 &&
        std::any_of(x.begin(), x.begin() + keepP, [](double v) { return v != 0.0 || std::signbit(v); }))
        UnshareX();
    // xShared is read here after the possible UnshareX above, so the new array gets the layout
    // that the copy loop below expects.
    std::vector<double> nx = Cells(size_t(xShared ? 1 : newSubsets) * size_t(newPoints), 0.0, pace);
    // New cells hold the null value, so they are not drawn until the caller stores data.
    std::vector<float> ny = Cells(size_t(newSubsets) * size_t(newPoints), float(nullDataValueY), pace);
    // Rows are copied one by one because a new point count moves their starts: with 3 points cut
    // to 2, row 1 is read from cell 3 and written to cell 2.
    for (int s = 0; s < keepS; ++s) {
        // A shared X has a single row, so it is copied on the first round only, while Y has a row
        // for each subset.
        if (!xShared || s == 0)
            std::copy_n(x.begin() + ptrdiff_t(XRow(s)), keepP, nx.begin() + ptrdiff_t(xShared ? 0 : s) * newPoints);
        std::copy_n(y.begin() + ptrdiff_t(s) * points, keepP, ny.begin() + ptrdiff_t(s) * newPoints);
    }
    subsets = newSubsets;
    points = newPoints;
    x = std::move(nx);
    y = std::move(ny);
}

// Two charts with the same cells are equal even if one shares its X row and the other holds it in
// full. Cells are compared as numbers, so 0.0 equals -0.0 and a NaN equals nothing, itself
// included; SetX and ShareX compare bits instead.
bool ChartState::operator==(const ChartState& o) const
{
    if (!(static_cast<const ChartStateFields&>(*this) == o))
        return false;
    // Negative sizes count as zero, which keeps the conversion to size_t from giving a huge
    // number.
    const size_t cells = size_t(std::max(0, subsets)) * size_t(std::max(0, points));
    if (cells == 0)
        return true;   // a shared row of a chart without subsets holds nothing
    if (xShared == o.xShared)
        return x == o.x;
    // The layouts differ from here on, so one chart is the shared one and the other the full one,
    // whichever side they stand on.
    const ChartState& shared = xShared ? *this : o;
    const ChartState& full = xShared ? o : *this;
    // The sizes are checked before the loop indexes into full.x. For 2 subsets of 3 points the
    // full X must have 6 cells and the shared one 3, and the shared row is then compared at cells
    // 0 and 3.
    if (full.x.size() != cells || shared.x.size() != size_t(points))
        return false;
    for (int s = 0; s < subsets; ++s)
        if (!std::equal(shared.x.begin(), shared.x.end(), full.x.begin() + ptrdiff_t(s) * points))
            return false;
    return true;
}

// Stores one X value at point i of subset s, or of all subsets when s is negative. Neither index
// is checked against the shape: i must lie in 0 to points - 1 and s below subsets.
void ChartState::SetX(int s, int i, double v)
{
    if (subsets <= 0)
        return;
    if (xShared) {
        // A write for every subset, or one that leaves the cell as it is, keeps the row
        // shared. Compared bit by bit: 0.0 over -0.0, or one NaN over another, is a change.
        if (s < 0 || subsets <= 1 || std::memcmp(&x[size_t(i)], &v, sizeof v) == 0) {
            x[size_t(i)] = v;
            return;
        }
        // One subset is about to differ from the others, so each needs a row of its own before the
        // write below.
        UnshareX();
    }
    if (s >= 0) {
        x[size_t(s) * size_t(points) + size_t(i)] = v;
        return;
    }
    for (int k = 0; k < subsets; ++k)
        x[size_t(k) * size_t(points) + size_t(i)] = v;
}

// Folds X into one shared row if all rows have the same bits, and tells whether X is shared
// afterwards. It returns false, with X unchanged, when there is no subset, the size does not fit
// the shape, or a row differs from row 0. Comparing bits keeps a -0.0 or a particular NaN from
// being lost in the fold.
bool ChartState::ShareX(const Pace& pace)
{
    if (xShared)
        return true;
    const size_t n = size_t(std::max(0, points));
    if (subsets < 1 || x.size() != size_t(subsets) * n)
        return false;
    constexpr size_t step = PaceBytes / sizeof(double);
    // Row 0 is the measure for each other row. A single subset skips the loop and is shared at
    // once, and so is a chart without points, whose row is empty.
    for (int s = 1; s < subsets && n > 0; ++s) {
        for (size_t i = 0; i < n; i += step) {
            if (std::memcmp(x.data() + i, x.data() + size_t(s) * n + i, std::min(step, n - i) * sizeof(double)) != 0)
                return false;
            if (pace)
                pace();
        }
    }
    // One row of its own, so that the room of the others goes back.
    std::vector<double> row;
    row.reserve(n);
    for (size_t i = 0; i < n; i += step) {
        row.insert(row.end(), x.begin() + ptrdiff_t(i), x.begin() + ptrdiff_t(std::min(n, i + step)));
        if (pace)
            pace();
    }
    // x and xShared change together, after the last call of pace, so a callback never sees one
    // layout with the flag of the other.
    x = std::move(row);
    xShared = true;
    return true;
}

// Gives each subset its own copy of the shared row: {5, 6} with 3 subsets becomes {5, 6, 5, 6, 5,
// 6}. The copy runs in one go, without pace, and does nothing if X is already held in full. A
// chart without subsets ends up with an empty X.
void ChartState::UnshareX()
{
    if (!xShared)
        return;
    const size_t n = size_t(std::max(0, points));
    std::vector<double> full(size_t(std::max(0, subsets)) * n);
    for (int s = 0; s < subsets; ++s)
        std::copy_n(x.begin(), n, full.begin() + ptrdiff_t(s) * ptrdiff_t(n));
    x = std::move(full);
    xShared = false;
}

// Works in either layout: with one value everywhere a shared row can stay shared.
void ChartState::FillX(double v) { std::fill(x.begin(), x.end(), v); }

// multiAxesSubsets holds how many subsets each axis takes, in order. With {2, 0, 3}, subsets 0 and
// 1 are on axis 0 and subsets 2 to 4 on axis 2; subset 5 is beyond the list and joins axis 2 as
// well. A negative count is treated as 0.
int ChartState::AxisOfSubset(int s) const
{
    int first = 0;
    for (size_t axis = 0; axis < multiAxesSubsets.size(); ++axis) {
        const int n = std::max(0, multiAxesSubsets[axis]);
        if (s < first + n)
            return int(axis);
        first += n;
    }
    // Subsets beyond the listed ones join the last listed axis; nothing listed means one axis.
    int last = 0;
    // An axis with no subsets cannot be the last one: {2, 3, 0} gives axis 1.
    for (size_t axis = 0; axis < multiAxesSubsets.size(); ++axis)
        if (multiAxesSubsets[axis] > 0)
            last = int(axis);
    return last;
}

// One more than the highest axis in use, and at least 1. With {2, 0, 3} and 5 subsets this is 3,
// although axis 1 is empty; with only 2 subsets it is 1.
int ChartState::AxisCount() const
{
    int count = 1;
    for (int s = 0; s < subsets; ++s)
        count = std::max(count, AxisOfSubset(s) + 1);
    return count;
}

// The usual reflected CRC-32, as used by zlib and PNG: the text "123456789" gives 0xCBF43926 and
// no bytes give 0. The running value is carried from step to step, so neither PaceBytes nor the
// presence of pace alters the result.
uint32_t Crc32(std::span<const uint8_t> bytes, const Pace& pace)
{
    // Eight bytes a round (slicing by eight): a block of millions of cells is checked at
    // every open and save, and a byte at a time took most of the reading.
    static const std::array<std::array<uint32_t, 256>, 8> tables = [] {
        std::array<std::array<uint32_t, 256>, 8> t{};
        // Table 0 holds the effect of one byte, worked out bit by bit from the lowest bit up.
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Table k is the effect of a byte with k zero bytes after it, got by pushing the entry of
        // table k - 1 through one more byte. Table 0 must be complete before this loop starts.
        for (uint32_t i = 0; i < 256; ++i)
            for (size_t k = 1; k < 8; ++k)
                t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
        return t;
    }();
    const auto& t = tables;
    uint32_t crc = 0xFFFFFFFFu;
    while (!bytes.empty()) {
        const std::span<const uint8_t> step = bytes.first(std::min(bytes.size(), PaceBytes));
        const uint8_t* p = step.data();
        size_t n = step.size();
        for (; n >= 8; p += 8, n -= 8) {
            // The running value only touches the first four bytes of a round. They are put
            // together with shifts, lowest byte first, so the result does not depend on the
            // machine's byte order.
            const uint32_t lo = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
            // The first byte of the round has seven bytes after it and so uses table 7; the last,
            // p[7], uses table 0.
            crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
                  t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        }
        // The up to seven bytes left over go one at a time through table 0, which continues the
        // same running value.
        for (; n > 0; ++p, --n)
            crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
        bytes = bytes.subspan(step.size());
        if (pace && !bytes.empty())
            pace();
    }
    return crc ^ 0xFFFFFFFFu;
}

namespace {

constexpr char kMagic[4] = {'K', 'V', 'C', 'S'};

// The numbers are stored in each field header, so they are as fixed as the tags. 0 belongs to no
// kind; KindOf uses it to say that a tag is unknown.
enum Kind : uint8_t { kI32 = 1, kF64 = 2, kText = 3, kI32s = 4, kU32s = 5, kF64s = 6, kF32s = 7, kTexts = 8, kBool = 9 };

// Field tags. Never renumber: graph files on disk carry them.
enum Tag : uint16_t {
    // Tags without a number follow the one before, as tSubTitle is 21 after tMainTitle = 20. A new
    // tag therefore goes at the end of a group: put between two others it would shift the rest.
    tSubsets = 1, tPoints, tX, tY, tNullY, tLineGap, tUsingXDataII, tDateTimeMode, tSubsetByPoint,
    tMainTitle = 20, tSubTitle, tXAxisLabel, tSubsetLabels, tSubsetColors, tSubsetLineTypes,
    tWorkingAxis = 40, tAxisControl, tAxisMin, tAxisMax, tAxisLabel, tMultiAxesSubsets, tMultiAxesProportions,
    tMultiAxesSeparators, tScaleControlX, tManualMinX, tManualMaxX,
    tShowVertLines = 60, tShowGraphAnnots, tLineAnnotTextSize, tGraphAnnotTextSize,
    tVlX, tVlType, tVlColor, tVlText, tGaX, tGaY, tGaType, tGaColor, tGaText,
    tDataHotSpots = 80, tVertLineHotSpots, tGraphAnnotHotSpots, tGraphHotSpots, tAllowZooming,
    tScrollHorz, tScrollVert, tAllowCustomization, tAllowExporting, tAllowMaximization, tAllowPopup,
    tAllowAxisPage, tAllowArea, tAllowDataLabels, tArrowCursor, tPrintStyle,
    tRenderEngine = 100, tPrepareImages, tNoHelp, tPlottingMethod, tBorderTypes, tBitmapGradient,
    tDeskGradient, tQuickStyle, tImageAdjustRight, tGridStyle,
};

// Builds a block in memory. A field is begin, its payload, then end; fields counts the calls of
// begin for the block header. Numbers are copied as they lie in memory, here and in Cursor, so
// both sides must use the same byte order.
class Writer {
public:
    explicit Writer(const Pace& pace) : pace_(pace) {}
    QByteArray bytes;
    uint32_t fields = 0;

    void u8(uint8_t v) { bytes.append(char(v)); }
    void u16(uint16_t v) { raw(&v, 2); }
    void u32(uint32_t v) { raw(&v, 4); }
    void raw(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), qsizetype(n)); }

    // Field header with a length patched in by end().
    qsizetype begin(uint16_t tag, Kind kind)
    {
        // The field header takes 7 bytes: 2 for the tag, 1 for the kind and 4 for the length. The
        // place of the length is returned as an offset, not a pointer, because the array may move
        // while the payload is appended.
        ++fields;
        u16(tag);
        u8(kind);
        const qsizetype at = bytes.size();
        u32(0);
        return at;
    }
    void end(qsizetype at)
    {
        // The length leaves out its own 4 bytes. The first field starts at 12 with its length at
        // 15; after a 4-byte number the block has 23 bytes, and 23 - 15 - 4 = 4.
        const uint32_t len = uint32_t(bytes.size() - at - 4);
        std::memcpy(bytes.data() + at, &len, 4);
    }
    void text(const QString& s)
    {
        // Cut to the limit that Cursor::text enforces: a longer text would make the reader refuse
        // the whole block.
        const QByteArray utf8 = s.toUtf8().left(kMaxTextBytes);
        u32(uint32_t(utf8.size()));
        bytes.append(utf8);
    }

    void i32(uint16_t tag, int32_t v) { auto at = begin(tag, kI32); raw(&v, 4); end(at); }
    // Written as exactly 0 or 1, the two values the reader accepts.
    void boolean(uint16_t tag, bool v) { auto at = begin(tag, kBool); u8(v ? 1 : 0); end(at); }
    void f64(uint16_t tag, double v) { auto at = begin(tag, kF64); raw(&v, 8); end(at); }
    void str(uint16_t tag, const QString& v) { auto at = begin(tag, kText); text(v); end(at); }
    template <class T>
    void array(uint16_t tag, Kind kind, std::span<const T> v)
    {
        rows<T>(tag, kind, v.data(), v.size(), v.size(), 1);
    }
    // One array of `count` rows of `length` values, row k taken from first + k * stride: the
    // leading cells of every subset, or (stride 0) the same row again and again.
    template <class T>
    void rows(uint16_t tag, Kind kind, const T* first, size_t length, size_t stride, size_t count)
    {
        // Rows that lie end to end are written as one, with the same steps as any array.
        if (stride == length) {
            // For an array this changes nothing, as its count is 1. For 3 full rows of 4 cells it
            // makes one run of 12, so that short rows do not each cost a step and a call of pace.
            length *= count;
            count = count > 0 ? 1 : 0;
        }
        auto at = begin(tag, kind);
        // The count covers all rows together, so the reader sees one plain array. With 3 rows of
        // stride 4 and length 2, cells 0, 1, 4, 5, 8 and 9 are written under the count 6.
        u32(uint32_t(length * count));
        for (size_t k = 0; k < count; ++k) {
            const auto* p = reinterpret_cast<const char*>(first + k * stride);
            for (size_t left = length * sizeof(T); left > 0;) {
                const size_t step = std::min(left, PaceBytes);
                raw(p, step);
                p += step;
                left -= step;
                // Called between steps and between rows, but not after the last step of the field.
                if (pace_ && (left > 0 || k + 1 < count))
                    pace_();
            }
        }
        end(at);
    }
    void texts(uint16_t tag, const std::vector<QString>& v)
    {
        auto at = begin(tag, kTexts);
        u32(uint32_t(v.size()));
        for (const QString& s : v)
            text(s);
        end(at);
    }

private:
    // Held by reference: the callback given to the constructor must outlive the Writer.
    const Pace& pace_;
};

// Reads one field's payload; every read is checked against the payload's end.
class Cursor {
public:
    // The pace pointer is optional and is used by array alone; the small cursors over headers go
    // without. The bytes are not copied, so they must outlive the Cursor.
    Cursor(const uint8_t* p, size_t n, const Pace* pace = nullptr) : m_p(p), m_end(p + n), m_pace(pace) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_p == m_end; }
    void fail() { m_ok = false; }
    size_t left() const { return size_t(m_end - m_p); }

    bool take(void* out, size_t n)
    {
        // A failure sticks: once m_ok is false each later read fails too and the number readers
        // return 0. Callers can thus read a whole field and test ok() once at the end.
        if (!m_ok || left() < n)
            return m_ok = false;
        if (n == 0)
            return true;   // an empty array has no storage to copy into
        std::memcpy(out, m_p, n);
        m_p += n;
        return true;
    }
    uint8_t u8() { uint8_t v = 0; take(&v, 1); return v; }
    uint16_t u16() { uint16_t v = 0; take(&v, 2); return v; }
    uint32_t u32() { uint32_t v = 0; take(&v, 4); return v; }
    QString text()
    {
        const uint32_t n = u32();
        if (!m_ok || n > uint32_t(kMaxTextBytes) || left() < n) {
            m_ok = false;
            return {};
        }
        QString s = QString::fromUtf8(reinterpret_cast<const char*>(m_p), qsizetype(n));
        m_p += n;
        return s;
    }
    template <class T>
    std::vector<T> array(size_t maxCount)
    {
        const uint32_t n = u32();
        // The count comes from the block and is checked before memory is taken for it. Dividing
        // what is left avoids an overflow in n * sizeof(T): with 20 bytes left, 20 / 8 allows 2
        // doubles and a count of 3 is refused.
        if (!m_ok || n > maxCount || left() / sizeof(T) < n) {
            m_ok = false;
            return {};
        }
        // Filled step by step: a block of millions of cells lets events through between steps.
        std::vector<T> v;
        v.reserve(n);
        // At least one element a step, or the loop below would not advance for a T larger than
        // PaceBytes.
        const size_t stepCount = std::max<size_t>(1, PaceBytes / sizeof(T));
        for (size_t done = 0; done < n;) {
            const size_t step = std::min(size_t(n) - done, stepCount);
            // The block's bytes need not be aligned for T: copied, never read in place.
            v.resize(done + step);
            std::memcpy(v.data() + done, m_p + done * sizeof(T), step * sizeof(T));
            done += step;
            if (m_pace && *m_pace && done < n)
                (*m_pace)();
        }
        // The position moves only after the last step, since the copies above are all counted from
        // the start of the payload.
        m_p += size_t(n) * sizeof(T);
        return v;
    }
    std::vector<QString> texts(size_t maxCount)
    {
        const uint32_t n = u32();
        // Each text needs at least its 4-byte length.
        if (!m_ok || n > maxCount || left() / 4 < n) {
            m_ok = false;
            return {};
        }
        std::vector<QString> v;
        v.reserve(n);
        // Stops at the first text that fails. The list is then incomplete, but the failed Cursor
        // makes ReadChartState drop the whole block.
        for (uint32_t i = 0; i < n && m_ok; ++i)
            v.push_back(text());
        return v;
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
    const Pace* m_pace;
    bool m_ok = true;
};

// The kind a known tag must have, matching what WriteChartState passes for it. A new field needs
// an entry here, a line in the writer and a case in ReadChartState: without the entry here it is
// skipped as unknown, and with the entry but no case its unread payload makes the block be
// refused.
Kind KindOf(uint16_t tag)
{
    switch (tag) {
    case tSubsets: case tPoints: case tDateTimeMode: case tWorkingAxis: case tMultiAxesSeparators:
    case tScaleControlX: case tLineAnnotTextSize: case tGraphAnnotTextSize: case tAllowZooming:
    case tAllowDataLabels: case tArrowCursor: case tPrintStyle: case tRenderEngine: case tPlottingMethod:
    case tBorderTypes: case tDeskGradient: case tQuickStyle: case tImageAdjustRight: case tGridStyle:
        return kI32;
    case tNullY: case tLineGap: case tManualMinX: case tManualMaxX:
        return kF64;
    case tMainTitle: case tSubTitle: case tXAxisLabel:
        return kText;
    case tSubsetLineTypes: case tAxisControl: case tMultiAxesSubsets: case tVlType: case tGaType:
        return kI32s;
    case tSubsetColors: case tVlColor: case tGaColor:
        return kU32s;
    case tX: case tAxisMin: case tAxisMax: case tMultiAxesProportions: case tVlX: case tGaX: case tGaY:
        return kF64s;
    case tY:
        return kF32s;
    case tSubsetLabels: case tAxisLabel: case tVlText: case tGaText:
        return kTexts;
    case tUsingXDataII: case tSubsetByPoint: case tShowVertLines: case tShowGraphAnnots: case tDataHotSpots:
    case tVertLineHotSpots: case tGraphAnnotHotSpots: case tGraphHotSpots: case tScrollHorz: case tScrollVert:
    case tAllowCustomization: case tAllowExporting: case tAllowMaximization: case tAllowPopup:
    case tAllowAxisPage: case tAllowArea: case tPrepareImages: case tNoHelp: case tBitmapGradient:
        return kBool;
    default:
        return Kind(0);
    }
}

}  // namespace

// Writes the state as a block; points, if not negative and smaller than the chart's own count,
// keeps only that many leading points of each subset. The state must not change while pace runs,
// because the cells are read through pointers into its vectors.
QByteArray WriteChartState(const ChartState& s, const Pace& pace, int32_t points)
{
    Writer w(pace);
    const size_t subsets = size_t(std::max(0, s.subsets));
    const size_t all = size_t(std::max(0, s.points));
    // Cut only cells laid out as the shape says; any other state is written as it is.
    const bool cut = points >= 0 && size_t(points) < all && s.y.size() == subsets * all &&
                     s.x.size() == (s.xShared ? 1 : subsets) * all;
    const size_t kept = cut ? size_t(points) : all;
    // The cells make up nearly all of a block: room for them up front, so that a chart of
    // millions of points is not copied again and again while its block grows.
    const size_t xCells = cut ? subsets * kept : s.xShared ? s.x.size() * subsets : s.x.size();
    const size_t yCells = cut ? subsets * kept : s.y.size();
    w.bytes.reserve(qsizetype(xCells * sizeof(double) + yCells * sizeof(float)) + 4096);
    // The header has 12 bytes: 4 of magic, 2 of version, 2 of zero that the reader passes over,
    // and the field count at offset 8.
    w.raw(kMagic, 4);
    w.u16(ChartStateVersion);
    w.u16(0);
    w.u32(0);  // field count, patched below

    w.i32(tSubsets, s.subsets);
    // The stored count must be the cut one, as the reader requires subsets * points to match the
    // number of cells.
    w.i32(tPoints, cut ? int32_t(kept) : s.points);
    if (cut) {
        // Stride 0 reads the shared row again for each subset; otherwise the stride is the uncut
        // row length, so the points cut off are stepped over.
        w.rows<double>(tX, kF64s, s.x.data(), kept, s.xShared ? 0 : all, subsets);
        w.rows<float>(tY, kF32s, s.y.data(), kept, all, subsets);
    } else {
        if (s.xShared)
            w.rows<double>(tX, kF64s, s.x.data(), s.x.size(), 0, subsets);
        else
            w.array<double>(tX, kF64s, s.x);
        w.array<float>(tY, kF32s, s.y);
    }
    w.f64(tNullY, s.nullDataValueY);
    w.f64(tLineGap, s.lineGapThreshold);
    w.boolean(tUsingXDataII, s.usingXDataII);
    w.i32(tDateTimeMode, s.dateTimeMode);
    w.boolean(tSubsetByPoint, s.subsetByPoint);

    w.str(tMainTitle, s.mainTitle);
    w.str(tSubTitle, s.subTitle);
    w.str(tXAxisLabel, s.xAxisLabel);
    w.texts(tSubsetLabels, s.subsetLabels);
    w.array<uint32_t>(tSubsetColors, kU32s, s.subsetColors);
    w.array<int32_t>(tSubsetLineTypes, kI32s, s.subsetLineTypes);

    w.i32(tWorkingAxis, s.workingAxis);
    // The axes are split into one array for each member, since the format has no kind for records.
    // Entry i of the four arrays belongs to axis i, and the reader refuses arrays of different
    // length.
    std::vector<int32_t> control;
    std::vector<double> mins, maxs;
    std::vector<QString> labels;
    for (const AxisScale& a : s.yAxes) {
        control.push_back(a.control);
        mins.push_back(a.min);
        maxs.push_back(a.max);
        labels.push_back(a.label);
    }
    w.array<int32_t>(tAxisControl, kI32s, control);
    w.array<double>(tAxisMin, kF64s, mins);
    w.array<double>(tAxisMax, kF64s, maxs);
    w.texts(tAxisLabel, labels);
    w.array<int32_t>(tMultiAxesSubsets, kI32s, s.multiAxesSubsets);
    w.array<double>(tMultiAxesProportions, kF64s, s.multiAxesProportions);
    w.i32(tMultiAxesSeparators, s.multiAxesSeparators);
    w.i32(tScaleControlX, s.manualScaleControlX);
    w.f64(tManualMinX, s.manualMinX);
    w.f64(tManualMaxX, s.manualMaxX);

    w.boolean(tShowVertLines, s.showVertLineAnnotations);
    w.boolean(tShowGraphAnnots, s.showGraphAnnotations);
    w.i32(tLineAnnotTextSize, s.lineAnnotationTextSize);
    w.i32(tGraphAnnotTextSize, s.graphAnnotationTextSize);
    {
        std::vector<double> xs;
        std::vector<int32_t> types;
        std::vector<uint32_t> colors;
        std::vector<QString> texts;
        for (const VertLine& v : s.vertLines) {
            xs.push_back(v.x);
            types.push_back(v.type);
            colors.push_back(v.color);
            texts.push_back(v.text);
        }
        w.array<double>(tVlX, kF64s, xs);
        w.array<int32_t>(tVlType, kI32s, types);
        w.array<uint32_t>(tVlColor, kU32s, colors);
        w.texts(tVlText, texts);
    }
    {
        std::vector<double> xs, ys;
        std::vector<int32_t> types;
        std::vector<uint32_t> colors;
        std::vector<QString> texts;
        for (const GraphAnnotation& g : s.graphAnnotations) {
            xs.push_back(g.x);
            ys.push_back(g.y);
            types.push_back(g.type);
            colors.push_back(g.color);
            texts.push_back(g.text);
        }
        w.array<double>(tGaX, kF64s, xs);
        w.array<double>(tGaY, kF64s, ys);
        w.array<int32_t>(tGaType, kI32s, types);
        w.array<uint32_t>(tGaColor, kU32s, colors);
        w.texts(tGaText, texts);
    }

    w.boolean(tDataHotSpots, s.allowDataHotSpots);
    w.boolean(tVertLineHotSpots, s.allowVertLineAnnotHotSpots);
    w.boolean(tGraphAnnotHotSpots, s.allowGraphAnnotHotSpots);
    w.boolean(tGraphHotSpots, s.allowGraphHotSpots);
    w.i32(tAllowZooming, s.allowZooming);
    w.boolean(tScrollHorz, s.scrollingHorzZoom);
    w.boolean(tScrollVert, s.scrollingVertZoom);
    w.boolean(tAllowCustomization, s.allowCustomization);
    w.boolean(tAllowExporting, s.allowExporting);
    w.boolean(tAllowMaximization, s.allowMaximization);
    w.boolean(tAllowPopup, s.allowPopup);
    w.boolean(tAllowAxisPage, s.allowAxisPage);
    w.boolean(tAllowArea, s.allowArea);
    w.i32(tAllowDataLabels, s.allowDataLabels);
    w.i32(tArrowCursor, s.arrowCursor);
    w.i32(tPrintStyle, s.printStyleControl);

    w.i32(tRenderEngine, s.renderEngine);
    w.boolean(tPrepareImages, s.prepareImages);
    w.boolean(tNoHelp, s.noHelp);
    w.i32(tPlottingMethod, s.plottingMethod);
    w.i32(tBorderTypes, s.borderTypes);
    w.boolean(tBitmapGradient, s.bitmapGradientMode);
    w.i32(tDeskGradient, s.deskGradientStyle);
    w.i32(tQuickStyle, s.quickStyle);
    w.i32(tImageAdjustRight, s.imageAdjustRight);
    w.i32(tGridStyle, s.gridStyle);

    // The field count is known only now, and it has to be in place before the CRC, which covers
    // the header too.
    std::memcpy(w.bytes.data() + 8, &w.fields, 4);
    const uint32_t crc = Crc32({reinterpret_cast<const uint8_t*>(w.bytes.constData()), size_t(w.bytes.size())}, pace);
    w.u32(crc);
    return w.bytes;
}

// Returns the state, or nothing if any check fails; a half-read state never gets out. Optional
// fields that are absent keep the values of a new ChartState. The bytes of block must stay in
// place and unchanged while pace runs.
std::optional<ChartState> ReadChartState(std::span<const uint8_t> block, const Pace& pace)
{
    constexpr size_t kHeader = 12;
    // The smallest block is 16 bytes, a header and a CRC. This check comes first because the
    // subtraction and the copy below rely on it.
    if (block.size() < kHeader + 4 || std::memcmp(block.data(), kMagic, 4) != 0 ||
        block.size() > size_t(kMaxStateBlockBytes))
        return std::nullopt;
    const size_t bodyEnd = block.size() - 4;
    uint32_t storedCrc = 0;
    std::memcpy(&storedCrc, block.data() + bodyEnd, 4);
    // Checked before any count or length is used, so accidental damage is normally found here. The
    // checks further down still have to hold for a block whose CRC fits.
    if (Crc32(block.first(bodyEnd), pace) != storedCrc)
        return std::nullopt;

    Cursor head(block.data(), kHeader);
    uint8_t magic[4];
    head.take(magic, 4);
    const uint16_t version = head.u16();
    head.u16();
    const uint32_t fieldCount = head.u32();
    if (version == 0 || version > ChartStateVersion)
        return std::nullopt;

    ChartState s;
    bool haveSubsets = false, havePoints = false, haveX = false, haveY = false;
    std::vector<int32_t> axisControl;
    std::vector<double> axisMin, axisMax;
    std::vector<QString> axisLabel;
    std::vector<double> vlX, gaX, gaY;
    std::vector<int32_t> vlType, gaType;
    std::vector<uint32_t> vlColor, gaColor;
    std::vector<QString> vlText, gaText;
    std::set<uint16_t> seen;

    const uint8_t* p = block.data() + kHeader;
    const uint8_t* const end = block.data() + bodyEnd;
    // The field count needs no limit of its own: each round uses at least 7 bytes, so a count that
    // is too high runs out of bytes and is refused.
    for (uint32_t f = 0; f < fieldCount; ++f) {
        if (size_t(end - p) < 7)
            return std::nullopt;
        Cursor fh(p, 7);
        const uint16_t tag = fh.u16();
        const uint8_t kind = fh.u8();
        const uint32_t len = fh.u32();
        p += 7;
        // A tag may come once only, unknown ones included; otherwise a later field could silently
        // replace an earlier one.
        if (size_t(end - p) < len || !seen.insert(tag).second)
            return std::nullopt;
        Cursor c(p, len, &pace);
        // Moved past the payload before it is looked at, so skipping an unknown field takes no
        // more than the continue below.
        p += len;

        const Kind expected = KindOf(tag);
        if (expected == 0) {
            if (kind < kI32 || kind > kBool)
                return std::nullopt;
            continue;  // a field of a later revision of this version: skip it
        }
        if (kind != expected)
            return std::nullopt;

        auto i32 = [&] { int32_t v = 0; c.take(&v, 4); return v; };
        auto f64 = [&] { double v = 0; c.take(&v, 8); return v; };
        auto boolean = [&] {
            const uint8_t v = c.u8();
            if (v > 1)
                c.fail();
            return v == 1;
        };
        // The limit on entries for the lists of labels, colours, axes and annotations; the X and Y
        // cells have their own, kMaxCells.
        const size_t kIdx = size_t(kMaxIndexed);

        switch (tag) {
        case tSubsets: s.subsets = i32(); haveSubsets = true; break;
        case tPoints: s.points = i32(); havePoints = true; break;
        case tX: s.x = c.array<double>(size_t(kMaxCells)); haveX = true; break;
        case tY: s.y = c.array<float>(size_t(kMaxCells)); haveY = true; break;
        case tNullY: s.nullDataValueY = f64(); break;
        case tLineGap: s.lineGapThreshold = f64(); break;
        case tUsingXDataII: s.usingXDataII = boolean(); break;
        case tDateTimeMode: s.dateTimeMode = i32(); break;
        case tSubsetByPoint: s.subsetByPoint = boolean(); break;
        case tMainTitle: s.mainTitle = c.text(); break;
        case tSubTitle: s.subTitle = c.text(); break;
        case tXAxisLabel: s.xAxisLabel = c.text(); break;
        case tSubsetLabels: s.subsetLabels = c.texts(kIdx); break;
        case tSubsetColors: s.subsetColors = c.array<uint32_t>(kIdx); break;
        case tSubsetLineTypes: s.subsetLineTypes = c.array<int32_t>(kIdx); break;
        case tWorkingAxis: s.workingAxis = i32(); break;
        case tAxisControl: axisControl = c.array<int32_t>(kIdx); break;
        case tAxisMin: axisMin = c.array<double>(kIdx); break;
        case tAxisMax: axisMax = c.array<double>(kIdx); break;
        case tAxisLabel: axisLabel = c.texts(kIdx); break;
        case tMultiAxesSubsets: s.multiAxesSubsets = c.array<int32_t>(kIdx); break;
        case tMultiAxesProportions: s.multiAxesProportions = c.array<double>(kIdx); break;
        case tMultiAxesSeparators: s.multiAxesSeparators = i32(); break;
        case tScaleControlX: s.manualScaleControlX = i32(); break;
        case tManualMinX: s.manualMinX = f64(); break;
        case tManualMaxX: s.manualMaxX = f64(); break;
        case tShowVertLines: s.showVertLineAnnotations = boolean(); break;
        case tShowGraphAnnots: s.showGraphAnnotations = boolean(); break;
        case tLineAnnotTextSize: s.lineAnnotationTextSize = i32(); break;
        case tGraphAnnotTextSize: s.graphAnnotationTextSize = i32(); break;
        case tVlX: vlX = c.array<double>(kIdx); break;
        case tVlType: vlType = c.array<int32_t>(kIdx); break;
        case tVlColor: vlColor = c.array<uint32_t>(kIdx); break;
        case tVlText: vlText = c.texts(kIdx); break;
        case tGaX: gaX = c.array<double>(kIdx); break;
        case tGaY: gaY = c.array<double>(kIdx); break;
        case tGaType: gaType = c.array<int32_t>(kIdx); break;
        case tGaColor: gaColor = c.array<uint32_t>(kIdx); break;
        case tGaText: gaText = c.texts(kIdx); break;
        case tDataHotSpots: s.allowDataHotSpots = boolean(); break;
        case tVertLineHotSpots: s.allowVertLineAnnotHotSpots = boolean(); break;
        case tGraphAnnotHotSpots: s.allowGraphAnnotHotSpots = boolean(); break;
        case tGraphHotSpots: s.allowGraphHotSpots = boolean(); break;
        case tAllowZooming: s.allowZooming = i32(); break;
        case tScrollHorz: s.scrollingHorzZoom = boolean(); break;
        case tScrollVert: s.scrollingVertZoom = boolean(); break;
        case tAllowCustomization: s.allowCustomization = boolean(); break;
        case tAllowExporting: s.allowExporting = boolean(); break;
        case tAllowMaximization: s.allowMaximization = boolean(); break;
        case tAllowPopup: s.allowPopup = boolean(); break;
        case tAllowAxisPage: s.allowAxisPage = boolean(); break;
        case tAllowArea: s.allowArea = boolean(); break;
        case tAllowDataLabels: s.allowDataLabels = i32(); break;
        case tArrowCursor: s.arrowCursor = i32(); break;
        case tPrintStyle: s.printStyleControl = i32(); break;
        case tRenderEngine: s.renderEngine = i32(); break;
        case tPrepareImages: s.prepareImages = boolean(); break;
        case tNoHelp: s.noHelp = boolean(); break;
        case tPlottingMethod: s.plottingMethod = i32(); break;
        case tBorderTypes: s.borderTypes = i32(); break;
        case tBitmapGradient: s.bitmapGradientMode = boolean(); break;
        case tDeskGradient: s.deskGradientStyle = i32(); break;
        case tQuickStyle: s.quickStyle = i32(); break;
        case tImageAdjustRight: s.imageAdjustRight = i32(); break;
        case tGridStyle: s.gridStyle = i32(); break;
        default: break;
        }
        // A payload must be used up exactly by its kind's layout.
        if (!c.ok() || !c.atEnd())
            return std::nullopt;
    }
    // Bytes between the last counted field and the CRC mean that the count and the contents
    // disagree.
    if (p != end)
        return std::nullopt;

    // The data must be there and agree with its shape.
    if (!haveSubsets || !havePoints || !haveX || !haveY)
        return std::nullopt;
    if (s.subsets < 0 || s.subsets > kMaxSubsets || s.points < 0)
        return std::nullopt;
    // Multiplied in 64 bits, after the signs are checked, so that the product cannot overflow
    // before it is compared with the limit.
    const int64_t cells = int64_t(s.subsets) * s.points;
    if (cells > kMaxCells || s.x.size() != size_t(cells) || s.y.size() != size_t(cells))
        return std::nullopt;
    // The block holds a row of X for each subset; equal rows are folded into one here. The result
    // is ignored because rows that differ are just as valid.
    s.ShareX(pace);

    // The arrays must agree in length before they are indexed together. If all four are absent
    // they agree at zero and the chart has no listed axes; if only some are there, the block is
    // refused.
    const size_t axes = axisControl.size();
    if (axisMin.size() != axes || axisMax.size() != axes || axisLabel.size() != axes)
        return std::nullopt;
    s.yAxes.assign(axes, AxisScale{});
    for (size_t i = 0; i < axes; ++i) {
        if (axisControl[i] < sgAutoScale || axisControl[i] > sgManualMinAndMax)
            return std::nullopt;
        s.yAxes[i] = AxisScale{axisControl[i], axisMin[i], axisMax[i], axisLabel[i]};
    }
    // Held against the general limit, not against the axes just read, so workingAxis may lie
    // beyond the end of yAxes.
    if (s.workingAxis < 0 || s.workingAxis >= kMaxIndexed)
        return std::nullopt;
    if (s.manualScaleControlX < sgAutoScale || s.manualScaleControlX > sgManualMinAndMax)
        return std::nullopt;

    // The four arrays are put back together by index, under the same rule of equal length as the
    // axes; the graph annotations below do so with five.
    const size_t vls = vlX.size();
    if (vlType.size() != vls || vlColor.size() != vls || vlText.size() != vls)
        return std::nullopt;
    s.vertLines.resize(vls);
    for (size_t i = 0; i < vls; ++i)
        s.vertLines[i] = VertLine{vlX[i], vlType[i], vlColor[i], vlText[i]};

    const size_t gas = gaX.size();
    if (gaY.size() != gas || gaType.size() != gas || gaColor.size() != gas || gaText.size() != gas)
        return std::nullopt;
    s.graphAnnotations.resize(gas);
    for (size_t i = 0; i < gas; ++i)
        s.graphAnnotations[i] = GraphAnnotation{gaX[i], gaY[i], gaType[i], gaColor[i], gaText[i]};

    return s;
}

}  // namespace chart
