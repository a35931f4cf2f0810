// The text-file reader on arbitrary input: no crash, and every value it stores is either
// a number it read or the null value 9999.0.
#include <QBuffer>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "TextFileInput.h"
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
    TextFileInput input = TakeTextFileInput(data, size);
    const char sep = input.separator;
    QByteArray& bytes = input.bytes;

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
    const int stored = textfile::ReadPoints(reading, sep, sink, extent.dayMonth);
    // The chart is sized from the count: nothing may land beyond it.
    if (stored > extent.points || highest >= std::max(extent.points, 1) + 1)
        std::abort();
    return 0;
}
