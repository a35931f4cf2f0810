#include "LcdDecode.h"

#include <algorithm>
#include <cstdio>

namespace lcd {

void DecodeLiveFrame(const uint8_t* payload, LiveDisplay& d)
{
    uint32_t mask = (1u << MemorySymbol) | (1u << BatteryOutline) | (1u << DecimalPoint);

    // The battery bar grows from the right-hand cell leftwards.
    for (int b = std::min<int>(int8_t(payload[4]), BatteryCells); b > 0; --b)
        mask |= 1u << (21 - b);
    for (int m = std::min<int>(int8_t(payload[5]), MemoryCells); m > 0; --m)
        mask |= 1u << (m - 1);

    const uint8_t flags = payload[6];
    if (flags & 0x01) {
        d.LiveUnit |= 1;
        mask |= 1u << Celsius;
    }
    if (flags & 0x02) {
        d.LiveUnit &= uint16_t(~1u);
        mask |= 1u << Fahrenheit;
    }
    if (flags & 0x08) {
        mask |= 1u << Recording;
        d.LoggerRecording = 1;
    } else {
        d.LoggerRecording = 0;
    }

    // A unit symbol means the temperature is shown; without one, the humidity.
    const int offset = (flags & 0x03) ? 0 : 2;
    int v = int16_t(uint16_t(payload[offset] | (payload[offset + 1] << 8)));
    if (v < 0) {
        mask |= 1u << Minus;
        v = -v;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%+.5d", v);
    for (int i = 1; i <= 6; ++i)
        d.DisplayDigits[i] = uint8_t(text[i - 1]) & 0x0F;
    // Leading zeros of the two upper shown digits go blank; ones and tenths always show.
    if (d.DisplayDigits[3] == 0) {
        d.DisplayDigits[3] = BlankCode;
        if (d.DisplayDigits[4] == 0)
            d.DisplayDigits[4] = BlankCode;
    }
    d.SegmentMask = mask;
}

}  // namespace lcd
