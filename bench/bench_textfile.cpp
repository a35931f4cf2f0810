// Writing and reading a text file of 1,000,000 points, with the event pacing the forms use,
// in every locale the program runs in (the process really switched to it).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "PlainTextReader.h"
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

void BM_WriteTextFile(benchmark::State& state, const char* locale)
{
    benchsupport::InLocale in(state, locale);
    if (!in.ok())
        return;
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
KORVANE_IN_EVERY_LOCALE(BM_WriteTextFile, 1);

void BM_ReadTextFile(benchmark::State& state, const char* locale)
{
    benchsupport::InLocale in(state, locale);
    if (!in.ok())
        return;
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
        textfile::EventPacer pacer(Millis, 20, textfile::FileLoopClockStride);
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
        const int n = textfile::ReadPoints(file, '\t', sink, e.dayMonth);
        gaps.Pause();
        file.close();
        if (n != kLines || e.points != kLines)
            state.SkipWithError("wrong line count");
    }
    state.counters["lines"] = kLines;
    state.counters["event_pauses"] = pauses / static_cast<double>(state.iterations());
    state.counters["longest_gap_ms"] = double(gaps.longest);
}
KORVANE_IN_EVERY_LOCALE(BM_ReadTextFile, 1);

// ---- the program's reader next to a plain one, in the same run ----

int PlainRead(const char* path, Series& back)
{
    int k = 0;
    return plain::Read(plain::ReadAll(path), [&](double x, float a, float b) {
        if (k >= kLines)
            return;
        back.x[size_t(k)] = x;
        back.first[size_t(k)] = a;
        back.second[size_t(k)] = b;
        ++k;
    });
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The program reads the file its writer wrote in writtenIn, in the locale; the plain reader,
// which knows one layout only, reads the same recording as written in en_GB
// ("dd/MM/yyyy HH:mm:ss").
void ReadVsPlainReader(benchmark::State& state, const char* writtenIn, const char* locale)
{
    const Series& d = Data();
    int pauses = 0;
    Gaps gaps;
    QTemporaryFile reference;
    {
        benchsupport::InLocale british(state, "en_GB.UTF-8");
        reference.open();
        WriteFile(reference, d, pauses, gaps);
        reference.close();
    }
    QTemporaryFile file;
    {
        benchsupport::InLocale writer(state, writtenIn);
        if (!writer.ok())
            return;
        file.open();
        WriteFile(file, d, pauses, gaps);
        file.close();
    }
    benchsupport::InLocale in(state, locale);
    if (!in.ok())
        return;
    Series back;
    back.x.resize(kLines);
    back.first.resize(kLines);
    back.second.resize(kLines);
    std::vector<double> program, plain, ratios;
    const QByteArray path = reference.fileName().toLocal8Bit();
    int round = 0;
    for (auto _ : state) {
        const auto programRound = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            file.open();
            textfile::EventPacer pacer(Millis, 20, textfile::FileLoopClockStride);
            const auto paced = [&](int) { return pacer.Due() || true; };
            textfile::PointReader reader('\t');
            const textfile::Extent e = reader.Count(file, paced);
            textfile::ReadSink sink;
            sink.setTime = [&](int k, TDateTime x) { back.x[static_cast<size_t>(k)] = x; };
            sink.setValues = [&](int k, float a, float b) {
                back.first[static_cast<size_t>(k)] = a;
                back.second[static_cast<size_t>(k)] = b;
            };
            sink.keepGoing = paced;
            const int n = reader.Read(sink);
            file.close();
            program.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (n != kLines || e.points != kLines || back.x[kLines - 1] != d.x[kLines - 1])
                state.SkipWithError("the program's reader read something else");
        };
        const auto plainRound = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            const int m = PlainRead(path.constData(), back);
            plain.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (m != kLines || std::abs(back.x[kLines - 1] - d.x[kLines - 1]) > 1e-6)
                state.SkipWithError("the plain reader read something else");
        };
        // Turn about, so that neither always runs on the other's warm caches.
        if (round++ % 2 == 0) {
            programRound();
            plainRound();
        } else {
            plainRound();
            programRound();
        }
        ratios.push_back(program.back() / plain.back());
    }
    state.counters["program_ms"] = Median(program);
    state.counters["plain_ms"] = Median(plain);
    // Each round's two readings ran back to back, under the same load from the rest of the
    // machine: the median of their ratios is the steadier figure where that load changes.
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_of_medians"] = Median(program) / Median(plain);
}

void BM_ReadTextFileVsPlainReader(benchmark::State& state, const char* locale)
{
    ReadVsPlainReader(state, locale, locale);
}
KORVANE_IN_EVERY_LOCALE(BM_ReadTextFileVsPlainReader, 15);

// A file written on a desktop set up otherwise: its dates and numbers take the other
// desktops' forms (the C locale's month names in en_US, dates with '.' or '/' and the other
// decimal separator elsewhere).
void BM_ReadOtherDesktopsTextFileVsPlainReader(benchmark::State& state, const char* locale)
{
    static const std::pair<std::string_view, const char*> writers[] = {
        {"C.UTF-8", "de_DE.UTF-8"},     {"en_US.UTF-8", "C.UTF-8"},     {"en_GB.UTF-8", "de_DE.UTF-8"},
        {"de_DE.UTF-8", "en_GB.UTF-8"}, {"fr_FR.UTF-8", "en_GB.UTF-8"},
    };
    const char* writtenIn = "C.UTF-8";
    for (const auto& [reader, writer] : writers)
        if (reader == locale)
            writtenIn = writer;
    ReadVsPlainReader(state, writtenIn, locale);
}
KORVANE_IN_EVERY_LOCALE(BM_ReadOtherDesktopsTextFileVsPlainReader, 15);

// A file written in the other order of day and month than this desktop's: read in the order
// it shows (its first twelve days before a day above 12 settles it).
void BM_ReadOtherOrderTextFileVsPlainReader(benchmark::State& state, const char* writtenIn, const char* locale)
{
    ReadVsPlainReader(state, writtenIn, locale);
}
BENCHMARK_CAPTURE(BM_ReadOtherOrderTextFileVsPlainReader, en_US_in_de_DE, "en_US.UTF-8", "de_DE.UTF-8")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK_CAPTURE(BM_ReadOtherOrderTextFileVsPlainReader, en_GB_in_en_US, "en_GB.UTF-8", "en_US.UTF-8")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

}  // namespace
