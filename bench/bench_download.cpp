// "Download" of a 16 KiB memory from the simulated logger paced at 19200 baud, against the
// line-rate limit: every byte on the wire, both ways, at 1,920 bytes a second. The packet
// phase runs from the logger receiving 'D' to it receiving the last 'y'; the command as a
// whole adds the fixed pauses of the port hand-over and the 3 s of silence that end a transfer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <algorithm>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "MemoryImageBuilder.h"
#include "Simulator.h"
#include "UErr.h"
#include "UMain.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"

namespace {

QApplication& App() { return benchsupport::App(); }

QByteArray Memory16KiB() {
    loggersim::ImageSpec spec;
    for (int k = 0; k < 4; ++k) {
        loggersim::SetSpec s;
        s.points = (16384 - 320) / 4 / 4;
        spec.sets.push_back(s);
    }
    return loggersim::buildImage(spec);
}

void BM_DownloadPaced16KiB(benchmark::State& state) {
    App();
    QTemporaryDir runtime, home;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    platform::SetDocumentsFolderForTests(home.path());
    platform::SetProgramFolderForTests(home.path() + "/program/");
    QDir().mkpath(home.path() + "/program");  // the chart's style template goes there
    platform::DialogSeam::StartRecording();
    TfrmErr::AnswerForTests = [](TfrmErr&) { return int(platform::mrCancel); };

    loggersim::Simulator sim;
    sim.setPacing(true);
    const QByteArray memory = Memory16KiB();
    sim.setMemoryImage(memory);
    if (!sim.start()) {
        state.SkipWithError("the simulated logger did not start");
        return;
    }
    InitializeMainGlobals();
    TfrmMain::PortListForTests = QStringList{sim.devicePath()};
    frmMain = new TfrmMain();
    frmMain->show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!LoggerConnected && std::chrono::steady_clock::now() < deadline) QApplication::processEvents(QEventLoop::AllEvents, 20);

    const int packets = int((memory.size() + 63) / 64);
    std::vector<double> phases;
    double whole = 0;
    bool allOk = true;
    for (auto _ : state) {
        sim.clearLog();
        DataUnsaved = 0;
        const auto start = std::chrono::steady_clock::now();
        frmMain->Run(&TfrmMain::btnDataLoggerClick);
        whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allOk = allOk && DataUnsaved == 1;
        loggersim::Clock::time_point sent{}, lastYes{};
        for (const auto& f : sim.receivedFrames()) {
            if (f.kind != loggersim::ReceivedFrame::Kind::Command) continue;
            if (f.letter == 'D') sent = f.time;
            if (f.letter == 'y') lastYes = f.time;
        }
        const double phase = std::chrono::duration<double>(lastYes - sent).count();
        phases.push_back(phase);
        state.SetIterationTime(phase);
    }
    // Each packet: 67 bytes from the logger and a 3-byte answer. The median shows what the
    // program does; the spread shows what other work on the machine did to the timing.
    std::sort(phases.begin(), phases.end());
    const double limit = packets * (67.0 + 3.0) / 1920.0;
    const double median = phases[phases.size() / 2];
    state.counters["packets"] = packets;
    state.counters["limit_s"] = limit;
    state.counters["median_s"] = median;
    state.counters["over_limit_pct"] = (median / limit - 1.0) * 100.0;
    state.counters["best_pct"] = (phases.front() / limit - 1.0) * 100.0;
    state.counters["worst_pct"] = (phases.back() / limit - 1.0) * 100.0;
    state.counters["command_s"] = whole;
    state.counters["ok"] = allOk ? 1 : 0;

    delete frmMain;
    frmMain = nullptr;
    sim.stop();
    TfrmMain::PortListForTests.reset();
    TfrmErr::AnswerForTests = {};
    platform::DialogSeam::StopRecording();
    platform::ResetFolderOverrides();
    FinalizeMainGlobals();
}

}  // namespace

BENCHMARK(BM_DownloadPaced16KiB)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
