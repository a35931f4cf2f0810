// The chart with 1,000,000 points per subset: storing them and drawing them, the redraw a
// dropped cursor line causes, and one step of a cursor-line drag (annotation layer only).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "platform/Chart.h"

namespace {

constexpr int kPoints = 1000000;

QApplication& App() { return benchsupport::App(); }

// Cells as the data-set store holds them: point after point, humidity then temperature.
struct Cells {
    std::vector<double> x;
    std::vector<float> y;
};

const Cells& Data()
{
    static const Cells c = [] {
        Cells d;
        d.x.reserve(2 * kPoints);
        d.y.reserve(2 * kPoints);
        const double start = 46000.0;
        for (int i = 0; i < kPoints; ++i) {
            const double t = start + i * (10.0 / 86400.0);
            d.x.push_back(t);
            d.x.push_back(t);
            d.y.push_back(i % 50000 == 7 ? 9999.0f : 55.0f + 15.0f * float(std::sin(i / 5000.0)) + float(i % 7));
            d.y.push_back(20.0f + 5.0f * float(std::cos(i / 8000.0)));
        }
        return d;
    }();
    return c;
}

// A shown chart in the built-in style with both subsets on their own axes.
std::unique_ptr<PESGraph> MakeChart()
{
    App();
    auto g = std::make_unique<PESGraph>();
    g->resize(1000, 600);
    g->show();
    QApplication::processEvents();
    g->SetDateTimeMode(1);
    g->SetSubsets(2);
    g->SetPoints(kPoints);
    g->SetSubsetColors(0, PEargb(255, 255, 0, 0));
    g->SetSubsetColors(1, PEargb(255, 0, 0, 255));
    g->SetSubsetLabels(0, QStringLiteral("Humidity"));
    g->SetSubsetLabels(1, QStringLiteral("Temperature"));
    g->SetMultiAxesSubsets(0, 1);
    g->SetMultiAxesSubsets(1, 1);
    g->SetGridStyle(2);
    g->SetShowVertLineAnnotations(true);
    for (int i : {0, 1, 2}) {
        g->SetVertLineAnnotation(i, 46000.0 + (i + 1) * 25.0);
        g->SetVertLineAnnotationType(i, i == 0 ? 0 : 5);
    }
    return g;
}

void BM_ChartStoreAndDraw1M(benchmark::State& state)
{
    auto g = MakeChart();
    const Cells& d = Data();
    for (auto _ : state) {
        g->SetAllX(d.x.data(), d.x.size());
        g->SetAllY(d.y.data(), d.y.size());
        g->Redraw();
    }
    state.counters["points_per_subset"] = kPoints;
}
BENCHMARK(BM_ChartStoreAndDraw1M)->Unit(benchmark::kMillisecond)->Iterations(10);

// The chart redraw after a line is dropped: the data stay, the picture is drawn again.
void BM_ChartRedraw1M(benchmark::State& state)
{
    auto g = MakeChart();
    const Cells& d = Data();
    g->SetAllX(d.x.data(), d.x.size());
    g->SetAllY(d.y.data(), d.y.size());
    g->Redraw();
    for (auto _ : state)
        g->Redraw();
}
BENCHMARK(BM_ChartRedraw1M)->Unit(benchmark::kMillisecond)->Iterations(20);

// One step of a drag: the line moves and only the annotation layer is drawn again.
void BM_CursorDragStep1M(benchmark::State& state)
{
    auto g = MakeChart();
    const Cells& d = Data();
    g->SetAllX(d.x.data(), d.x.size());
    g->SetAllY(d.y.data(), d.y.size());
    g->Redraw();
    double x = 46010.0;
    for (auto _ : state) {
        x += 0.01;
        g->SetVertLineAnnotation(1, x);
        g->PEactions(3);
    }
}
BENCHMARK(BM_CursorDragStep1M)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

namespace {

// The store alone, to tell the cost of taking the cells from that of drawing them.
void BM_ChartStoreOnly1M(benchmark::State& state)
{
    auto g = MakeChart();
    const Cells& d = Data();
    for (auto _ : state) {
        g->SetAllX(d.x.data(), d.x.size());
        g->SetAllY(d.y.data(), d.y.size());
    }
}
BENCHMARK(BM_ChartStoreOnly1M)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

#include "logger/UGraph.h"
#include "platform/StringGrid.h"

namespace {

// What a graph window does with a fresh recording: statistics, point list, point cursor.
void BM_GraphWindowShowRecording(benchmark::State& state)
{
    App();
    const int n = int(state.range(0));
    const Cells& d = Data();
    TfrmGraph w;
    w.resize(1011, 615);
    w.show();
    QApplication::processEvents();
    PESGraph& g = *w.PESGraph1;
    g.SetDateTimeMode(1);
    g.SetSubsets(2);
    g.SetPoints(n);
    g.SetShowVertLineAnnotations(true);
    for (auto _ : state) {
        g.SetAllX(d.x.data(), size_t(2 * n));
        g.SetAllY(d.y.data(), size_t(2 * n));
        w.UpdateStatistics();
        w.FillDataList();
        w.ShowPointCursor(0);
    }
    state.counters["points"] = n;
}
BENCHMARK(BM_GraphWindowShowRecording)->Arg(16000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// ---- the program's redraws next to a plain QCustomPlot, in the same run ----

#include <qcustomplot.h>

#include <QMouseEvent>
#include <chrono>

namespace {

using BenchClock = std::chrono::steady_clock;
double MsSince(BenchClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
}

// The same cells in a plain QCustomPlot of the same size: two graphs, one per Y axis.
std::unique_ptr<QCustomPlot> PlainPlot()
{
    App();
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(1000, 600);
    const Cells& d = Data();
    QVector<QCPGraphData> a(kPoints), b(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double key = (d.x[size_t(2 * i)] - 25569.0) * 86400.0;
        const float h = d.y[size_t(2 * i)];
        a[i] = QCPGraphData(key, h == 9999.0f ? qQNaN() : double(h));
        b[i] = QCPGraphData(key, double(d.y[size_t(2 * i + 1)]));
    }
    QCPGraph* g0 = plot->addGraph();
    QCPGraph* g1 = plot->addGraph(plot->xAxis, plot->yAxis2);
    g0->setAdaptiveSampling(true);
    g1->setAdaptiveSampling(true);
    g0->data()->set(a, true);
    g1->data()->set(b, true);
    plot->yAxis2->setVisible(true);
    plot->rescaleAxes();
    plot->show();
    plot->replot();
    QApplication::processEvents();
    return plot;
}

void BM_ChartRedrawVsPlainPlot1M(benchmark::State& state)
{
    auto g = MakeChart();
    const Cells& d = Data();
    g->SetAllX(d.x.data(), d.x.size());
    g->SetAllY(d.y.data(), d.y.size());
    g->Redraw();
    QApplication::processEvents();
    auto plot = PlainPlot();
    std::vector<double> program, newCells, plain, replots, idle;
    float bump = 0.0f;
    int flip = 0;
    for (auto _ : state) {
        // A redraw as the program does it after a change of the picture (a colour, a title):
        // Redraw, then events.
        int before = g->FullReplotCount();
        g->SetSubsetColors(0, (++flip & 1) ? PEargb(255, 200, 0, 0) : PEargb(255, 255, 0, 0));
        auto t0 = BenchClock::now();
        g->Redraw();
        QApplication::processEvents();
        program.push_back(MsSince(t0));
        replots.push_back(g->FullReplotCount() - before);

        // After a change of a cell the plot takes all cells again before it draws them.
        g->SetYData(1, 5, 20.0f + (bump += 0.1f));
        t0 = BenchClock::now();
        g->Redraw();
        QApplication::processEvents();
        newCells.push_back(MsSince(t0));

        // A redraw that changes nothing in the picture.
        before = g->FullReplotCount();
        g->Redraw();
        QApplication::processEvents();
        idle.push_back(g->FullReplotCount() - before);

        t0 = BenchClock::now();
        plot->replot();
        QApplication::processEvents();
        plain.push_back(MsSince(t0));
    }
    state.counters["program_ms"] = benchsupport::Median(program);
    state.counters["plain_replot_ms"] = benchsupport::Median(plain);
    state.counters["ratio"] = benchsupport::Median(program) / benchsupport::Median(plain);
    state.counters["program_new_cells_ms"] = benchsupport::Median(newCells);
    state.counters["full_replots_per_redraw"] = benchsupport::Median(replots);
    state.counters["full_replots_unchanged"] = benchsupport::Median(idle);
}
BENCHMARK(BM_ChartRedrawVsPlainPlot1M)->Unit(benchmark::kMillisecond)->Iterations(9);

// A click (press and release) on a data point of a graph window's million-point chart,
// then events: the point list follows, the cursor line moves.
void BM_ClickOnDataPoint1M(benchmark::State& state)
{
    App();
    const Cells& d = Data();
    TfrmGraph w;
    w.resize(1011, 615);
    w.show();
    QApplication::processEvents();
    PESGraph& g = *w.PESGraph1;
    g.SetDateTimeMode(1);
    g.SetSubsets(2);
    g.SetPoints(kPoints);
    g.SetMultiAxesSubsets(0, 1);
    g.SetMultiAxesSubsets(1, 1);
    g.SetShowVertLineAnnotations(true);
    g.SetAllowDataHotSpots(true);
    g.SetAllX(d.x.data(), d.x.size());
    g.SetAllY(d.y.data(), d.y.size());
    w.FillDataList();
    w.ShowPointCursor(0);
    QApplication::processEvents();
    auto plot = PlainPlot();
    QWidget* surface = g.findChild<QCustomPlot*>();
    std::vector<double> program, plain, replots;
    int point = 123457;
    for (auto _ : state) {
        point = (point * 7 + 101) % kPoints;
        const QPoint at = g.DataToPixel(1, g.XDataII(1, point), g.YData(1, point));
        const QPointF local = surface->mapFrom(&g, at);
        const int before = g.FullReplotCount();
        const auto t0 = BenchClock::now();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, local, surface->mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(surface, &e);
        }
        QApplication::processEvents();
        program.push_back(MsSince(t0));
        replots.push_back(g.FullReplotCount() - before);
        // A thousand points to a pixel: the point picked is the one nearest the pixel's time.
        if (std::abs(w.Grid3->Selection().Top - (point + 1)) > 2 * kPoints / 1000) {
            state.SkipWithError("the click did not reach the data point");
            return;
        }

        const auto t1 = BenchClock::now();
        plot->replot();
        QApplication::processEvents();
        plain.push_back(MsSince(t1));
    }
    state.counters["program_ms"] = benchsupport::Median(program);
    state.counters["plain_replot_ms"] = benchsupport::Median(plain);
    state.counters["full_replots_per_click"] = benchsupport::Median(replots);
}
BENCHMARK(BM_ClickOnDataPoint1M)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
