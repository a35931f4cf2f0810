// The chart state reader on arbitrary bytes: it reads or refuses, never crashes or reads
// outside the block; what it reads writes back to a block it reads the same way.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ChartState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto check = [](std::span<const uint8_t> block) {
        const auto state = chart::ReadChartState(block);
        if (!state)
            return;
        const QByteArray again = chart::WriteChartState(*state);
        const auto reread = chart::ReadChartState(again);
        // Compared as bytes: a NaN cell is a value like any other here.
        if (!reread || chart::WriteChartState(*reread) != again)
            std::abort();
    };
    check({data, size});
    // The same bytes with a valid checksum, so the field parser sees them too.
    if (size >= 4) {
        std::vector<uint8_t> sealed(data, data + size);
        const uint32_t crc = chart::Crc32(std::span<const uint8_t>(sealed.data(), size - 4));
        std::memcpy(sealed.data() + size - 4, &crc, 4);
        check(sealed);
    }
    return 0;
}
