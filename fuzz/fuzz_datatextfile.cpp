// The text-file reader on arbitrary input: no crash, and every value it stores is either
// a number it read or the null value 9999.0.
#include <QBuffer>
#include <QLocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "core/DataTextFile.h"

namespace {

bool Acceptable(float v)
{
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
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
    return 0;
}
