// The longest time the windows go without answering while the program waits on a slow or
// damaged logger (the simulated one): a cut packet in the download and in the directory fetch
// of "Logger Setup", a command to a silent logger, a command started while the receive handler
// is busy, and a logger that sends a bad packet every 2.9 s. Each figure is reported against
// the 0.5 s goal (counters longest_ms, running_ms and goal_ms; the label says whether it was
// kept). The tests only check that events get their turns during these waits; how long the
// turns are apart is judged here.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "MemoryImageBuilder.h"
#include "Simulator.h"
#include "UErr.h"
#include "UMain.h"
#include "USetup.h"
#include "answer/AnswerMeter.h"
#include "core/Conversions.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Tick.h"

using namespace std::chrono_literals;

namespace {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        platform::WaitMilliseconds(10);
    }
    return true;
}

// The main window on the simulated logger (three sets of 40, 60 and 70 points, no pacing),
// in folders and a port folder of its own; every error dialog is answered Cancel.
class ProgramOnASimulatedLogger {
public:
    explicit ProgramOnASimulatedLogger(benchmark::State& state)
    {
        benchsupport::App();
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_ports.path().toLocal8Bit());
        platform::SetDocumentsFolderForTests(m_home.path());
        platform::SetProgramFolderForTests(m_home.path() + QStringLiteral("/program/"));
        QDir().mkpath(m_home.path() + QStringLiteral("/program"));
        InitializeMainGlobals();
        InitializeSetupGlobals();
        platform::DialogSeam::StartRecording();
        platform::DialogSeam::Clear();
        conv::SetFormatLocale(QLocale::c());
        loggersim::ImageSpec spec;
        for (int points : {40, 60, 70}) {
            loggersim::SetSpec s;
            s.points = points;
            spec.sets.push_back(s);
        }
        sim.setMemoryImage(loggersim::buildImage(spec));
        sim.setPacing(false);
        QString error;
        if (!sim.start(&error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        TfrmMain::PortListForTests = QStringList{sim.linkPath()};
        TfrmMain::TerminateForTests = [] {};
        main = std::make_unique<TfrmMain>();
        frmMain = main.get();
        main->show();
        if (!WaitUntil([this] { return LoggerConnected == 1 && main->MainTimer->isActive(); })) {
            state.SkipWithError("the simulated logger was not found");
            return;
        }
        TfrmErr::AnswerForTests = [](TfrmErr&) { return int(platform::mrCancel); };
        m_ok = true;
    }
    ~ProgramOnASimulatedLogger()
    {
        TfrmErr::AnswerForTests = {};
        TfrmMain::TerminateForTests = {};
        main.reset();
        frmMain = nullptr;
        sim.stop();
        TfrmMain::PortListForTests.reset();
        platform::DialogSeam::StopRecording();
        platform::DialogSeam::Clear();
        conv::ResetFormatLocale();
        platform::ResetFolderOverrides();
        FinalizeMainGlobals();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }
    bool ok() const { return m_ok; }

    // Clicks "Logger Setup", runs the script once the dialog is open and leaves it through
    // "Exit " (answering Yes should it ask).
    void RunSetup(const std::function<void(TfrmSetup&)>& script)
    {
        bool ran = false;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (ran || !frmSetup || !frmSetup->isVisible() || !frmSetup->Timer1->isActive() ||
                frmSetup->ExchangeRunning())
                return;
            ran = true;
            driver.stop();
            script(*frmSetup);
            platform::DialogSeam::QueueAnswer(platform::mrYes);
            frmSetup->BitBtn2->click();
        });
        driver.start();
        main->btnSetup->click();
    }

    void Download() { main->Run(&TfrmMain::btnDataLoggerClick); }

    loggersim::Simulator sim;
    std::unique_ptr<TfrmMain> main;

private:
    QTemporaryDir m_ports;
    QTemporaryDir m_home;
    QByteArray m_oldRuntime;
    bool m_ok = false;
};

// One wait's figures on the console, so that every run of the benchmarks shows them.
void Print(const char* wait, const answer::AnswerMeter::Stretch& s)
{
    std::printf("%s: the windows went at most %lld ms without an answer (%lld ms running; goal %lld ms)%s\n", wait,
                static_cast<long long>(s.seen.count()), static_cast<long long>(s.running.count()),
                static_cast<long long>(answer::kGoal.count()), s.running < answer::kGoal ? "" : "  OVER THE GOAL");
}

// The benchmark's figures: the longest stretch of its waits as the clock saw it and as the
// thread ran, the goal, and whether the goal was kept.
void Judge(benchmark::State& state, std::initializer_list<answer::AnswerMeter::Stretch> waits)
{
    std::chrono::milliseconds seen{}, running{};
    for (const auto& s : waits) {
        seen = std::max(seen, s.seen);
        running = std::max(running, s.running);
    }
    state.counters["longest_ms"] = double(seen.count());
    state.counters["running_ms"] = double(running.count());
    state.counters["goal_ms"] = double(answer::kGoal.count());
    state.SetLabel(running < answer::kGoal ? "within the 0.5 s goal" : "OVER the 0.5 s goal");
}

// A cut packet: the download waits 1.5 s before it refuses it.
void BM_AnswerWhileADownloadWaitsForACutPacket(benchmark::State& state)
{
    for (auto _ : state) {
        ProgramOnASimulatedLogger p(state);
        if (!p.ok())
            return;
        loggersim::Faults faults;
        faults.cutBlock = 5;
        p.sim.setFaults(faults);
        answer::AnswerMeter meter;
        meter.Start();
        p.Download();
        const auto waited = meter.Stop();
        Print("download, cut packet", waited);
        Judge(state, {waited});
    }
}
BENCHMARK(BM_AnswerWhileADownloadWaitsForACutPacket)->Unit(benchmark::kMillisecond)->Iterations(1);

// "Logger Setup": its directory fetch waits 1.5 s on a cut packet, and a command then waits
// 2 s on a logger that was switched off.
void BM_AnswerWhileTheSetupDialogWaitsForTheLogger(benchmark::State& state)
{
    for (auto _ : state) {
        ProgramOnASimulatedLogger p(state);
        if (!p.ok())
            return;
        loggersim::Faults faults;
        faults.cutBlock = 1;
        p.sim.setFaults(faults);
        answer::AnswerMeter meter;
        answer::AnswerMeter::Stretch opening, command;
        meter.Start();
        p.RunSetup([&](TfrmSetup& d) {
            opening = meter.Stop();
            p.sim.setSwitchedOff(true);
            meter.Start();
            d.btnSetUnit->click();
            command = meter.Stop();
            p.sim.setSwitchedOff(false);
        });
        Print("Logger Setup opening, cut packet", opening);
        Print("Logger Setup command, silent logger", command);
        Judge(state, {opening, command});
    }
}
BENCHMARK(BM_AnswerWhileTheSetupDialogWaitsForTheLogger)->Unit(benchmark::kMillisecond)->Iterations(1);

// Download and "Logger Setup" started from inside a pause of the receive handler: each waits
// 3 s for the handler.
void BM_AnswerWhileACommandWaitsForABusyReceiveHandler(benchmark::State& state)
{
    for (auto _ : state) {
        ProgramOnASimulatedLogger p(state);
        if (!p.ok())
            return;
        answer::AnswerMeter meter;
        answer::AnswerMeter::Stretch download, setup;
        ReceiveBusy = 1;
        meter.Start();
        p.Download();
        download = meter.Stop();
        ReceiveBusy = 0;
        WaitUntil([] { return LoggerConnected == 1; });
        ReceiveBusy = 1;
        meter.Start();
        p.RunSetup([&](TfrmSetup&) { setup = meter.Stop(); });
        ReceiveBusy = 0;
        Print("download, busy receive handler", download);
        Print("Logger Setup, busy receive handler", setup);
        Judge(state, {download, setup});
    }
}
BENCHMARK(BM_AnswerWhileACommandWaitsForABusyReceiveHandler)->Unit(benchmark::kMillisecond)->Iterations(1);

// A logger that sends a bad packet every 2.9 s: the opening of "Logger Setup" takes 21
// refusals (about a minute), and so does the download.
void BM_AnswerAgainstABadPacketEvery2900ms(benchmark::State& state)
{
    for (auto _ : state) {
        ProgramOnASimulatedLogger p(state);
        if (!p.ok())
            return;
        loggersim::Faults faults;
        faults.badSumBlocks = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        faults.badSumEveryTime = true;
        p.sim.setFaults(faults);
        p.sim.setReplyDelay(2900ms);
        answer::AnswerMeter meter;
        answer::AnswerMeter::Stretch opening, download;
        meter.Start();
        p.RunSetup([&](TfrmSetup&) {
            opening = meter.Stop();
            p.sim.setReplyDelay(0ms);
        });
        WaitUntil([] { return LoggerConnected == 1; });
        p.sim.setReplyDelay(2900ms);
        meter.Start();
        p.Download();
        download = meter.Stop();
        p.sim.setReplyDelay(0ms);
        Print("Logger Setup opening, a bad packet every 2.9 s", opening);
        Print("download, a bad packet every 2.9 s", download);
        Judge(state, {opening, download});
    }
}
BENCHMARK(BM_AnswerAgainstABadPacketEvery2900ms)->Unit(benchmark::kMillisecond)->Iterations(1);

// Runs `body` on this thread while a thread of real-time priority spins for `span` on the one
// processor both are bound to: ready to run all the while, this thread is not let. False
// where the system refuses the binding or the priority.
bool WhileThisThreadWaitsForACpu(std::chrono::milliseconds span, const std::function<void()>& body)
{
    cpu_set_t one, before;
    const int cpu = sched_getcpu();
    if (cpu < 0 || sched_getaffinity(0, sizeof before, &before) != 0)
        return false;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return false;
    std::atomic<bool> raised{false};
    std::thread spinner([&] {  // bound to the same processor: a thread takes its creator's
        const sched_param realTime{1};
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) != 0)
            return;
        raised = true;
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
        }
    });
    body();
    spinner.join();
    sched_setaffinity(0, sizeof before, &before);
    return raised;
}

// The meter itself: a pause that lets events through while the machine keeps the thread from
// running for 500 ms (running_ms near 0 when the correction works, longest_ms near 500), and
// a sleep of 500 ms that holds the windows (both near 500).
void BM_AnswerMeterAgainstAThreadKeptFromRunning(benchmark::State& state)
{
    benchsupport::App();
    for (auto _ : state) {
        answer::AnswerMeter meter;
        meter.Start();
        if (!WhileThisThreadWaitsForACpu(500ms, [] { platform::WaitMilliseconds(700); })) {
            state.SkipWithError("the system refused the processor binding or the real-time priority");
            return;
        }
        const auto kept = meter.Stop();
        meter.Start();
        std::this_thread::sleep_for(500ms);
        const auto held = meter.Stop();
        state.counters["kept_longest_ms"] = double(kept.seen.count());
        state.counters["kept_running_ms"] = double(kept.running.count());
        state.counters["held_longest_ms"] = double(held.seen.count());
        state.counters["held_running_ms"] = double(held.running.count());
    }
}
BENCHMARK(BM_AnswerMeterAgainstAThreadKeptFromRunning)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
