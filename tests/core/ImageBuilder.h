// Builds memory images for tests: a directory of sets and their samples.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace testimage {

struct Set {
    int points = 0;
    uint16_t intervalCode = 44;
    uint8_t unitFlags = 0;
    uint8_t date[6] = {26, 3, 14, 9, 30, 15};  // year-2000, month, day, hour, minute, second
    // Raw tenths of each point; point i gets (first + i, second - i) when empty.
    std::vector<std::pair<int16_t, int16_t>> samples = {};
};

inline void PutU32(std::vector<uint8_t>& img, size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) img[at + b] = uint8_t(v >> (8 * b));
}

inline void PutI16(std::vector<uint8_t>& img, size_t at, int16_t v) {
    img[at] = uint8_t(uint16_t(v) & 0xFF);
    img[at + 1] = uint8_t(uint16_t(v) >> 8);
}

// The image of sets laid out one after the other from offset 320; the size is the last end.
inline std::vector<uint8_t> Build(const std::vector<Set>& sets, size_t padTo = 0) {
    size_t end = 320;
    for (const Set& s : sets) end += size_t(s.points) * 4;
    std::vector<uint8_t> img(std::max(end, padTo), 0);
    for (size_t h = 0; h < 16; ++h) img[h] = uint8_t(0xA0 + h);
    size_t at = 320;
    for (size_t k = 0; k < sets.size(); ++k) {
        const Set& s = sets[k];
        const size_t e = 16 + 16 * k;
        img[e] = 0x55;
        img[e + 1] = s.unitFlags;
        img[e + 2] = uint8_t(s.intervalCode & 0xFF);
        img[e + 3] = uint8_t(s.intervalCode >> 8);
        for (int d = 0; d < 6; ++d) img[e + 4 + d] = s.date[d];
        for (int i = 0; i < s.points; ++i) {
            const auto v = i < int(s.samples.size()) ? s.samples[size_t(i)]
                                                     : std::pair<int16_t, int16_t>{int16_t(500 + i), int16_t(200 - i)};
            PutI16(img, at, v.first);
            PutI16(img, at + 2, v.second);
            at += 4;
        }
        PutU32(img, e + 12, uint32_t(at));
    }
    return img;
}

}  // namespace testimage
