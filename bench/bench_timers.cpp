// The 500 ms poll of the main window as it really ticks: the spread of its periods. The link
// counts as lost on the third silent tick, so that moment is only as exact as the periods.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "UMain.h"

namespace {

QApplication& TimerApp()
{
    static int argc = 1;
    static char name[] = "korvane_bench";
    static char* argv[] = {name, nullptr};
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *running;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing Qt down among the other statics at exit is not safe.
    return *new QApplication(argc, argv);
}

// Counters: the shortest and longest period in ms and the periods more than 15 ms (3 %) off.
void BM_MainTimerPeriods(benchmark::State& state)
{
    TimerApp();
    const int ticks = int(state.range(0));
    InitializeMainGlobals();
    TfrmMain::PortListForTests = QStringList();
    for (auto _ : state) {
        TfrmMain main;  // no port: each tick only counts the silence
        std::vector<qint64> periods;
        QElapsedTimer clock;
        QEventLoop loop;
        QObject::connect(main.MainTimer, &QTimer::timeout, &loop, [&] {
            if (clock.isValid())
                periods.push_back(clock.nsecsElapsed());
            clock.restart();
            if (int(periods.size()) >= ticks)
                loop.quit();
        });
        main.MainTimer->start();
        loop.exec();
        main.MainTimer->stop();
        const auto [lo, hi] = std::minmax_element(periods.begin(), periods.end());
        state.counters["min_ms"] = double(*lo) / 1e6;
        state.counters["max_ms"] = double(*hi) / 1e6;
        state.counters["off_by_3pct"] =
            double(std::count_if(periods.begin(), periods.end(), [](qint64 p) { return p < 485000000 || p > 515000000; }));
    }
    TfrmMain::PortListForTests.reset();
    FinalizeMainGlobals();
}
BENCHMARK(BM_MainTimerPeriods)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
