// The live-frame cutter and the display decoder, fed arbitrary bytes in arbitrary pieces.
// The first byte seeds the piece sizes. Whatever the pieces, the frames cut must be the
// ones a plain scan of the whole stream finds, and every one of them must decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/LcdDecode.h"
#include "core/LiveFrame.h"

namespace {

std::vector<liveframe::Payload> PlainScan(const uint8_t* data, size_t size)
{
    std::vector<liveframe::Payload> frames;
    size_t i = 0;
    while (i + liveframe::LiveFrameLength <= size) {
        if (data[i] == liveframe::FrameStart && data[i + 9] == liveframe::FrameEnd) {
            liveframe::Payload p;
            for (int k = 0; k < liveframe::PayloadLength; ++k)
                p[k] = data[i + 1 + k];
            frames.push_back(p);
            i += liveframe::LiveFrameLength;
        } else {
            ++i;
        }
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    ++data;
    --size;

    QByteArray buffer;
    std::vector<liveframe::Payload> cut;
    lcd::LiveDisplay display;
    size_t pos = 0;
    while (pos < size) {
        seed = seed * 1103515245u + 12345u;
        const size_t piece = 1 + (seed >> 16) % 40;
        const size_t n = piece < size - pos ? piece : size - pos;
        buffer.append(reinterpret_cast<const char*>(data + pos), qsizetype(n));
        pos += n;
        while (auto payload = liveframe::TakeLiveFrame(buffer)) {
            lcd::DecodeLiveFrame(payload->data(), display);
            for (int i = 3; i <= 6; ++i)
                if (display.DisplayDigits[i] > 15)
                    std::abort();
            if (display.SegmentMask >> lcd::SegmentBitCount)
                std::abort();
            cut.push_back(*payload);
        }
        if (buffer.size() >= liveframe::LiveFrameLength)
            std::abort();
    }
    if (cut != PlainScan(data, size))
        std::abort();
    return 0;
}
