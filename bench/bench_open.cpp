// File > Open of a 1,000,000-line text file until its chart shows, next to a minimal window
// (Qt and QCustomPlot alone) that reads the same recording and shows the same two curves:
// time, memory kept and the peak of memory while opening, in the same run, in every locale
// the program runs in (the process really switched to it). Memory kept is counted twice: as
// the allocator holds it in use, and as a look from outside the process sees it (freed
// memory the allocator keeps included). Also a graph file of the same recording, with the
// peak of memory its opening takes.
#include <benchmark/benchmark.h>

#include <qcustomplot.h>

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <memory>

#include "BenchSupport.h"
#include "PlainTextReader.h"
#include "UGraph.h"
#include "UMain.h"
#include "core/DataTextFile.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Folders.h"

using namespace benchsupport;

namespace {

constexpr int kLines = 1000000;
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The longest stretch without a turn of the event loop while it runs.
class GapWatch {
public:
    GapWatch()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Turn(); });
        last_ = Clock::now();
        timer_.start();
    }
    double Stop()
    {
        Turn();
        timer_.stop();
        return longest_;
    }

private:
    void Turn()
    {
        const auto now = Clock::now();
        longest_ = std::max(longest_, Ms(now - last_));
        last_ = now;
    }
    QTimer timer_;
    Clock::time_point last_;
    double longest_ = 0.0;
};

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Writes a recording of n points with the program's own writer, in the conversions' locale.
void WriteRecording(const QString& path, int n)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    const TDateTime start = conv::EncodeDateTime(2026, 1, 1, 0, 0, 0);
    textfile::WriteSource src;
    src.time = [&](int i) { return start + i * (10.0 / 86400); };
    src.value = [](int s, int i) { return s == 0 ? 40.0f + float(i % 500) * 0.1f : -5.0f + float(i % 300) * 0.1f; };
    textfile::WritePoints(f, textfile::Range{1, n}, '\t', src);
}

// A main window in a folder of its own, as the program runs.
class Sandbox {
public:
    explicit Sandbox(const char* locale = "en_GB.UTF-8")
    {
        App();
        localeFound_ = SetProcessLocale(locale);
        QDir(dir_.path()).mkpath(QStringLiteral("prog"));
        platform::SetProgramFolderForTests(dir_.filePath(QStringLiteral("prog")) + QLatin1Char('/'));
        platform::SetDocumentsFolderForTests(dir_.path());
        platform::DialogSeam::StartRecording();
        platform::FileDialogSeam::StartRecording();
        InitializeMainGlobals();
        TfrmMain::PortListForTests = QStringList();
        main_ = std::make_unique<TfrmMain>();
        frmMain = main_.get();
        main_->resize(1200, 800);
        main_->show();
        Settle();
    }
    ~Sandbox()
    {
        main_.reset();
        frmMain = nullptr;
        Settle();
        TfrmMain::PortListForTests.reset();
        platform::FileDialogSeam::StopRecording();
        platform::DialogSeam::StopRecording();
        platform::ResetFolderOverrides();
        FinalizeMainGlobals();
        SetProcessLocale("C.UTF-8");
        conv::ResetFormatLocale();
    }

    bool LocaleFound() const { return localeFound_; }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QString WriteText(const QString& name, int n) const
    {
        WriteRecording(Path(name), n);
        return Path(name);
    }

    TfrmGraph* Open(const QString& path)
    {
        platform::FileDialogSeam::QueueFileName(path);
        main_->OpenSingleDataFile();
        Settle();
        return frmGraph;
    }

    static void Close(TfrmGraph* window)
    {
        if (!window)
            return;
        delete window->parentWidget();  // the MDI frame, and the window with it
        frmGraph = nullptr;
        Settle();
    }

    TfrmMain& Main() { return *main_; }

private:
    bool localeFound_ = false;
    QTemporaryDir dir_;
    std::unique_ptr<TfrmMain> main_;
};

// The minimal window: the file read by the plain reader straight into QCustomPlot's cells.
std::unique_ptr<QCustomPlot> MinimalOpen(const QString& path)
{
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(1200, 700);
    QVector<QCPGraphData> first, second;
    {
        const std::string bytes = plain::ReadAll(path.toLocal8Bit().constData());
        const qsizetype lines = qsizetype(std::count(bytes.begin(), bytes.end(), '\n'));
        first.reserve(lines);
        second.reserve(lines);
        plain::Read(bytes, [&](double x, float a, float b) {
            const double key = (x - 25569.0) * 86400.0;
            first.append(QCPGraphData(key, a));
            second.append(QCPGraphData(key, b));
        });
    }
    QCPGraph* g0 = plot->addGraph();
    QCPGraph* g1 = plot->addGraph(plot->xAxis, plot->yAxis2);
    g0->setPen(QPen(Qt::red));
    g1->setPen(QPen(Qt::blue));
    g0->data()->set(first, true);
    g1->data()->set(second, true);
    // Let go of the vectors without clear(): on a vector the graph shares, clear() allocates
    // a fresh one of the same capacity.
    first = {};
    second = {};
    plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerDateTime>::create());
    plot->yAxis2->setVisible(true);
    plot->rescaleAxes();
    plot->show();
    plot->replot();
    Settle();
    return plot;
}

// The program opens the file its writer wrote in the locale; the minimal window, which knows
// one layout only, reads the same recording as written in en_GB ("dd/MM/yyyy HH:mm:ss").
void BM_OpenTextFileVsMinimalWindow(benchmark::State& state, const char* locale)
{
    QTemporaryDir referenceDir;
    const QString reference = referenceDir.filePath(QStringLiteral("plain.txt"));
    SetProcessLocale("en_GB.UTF-8");
    WriteRecording(reference, kLines);
    Sandbox box(locale);
    if (!box.LocaleFound()) {
        state.SkipWithError("the C library lacks this locale (scripts/deps.sh test generates it)");
        return;
    }
    // The first open saves the chart style the later ones start from, as on a first run.
    Sandbox::Close(box.Open(box.WriteText(QStringLiteral("small.txt"), 10)));
    const QString path = box.WriteText(QStringLiteral("big.txt"), kLines);

    std::vector<double> programMs, minimalMs, programKept, minimalKept, programPeak, minimalPeak, gaps, replots;
    std::vector<double> programSeen, minimalSeen, timeRatios;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            Settle();
            std::int64_t before = Resident();
            ResetPeak();
            GapWatch watch;
            auto t0 = Clock::now();
            TfrmGraph* window = box.Open(path);
            programMs.push_back(Ms(Clock::now() - t0));
            gaps.push_back(watch.Stop());
            programSeen.push_back(MiB(ResidentAsSeen() - before));
            programKept.push_back(MiB(Resident() - before));
            programPeak.push_back(MiB(PeakResident() - before));
            if (!window || window->PESGraph1->Points() != kLines) {
                state.SkipWithError("the file did not open");
                return;
            }
            replots.push_back(window->PESGraph1->FullReplotCount());
            Sandbox::Close(window);

            before = Resident();
            ResetPeak();
            t0 = Clock::now();
            std::unique_ptr<QCustomPlot> plot = MinimalOpen(reference);
            minimalMs.push_back(Ms(Clock::now() - t0));
            timeRatios.push_back(programMs.back() / minimalMs.back());
            minimalSeen.push_back(MiB(ResidentAsSeen() - before));
            minimalKept.push_back(MiB(Resident() - before));
            minimalPeak.push_back(MiB(PeakResident() - before));
            plot.reset();
            Settle();
        }
    }
    state.counters["program_ms"] = Median(programMs);
    state.counters["minimal_ms"] = Median(minimalMs);
    // Of each round's pair, run back to back under the same load from the rest of the machine.
    state.counters["time_ratio"] = Median(timeRatios);
    state.counters["program_kept_MiB"] = Median(programKept);
    state.counters["minimal_kept_MiB"] = Median(minimalKept);
    state.counters["kept_ratio"] = Median(programKept) / Median(minimalKept);
    state.counters["program_seen_MiB"] = Median(programSeen);
    state.counters["minimal_seen_MiB"] = Median(minimalSeen);
    state.counters["seen_ratio"] = Median(programSeen) / Median(minimalSeen);
    state.counters["program_peak_MiB"] = Median(programPeak);
    state.counters["minimal_peak_MiB"] = Median(minimalPeak);
    state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
    state.counters["full_replots"] = Median(replots);
}
KORVANE_IN_EVERY_LOCALE(BM_OpenTextFileVsMinimalWindow, 1);

// The hostile case: 30 million lines of two tabs and a digit, each a point with no time
// and one value. The peak of memory while opening, next to what the chart keeps. (Lines of
// two tabs alone hold nothing, and such a file is not opened.)
void BM_OpenSparseTextFile30M(benchmark::State& state)
{
    constexpr int n = 30 * kLines;
    Sandbox box;
    Sandbox::Close(box.Open(box.WriteText(QStringLiteral("small.txt"), 10)));
    const QString path = box.Path(QStringLiteral("sparse.txt"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray block = QByteArray("\t1\t\r\n").repeated(1 << 16);
        for (int written = 0; written < n; written += 1 << 16)
            f.write(block);
    }
    std::vector<double> ms, kept, peak;
    for (auto _ : state) {
        Settle();
        const std::int64_t before = Resident();
        ResetPeak();
        const auto t0 = Clock::now();
        TfrmGraph* window = box.Open(path);
        ms.push_back(Ms(Clock::now() - t0));
        kept.push_back(MiB(Resident() - before));
        peak.push_back(MiB(PeakResident() - before));
        if (!window || window->PESGraph1->Points() < n) {
            state.SkipWithError("the file did not open");
            return;
        }
        Sandbox::Close(window);
    }
    state.counters["file_MiB"] = MiB(QFileInfo(path).size());
    state.counters["open_ms"] = Median(ms);
    state.counters["kept_MiB"] = Median(kept);
    state.counters["peak_MiB"] = Median(peak);
    state.counters["peak_per_kept"] = Median(peak) / Median(kept);
}
BENCHMARK(BM_OpenSparseTextFile30M)->Unit(benchmark::kMillisecond)->Iterations(1);

// A file of 200 MB whose lines hold a time alone: no line stores a point. The peak of
// memory while it is read, and the longest stretch without events. Run it alone under
// /usr/bin/time -v for the peak seen from outside.
void BM_OpenTimeOnlyTextFile200MB(benchmark::State& state)
{
    Sandbox box;
    Sandbox::Close(box.Open(box.WriteText(QStringLiteral("small.txt"), 10)));
    const QString path = box.Path(QStringLiteral("times.txt"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const TDateTime start = conv::EncodeDateTime(2026, 1, 1, 0, 0, 0);
        QByteArray block;
        for (int i = 0; i < 4096; ++i) {
            const QByteArray line = textfile::FormatLine(start + i * (10.0 / 86400), 40.0, 20.0, '\t');
            block += line.left(line.indexOf('\t') + 1) + "\r\n";  // the time and its separator
        }
        while (f.size() < 200LL * 1000 * 1000)
            f.write(block);
    }
    std::vector<double> ms, peak, gaps;
    for (auto _ : state) {
        Settle();
        const std::int64_t before = Resident();
        ResetPeak();
        GapWatch watch;
        const auto t0 = Clock::now();
        TfrmGraph* window = box.Open(path);
        ms.push_back(Ms(Clock::now() - t0));
        gaps.push_back(watch.Stop());
        peak.push_back(MiB(PeakResident() - before));
        Sandbox::Close(window);
    }
    state.counters["file_MiB"] = MiB(QFileInfo(path).size());
    state.counters["open_ms"] = Median(ms);
    state.counters["peak_MiB"] = Median(peak);
    state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
}
BENCHMARK(BM_OpenTimeOnlyTextFile200MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// A graph file of n points: its size, and the memory its opening takes at its peak and
// keeps, next to the cells it yields (12 bytes a point and subset).
void BM_OpenGraphFile(benchmark::State& state)
{
    const int n = int(state.range(0));
    Sandbox box;
    Sandbox::Close(box.Open(box.WriteText(QStringLiteral("small.txt"), 10)));
    const QString ghf = box.Path(QStringLiteral("big.ghf"));
    {
        TfrmGraph* window = box.Open(box.WriteText(QStringLiteral("small.txt"), 10));
        PESGraph& g = *window->PESGraph1;
        g.SetPoints(n);
        std::vector<double> x(size_t(2) * size_t(n));
        std::vector<float> y(size_t(2) * size_t(n));
        for (size_t i = 0; i < size_t(n); ++i) {
            x[2 * i] = x[2 * i + 1] = 46000.0 + double(i) * (10.0 / 86400);
            y[2 * i] = 40.0f + float(i % 500) * 0.1f;
            y[2 * i + 1] = -5.0f + float(i % 300) * 0.1f;
        }
        g.SetAllX(x.data(), x.size());
        g.SetAllY(y.data(), y.size());
        box.Main().SaveGraphFile(&g, ghf);
        Sandbox::Close(window);
    }
    std::vector<double> ms, kept, peak, gaps, saveMs, saveGaps;
    for (auto _ : state) {
        Settle();
        const std::int64_t before = Resident();
        ResetPeak();
        GapWatch watch;
        const auto t0 = Clock::now();
        TfrmGraph* window = box.Open(ghf);
        ms.push_back(Ms(Clock::now() - t0));
        gaps.push_back(watch.Stop());
        kept.push_back(MiB(Resident() - before));
        peak.push_back(MiB(PeakResident() - before));
        if (!window || window->PESGraph1->Points() != n) {
            state.SkipWithError("the graph file did not open");
            return;
        }
        // Saved again under another name, as File > Save does it.
        GapWatch saveWatch;
        const auto t1 = Clock::now();
        box.Main().SaveGraphFile(window->PESGraph1, box.Path(QStringLiteral("again.ghf")));
        saveMs.push_back(Ms(Clock::now() - t1));
        saveGaps.push_back(saveWatch.Stop());
        Sandbox::Close(window);
    }
    const double cells = MiB(std::int64_t(n) * 2 * (8 + 4));
    state.counters["file_MiB"] = MiB(QFileInfo(ghf).size());
    state.counters["cells_MiB"] = cells;
    state.counters["open_ms"] = Median(ms);
    state.counters["kept_MiB"] = Median(kept);
    state.counters["peak_MiB"] = Median(peak);
    state.counters["peak_per_kept"] = Median(peak) / Median(kept);
    // The longest stretch without events, over every round, while opening and while saving.
    state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
    state.counters["save_ms"] = Median(saveMs);
    state.counters["save_longest_gap_ms"] = *std::max_element(saveGaps.begin(), saveGaps.end());
}
BENCHMARK(BM_OpenGraphFile)->Arg(kLines)->Arg(16 * kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
