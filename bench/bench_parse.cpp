// Parsing a full 1 MiB memory image into the data-set store (target: well under 50 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/DataSetStore.h"

namespace {

std::vector<uint8_t> MegabyteImage() {
    const size_t size = 1 << 20;
    std::vector<uint8_t> img(size, 0);
    // Rounding down to a multiple of 4 keeps set ends on four-byte boundaries: 1048256 / 15 gives
    // 69883, cut to 69880, so the last set ends at 1048520, 56 bytes before the image does.
    const size_t perSet = (size - 320) / 15 / 4 * 4;
    size_t end = 320;
    for (int k = 0; k < 15; ++k) {
        uint8_t* e = img.data() + 16 + 16 * k;
        e[2] = 44;
        e[4] = 26; e[5] = 3; e[6] = 14; e[7] = 9; e[8] = 30; e[9] = 15;
        end += perSet;
        // The running end offset is stored low byte first: the first set's 70200 (0x11238) becomes
        // 38 12 01 00.
        for (int b = 0; b < 4; ++b) e[12 + b] = uint8_t(end >> (8 * b));
    }
    for (size_t i = 320; i + 4 <= size; i += 4) {
        img[i] = uint8_t(i >> 2);
        img[i + 1] = 0x02;
        img[i + 2] = uint8_t(i >> 3);
        img[i + 3] = 0x01;
    }
    return img;
}

void BM_ParseMemoryImage1MiB(benchmark::State& state) {
    const auto img = MegabyteImage();
    // Shared by all iterations, so later parses start with whatever the previous one left in it.
    DataSetStore store;
    for (auto _ : state) {
        const int r = ParseMemoryImage(img, long(img.size()), 15, 45000.0, store);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(store.SampleValues.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(img.size()));
}

}  // namespace

BENCHMARK(BM_ParseMemoryImage1MiB)->Unit(benchmark::kMillisecond);
