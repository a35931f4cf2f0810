// The text-file reader on arbitrary input: no crash, every value it stores is either a
// number it read or the null value 9999.0, and the one-reading path that File > Open takes
// counts and stores exactly what the plain two passes do.
#include <QBuffer>
#include <QLocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "core/DataTextFile.h"

namespace {

bool Acceptable(float v)
{
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

struct Stored {
    int point;
    double time;
    float first, second;
    bool operator==(const Stored&) const = default;
};

// Every call a reading makes, in order.
std::vector<Stored> Record(const std::function<int(const textfile::ReadSink&)>& read)
{
    std::vector<Stored> calls;
    textfile::ReadSink sink;
    sink.setTime = [&](int k, TDateTime x) { calls.push_back({k, x, 0.0f, 0.0f}); };
    sink.setValues = [&](int k, float a, float b) { calls.push_back({k, -1.0, a, b}); };
    read(sink);
    return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the locale and the separator. Each locale is looked up by name
    // once and set only when it changes, so that an input pays for reading alone.
    static const QLocale locales[2] = {QLocale(QStringLiteral("en_GB")), QLocale(QStringLiteral("de_DE"))};
    static int current = -1;
    const int pick = data[0] & 1;
    if (pick != current) {
        conv::SetFormatLocale(locales[pick]);
        current = pick;
    }
    const char sep = (data[0] & 2) ? textfile::Comma : textfile::Tab;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    QBuffer counting(&bytes);
    counting.open(QIODevice::ReadOnly);
    const textfile::Extent extent = textfile::CountPoints(counting, sep);

    QBuffer reading(&bytes);
    reading.open(QIODevice::ReadOnly);
    int highest = -1;
    textfile::ReadSink sink;
    sink.setTime = [&](int k, TDateTime x) {
        if (!std::isfinite(x))
            std::abort();
        highest = std::max(highest, k);
    };
    sink.setValues = [&](int k, float a, float b) {
        if (!Acceptable(a) || !Acceptable(b))
            std::abort();
        highest = std::max(highest, k);
    };
    const int stored = textfile::ReadPoints(reading, sep, sink);
    // The chart is sized from the count: nothing may land beyond it.
    if (stored > extent.points || highest >= std::max(extent.points, 1) + 1)
        std::abort();

    QBuffer again(&bytes);
    again.open(QIODevice::ReadOnly);
    textfile::PointReader once(sep);
    const textfile::Extent onceExtent = once.Count(again);
    if (onceExtent.points != extent.points || onceExtent.firstTime != extent.firstTime ||
        onceExtent.secondTime != extent.secondTime)
        std::abort();
    QBuffer twice(&bytes);
    twice.open(QIODevice::ReadOnly);
    if (Record([&](const textfile::ReadSink& s) { return once.Read(s); }) !=
        Record([&](const textfile::ReadSink& s) { return textfile::ReadPoints(twice, sep, s); }))
        std::abort();
    return 0;
}
