// The chart's time axis speaks the user's locale, and a cursor line is easy to take hold of.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

#include "core/Conversions.h"
#include "platform/Chart.h"

namespace {

constexpr double kMinute = 1.0 / 1440.0;

struct LocaleCase {
    const char* name;
    QLocale locale;
};
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class ChartLocale : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override { conv::SetFormatLocale(GetParam().locale); }
    void TearDown() override { conv::ResetFormatLocale(); }
};

// Ticks across a day boundary and an afternoon, where 12- and 24-hour clocks and the orders
// of day and month differ.
TEST_P(ChartLocale, AxisTextsAreTheLocalesTimeAndDateOfEachTick)
{
    PESGraph g;
    g.resize(900, 500);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.SetDateTimeMode(1);
    g.SetSubsets(1);
    const double start = conv::EncodeDateTime(2026, 12, 15, 13, 0, 0);
    const int n = 24 * 60;
    g.SetPoints(n);
    for (int i = 0; i < n; ++i) {
        g.SetXDataII(0, i, start + i * kMinute);
        g.SetYData(0, i, float(i % 50));
    }
    g.Redraw();
    QApplication::processEvents();

    const auto ticks = g.XAxisTicks();
    ASSERT_GE(ticks.size(), 3u);
    for (const auto& [x, text] : ticks) {
        // Tick moments are whole seconds; compare with the texts of that second.
        const double t = std::round(x * 86400.0) / 86400.0;
        EXPECT_EQ(text, conv::TimeToStr(t) + QLatin1Char('\n') + conv::DateToStr(t));
    }
    // The four-digit year the lists show, not a two-digit one.
    EXPECT_TRUE(ticks.front().second.contains(QStringLiteral("2026")));
}

INSTANTIATE_TEST_SUITE_P(Locales, ChartLocale,
                         ::testing::Values(LocaleCase{"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
                                           LocaleCase{"de_DE", QLocale(QLocale::German, QLocale::Germany)}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

// A one-pixel line must not need a one-pixel aim: a press a few pixels beside it takes it, and
// the pointer says so before the press.
TEST(ChartCursorLine, APressBesideTheLineTakesItAndThePointerShowsIt)
{
    PESGraph g;
    g.resize(800, 500);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    const double day0 = 46000.0;
    g.SetDateTimeMode(1);
    g.SetSubsets(1);
    g.SetPoints(60);
    for (int i = 0; i < 60; ++i) {
        g.SetXDataII(0, i, day0 + i * kMinute);
        g.SetYData(0, i, float(i % 7));
    }
    g.SetShowVertLineAnnotations(true);
    g.SetAllowVertLineAnnotHotSpots(true);
    g.SetAllowZooming(1);
    g.SetVertLineAnnotation(1, day0 + 20 * kMinute);
    g.Redraw();
    QApplication::processEvents();

    std::vector<int> lines;
    g.OnVertLineAnnotHotSpot = [&](bool, int i) { lines.push_back(i); };
    QWidget* surface = g.childAt(g.GraphRect().center());
    ASSERT_NE(surface, nullptr);
    const int lineX = g.DataToPixel(0, day0 + 20 * kMinute, 0).x();
    const int y = g.GraphRect().center().y();
    const Qt::CursorShape normal = surface->cursor().shape();

    struct Case {
        int dx;
        bool takes;
    };
    for (const Case& c : {Case{5, true}, Case{-5, true}, Case{0, true}, Case{20, false}}) {
        SCOPED_TRACE(c.dx);
        lines.clear();
        QMouseEvent hover(QEvent::MouseMove, QPointF(lineX + c.dx, y), surface->mapToGlobal(QPointF(lineX + c.dx, y)),
                          Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(surface, &hover);
        EXPECT_EQ(surface->cursor().shape(), c.takes ? Qt::SizeHorCursor : normal);
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(lineX + c.dx, y));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(lineX + c.dx, y));
        EXPECT_EQ(lines, c.takes ? std::vector<int>{1} : std::vector<int>{});
        // Taken, the press starts no zoom rectangle.
        EXPECT_FALSE(g.Zoomed());
    }
}

}  // namespace
