// The parse over arbitrary images, image sizes and set counts: no crash, no read outside
// the image, and a store that keeps its invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/DataSetStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    int32_t imageSize;
    std::memcpy(&imageSize, data, 4);
    const int setCount = int8_t(data[4]);
    // An exact-size copy, so that any read past the end is caught.
    std::vector<uint8_t> image(data + 5, data + size);

    DataSetStore store;
    const int r = ParseMemoryImage(image, imageSize, setCount, 45000.0, store);
    if (r != drSuccess) {
        if (store.SetCount() != 0 || !store.SampleValues.empty()) std::abort();
        return 0;
    }
    long long points = 0;
    for (int c : store.SetPointCounts) {
        if (c < 0) std::abort();
        points += c;
    }
    if (store.SetCount() != setCount || store.SampleValues.size() != size_t(2 * points) ||
        store.SampleTimes.size() != store.SampleValues.size() || store.SetStartOffsets.size() != size_t(setCount))
        std::abort();
    return 0;
}
