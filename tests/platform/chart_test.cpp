// The chart adapter: cells, layouts, the state block, scales, hot spots and mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "Eventually.h"
#include "platform/Chart.h"

namespace {

constexpr double kDay0 = 46000.0;  // a TDateTime in 2025
constexpr double kMinute = 1.0 / 1440.0;

// A shown chart of two subsets with n points a minute apart.
struct ShownChart {
    PESGraph g;
    explicit ShownChart(int n = 60)
    {
        g.resize(800, 500);
        g.show();
        (void)QTest::qWaitForWindowExposed(&g);
        g.SetDateTimeMode(1);
        g.SetSubsets(2);
        g.SetPoints(n);
        g.SetMultiAxesSubsets(0, 1);
        g.SetMultiAxesSubsets(1, 1);
        for (int i = 0; i < n; ++i) {
            g.SetXDataII(-1, i, kDay0 + i * kMinute);
            g.SetYData(0, i, 50.0f + float(i % 10));
            g.SetYData(1, i, 20.0f + float(i % 5));
        }
        g.SetShowVertLineAnnotations(true);
        g.SetAllowVertLineAnnotHotSpots(true);
        g.SetAllowDataHotSpots(true);
        g.Redraw();
    }
};

}  // namespace

TEST(Chart, SetAllTakesPointByPointCellsIntoBothSubsets)
{
    PESGraph g;
    g.SetSubsets(2);
    g.SetPoints(3);
    const std::vector<double> xs = {1, 1, 2, 2, 3, 3};
    const std::vector<float> ys = {10, 20, 11, 21, 12, 22};
    EXPECT_EQ(g.SetAllX(xs.data(), xs.size()), 6u);
    EXPECT_EQ(g.SetAllY(ys.data(), ys.size()), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.XDataII(0, i), i + 1);
        EXPECT_EQ(g.XDataII(1, i), i + 1);
        EXPECT_EQ(g.YData(0, i), 10 + i);
        EXPECT_EQ(g.YData(1, i), 20 + i);
    }
    // More cells than the chart holds: the rest is ignored; fewer: the others stay.
    const std::vector<float> many(100, 7.0f);
    EXPECT_EQ(g.SetAllY(many.data(), many.size()), 6u);
    const std::vector<float> two = {1.0f, 2.0f};
    EXPECT_EQ(g.SetAllY(two.data(), two.size()), 2u);
    EXPECT_EQ(g.YData(0, 0), 1.0f);
    EXPECT_EQ(g.YData(1, 0), 2.0f);
    EXPECT_EQ(g.YData(0, 1), 7.0f);
}

TEST(Chart, CellsOutsideTheChartAreNeitherReadNorWritten)
{
    PESGraph g;
    g.SetSubsets(2);
    g.SetPoints(2);
    g.SetYData(2, 0, 5.0f);
    g.SetYData(0, 2, 5.0f);
    g.SetYData(-2, 0, 5.0f);
    EXPECT_EQ(g.YData(2, 0), 0.0f);
    EXPECT_EQ(g.XDataII(0, -1), 0.0);
    EXPECT_EQ(g.YOf(5).size(), 0u);
    // Index -1 writes the point of every subset.
    g.SetYDataII(-1, 1, 9999.0);
    EXPECT_EQ(g.YData(0, 1), 9999.0f);
    EXPECT_EQ(g.YData(1, 1), 9999.0f);
    // Growing keeps what was there.
    g.SetPoints(5);
    EXPECT_EQ(g.YData(1, 1), 9999.0f);
}

TEST(Chart, ExportedStateImportsIntoANewChartAsTheSameChart)
{
    ShownChart a(30);
    a.g.SetMainTitle(QStringLiteral("T"));
    a.g.SetSubsetLabels(0, QStringLiteral("Humidity"));
    a.g.SetSubsetColors(1, PEargb(255, 0, 0, 255));
    a.g.SetWorkingAxis(1);
    a.g.SetManualScaleControlY(chart::sgManualMinAndMax);
    a.g.SetManualMinY(-20);
    a.g.SetManualMaxY(100);
    a.g.SetVertLineAnnotation(2, kDay0 + 3 * kMinute);
    a.g.SetVertLineAnnotationText(2, QStringLiteral("B"));
    a.g.SetGraphAnnotationType(4, chart::gaCross);
    a.g.SetGraphAnnotationX(4, kDay0);
    a.g.SetGraphAnnotationY(4, 51.5);

    PESGraph b;
    ASSERT_TRUE(b.ImportState(a.g.ExportState()));
    EXPECT_EQ(b.State(), a.g.State());
    EXPECT_EQ(b.ExportState(), a.g.ExportState());
}

TEST(Chart, PacedImportAndCellsDrawTheSameAndSurviveTheChartGoing)
{
    // Enough cells for many steps, on two axes: the imported chart starts with one subset.
    ShownChart a(200003);
    const QByteArray block = a.g.ExportState();

    PESGraph b;
    b.resize(800, 500);
    int paces = 0;
    ASSERT_TRUE(b.ImportState(block, [&] { ++paces; }));
    EXPECT_GT(paces, 0);
    paces = 0;
    b.PrepareCells([&] { ++paces; });
    EXPECT_GT(paces, 0);
    b.Redraw();
    EXPECT_EQ(b.ExportState(), block);
    for (int axis = 0; axis < 2; ++axis) {
        double aMin, aMax, bMin, bMax;
        a.g.DisplayedRangeY(axis, aMin, aMax);
        b.DisplayedRangeY(axis, bMin, bMax);
        EXPECT_EQ(bMin, aMin) << axis;
        EXPECT_EQ(bMax, aMax) << axis;
    }
    EXPECT_EQ(b.Grab(QSize(400, 300)), a.g.Grab(QSize(400, 300)));

    // The events of a pace delete the chart half-way through its cells; the pace returns or
    // throws, and nothing of the chart is touched after it.
    for (const bool throws : {false, true}) {
        auto* c = new PESGraph;
        ASSERT_TRUE(c->ImportState(block));
        const auto goAway = [&] {
            delete c;
            c = nullptr;
            if (throws)
                throw std::runtime_error("closed");
        };
        if (throws)
            EXPECT_THROW(c->PrepareCells(goAway), std::runtime_error);
        else
            c->PrepareCells(goAway);
        EXPECT_EQ(c, nullptr);
    }
}

TEST(Chart, ARefusedBlockLeavesTheChartAsItWas)
{
    ShownChart a(10);
    const chart::ChartState before = a.g.State();
    QByteArray block = a.g.ExportState();
    block[block.size() / 2] = char(block[block.size() / 2] ^ 0x40);
    for (const QByteArray& bad : {QByteArray(), QByteArray("KVCS"), block, QByteArray(200, 'x')})
        EXPECT_FALSE(a.g.ImportState(bad));
    EXPECT_EQ(a.g.State(), before);
}

TEST(Chart, ManualAndAutomaticScalesPerAxis)
{
    ShownChart c(60);
    c.g.SetWorkingAxis(0);
    c.g.SetManualScaleControlY(chart::sgManualMinAndMax);
    c.g.SetManualMinY(-20);
    c.g.SetManualMaxY(100);
    c.g.SetWorkingAxis(1);
    c.g.SetManualScaleControlY(chart::sgAutoScale);
    c.g.Redraw();
    double lo = 0, hi = 0;
    c.g.DisplayedRangeY(0, lo, hi);
    EXPECT_DOUBLE_EQ(lo, -20);
    EXPECT_DOUBLE_EQ(hi, 100);
    // Axis 1 fits its own subset (20..24) and ignores the null value.
    c.g.SetYData(1, 5, 9999.0f);
    c.g.Redraw();
    c.g.DisplayedRangeY(1, lo, hi);
    EXPECT_LT(lo, 20.0);
    EXPECT_GT(hi, 24.0);
    EXPECT_LT(hi, 30.0);
    // A manual X range holds whatever the data span.
    c.g.SetManualScaleControlX(chart::sgManualMinAndMax);
    c.g.SetManualMinX(kDay0 - 1);
    c.g.SetManualMaxX(kDay0 + 1);
    c.g.Redraw();
    c.g.DisplayedRangeX(lo, hi);
    EXPECT_NEAR(lo, kDay0 - 1, 1e-9);
    EXPECT_NEAR(hi, kDay0 + 1, 1e-9);
}

TEST(Chart, PixelAndDataPositionsConvertBothWays)
{
    ShownChart c(60);
    const QPoint p = c.g.DataToPixel(0, kDay0 + 30 * kMinute, 55.0);
    ASSERT_TRUE(c.g.GraphRect().contains(p));
    double x = 0, y = 0;
    c.g.PixelToData(0, p.x(), p.y(), x, y);
    EXPECT_NEAR(x, kDay0 + 30 * kMinute, kMinute);
    EXPECT_NEAR(y, 55.0, 1.0);
}

TEST(Chart, PressesRaiseTheHotSpotUnderTheMouse)
{
    ShownChart c(60);
    c.g.SetVertLineAnnotation(1, kDay0 + 20 * kMinute);
    c.g.SetVertLineAnnotation(2, kDay0 + 40 * kMinute);
    c.g.Redraw();

    std::vector<int> lines;
    std::vector<std::pair<int, int>> points;
    int ups = 0, clicks = 0;
    c.g.OnVertLineAnnotHotSpot = [&](bool, int i) { lines.push_back(i); };
    c.g.OnDataHotSpot = [&](bool, int s, int p) { points.emplace_back(s, p); };
    c.g.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++ups; };
    c.g.OnClick = [&] { ++clicks; };

    QWidget* surface = c.g.childAt(c.g.GraphRect().center());
    ASSERT_NE(surface, nullptr);
    const QPoint lineB = c.g.DataToPixel(0, kDay0 + 40 * kMinute, 0);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(lineB.x() + 1, c.g.GraphRect().center().y()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], 2);

    const QPoint pt = c.g.DataToPixel(1, kDay0 + 33 * kMinute, c.g.YData(1, 33));
    QTest::mouseClick(surface, Qt::LeftButton, {}, pt);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], std::make_pair(1, 33));
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(c.g.LastMousePosition(), pt);
}

TEST(Chart, DraggingARectangleZoomsAndUndoZoomRestoresTheScale)
{
    ShownChart c(60);
    c.g.SetAllowZooming(3);
    c.g.Redraw();
    int zooms = 0;
    c.g.OnZoomIn = [&] { ++zooms; };
    double lo0 = 0, hi0 = 0;
    c.g.DisplayedRangeX(lo0, hi0);

    QWidget* surface = c.g.childAt(c.g.GraphRect().center());
    const QRect r = c.g.GraphRect();
    // Start away from any data point so the press is not a data hot spot.
    const QPoint from(r.left() + r.width() / 4, r.bottom() - 3), to(r.left() + r.width() / 2, r.top() + 3);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, surface->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    EXPECT_EQ(zooms, 1);
    EXPECT_TRUE(c.g.Zoomed());
    double lo = 0, hi = 0;
    c.g.DisplayedRangeX(lo, hi);
    EXPECT_GT(lo, lo0);
    EXPECT_LT(hi, hi0);

    c.g.PEactions(chart::sgUndoZoom);
    EXPECT_FALSE(c.g.Zoomed());
    c.g.DisplayedRangeX(lo, hi);
    EXPECT_DOUBLE_EQ(lo, lo0);
    EXPECT_DOUBLE_EQ(hi, hi0);
}

// Red pixels inside the graph area (the axes take the subset colour too, so they stay out).
int RedInGraph(PESGraph& g)
{
    const QImage img = g.Grab(g.size());
    if (!qEnvironmentVariableIsEmpty("KORVANE_DUMP"))
        img.save(qEnvironmentVariable("KORVANE_DUMP"));
    const QRect area = g.GraphRect().adjusted(8, 8, -8, -8);  // ticks point inwards
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) == QColor(255, 0, 0))
                ++red;
    return red;
}

TEST(Chart, NullValuesAreNotDrawn)
{
    ShownChart c(20);
    c.g.SetSubsetColors(0, PEargb(255, 255, 0, 0));
    c.g.SetSubsetColors(1, PEargb(255, 0, 0, 255));
    for (int i = 0; i < 20; ++i)
        c.g.SetYData(0, i, 9999.0f);
    c.g.SetWorkingAxis(0);
    c.g.SetManualScaleControlY(chart::sgManualMinAndMax);
    c.g.SetManualMinY(0);
    c.g.SetManualMaxY(100);
    c.g.Redraw();
    EXPECT_EQ(RedInGraph(c.g), 0);
    // Two neighbouring values between nulls make a line.
    c.g.SetYData(0, 5, 50.0f);
    c.g.SetYData(0, 6, 60.0f);
    c.g.Redraw();
    EXPECT_GT(RedInGraph(c.g), 5);
}

TEST(Chart, ALoneValueIsDrawnAsADot)
{
    for (int points : {1, 20}) {
        ShownChart c(points);
        c.g.SetSubsetColors(0, PEargb(255, 255, 0, 0));
        c.g.SetSubsetColors(1, PEargb(255, 0, 0, 255));
        for (int i = 0; i < points; ++i) {
            c.g.SetYData(0, i, 9999.0f);
            c.g.SetYData(1, i, 9999.0f);   // nothing of the other subset on top of it
        }
        c.g.SetYData(0, points / 2, 50.0f);
        c.g.SetWorkingAxis(0);
        c.g.SetManualScaleControlY(chart::sgManualMinAndMax);
        c.g.SetManualMinY(0);
        c.g.SetManualMaxY(100);
        c.g.Redraw();
        EXPECT_GT(RedInGraph(c.g), 5) << points << " points";
    }
}

// Whether the picture has the subset's red within a few pixels of p.
bool RedNear(const QImage& img, QPoint p, int reach = 2)
{
    for (int y = p.y() - reach; y <= p.y() + reach; ++y)
        for (int x = p.x() - reach; x <= p.x() + reach; ++x)
            if (img.rect().contains(x, y) && img.pixelColor(x, y) == QColor(255, 0, 0))
                return true;
    return false;
}

// Millions of points are drawn from fewer cells while a pixel spans many of them: the picture
// still shows every peak and every gap, and a view narrowed to a few hundred points shows
// each of them, also those between a run's highest and lowest.
TEST(Chart, ALongRecordingShowsEveryPeakAndGapAndAllItsPointsWhenNarrowed)
{
    constexpr int n = 2'000'000;
    constexpr int spike = 777'777, gapFrom = 1'000'000, gapTo = 1'100'000, detail = 1'500'040;
    ShownChart c(4);
    c.g.SetPoints(n);
    c.g.SetSubsetColors(0, PEargb(255, 255, 0, 0));
    for (int i = 0; i < n; ++i) {
        c.g.SetXDataII(-1, i, kDay0 + i * kMinute);
        c.g.SetYData(0, i, i >= gapFrom && i < gapTo ? 9999.0f : 10.0f);
        c.g.SetYData(1, i, 9999.0f);
    }
    c.g.SetYData(0, spike, 90.0f);
    c.g.SetYData(0, detail, 90.0f);
    c.g.SetYData(0, detail + 22, 50.0f);  // neither the highest nor the lowest of its run
    c.g.SetWorkingAxis(0);
    c.g.SetManualScaleControlY(chart::sgManualMinAndMax);
    c.g.SetManualMinY(0);
    c.g.SetManualMaxY(100);
    c.g.Redraw();
    const auto at = [&](int i, double y) { return c.g.DataToPixel(0, kDay0 + i * kMinute, y); };

    QImage img = c.g.Grab(c.g.size());
    EXPECT_TRUE(RedNear(img, at(spike, 88)));
    EXPECT_TRUE(RedNear(img, at(gapFrom / 2, 10)));
    const QRect area = c.g.GraphRect().adjusted(0, 8, 0, -8);
    int redInGap = 0;
    for (int x = at(gapFrom, 10).x() + 2; x <= at(gapTo, 10).x() - 2; ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            redInGap += img.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
    EXPECT_EQ(redInGap, 0);

    c.g.SetManualScaleControlX(chart::sgManualMinAndMax);
    c.g.SetManualMinX(kDay0 + (detail - 100) * kMinute);
    c.g.SetManualMaxX(kDay0 + (detail + 100) * kMinute);
    c.g.Redraw();
    img = c.g.Grab(c.g.size());
    EXPECT_TRUE(RedNear(img, at(detail, 88)));
    EXPECT_TRUE(RedNear(img, at(detail + 22, 49)));
    EXPECT_FALSE(RedNear(img, at(detail + 11, 49)));
}

TEST(Chart, CustomizeDialogReportsItsResult)
{
    PESGraph g;
    int events = 0;
    g.OnCustomizeDlg = [&] { ++events; };
    PESGraph::SetCustomizeDialogHook([](PESGraph& c) {
        c.SetMainTitle(QStringLiteral("New"));
        return 1;
    });
    g.PEactions(chart::sgCustomize);
    EXPECT_EQ(g.DialogResult(), 1);
    EXPECT_EQ(g.MainTitle(), QStringLiteral("New"));
    PESGraph::SetCustomizeDialogHook([](PESGraph&) { return 0; });
    g.PEactions(chart::sgCustomize);
    EXPECT_EQ(g.DialogResult(), 0);
    EXPECT_EQ(events, 2);
    PESGraph::SetCustomizeDialogHook({});
}

TEST(Chart, MultiAxesIndexMinusOneJoinsAllSubsetsOnOneAxis)
{
    PESGraph g;
    g.SetSubsets(2);
    g.SetMultiAxesSubsets(0, 1);
    g.SetMultiAxesSubsets(1, 1);
    EXPECT_EQ(g.State().AxisCount(), 2);
    EXPECT_EQ(g.State().AxisOfSubset(1), 1);
    g.SetMultiAxesSubsets(-1, 0);
    EXPECT_EQ(g.State().AxisCount(), 1);
    EXPECT_EQ(g.State().AxisOfSubset(1), 0);
}

TEST(Chart, GraphAnnotationsAndTheGraphAreaRaiseTheirHotSpotsWithDoubleClicks)
{
    ShownChart c(60);
    c.g.SetShowGraphAnnotations(true);
    c.g.SetAllowGraphAnnotHotSpots(true);
    c.g.SetAllowGraphHotSpots(true);
    c.g.SetAllowDataHotSpots(false);
    c.g.SetGraphAnnotationType(4, chart::gaCross);
    c.g.SetGraphAnnotationX(4, kDay0 + 10 * kMinute);
    c.g.SetGraphAnnotationY(4, 52.0);
    // A removed mark (type 0, no text) is not hit.
    c.g.SetGraphAnnotationType(5, chart::gaText);
    c.g.SetGraphAnnotationX(5, kDay0 + 30 * kMinute);
    c.g.SetGraphAnnotationY(5, 52.0);
    c.g.Redraw();

    std::vector<std::pair<bool, int>> marks;
    std::vector<bool> area;
    c.g.OnGraphAnnotHotSpot = [&](bool dbl, int i) { marks.emplace_back(dbl, i); };
    c.g.OnGraphHotSpot = [&](bool dbl, int, double, double) { area.push_back(dbl); };
    QWidget* surface = c.g.childAt(c.g.GraphRect().center());

    const QPoint cross = c.g.DataToPixel(0, kDay0 + 10 * kMinute, 52.0);
    QTest::mouseClick(surface, Qt::LeftButton, {}, cross);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, cross);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front(), std::make_pair(false, 4));
    EXPECT_EQ(marks.back(), std::make_pair(true, 4));

    EXPECT_EQ(c.g.GraphAnnotationAt(c.g.DataToPixel(0, kDay0 + 30 * kMinute, 52.0)), -1);
    QTest::mouseClick(surface, Qt::LeftButton, {}, c.g.DataToPixel(0, kDay0 + 30 * kMinute, 52.0));
    ASSERT_EQ(area.size(), 1u);
    EXPECT_FALSE(area[0]);
}

namespace {

// Whether the shown picture (the widget's buffers, not a fresh drawing) has a red pixel in
// the column at x, within the graph area.
bool ShownColumnHasLine(PESGraph& g, int x)
{
    const QImage shown = g.grab().toImage();
    const QRect area = g.GraphRect();
    const qreal ratio = shown.devicePixelRatio();
    for (int y = area.top() + 5; y < area.bottom() - 5; ++y)
        if (const QRgb p = shown.pixel(int(x * ratio), int(y * ratio)); qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
            return true;
    return false;
}

}  // namespace

TEST(Chart, EachRedrawDrawsThePictureOnceAndOnlyWhenSomethingInItChanged)
{
    ShownChart c;
    PESGraph& g = c.g;
    QApplication::processEvents();
    const auto redraw = [&](const std::function<void()>& change) {
        const int before = g.FullReplotCount();
        change();
        g.Redraw();
        QApplication::processEvents();
        QApplication::processEvents();
        return g.FullReplotCount() - before;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        int replots;
    } cases[] = {
        {"a value", [&] { g.SetYData(0, 3, 70.0f); }, 1},
        {"a title", [&] { g.SetMainTitle(QStringLiteral("Other")); }, 1},
        {"a subset's colour", [&] { g.SetSubsetColors(1, PEargb(255, 0, 128, 0)); }, 1},
        {"a manual scale", [&] { g.SetWorkingAxis(0); g.SetManualScaleControlY(chart::sgManualMinAndMax); g.SetManualMaxY(300.0); }, 1},
        {"nothing", [] {}, 0},
        {"a cursor line only", [&] { g.SetVertLineAnnotation(0, kDay0 + 30 * kMinute); }, 0},
        {"the same value again", [&] { g.SetYData(0, 3, 70.0f); }, 1},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(redraw(cs.change), cs.replots) << cs.what;

    // The picture of a redraw without a full replot still shows where the line went.
    const int from = g.DataToPixel(0, kDay0 + 30 * kMinute, 0).x();
    const int to = g.DataToPixel(0, kDay0 + 45 * kMinute, 0).x();
    g.SetVertLineAnnotationType(0, 0);
    g.SetVertLineAnnotationColor(0, PEargb(255, 255, 0, 0));
    redraw([] {});
    ASSERT_TRUE(ShownColumnHasLine(g, from));
    EXPECT_EQ(redraw([&] { g.SetVertLineAnnotation(0, kDay0 + 45 * kMinute); }), 0);
    EXPECT_TRUE(ShownColumnHasLine(g, to));
    EXPECT_FALSE(ShownColumnHasLine(g, from));

    // A reset alone shows at the next turn of the events, once; an invalidate that comes
    // first takes its place.
    int before = g.FullReplotCount();
    g.SetYData(1, 2, 21.5f);
    g.PEactions(chart::sgResetImage);
    QApplication::processEvents();
    EXPECT_EQ(g.FullReplotCount() - before, 1);
    before = g.FullReplotCount();
    g.SetYData(1, 2, 22.5f);
    g.PEactions(chart::sgResetImage);
    g.PEactions(chart::sgInvalidateImage);
    QApplication::processEvents();
    EXPECT_EQ(g.FullReplotCount() - before, 1);
}

TEST(Chart, SubsetsKeepTheirOwnXWhenItDiffers)
{
    // Each way of storing X, on a chart whose subsets shared theirs: only the cells
    // written change, and the block says the same as a chart that never shared.
    struct Case {
        const char* name;
        std::function<void(PESGraph&)> write;
        std::vector<double> x0, x1;   // X of subsets 0 and 1 afterwards
    };
    const std::vector<Case> cases = {
        {"one cell", [](PESGraph& g) { g.SetXDataII(1, 1, 9.0); }, {1, 2, 3}, {1, 9, 3}},
        {"every subset", [](PESGraph& g) { g.SetXDataII(-1, 1, 9.0); }, {1, 9, 3}, {1, 9, 3}},
        {"all cells apart", [](PESGraph& g) {
             const std::vector<double> xs = {5, 6, 7, 8};
             g.SetAllX(xs.data(), xs.size());
         }, {5, 7, 3}, {6, 8, 3}},
        {"all cells alike", [](PESGraph& g) {
             const std::vector<double> xs = {5, 5, 7, 7, 8};
             g.SetAllX(xs.data(), xs.size());
         }, {5, 7, 8}, {5, 7, 3}},
        // Its cells start at X 0.0, as they always did.
        {"a subset added", [](PESGraph& g) {
             g.SetSubsets(3);
             EXPECT_EQ(g.XDataII(2, 1), 0.0);
             EXPECT_EQ(g.XDataII(1, 1), 2.0);
         }, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        PESGraph g;
        g.SetSubsets(2);
        g.SetPoints(3);
        for (int i = 0; i < 3; ++i)
            g.SetXDataII(-1, i, i + 1.0);
        ASSERT_TRUE(g.State().xShared) << c.name;
        c.write(g);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.XDataII(0, i), c.x0[size_t(i)]) << c.name << " " << i;
            EXPECT_EQ(g.XDataII(1, i), c.x1[size_t(i)]) << c.name << " " << i;
            EXPECT_EQ(g.XOf(1)[size_t(i)], c.x1[size_t(i)]) << c.name << " " << i;
        }
        // The same chart held with a row of X per subset writes the same block.
        chart::ChartState full = g.State();
        full.UnshareX();
        EXPECT_EQ(chart::WriteChartState(full), g.ExportState()) << c.name;
        PESGraph again;
        ASSERT_TRUE(again.ImportState(g.ExportState())) << c.name;
        EXPECT_EQ(again.State(), g.State()) << c.name;
        EXPECT_EQ(again.XDataII(1, 1), c.x1[1]) << c.name;
    }
}

// The widest run of tick-text ink under the graph: where two tick texts run into each other
// it is as wide as both.
static int WidestTickTextRun(PESGraph& g)
{
    g.Redraw();
    QApplication::processEvents();
    const QImage image = g.grab().toImage();
    const QRect graph = g.GraphRect();
    const QRgb background = image.pixel(graph.left() - 2, graph.bottom() + 30);
    int widest = 0, run = 0;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = graph.bottom() + 6; y < std::min(image.height(), graph.bottom() + 34) && !ink; ++y)
            ink = image.pixel(x, y) != background;
        run = ink ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

// A narrow chart (a small window, a large screen scale) shows fewer X ticks, never texts
// that run into each other.
TEST(Chart, TickTextsUnderANarrowChartStayApart)
{
    ShownChart wide(600);
    const int one = WidestTickTextRun(wide.g);
    ASSERT_GT(one, 20);
    for (const int width : {420, 300, 220}) {
        ShownChart narrow(600);
        narrow.g.resize(width, 500);
        QApplication::processEvents();
        EXPECT_LE(WidestTickTextRun(narrow.g), one + 2) << width;
    }
}

namespace {

// Whether the picture has a pure green pixel within 6 pixels of p (in widget pixels).
bool GreenNear(const QImage& image, QPoint p)
{
    const qreal ratio = image.devicePixelRatio();
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            const QPoint at(int((p.x() + dx) * ratio), int((p.y() + dy) * ratio));
            if (!image.rect().contains(at))
                continue;
            const QRgb c = image.pixel(at);
            if (qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60)
                return true;
        }
    return false;
}

}  // namespace

TEST(Chart, ThousandsOfGraphAnnotationsAreAllDrawnBetweenEventsAndAtOnceInAPicture)
{
    ShownChart c(60);
    c.g.SetShowGraphAnnotations(true);
    constexpr int kMarks = 6000;
    // All in black on one spot, but the last one: a green cross of its own.
    for (int i = 0; i < kMarks; ++i) {
        c.g.SetGraphAnnotationType(i, chart::gaCross);
        c.g.SetGraphAnnotationX(i, kDay0 + 10 * kMinute);
        c.g.SetGraphAnnotationY(i, 52.0);
    }
    const int last = kMarks - 1;
    c.g.SetGraphAnnotationX(last, kDay0 + 40 * kMinute);
    c.g.SetGraphAnnotationColor(last, PEargb(255, 0, 255, 0));
    c.g.Redraw();
    const QPoint spot = c.g.DataToPixel(0, kDay0 + 40 * kMinute, 52.0);

    // A picture of the chart (as printed or exported) has every one at once.
    EXPECT_TRUE(GreenNear(c.g.Grab(c.g.size()), spot));
    // The window shows the last one once the events have gone through.
    const auto shownGreen = [&] { return GreenNear(c.g.grab().toImage(), spot); };
    // Each waits for what must come as long as a busy machine may take to draw the slices.
    const auto eventually = [](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < qint64(kEventuallyMs))
            QTest::qWait(10);
        return done();
    };
    EXPECT_TRUE(eventually(shownGreen));

    // A changed annotation is drawn anew, not kept from before.
    c.g.SetGraphAnnotationColor(last, PEargb(255, 0, 0, 0));
    c.g.Redraw();
    EXPECT_TRUE(eventually([&] { return !shownGreen(); }));
}
