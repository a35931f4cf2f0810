// Decoding the logger's display from the payload of a live frame.
#include "core/LcdDecode.h"

#include <gtest/gtest.h>

using namespace lcd;

namespace {

// Both values are raw tenths, 235 for 23.5.
struct Payload {
    int16_t temperature = 0;
    int16_t humidity = 0;
    uint8_t battery = 0;
    uint8_t memory = 0;
    uint8_t flags = 0;

    // Low byte first, through uint16_t so that a negative value keeps its two's complement bytes:
    // -52 is 0xFFCC and goes out as CC FF.
    std::array<uint8_t, 8> Bytes() const
    {
        return {uint8_t(temperature & 0xFF), uint8_t(uint16_t(temperature) >> 8), uint8_t(humidity & 0xFF),
                uint8_t(uint16_t(humidity) >> 8), battery, memory, flags, 0x5A};
    }
};

constexpr uint8_t B = BlankCode;
// The masks are compared whole against these bits plus those of the case, so a symbol lit by
// mistake fails as well as a missing one.
constexpr uint32_t Always = (1u << MemorySymbol) | (1u << BatteryOutline) | (1u << DecimalPoint);

std::array<uint8_t, 4> Shown(const LiveDisplay& d)
{
    return {d.DisplayDigits[3], d.DisplayDigits[4], d.DisplayDigits[5], d.DisplayDigits[6]};
}

}  // namespace

TEST(LcdDecode, ValueShownAndItsDigits)
{
    // With a unit bit in the flags the temperature is shown, with neither the humidity. The digits
    // are the last four of the absolute value in tenths, with leading zeros blanked but two digits
    // kept: 5 gives 0 5, 12345 gives 2 3 4 5, and 10005 gives 0005 and so 0 5.
    const struct {
        const char* name;
        Payload p;
        std::array<uint8_t, 4> digits;
        uint32_t unitAndSign;  // mask bits besides the ones always lit
    } cases[] = {
        {"23.5 C", {235, 999, 0, 0, 0x01}, {B, 2, 3, 5}, 1u << Celsius},
        {"0.5 %RH", {777, 5, 0, 0, 0x00}, {B, B, 0, 5}, 0},
        {"-5.2 F", {-52, 0, 0, 0, 0x02}, {B, B, 5, 2}, (1u << Fahrenheit) | (1u << Minus)},
        {"100.0", {1000, 0, 0, 0, 0x01}, {1, 0, 0, 0}, 1u << Celsius},
        {"10.0", {100, 0, 0, 0, 0x01}, {B, 1, 0, 0}, 1u << Celsius},
        {"0.0", {0, 0, 0, 0, 0x01}, {B, B, 0, 0}, 1u << Celsius},
        {"1234.5 loses its leading digit", {12345, 0, 0, 0, 0x01}, {2, 3, 4, 5}, 1u << Celsius},
        {"1000.5 shows as 0.5", {10005, 0, 0, 0, 0x01}, {B, B, 0, 5}, 1u << Celsius},
        {"both units lit", {-3, 0, 0, 0, 0x03}, {B, B, 0, 3}, (1u << Celsius) | (1u << Fahrenheit) | (1u << Minus)},
        {"most negative value", {-32768, 0, 0, 0, 0x01}, {2, 7, 6, 8}, (1u << Celsius) | (1u << Minus)},
        {"negative humidity", {0, -7, 0, 0, 0x00}, {B, B, 0, 7}, 1u << Minus},
    };
    for (const auto& c : cases) {
        // Fresh for each case, because LiveUnit carries over from one frame to the next.
        LiveDisplay d;
        const auto bytes = c.p.Bytes();
        DecodeLiveFrame(bytes.data(), d);
        EXPECT_EQ(Shown(d), c.digits) << c.name;
        EXPECT_EQ(d.DisplayDigits[1], B) << c.name;  // the sign is never shown
        EXPECT_EQ(d.SegmentMask, Always | c.unitAndSign) << c.name;
    }
}

TEST(LcdDecode, UnitIsKeptUntilAFrameShowsOne)
{
    // One display takes all the steps, so a frame without a unit bit must leave the last unit in
    // place. The closing 0x03 comes while the unit is 1 and must turn it to 0: with both bits set,
    // 0x02 decides.
    LiveDisplay d;
    const struct {
        uint8_t flags;
        uint16_t unit;
    } steps[] = {{0x01, 1}, {0x00, 1}, {0x02, 0}, {0x00, 0}, {0x01, 1}, {0x03, 0}};
    for (const auto& s : steps) {
        const auto bytes = Payload{10, 20, 0, 0, s.flags}.Bytes();
        DecodeLiveFrame(bytes.data(), d);
        EXPECT_EQ(d.LiveUnit, s.unit) << int(s.flags);
    }
}

TEST(LcdDecode, RecordingFollowsEachFrame)
{
    LiveDisplay d;
    // 0x09 is the recording bit 0x08 plus the unit bit 0x01. Unlike the unit, recording is not
    // remembered: the next frame lacks 0x08 and must clear both the field and the symbol.
    auto bytes = Payload{10, 20, 0, 0, 0x09}.Bytes();
    DecodeLiveFrame(bytes.data(), d);
    EXPECT_EQ(d.LoggerRecording, 1);
    EXPECT_TRUE(d.SegmentMask & (1u << Recording));
    bytes = Payload{10, 20, 0, 0, 0x01}.Bytes();
    DecodeLiveFrame(bytes.data(), d);
    EXPECT_EQ(d.LoggerRecording, 0);
    EXPECT_FALSE(d.SegmentMask & (1u << Recording));
    EXPECT_FALSE(d.SegmentMask & (1u << Interval));
}

TEST(LcdDecode, BatteryAndMemoryBars)
{
    // Both ends are included: bits(0, 2) is 0x7 and bits(16, 20) is 0x1F0000.
    auto bits = [](int from, int to) {
        uint32_t m = 0;
        for (int b = from; b <= to; ++b)
            m |= 1u << b;
        return m;
    };
    // The battery fills downwards from bit 20 and the memory upwards from bit 0. The counts are
    // taken as signed bytes, so 0x80 is -128 and 0xFF is -1, and they are capped at 5 cells and 8
    // cells.
    const struct {
        uint8_t battery, memory;
        uint32_t bars;
    } cases[] = {
        {0, 0, 0},
        {1, 0, bits(20, 20)},             // the right-hand cell first
        {5, 0, bits(16, 20)},
        {0x80, 0, 0},                     // negative counts light nothing
        {0xFF, 0xFF, 0},
        {0, 3, bits(0, 2)},
        {0, 8, bits(0, 7)},
        {100, 100, bits(16, 20) | bits(0, 7)},  // longer than the bars: shown full
    };
    for (const auto& c : cases) {
        LiveDisplay d;
        const auto bytes = Payload{1, 1, c.battery, c.memory, 0x01}.Bytes();
        DecodeLiveFrame(bytes.data(), d);
        EXPECT_EQ(d.SegmentMask, Always | (1u << Celsius) | c.bars) << int(c.battery) << " " << int(c.memory);
    }
}
