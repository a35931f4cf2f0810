// Writing and reading a text file of 1,000,000 points, with the event pacing the forms use.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryFile>
#include <algorithm>
#include <vector>

#include "core/DataTextFile.h"

namespace {

constexpr int kLines = 1000000;

struct Series {
    std::vector<double> x;
    std::vector<float> first, second;
};

const Series& Data()
{
    static const Series s = [] {
        Series d;
        const TDateTime start = conv::EncodeDateTime(2026, 1, 1, 0, 0, 0);
        for (int i = 0; i < kLines; ++i) {
            d.x.push_back(start + i * (10.0 / 86400));
            d.first.push_back(40.0f + static_cast<float>(i % 500) * 0.1f);
            d.second.push_back(-5.0f + static_cast<float>(i % 300) * 0.1f);
        }
        return d;
    }();
    return s;
}

std::int64_t Millis()
{
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t.elapsed();
}

// Longest stretch without a chance to process events, in milliseconds.
struct Gaps {
    std::int64_t last = Millis();
    std::int64_t longest = 0;
    void Pause()
    {
        const std::int64_t now = Millis();
        longest = std::max(longest, now - last);
        last = now;
    }
};

void WriteFile(QIODevice& out, const Series& d, int& pauses, Gaps& gaps)
{
    textfile::EventPacer pacer(Millis, 20);
    textfile::WriteSource src;
    src.time = [&](int i) { return d.x[static_cast<size_t>(i)]; };
    src.value = [&](int subset, int i) { return subset == 0 ? d.first[static_cast<size_t>(i)] : d.second[static_cast<size_t>(i)]; };
    src.keepGoing = [&](int) {
        if (pacer.Due()) {
            ++pauses;  // where the form processes its events
            gaps.Pause();
        }
        return true;
    };
    textfile::WritePoints(out, textfile::Range{1, kLines}, '\t', src);
    gaps.Pause();
}

void BM_WriteTextFile(benchmark::State& state)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    const Series& d = Data();
    int pauses = 0;
    Gaps gaps;
    for (auto _ : state) {
        QTemporaryFile file;
        file.open();
        gaps.last = Millis();
        WriteFile(file, d, pauses, gaps);
        file.close();
    }
    state.counters["lines"] = kLines;
    state.counters["longest_gap_ms"] = double(gaps.longest);
    state.counters["event_pauses"] = pauses / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WriteTextFile)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadTextFile(benchmark::State& state)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    const Series& d = Data();
    QTemporaryFile file;
    file.open();
    int pauses = 0;
    Gaps gaps;
    WriteFile(file, d, pauses, gaps);
    file.close();
    gaps = Gaps{};
    Series back;
    back.x.resize(kLines);
    back.first.resize(kLines);
    back.second.resize(kLines);
    pauses = 0;
    for (auto _ : state) {
        file.open();
        gaps.last = Millis();
        textfile::EventPacer pacer(Millis, 20);
        const textfile::Extent e = textfile::CountPoints(file, '\t', [&](int) {
            if (pacer.Due()) {
                ++pauses;
                gaps.Pause();
            }
            return true;
        });
        file.seek(0);
        textfile::ReadSink sink;
        sink.setTime = [&](int k, TDateTime x) { back.x[static_cast<size_t>(k)] = x; };
        sink.setValues = [&](int k, float a, float b) {
            back.first[static_cast<size_t>(k)] = a;
            back.second[static_cast<size_t>(k)] = b;
        };
        sink.keepGoing = [&](int) {
            if (pacer.Due()) {
                ++pauses;
                gaps.Pause();
            }
            return true;
        };
        const int n = textfile::ReadPoints(file, '\t', sink);
        gaps.Pause();
        file.close();
        if (n != kLines || e.points != kLines)
            state.SkipWithError("wrong line count");
    }
    state.counters["lines"] = kLines;
    state.counters["event_pauses"] = pauses / static_cast<double>(state.iterations());
    state.counters["longest_gap_ms"] = double(gaps.longest);
}
BENCHMARK(BM_ReadTextFile)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
