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
