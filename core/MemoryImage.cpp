#include "core/MemoryImage.h"

namespace {

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

std::optional<TDateTime> EncodeValidDateTime(int year, int month, int day, int hour, int minute, int second) {
    return conv::TryEncodeDateTime(year, month, day, hour, minute, second);
}

DirectoryEntry DirectoryEntry::Read(std::span<const uint8_t> image, int k) {
    const uint8_t* p = image.data() + memimage::DirectoryOffset + memimage::DirectoryEntrySize * k;
    DirectoryEntry e;
    e.unitFlags = p[1];
    e.intervalCode = ReadU16(p + 2);
    e.year = p[4];
    e.month = p[5];
    e.day = p[6];
    e.hour = p[7];
    e.minute = p[8];
    e.second = p[9];
    e.endOffset = ReadU32(p + 12);
    e.endsDirectory = p[12] == 0 && p[13] == 0 && p[14] == 0 && p[15] == 0;
    return e;
}

std::optional<TDateTime> DirectoryEntry::StartTime() const {
    return EncodeValidDateTime(year + 2000, month, day, hour, minute, second);
}

int DirectoryCount(std::span<const uint8_t> image) {
    // A piece of a directory is no directory: its entries could name a set that ends inside
    // the piece and so replace real sets by an empty one.
    if (image.size() < size_t(memimage::DirectoryEnd)) return 0;
    int count = 0;
    for (int k = 0; k < memimage::MaxDataSets; ++k) {
        if (DirectoryEntry::Read(image, k).endsDirectory) break;
        ++count;
    }
    return count;
}

int IntervalSeconds(uint16_t code) {
    switch (code) {
        case 44: return 300;
        case 88: return 600;
        case 0xFFB0: return 1200;
        case 8: return 1800;
        case 16: return 3600;
        default: return code;
    }
}

float DecodeSampleValue(int16_t tenths) {
    const float v = float(tenths * 0.1);
    // Compare the counts, not the floats: -2000 * 0.1 must stay -200.0 exactly at the border.
    if (tenths < -2000) return memimage::LowValue;
    if (tenths > 13700) return memimage::HighValue;
    return v;
}

MemorySample MemorySample::Decode(const uint8_t* p) {
    return {DecodeSampleValue(int16_t(ReadU16(p))), DecodeSampleValue(int16_t(ReadU16(p + 2)))};
}
