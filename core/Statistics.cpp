/*
 * Works out extremes, averages and positions over parallel spans of X and Y cells. For a subset,
 * Accumulate takes the points one by one and Finish closes the run; the plain and the sliced form
 * share both and so agree. The cursor form has its own loop, over an index range with both ends
 * included.
 */
#include "core/Statistics.h"

#include <algorithm>
#include <cmath>

namespace stats {

void SubsetStatistics::Accumulate(float v, double x)
{
    // Strict comparisons: of equal extremes the first keeps its place.
    if (v > max) {
        max = v;
        maxX = x;
    }
    if (v < min) {
        min = v;
        minX = x;
    }
    // A NaN fails this test and both comparisons above, so it leaves no trace in the result.
    if (InAverageRange(v)) {
        sum = sum + v;
        ++count;
    }
}

void SubsetStatistics::Finish()
{
    // Run once, after the last point: sum is overwritten by the average, and a second call would
    // divide again. With a count of 0 it stays 0.
    if (count != 0)
        sum = sum / double(count);
}

SubsetStatistics ComputeSubsetStatistics(std::span<const double> x, std::span<const float> y)
{
    SubsetStatistics st;
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
        st.Accumulate(y[i], x[i]);
    st.Finish();
    return st;
}

std::optional<SubsetStatistics> ComputeSubsetStatistics(std::span<const double> x, std::span<const float> y,
                                                        size_t slice, const std::function<bool()>& between)
{
    SubsetStatistics st;
    const size_t n = std::min(x.size(), y.size());
    // A slice of 0 would never move the loop forward.
    slice = std::max<size_t>(slice, 1);
    for (size_t from = 0; from < n; from += slice) {
        // Runs only between slices: 2500 points in slices of 1000 call it twice, before points
        // 1000 and 2000.
        if (from > 0 && between && !between())
            return std::nullopt;
        const size_t to = std::min(n, from + slice);
        for (size_t i = from; i < to; ++i)
            st.Accumulate(y[i], x[i]);
    }
    st.Finish();
    return st;
}

CursorStatistics ComputeCursorStatistics(std::span<const double> x, std::span<const float> y, int a, int b)
{
    CursorStatistics st;
    const int n = int(std::min(x.size(), y.size()));
    if (n <= 0)
        return st;
    st.valid = true;
    st.a = std::clamp(a, 0, n - 1);
    st.b = std::clamp(b, 0, n - 1);
    // Only the loop needs the bounds sorted; a and b keep their roles, so line A may stand to the
    // right of B.
    const int lo = std::min(st.a, st.b);
    const int hi = std::max(st.a, st.b);
    double sum = 0.0;
    for (int i = lo; i <= hi; ++i) {
        const float v = y[size_t(i)];
        if (InAverageRange(v)) {
            sum += v;
            ++st.count;
        }
        if (v > st.max) {
            st.max = v;
            st.maxX = x[size_t(i)];
        }
        if (v < st.min) {
            st.min = v;
            st.minX = x[size_t(i)];
        }
    }
    if (st.count != 0)
        st.average = sum / double(st.count);
    st.valueA = y[size_t(st.a)];
    st.timeA = x[size_t(st.a)];
    st.valueB = y[size_t(st.b)];
    st.timeB = x[size_t(st.b)];
    return st;
}

int32_t SamplingRateSeconds(double first, double last, int32_t n)
{
    if (n < 2)
        return 0;
    // n points have n - 1 gaps: 11 points over ten minutes give 600 / 10 = 60 s.
    const double s = (last - first) / double(n - 1) * 86400.0 + 0.5;
    // Converting a NaN or a value outside 32 bits to an integer is undefined, so these give 0.
    if (!std::isfinite(s) || s >= 2147483647.0 || s <= -2147483648.0)
        return 0;
    return int32_t(std::trunc(s));
}

QString SamplingRateText(int32_t seconds)
{
    // Widened before the sign change, because the lowest 32-bit value has no positive counterpart.
    const int64_t s = seconds < 0 ? -int64_t(seconds) : int64_t(seconds);
    const QString text = QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return seconds < 0 ? QLatin1Char('-') + text : text;
}

int NearestPointIndex(std::span<const double> xs, double x)
{
    const int n = int(xs.size());
    if (n == 0)
        return -1;
    int lo = 0;
    int hi = n - 1;
    // Halves the range until lo and hi are neighbours around x, or both sit on an exact hit. For X
    // values 1, 2, 4 and x = 3 it ends at 1 and 2; both distances are 1, so the later index 2 is
    // returned.
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (xs[size_t(mid)] > x)
            hi = mid;
        else if (xs[size_t(mid)] < x)
            lo = mid;
        else
            lo = hi = mid;
    }
    const double dlo = x - xs[size_t(lo)];
    const double dhi = xs[size_t(hi)] - x;
    return dlo < dhi ? lo : hi;
}

}  // namespace stats
