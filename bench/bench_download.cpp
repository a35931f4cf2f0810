// "Download" of a 16 KiB memory from the simulated logger paced at 19200 baud, against the
// line-rate limit: every byte on the wire, both ways, at 1,920 bytes a second. The packet
// phase runs from the logger receiving 'D' to it receiving the last 'y'; the command as a
// whole adds the fixed pauses of the port hand-over and the 3 s of silence that end a transfer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "MemoryImageBuilder.h"
#include "Simulator.h"
#include "UErr.h"
#include "UMain.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "korvane_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    return *app;
}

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
    double phase = 0, whole = 0;
    for (auto _ : state) {
        sim.clearLog();
        const auto start = std::chrono::steady_clock::now();
        frmMain->Run(&TfrmMain::btnDataLoggerClick);
        whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        loggersim::Clock::time_point sent{}, lastYes{};
        for (const auto& f : sim.receivedFrames()) {
            if (f.kind != loggersim::ReceivedFrame::Kind::Command) continue;
            if (f.letter == 'D') sent = f.time;
            if (f.letter == 'y') lastYes = f.time;
        }
        phase = std::chrono::duration<double>(lastYes - sent).count();
        state.SetIterationTime(phase);
    }
    // Each packet: 67 bytes from the logger and a 3-byte answer.
    const double limit = packets * (67.0 + 3.0) / 1920.0;
    state.counters["packets"] = packets;
    state.counters["phase_s"] = phase;
    state.counters["limit_s"] = limit;
    state.counters["over_limit_pct"] = (phase / limit - 1.0) * 100.0;
    state.counters["command_s"] = whole;
    state.counters["ok"] = DataUnsaved == 1 ? 1 : 0;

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

BENCHMARK(BM_DownloadPaced16KiB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
