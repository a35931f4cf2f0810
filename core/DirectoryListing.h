// The set-up dialog's list of the data sets the logger holds, read from the first bytes
// of its memory: a 16-byte header, then 15 directory entries of 16 bytes. An entry's
// bytes 4-9 are its start (year - 2000, month, day, hour, minute, second) and bytes 12-15
// the little-endian offset just past its last sample; samples start at offset 320.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Conversions.h"

namespace setup {

constexpr int DirectoryBytesNeeded = 256;  // header and the 15 entries
constexpr int DirectoryFetchBytes = 320;   // what the fetch keeps: up to the first sample
constexpr int DirectoryEntryCount = 15;

struct DirectoryRow {
    QString samples;                 // number of samples, in decimal (negative when the offsets fall)
    std::optional<TDateTime> start;  // nothing when the entry's date or time is not valid
};

// One row per set of the directory count, in order. Empty for a block shorter than 256 bytes.
std::vector<DirectoryRow> ListDirectory(const std::vector<uint8_t>& block);

}  // namespace setup
