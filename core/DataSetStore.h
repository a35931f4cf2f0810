// The recordings parsed from a memory image, in parallel vectors, and the parse itself.
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Conversions.h"
#include "core/MemoryImage.h"

// Result codes of a parse and of a whole download attempt.
enum DownloadResult : int {
    drSuccess = 0,
    drSetBeyondImage = 1,  // a set ends beyond the image size
    drBadSetCount = 2,     // set count outside 0..15
    drReadError = 3,       // the transfer ended short or before the directory was complete
    drNoDataSets = 6,      // the directory holds no set
};

struct DataSetStore {
    // Two values per point for all sets, set after set: first value, second value.
    std::vector<float> SampleValues;
    // Each point's time twice in a row, in step with SampleValues.
    std::vector<double> SampleTimes;
    std::vector<TDateTime> SetStartTimes;
    std::vector<int> SetIntervals;   // seconds
    std::vector<int> SetPointCounts;
    std::vector<uint8_t> SetUnitFlags;
    std::vector<int> SetStartOffsets;

    int SetCount() const { return int(SetPointCounts.size()); }
    // Index of set n's first point, counted over all sets (its values start at twice that).
    long long FirstPoint(int n) const;
    void Clear();
};

// Parses image into store. imageSize is how far the directory may address; it is never
// trusted beyond the bytes the image actually holds. now stands in for start times that
// are no valid date. On any result but drSuccess the store is left as it was.
int ParseMemoryImage(std::span<const uint8_t> image, long long imageSize, int dataSetCount, TDateTime now,
                     DataSetStore& store);

// The expected size of a download from its directory (at least the first 256 bytes): the end
// offset of the last used entry (its low three bytes), rounded up to a multiple of 64; 0 when
// the directory is empty.
int ExpectedImageSize(std::span<const uint8_t> directory);

// What is wrong with a collection file of fileSize bytes that gave no data set (parseResult:
// the parse's result, drSuccess when it did not get that far), as the end of a sentence
// that starts with the file's name.
QString CollectionFileFault(long long fileSize, int parseResult);
