// What the logger's display shows, decoded from the payload of a live frame: the lit
// symbols as a mask (bit n drives the LCD picture tagged n + 1), the digit codes, the
// temperature unit shown last and whether the logger records.
#pragma once

#include <array>
#include <cstdint>

namespace lcd {

// Bits of the segment mask.
enum SegmentBit : int {
    MemoryCell0 = 0,   // .. 7: memory bar cells from bottom to top
    MemorySymbol = 8,
    Minus = 9,
    Interval = 10,     // never lit by the decoder
    Recording = 11,
    DecimalPoint = 12,
    Celsius = 13,
    Fahrenheit = 14,
    BatteryOutline = 15,
    BatteryCell4 = 16, // .. 20 (BatteryCell0): battery cells from left to right
    BatteryCell0 = 20,
};
constexpr int SegmentBitCount = 21;
constexpr int BatteryCells = 5;
constexpr int MemoryCells = 8;

// Digit codes: 0-9 digits, 10 minus bar, 13 letter L, 11, 12, 14 and 15 blank.
constexpr uint8_t BlankCode = 11;

// Indexes of the display digits: 0 unused, 1 the sign, 2 the never-shown ten-thousands,
// 3..6 the four shown digits (hundreds, tens, ones, tenths).
using Digits = std::array<uint8_t, 7>;
constexpr int FirstShownDigit = 3;

struct LiveDisplay {
    uint32_t SegmentMask = 0;
    Digits DisplayDigits{BlankCode, BlankCode, BlankCode, BlankCode, BlankCode, BlankCode, BlankCode};
    uint16_t LiveUnit = 0;        // bit 0: the last unit shown was degrees Celsius
    uint8_t LoggerRecording = 0;
};

// Rewrites the mask and the digits of the value shown from the 8 payload bytes; updates
// the unit (only when a unit symbol is lit) and the recording flag. Any byte pattern
// decodes. Bars longer than the display's are shown full.
void DecodeLiveFrame(const uint8_t* payload, LiveDisplay& d);

}  // namespace lcd
