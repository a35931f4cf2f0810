// Builds the logger's memory as it would lie in the device: a 16-byte header, a directory of
// 15 entries of 16 bytes, 64 unused bytes, then the samples of every set one after the other.
// The simulator dumps this memory byte for byte, so the builder can also lay out damaged
// memories (values out of range, a directory that lies about its sets).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace loggersim {

constexpr int kHeaderSize = 16;
constexpr int kDirectoryOffset = 16;
constexpr int kDirectoryEntrySize = 16;
constexpr int kMaxSets = 15;
constexpr int kSamplesOffset = 320;
constexpr int kSampleSize = 4;

enum class ValuePattern {
    Wave,        // humidity and temperature swing gently, as in a room
    Ramp,        // both rise by 0.1 per point, easy to check point by point
    Constant,    // 50.0 %RH and 21.5 degrees throughout
    OutOfRange,  // counts at and beyond the limits the PC replaces: -2001, -2000, 13700, 13701
};

struct SetLayout {
    int points = 100;
    int intervalSeconds = 60;  // written as the device's interval code
    bool fahrenheit = false;
    QDateTime start;           // invalid = follows the previous set (or a fixed date for the first)
    ValuePattern pattern = ValuePattern::Wave;
    // Raw date bytes (year-2000, month, day, hour, minute, second) instead of `start`,
    // for entries whose date does not exist (month 0, hour 24...).
    std::optional<std::array<uint8_t, 6>> rawDate;
};

struct MemoryLayout {
    std::vector<SetLayout> sets;  // at most 15 are written to the directory
    // The end offset of this set points this many bytes beyond the end of the memory.
    int badEndSet = -1;
    int badEndBeyond = 1000;
    // Unused directory entries get non-zero end offsets, so the directory counts 15 sets
    // whatever was laid out.
    bool garbageDirectory = false;
};

// Earlier names of the two layouts, still used by some tests.
using ImageSpec = MemoryLayout;
using SetSpec = SetLayout;

// The interval code the device writes for a sampling interval.
uint16_t intervalCodeFor(int seconds);

// The memory for `layout`. Its size is the end of the last set's samples (320 with no set).
QByteArray buildImage(const MemoryLayout& layout);

// A memory image as stored in a collection file (*.718): the raw bytes. Empty optional and
// `error` set when the file cannot be read.
std::optional<QByteArray> loadImageFile(const QString& path, QString* error = nullptr);

// The end offset stored in directory entry k (0..14) of an image; 0 when the image is too short.
uint32_t entryEndOffset(const QByteArray& image, int k);

// The humidity and temperature counts (tenths) of point i of a set with this pattern.
std::pair<int16_t, int16_t> sampleFor(ValuePattern pattern, int i);

}  // namespace loggersim
