// Memory for opening a collection file through the Open command: a file as large as a logger
// memory can be (16 MiB, every byte in sets; in 15 sets and in one), and a sparse 1.5 GiB file that must be refused
// before it is read. Counters: the peak resident memory the command added (peak_MB), what
// stays in use afterwards (kept_MB), both against the file's size (file_MB).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "UMain.h"
#include "core/MemoryImage.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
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

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
double StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(line.find(':') + 1));
    return 0;
}

// Starts a new peak: the kernel sets the high-water mark back to the present size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

QByteArray FullImage(long long size, int sets = 15) {
    QByteArray img(size, '\0');
    const long long perSet = (size - 320) / sets / 4 * 4;
    long long end = 320;
    for (int k = 0; k < sets; ++k) {
        char* e = img.data() + 16 + 16 * k;
        e[2] = 44;
        e[4] = 26, e[5] = 3, e[6] = 14, e[7] = 9, e[8] = 30, e[9] = 15;
        end += perSet;
        for (int b = 0; b < 4; ++b) e[12 + b] = char(end >> (8 * b));
    }
    for (long long i = 320; i + 4 <= size; i += 4) img[i] = char(i >> 2), img[i + 1] = 2;
    return img;
}

void OpenCollection(benchmark::State& state, const std::function<QString(const QString& folder)>& makeFile) {
    App();
    QTemporaryDir home;
    platform::SetDocumentsFolderForTests(home.path());
    platform::SetProgramFolderForTests(home.path() + "/program/");
    QDir().mkpath(home.path() + "/program");
    platform::DialogSeam::StartRecording();
    platform::FileDialogSeam::StartRecording();
    InitializeMainGlobals();
    TfrmMain::PortListForTests = QStringList();
    frmMain = new TfrmMain();
    frmMain->CreateLoggerGraphWindow();
    const QString path = makeFile(home.path());
    const double fileMb = double(QFile(path).size()) / (1 << 20);

    double peak = 0, kept = 0;
    for (auto _ : state) {
        const double before = StatusKb("VmRSS");
        ResetPeak();
        platform::FileDialogSeam::QueueFileName(path);
        frmMain->OpenDataSetCollection();
        peak = (StatusKb("VmHWM") - before) / 1024;
        kept = (StatusKb("VmRSS") - before) / 1024;
    }
    state.counters["file_MB"] = fileMb;
    state.counters["peak_MB"] = peak;
    state.counters["kept_MB"] = kept;
    state.counters["sets"] = double(DataSets.SetCount());

    delete frmMain;
    frmMain = nullptr;
    FinalizeMainGlobals();
    platform::FileDialogSeam::StopRecording();
    platform::DialogSeam::StopRecording();
    platform::ResetFolderOverrides();
}

void BM_OpenCollectionOfTheLargestMemory(benchmark::State& state) {
    OpenCollection(state, [](const QString& folder) {
        const QString path = folder + "/largest.718";
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(FullImage(memimage::MaxImageSize));
        return path;
    });
}

// One set of four million points: the shown set is the whole memory.
void BM_OpenCollectionOfTheLargestMemoryAsOneSet(benchmark::State& state) {
    OpenCollection(state, [](const QString& folder) {
        const QString path = folder + "/one.718";
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(FullImage(memimage::MaxImageSize, 1));
        return path;
    });
}

void BM_RefuseASparse1_5GiBCollection(benchmark::State& state) {
    OpenCollection(state, [](const QString& folder) {
        const QString path = folder + "/huge.718";
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(FullImage(4096));
        f.close();
        QFile::resize(path, 1536LL << 20);
        return path;
    });
}

}  // namespace

BENCHMARK(BM_OpenCollectionOfTheLargestMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenCollectionOfTheLargestMemoryAsOneSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefuseASparse1_5GiBCollection)->Unit(benchmark::kMillisecond)->Iterations(3);
