// The logger's memory as it arrives from a download or a collection file: a 16-byte
// header, a directory of up to 15 entries, 64 unused bytes, then the samples of every
// set, one set after the other, 4 bytes a point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/Conversions.h"

using MemoryImage = std::vector<uint8_t>;

namespace memimage {

constexpr int DirectoryOffset = 16;
constexpr int DirectoryEntrySize = 16;
constexpr int MaxDataSets = 15;
constexpr int DirectoryEnd = DirectoryOffset + MaxDataSets * DirectoryEntrySize;  // 256
constexpr int FirstSampleOffset = 320;
constexpr int SampleSize = 4;
// The largest image the logger's memory layout describes: the download takes a set's end
// from three bytes of its entry, rounded up to whole 64-byte packets. A collection file or
// a download beyond this holds no logger memory.
constexpr long long MaxImageSize = 1LL << 24;

// Replacements for values the sensor cannot have measured.
constexpr float LowValue = -9999.0f;
constexpr float HighValue = 9999.0f;

}  // namespace memimage

// One 16-byte record of the directory.
struct DirectoryEntry {
    uint8_t unitFlags = 0;      // bit 0 set: Fahrenheit
    uint16_t intervalCode = 0;  // see IntervalSeconds
    uint8_t year = 0;           // minus 2000
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint32_t endOffset = 0;     // first image byte after the set's last sample
    bool endsDirectory = false; // bytes 12-15 all zero

    // Reads entry k (0..14) of the image; k must lie inside the image's directory.
    static DirectoryEntry Read(std::span<const uint8_t> image, int k);
    bool Fahrenheit() const { return (unitFlags & 1) != 0; }
    // The start as TDateTime, or nothing when the fields are no valid date and time of day.
    std::optional<TDateTime> StartTime() const;
};

// The number of data sets: entries before the first one whose end offset bytes are all
// zero, 15 when there is none. An image shorter than the whole directory has no sets.
int DirectoryCount(std::span<const uint8_t> image);

// Seconds of an interval code: 44, 88, 0xFFB0, 8 and 16 are 300, 600, 1200, 1800 and 3600 s;
// any other code is the interval itself.
int IntervalSeconds(uint16_t code);

// One recorded point, as stored: humidity first, then temperature.
struct MemorySample {
    float first = 0;
    float second = 0;
    static MemorySample Decode(const uint8_t* p);
};

// Tenths to value; below -200.0 reads as -9999.0, above 1370.0 as 9999.0.
float DecodeSampleValue(int16_t tenths);

// Whole days since 1899-12-30 plus the time of day, or nothing for an impossible date or time.
std::optional<TDateTime> EncodeValidDateTime(int year, int month, int day, int hour, int minute, int second);
