#include "core/MemoryImage.h"

namespace {

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && LeapYear(y)) ? 29 : days[m - 1];
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<TDateTime> EncodeValidDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    // 1899-12-30 is day 0 of TDateTime and day -25569 counted from 1970-01-01.
    const double days = double(DaysFromCivil(year, month, day) + 25569);
    return days + (hour * 3600 + minute * 60 + second) / 86400.0;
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
    int count = 0;
    for (int k = 0; k < memimage::MaxDataSets; ++k) {
        const size_t entryEnd = size_t(memimage::DirectoryOffset + memimage::DirectoryEntrySize * (k + 1));
        if (image.size() < entryEnd) break;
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
