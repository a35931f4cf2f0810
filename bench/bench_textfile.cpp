// Writing and reading a text file of 1,000,000 points, with the event pacing the forms use.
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

// ---- the program's reader next to a plain one, in the same run ----

// Days from 1899-12-30 for a civil date.
double Days(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return double(era * 146097 + doe - 719468 + 25569);
}

// What a minimal program would do with these lines: the whole file in memory, fields cut
// at the known positions of "dd/MM/yyyy hh:mm:ss<TAB>value<TAB>value", std::from_chars for
// every number, no locale, no quotes, no checks beyond the conversions' own.
int PlainRead(const char* path, Series& back)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return 0;
    std::string bytes;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    bytes.resize(got);
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    int k = 0;
    const auto number = [](const char* a, const char* b) {
        int v = 0;
        std::from_chars(a, b, v);
        return v;
    };
    while (p < end && k < kLines) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = nl ? nl : end;
        if (lineEnd - p >= 21) {
            const double day = Days(number(p + 6, p + 10), number(p + 3, p + 5), number(p, p + 2));
            const int sec = (number(p + 11, p + 13) * 60 + number(p + 14, p + 16)) * 60 + number(p + 17, p + 19);
            back.x[size_t(k)] = day + sec / 86400.0;
            const char* v = p + 20;
            const auto r1 = std::from_chars(v, lineEnd, back.first[size_t(k)]);
            std::from_chars(r1.ptr + 1, lineEnd, back.second[size_t(k)]);
            ++k;
        }
        p = lineEnd + 1;
    }
    return k;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_ReadTextFileVsPlainReader(benchmark::State& state)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    const Series& d = Data();
    QTemporaryFile file;
    file.open();
    int pauses = 0;
    Gaps gaps;
    WriteFile(file, d, pauses, gaps);
    file.close();
    Series back;
    back.x.resize(kLines);
    back.first.resize(kLines);
    back.second.resize(kLines);
    std::vector<double> program, plain;
    const QByteArray path = file.fileName().toLocal8Bit();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        file.open();
        textfile::EventPacer pacer(Millis, 20, textfile::FileLoopClockStride);
        const auto paced = [&](int) { return pacer.Due() || true; };
        const textfile::Extent e = textfile::CountPoints(file, '\t', paced);
        file.seek(0);
        textfile::ReadSink sink;
        sink.setTime = [&](int k, TDateTime x) { back.x[static_cast<size_t>(k)] = x; };
        sink.setValues = [&](int k, float a, float b) {
            back.first[static_cast<size_t>(k)] = a;
            back.second[static_cast<size_t>(k)] = b;
        };
        sink.keepGoing = paced;
        const int n = textfile::ReadPoints(file, '\t', sink);
        file.close();
        program.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (n != kLines || e.points != kLines || back.x[kLines - 1] != d.x[kLines - 1])
            state.SkipWithError("the program's reader read something else");

        t0 = std::chrono::steady_clock::now();
        const int m = PlainRead(path.constData(), back);
        plain.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (m != kLines || std::abs(back.x[kLines - 1] - d.x[kLines - 1]) > 1e-6)
            state.SkipWithError("the plain reader read something else");
    }
    state.counters["program_ms"] = Median(program);
    state.counters["plain_ms"] = Median(plain);
    state.counters["ratio"] = Median(program) / Median(plain);
}
BENCHMARK(BM_ReadTextFileVsPlainReader)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
