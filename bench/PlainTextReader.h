// The reference the text-file benchmarks hold the program against: what a minimal program
// would do with the lines the writer writes in an en_GB locale, "dd/MM/yyyy hh:mm:ss<TAB>
// value<TAB>value": the whole file in memory, fields cut at their known places and
// std::from_chars for every number. No locale, no quotes, no checks beyond the conversions'.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace plain {

// Days from 1899-12-30 for a civil date.
inline double Days(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return double(era * 146097 + doe - 719468 + 25569);
}

inline std::string ReadAll(const char* path)
{
    std::string bytes;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return bytes;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

// Calls point(time, first, second) for each line; returns the lines read.
template <class Point>
int Read(const std::string& bytes, Point point)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    int k = 0;
    const auto number = [](const char* a, const char* b) {
        int v = 0;
        std::from_chars(a, b, v);
        return v;
    };
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = nl ? nl : end;
        if (lineEnd - p >= 21) {
            const double day = Days(number(p + 6, p + 10), number(p + 3, p + 5), number(p, p + 2));
            const int sec = (number(p + 11, p + 13) * 60 + number(p + 14, p + 16)) * 60 + number(p + 17, p + 19);
            float a = 0, b = 0;
            const auto r = std::from_chars(p + 20, lineEnd, a);
            std::from_chars(r.ptr + 1, lineEnd, b);
            point(day + sec / 86400.0, a, b);
            ++k;
        }
        p = lineEnd + 1;
    }
    return k;
}

}  // namespace plain
