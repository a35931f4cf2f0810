/*
 * Turns a raw memory image into sets of timed points and words the failure when a collection file
 * yields none. A set starts where the one before it ends, so ParseMemoryImage walks the directory
 * in order before it decodes any sample. One index reaches the same set in each per-set vector,
 * while the points of all sets lie end to end.
 */
#include "core/DataSetStore.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// With counts 10 and 5, set 1 starts at point 10; an n past the last set gives the total, 15.
long long DataSetStore::FirstPoint(int n) const {
    long long first = 0;
    for (int k = 0; k < n && k < SetCount(); ++k) first += SetPointCounts[size_t(k)];
    return first;
}

void DataSetStore::Clear() {
    SampleValues.clear();
    SampleTimes.clear();
    SetStartTimes.clear();
    SetIntervals.clear();
    SetPointCounts.clear();
    SetUnitFlags.clear();
    SetStartOffsets.clear();
}

int ParseMemoryImage(std::span<const uint8_t> image, long long imageSize, int dataSetCount, TDateTime now,
                     DataSetStore& store) {
    using namespace memimage;
    if (dataSetCount == 0) return drNoDataSets;
    if (dataSetCount < 0 || dataSetCount > MaxDataSets) return drBadSetCount;

    // A set may end no further than the size the caller names, nor beyond the bytes held.
    const long long limit = std::min<long long>(imageSize, (long long)image.size());
    // The whole directory must lie within the bytes held before the loop reads its entries.
    if ((long long)image.size() < DirectoryOffset + DirectoryEntrySize * dataSetCount) return drSetBeyondImage;

    std::vector<TDateTime> startTimes;
    std::vector<int> intervals, pointCounts, startOffsets;
    std::vector<uint8_t> unitFlags;
    long long start = FirstSampleOffset;
    for (int k = 0; k < dataSetCount; ++k) {
        const DirectoryEntry e = DirectoryEntry::Read(image, k);
        const long long end = e.endOffset;
        if (end > limit) return drSetBeyondImage;
        // Offsets ascend in a sound image; an entry that ends before it starts holds no point.
        const long long points = end > start ? (end - start) / SampleSize : 0;
        // From here on the entry is accepted; a trailing part of a sample was dropped by the
        // division above.
        startTimes.push_back(e.StartTime().value_or(now));
        intervals.push_back(IntervalSeconds(e.intervalCode));
        pointCounts.push_back(int(points));
        startOffsets.push_back(int(start));
        unitFlags.push_back(e.unitFlags);
        start = end;
    }

    const long long totalPoints = std::accumulate(pointCounts.begin(), pointCounts.end(), 0LL);
    std::vector<float> values(size_t(2 * totalPoints));
    std::vector<double> times(size_t(2 * totalPoints));
    float* v = values.data();
    double* x = times.data();
    for (int k = 0; k < dataSetCount; ++k) {
        const uint8_t* p = image.data() + startOffsets[size_t(k)];
        // Times are in days: at 300 s, point 12 lies 3600 / 86400 of a day, one hour, after t0.
        // Multiplying by i keeps rounding errors from adding up.
        const double step = intervals[size_t(k)] / 86400.0;
        const double t0 = startTimes[size_t(k)];
        for (int i = 0; i < pointCounts[size_t(k)]; ++i, p += SampleSize) {
            const MemorySample s = MemorySample::Decode(p);
            *v++ = s.first;
            *v++ = s.second;
            *x++ = t0 + i * step;
            *x++ = t0 + i * step;
        }
    }

    // The store is first touched here, after the last early return, so a failed parse leaves the
    // old sets whole.
    store.SetStartTimes = std::move(startTimes);
    store.SetIntervals = std::move(intervals);
    store.SetPointCounts = std::move(pointCounts);
    store.SetUnitFlags = std::move(unitFlags);
    store.SetStartOffsets = std::move(startOffsets);
    store.SampleValues = std::move(values);
    store.SampleTimes = std::move(times);
    return drSuccess;
}

int ExpectedImageSize(std::span<const uint8_t> directory) {
    const int count = DirectoryCount(directory);
    // Without a set, count - 1 would point before the first entry.
    if (count == 0) return 0;
    const uint8_t* p = directory.data() + memimage::DirectoryOffset + memimage::DirectoryEntrySize * (count - 1);
    const int end = p[12] | (p[13] << 8) | (p[14] << 16);
    // Adding 63 before the division rounds up: 321 becomes 384, while 320 stays 320.
    return (end + 63) / 64 * 64;
}

QString CollectionFileFault(long long fileSize, int parseResult) {
    using namespace memimage;
    // The size is tested first because a file refused for its size may carry drSuccess, which the
    // switch would only answer with its general text.
    if (fileSize <= 0) return QStringLiteral("is empty.");
    if (fileSize > MaxImageSize)
        return QStringLiteral("is too large: %1 bytes, more than any logger memory holds (%2 bytes).")
            .arg(fileSize)
            .arg(MaxImageSize);
    if (fileSize < DirectoryEnd) return QStringLiteral("is too short: it ends before the list of its data sets.");
    switch (parseResult) {
    case drNoDataSets: return QStringLiteral("holds no data set.");
    case drSetBeyondImage: return QStringLiteral("is damaged or cut short: a data set ends beyond the end of the file.");
    case drBadSetCount: return QStringLiteral("is damaged: its list of data sets cannot be read.");
    default: return QStringLiteral("cannot be read as a data set collection.");
    }
}
