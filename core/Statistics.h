// Statistics of a recording as the graph window shows them: maximum, minimum and average of
// a subset, the values between the cursor lines, the sampling rate and the point nearest to
// a mouse X. Values are those of the chart: float Y values, TDateTime (days) X values.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace stats {

// A value beyond this magnitude is out of range: shown as "OL" and left out of averages.
constexpr float kOverLimit = 3000.0f;
inline bool IsOverLimit(float v) { return v > kOverLimit || v < -kOverLimit; }
inline bool InAverageRange(float v) { return v > -kOverLimit && v < kOverLimit; }
// The charts' null value: a point that holds it is not drawn.
constexpr float kNullValue = 9999.0f;

// Maximum, minimum (each with the X of its first occurrence) and average of one subset.
// Every point handed in takes part, whatever its value: the callers hand in the points a
// recording holds and nothing else.
struct SubsetStatistics {
    float max = -9999.0f;
    double maxX = 0.0;
    float min = 9999.0f;
    double minX = 0.0;
    // Summed in double: a float sum of millions of values stops taking small ones in, and
    // a full memory of a constant 50.0 would average 48.3.
    double sum = 0.0;   // the average once Finish() has run
    int32_t count = 0;  // values that took part in the average

    void Accumulate(float v, double x);
    void Finish();
    bool HasAverage() const { return count != 0; }
    // Kept and shown as a float, as the other values are.
    float Average() const { return static_cast<float>(sum); }
};

// x and y are the subset's cells; they may differ in length, only the common part counts.
SubsetStatistics ComputeSubsetStatistics(std::span<const double> x, std::span<const float> y);
// The same a slice of `slice` points at a time: between two slices `between` runs (a window
// lets its events through there) and may stop the work by returning false, which gives
// nothing. The cells must stay as they are meanwhile.
std::optional<SubsetStatistics> ComputeSubsetStatistics(std::span<const double> x, std::span<const float> y,
                                                        size_t slice, const std::function<bool()>& between);
// Points of a slice: a few milliseconds of work.
inline constexpr size_t kStatisticsSlice = size_t(1) << 20;

// Values at cursor lines A and B and the maximum, minimum and average between them. As for
// the whole subset, an out-of-range reading takes part in the maximum and minimum (which it
// then makes "OL") but never in the average: 9999 is no humidity to average with 45.
struct CursorStatistics {
    bool valid = false;     // false for an empty subset
    int a = 0, b = 0;       // the indexes used (clamped into the subset)
    float valueA = 0.0f, valueB = 0.0f;
    double timeA = 0.0, timeB = 0.0;
    float max = -99999.0f;
    double maxX = 0.0;
    float min = 99999.0f;
    double minX = 0.0;
    double average = 0.0;   // over the readings in range only
    int32_t count = 0;      // readings in range between A and B

    bool HasAverage() const { return count != 0; }
};

// Indexes beyond the subset are clamped to its last point, so no cell outside is read.
CursorStatistics ComputeCursorStatistics(std::span<const double> x, std::span<const float> y, int a, int b);

// Mean spacing of n points from first to last, in whole seconds rounded half up (0 for n < 2).
int32_t SamplingRateSeconds(double first, double last, int32_t n);
// "mm:ss" with the whole number of minutes, at least two digits each (7200 s gives "120:00",
// as the set list writes an interval); a negative spacing keeps its sign in front.
QString SamplingRateText(int32_t seconds);

// Index of the point whose X is nearest to x, for X rising with the index: ties go to the
// later point, an x left of the first point gives 0 and one right of the last n - 1.
// -1 for an empty span.
int NearestPointIndex(std::span<const double> xs, double x);

// Where cursor lines A and B start for n points: a third and two thirds, rounded down.
inline int CursorAStart(int n) { return n / 3; }
inline int CursorBStart(int n) { return (2 * n) / 3; }

}  // namespace stats
