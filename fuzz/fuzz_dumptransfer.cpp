// The packet transfer over arbitrary pieces of bytes arriving at arbitrary times.
// Input: one rules byte, then records of (time step, piece length, piece bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/DumpTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    DumpTransferRules rules;
    rules.readsDirectory = (data[0] & 1) != 0;
    rules.stopAfterBytes = (data[0] & 2) ? 320 : 0;
    uint32_t now = uint32_t(data[0]) << 24;  // some runs cross the wrap of the tick
    DumpTransfer t(rules, now);
    std::vector<uint8_t> waiting;
    size_t i = 1;
    bool ended = false;
    while (i + 2 <= size) {
        now += uint32_t(data[i]) * 25;
        size_t len = data[i + 1];
        i += 2;
        if (len > size - i) len = size - i;
        waiting.insert(waiting.end(), data + i, data + i + len);
        i += len;

        const auto a = t.Poll(int(waiting.size()), now);
        if (ended && a != DumpTransfer::Action::Ended) std::abort();
        if (a == DumpTransfer::Action::Ended) {
            ended = true;
            continue;
        }
        if (a == DumpTransfer::Action::Read) {
            std::vector<uint8_t> read(waiting);  // exact size
            waiting.clear();
            const auto o = t.Take(read, now);
            if (o.reply != 'y' && o.reply != 'n') std::abort();
        }
        if (t.Received() % DumpTransfer::DataSize != 0 || t.Refused() > DumpTransfer::MaxRefused + 1) std::abort();
        if (rules.stopAfterBytes && t.Received() > rules.stopAfterBytes) std::abort();
        if (t.ExpectedSize() && (*t.ExpectedSize() < 0 || *t.ExpectedSize() % 64 != 0)) std::abort();
        // No directory can ask for more than the transfer is willing to hold.
        if (t.ExpectedSize() > DumpTransfer::MaxImageBytes || t.Received() > DumpTransfer::MaxImageBytes) std::abort();
        (void)t.MillisecondsToDeadline(int(waiting.size()), now);
    }
    return 0;
}
