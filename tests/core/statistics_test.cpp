// Statistics, rate text, nearest point and the cursor drag rules of the graph window.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "core/CursorDrag.h"
#include "core/Statistics.h"

namespace {
std::vector<double> Times(int n, double step = 1.0 / 1440.0)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = 46000.0 + i * step;
    return x;
}
}  // namespace

TEST(SubsetStatistics, ExtremesAverageAndOverLimitRules)
{
    struct Case {
        const char* name;
        std::vector<float> y;
        float max, min;
        int maxAt, minAt;
        bool hasAverage;
        float average;
    };
    const Case cases[] = {
        {"plain", {1, 5, 3}, 5, 1, 1, 0, true, 3},
        {"first of equal extremes", {2, 7, 7, 2}, 7, 2, 1, 0, true, 4.5f},
        {"9999 counts in max, not in average", {10, 9999, 20}, 9999, 10, 1, 0, true, 15},
        {"exactly 3000 shown but not averaged", {3000, 10}, 3000, 10, 0, 1, true, 10},
        {"all -9999 keeps max -9999 and no average", {-9999, -9999}, -9999, -9999, -1, 0, false, 0},
        {"empty", {}, -9999, 9999, -1, -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto x = Times(int(c.y.size()));
        const stats::SubsetStatistics st = stats::ComputeSubsetStatistics(x, c.y);
        EXPECT_EQ(st.max, c.max);
        EXPECT_EQ(st.min, c.min);
        EXPECT_EQ(st.maxX, c.maxAt < 0 ? 0.0 : x[size_t(c.maxAt)]);
        EXPECT_EQ(st.minX, c.minAt < 0 ? 0.0 : x[size_t(c.minAt)]);
        EXPECT_EQ(st.HasAverage(), c.hasAverage);
        if (c.hasAverage) {
            EXPECT_FLOAT_EQ(st.Average(), c.average);
        }
    }
    EXPECT_TRUE(stats::IsOverLimit(9999.0f));
    EXPECT_TRUE(stats::IsOverLimit(-3000.1f));
    EXPECT_FALSE(stats::IsOverLimit(3000.0f));
    EXPECT_FALSE(stats::IsOverLimit(-3000.0f));
}

// In slices, with a window's events between them, the statistics are those of the whole run:
// an extreme met again in a later slice keeps the first one's time, out-of-range values stay
// out of the average wherever the slices fall.
TEST(SubsetStatistics, SlicesGiveWhatTheWholeRunGivesAndCanBeStopped)
{
    std::vector<float> y;
    for (int i = 0; i < 1000; ++i)
        y.push_back(i % 97 == 5 ? 9999.0f : float((i * 37) % 101) * 0.5f);
    y[10] = 60.0f;
    y[990] = 60.0f;  // the same maximum, much later
    const auto x = Times(int(y.size()));
    const stats::SubsetStatistics whole = stats::ComputeSubsetStatistics(x, y);
    for (size_t slice : {size_t(1), size_t(7), size_t(500), size_t(999), size_t(1000), size_t(5000)}) {
        SCOPED_TRACE(slice);
        int calls = 0;
        const std::optional<stats::SubsetStatistics> sliced =
            stats::ComputeSubsetStatistics(x, y, slice, [&] { return ++calls, true; });
        ASSERT_TRUE(sliced);
        EXPECT_EQ(calls, int((y.size() + slice - 1) / slice) - 1);
        EXPECT_EQ(sliced->max, whole.max);
        EXPECT_EQ(sliced->maxX, whole.maxX);
        EXPECT_EQ(sliced->min, whole.min);
        EXPECT_EQ(sliced->minX, whole.minX);
        EXPECT_EQ(sliced->count, whole.count);
        EXPECT_EQ(sliced->Average(), whole.Average());
    }
    // A window that went away between two slices stops the work: nothing is given.
    int calls = 0;
    EXPECT_FALSE(stats::ComputeSubsetStatistics(x, y, 100, [&] { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}

TEST(CursorStatistics, BetweenTheLinesWhicheverIsLeftAndNothingOutside)
{
    const std::vector<float> y = {5, 9999, 1, 7, 1, 3};
    const auto x = Times(6);
    const stats::CursorStatistics ab = stats::ComputeCursorStatistics(x, y, 0, 3);
    const stats::CursorStatistics ba = stats::ComputeCursorStatistics(x, y, 3, 0);
    EXPECT_EQ(ab.max, 9999.0f);   // takes part in the maximum, which then shows "OL"
    EXPECT_EQ(ab.maxX, x[1]);
    EXPECT_EQ(ab.min, 1.0f);
    EXPECT_EQ(ab.minX, x[2]);
    EXPECT_EQ(ab.count, 3);
    EXPECT_DOUBLE_EQ(ab.average, (5.0 + 1.0 + 7.0) / 3.0);   // but never in the average
    EXPECT_EQ(ba.max, ab.max);
    EXPECT_EQ(ba.minX, ab.minX);
    EXPECT_DOUBLE_EQ(ba.average, ab.average);
    EXPECT_EQ(ba.valueA, 7.0f);
    EXPECT_EQ(ba.valueB, 5.0f);

    const stats::CursorStatistics same = stats::ComputeCursorStatistics(x, y, 3, 3);
    EXPECT_EQ(same.max, 7.0f);
    EXPECT_EQ(same.min, 7.0f);
    EXPECT_EQ(same.maxX, x[3]);
    EXPECT_DOUBLE_EQ(same.average, 7.0);

    // Only out-of-range readings between the lines, on either side: no average to show;
    // exactly 3000 is shown as a number but, as for the whole subset, not averaged.
    const std::vector<float> over = {9999, -9999, 3000, 20};
    const stats::CursorStatistics none = stats::ComputeCursorStatistics(Times(4), over, 0, 2);
    EXPECT_FALSE(none.HasAverage());
    EXPECT_EQ(none.max, 9999.0f);
    EXPECT_EQ(none.min, -9999.0f);
    EXPECT_DOUBLE_EQ(stats::ComputeCursorStatistics(Times(4), over, 1, 3).average, 20.0);

    // Indexes beyond a smaller recording are kept inside it; an empty one gives nothing.
    const stats::CursorStatistics beyond = stats::ComputeCursorStatistics(x, y, 100, 2);
    EXPECT_EQ(beyond.a, 5);
    EXPECT_EQ(beyond.valueA, 3.0f);
    EXPECT_FALSE(stats::ComputeCursorStatistics({}, {}, 0, 0).valid);
}

TEST(SubsetStatistics, EveryPointHandedInTakesPartWhateverItsTimeAndValue)
{
    // A reading whose line gave no time and "OL": the callers hand in the points of the
    // recording, and such a point is one of them.
    const std::vector<double> x = {46000.0, 0.0, 46000.5};
    const std::vector<float> y = {20.0f, 9999.0f, 30.0f};
    const stats::SubsetStatistics st = stats::ComputeSubsetStatistics(x, y);
    EXPECT_EQ(st.max, 9999.0f);  // shown as "OL"
    EXPECT_EQ(st.maxX, 0.0);
    EXPECT_EQ(st.min, 20.0f);
    EXPECT_EQ(st.count, 2);
    EXPECT_FLOAT_EQ(st.Average(), 25.0f);
    const stats::CursorStatistics ab = stats::ComputeCursorStatistics(x, y, 0, 2);
    EXPECT_EQ(ab.max, 9999.0f);
    EXPECT_DOUBLE_EQ(ab.average, (20.0 + 30.0) / 2.0);
}

TEST(SubsetStatistics, TheAverageOfMillionsOfPointsIsTheirValue)
{
    // A float sum stops taking the values in once it is large: 45.6 averaged 45.376 over a
    // million points, 50.0 gave 48.3 over a full logger memory.
    struct Case {
        float value;
        int points;
    } cases[] = {{45.6f, 1000000}, {50.0f, 4194304}, {23.5f, 4194304}, {-12.3f, 2000000}};
    const std::vector<double> x(4194304, 46000.0);
    for (const Case& c : cases) {
        const std::vector<float> y(size_t(c.points), c.value);
        const stats::SubsetStatistics st = stats::ComputeSubsetStatistics(std::span(x).first(y.size()), y);
        EXPECT_EQ(st.count, c.points);
        EXPECT_FLOAT_EQ(st.Average(), c.value) << c.value << " x " << c.points;
    }
}

TEST(SamplingRate, SecondsAndText)
{
    const double day = 86400.0;
    struct Case {
        double first, last;
        int n;
        int seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, 5 * 9 / day, 10, 5, "00:05"},
        {0, 60 / day, 2, 60, "01:00"},
        {0, 3600 / day, 2, 3600, "60:00"},
        {0, 5999 / day, 2, 5999, "99:59"},
        {0, 6000 / day, 2, 6000, "100:00"},   // minutes are never cut to two digits
        {0, 7200 / day, 2, 7200, "120:00"},
        {0, 3.0, 2, 259200, "4320:00"},          // three days apart
        {7200 / day, 0, 2, -7199, "-119:59"},  // times that fall keep their sign
        {0, 2.5 / day, 2, 3, "00:03"},   // half rounds up
        {0, 2.4 / day, 2, 2, "00:02"},
        {46000, 46000, 1, 0, "00:00"},
        {0, 0, 0, 0, "00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int s = stats::SamplingRateSeconds(c.first, c.last, c.n);
        EXPECT_EQ(s, c.seconds);
        EXPECT_EQ(stats::SamplingRateText(s), QString::fromLatin1(c.text));
    }
}

TEST(NearestPoint, BisectionTiesAndEnds)
{
    const std::vector<double> x = {10, 20, 30, 40};
    struct Case {
        double mouse;
        int index;
    };
    const Case cases[] = {{5, 0}, {10, 0}, {14.9, 0}, {15, 1}, {20, 1}, {25, 2}, {34, 2}, {35, 3}, {40, 3}, {99, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(stats::NearestPointIndex(x, c.mouse), c.index) << c.mouse;
    EXPECT_EQ(stats::NearestPointIndex(std::vector<double>{7}, 100), 0);
    EXPECT_EQ(stats::NearestPointIndex({}, 1), -1);
    EXPECT_EQ(stats::CursorAStart(1), 0);
    EXPECT_EQ(stats::CursorBStart(1), 0);
    EXPECT_EQ(stats::CursorAStart(5), 1);
    EXPECT_EQ(stats::CursorBStart(5), 3);
    EXPECT_EQ(stats::CursorBStart(2), 1);
}

TEST(CursorDrag, StartsOnceAndRedrawsAtMostOncePerPeriod)
{
    const double p = cursor::kRedrawPeriod;
    cursor::CursorDrag d;
    EXPECT_FALSE(d.Start(0, 1.0));   // the point cursor is not dragged
    EXPECT_TRUE(d.Start(1, 1.0));
    EXPECT_FALSE(d.Start(1, 2.0));   // already dragged: the press time stays
    EXPECT_EQ(d.LastRedrawTime, 1.0);
    EXPECT_FALSE(d.Move(1.0 + p).a);          // exactly one period: not yet
    EXPECT_TRUE(d.Move(1.0 + 1.5 * p).a);
    EXPECT_FALSE(d.Move(1.0 + 2.0 * p).a);
    // Both dragged: A's redraw renews the time, so B waits for a later move.
    EXPECT_TRUE(d.Start(2, 1.0 + 2.0 * p));
    const auto m = d.Move(1.0 + 4.0 * p);
    EXPECT_TRUE(m.a);
    EXPECT_FALSE(m.b);
}
