// File > Open of a text file reads it once (PointReader) where the plain reader walks it
// twice: on arbitrary input both must count the same extent and store the same calls in
// the same order, or an opened file would show other points than the plain reading gives.
#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "TextFileInput.h"
#include "core/DataTextFile.h"

namespace {

struct Stored {
    int point;
    double time;
    float first, second;
    bool operator==(const Stored&) const = default;
};

// Every call a reading makes, in order (NaN never reaches a sink: the reader stores 9999.0).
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
    TextFileInput input = TakeTextFileInput(data, size);
    const char sep = input.separator;
    QByteArray& bytes = input.bytes;

    QBuffer counting(&bytes);
    counting.open(QIODevice::ReadOnly);
    const textfile::Extent extent = textfile::CountPoints(counting, sep);

    QBuffer once(&bytes);
    once.open(QIODevice::ReadOnly);
    textfile::PointReader reader(sep);
    const textfile::Extent onceExtent = reader.Count(once);
    if (onceExtent.points != extent.points || onceExtent.firstTime != extent.firstTime ||
        onceExtent.secondTime != extent.secondTime || onceExtent.holdsData != extent.holdsData ||
        onceExtent.endedAtLine != extent.endedAtLine || onceExtent.dayMonth != extent.dayMonth ||
        onceExtent.guessedDate != extent.guessedDate || onceExtent.guessedDateTime != extent.guessedDateTime)
        std::abort();
    // Only stored points are kept: lines that store none cost nothing.
    if (reader.KeptPoints() != size_t(onceExtent.points))
        std::abort();

    QBuffer twice(&bytes);
    twice.open(QIODevice::ReadOnly);
    if (Record([&](const textfile::ReadSink& s) { return reader.Read(s); }) !=
        Record([&](const textfile::ReadSink& s) { return textfile::ReadPoints(twice, sep, s, extent.dayMonth); }))
        std::abort();
    return 0;
}
