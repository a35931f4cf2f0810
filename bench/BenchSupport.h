// Pieces the Qt benchmarks share: the one application object, medians, and the memory of
// the process as the kernel counts it.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Conversions.h"

namespace benchsupport {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "korvane_bench";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing Qt down among the other statics at exit is not safe.
    return *new QApplication(argc, argv);
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double MiB(std::int64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

// Resident memory now, in bytes. Freed memory the allocator still holds is given back
// first, so that what is counted is what is in use.
inline std::int64_t Resident()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * std::int64_t(sysconf(_SC_PAGESIZE));
}

// Resident memory now as a look from outside the process sees it (top, ps, /proc/<pid>):
// freed memory the allocator still holds counts.
inline std::int64_t ResidentAsSeen()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * std::int64_t(sysconf(_SC_PAGESIZE));
}

// Puts the process in a locale as a desktop set to it does: the C library's (QCoreApplication
// sets it from LANG) and the one the conversions use. False when the C library lacks it.
inline bool SetProcessLocale(const char* name)
{
    const bool ok = std::setlocale(LC_ALL, name) != nullptr;
    const QString base = QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0);
    conv::SetFormatLocale(base == QLatin1String("C") ? QLocale::c() : QLocale(base));
    return ok;
}

// Switches the process to the locale for one benchmark and back to C afterwards.
class InLocale {
public:
    InLocale(benchmark::State& state, const char* name)
    {
        ok_ = SetProcessLocale(name);
        if (!ok_)
            state.SkipWithError("the C library lacks this locale (scripts/deps.sh test generates it)");
    }
    ~InLocale()
    {
        SetProcessLocale("C.UTF-8");
        conv::ResetFormatLocale();
    }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// The peak of resident memory since the last ResetPeak(), in bytes.
inline std::int64_t PeakResident()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            std::int64_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace benchsupport

// Benchmarks of every locale; a locale the C library lacks is an error, not a skip.
#define KORVANE_IN_EVERY_LOCALE(bm, iterations)                                                  \
    BENCHMARK_CAPTURE(bm, C, "C.UTF-8")->Unit(benchmark::kMillisecond)->Iterations(iterations);         \
    BENCHMARK_CAPTURE(bm, en_US, "en_US.UTF-8")->Unit(benchmark::kMillisecond)->Iterations(iterations); \
    BENCHMARK_CAPTURE(bm, de_DE, "de_DE.UTF-8")->Unit(benchmark::kMillisecond)->Iterations(iterations); \
    BENCHMARK_CAPTURE(bm, fr_FR, "fr_FR.UTF-8")->Unit(benchmark::kMillisecond)->Iterations(iterations); \
    BENCHMARK_CAPTURE(bm, en_GB, "en_GB.UTF-8")->Unit(benchmark::kMillisecond)->Iterations(iterations)
