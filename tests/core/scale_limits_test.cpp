/*
 * Checks the conversions between axis limits as doubles, as 32-bit whole numbers and as text. One
 * direction cuts a double down to an integer, the other parses text strictly. Four texts converted
 * together give either all the limits and an empty message, or no limits and a message quoting one
 * bad text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/ScaleLimits.h"

using namespace scale;

TEST(ScaleLimits, ChartLimitsAreShownTruncatedTowardZero)
{
    // -0.9 must give 0, where rounding down would give -1. Values beyond the 32-bit range stop at
    // its ends and NaN becomes 0, as a plain cast of these would be undefined behaviour.
    const struct {
        double value;
        int32_t shown;
    } cases[] = {
        {-20.7, -20}, {99.9, 99}, {100.0, 100}, {-0.9, 0}, {0.0, 0}, {-20.0, -20},
        {1e12, std::numeric_limits<int32_t>::max()}, {-1e12, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncateLimit(c.value), c.shown) << c.value;
}

TEST(ScaleLimits, OnlyDecimalWholeNumbersConvert)
{
    // Leading blanks pass but a trailing one fails; 2147483648 is one past the largest value.
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"0", 0}, {"-20", -20}, {"+7", 7}, {"  15", 15}, {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"", std::nullopt}, {"-", std::nullopt}, {"12.5", std::nullopt}, {"12,5", std::nullopt},
        {"1e3", std::nullopt}, {"15 ", std::nullopt}, {"abc", std::nullopt}, {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"--1", std::nullopt},
    };
    // An empty optional never equals one holding 0, so a rejected text cannot pass as zero.
    for (const auto& c : cases)
        EXPECT_EQ(ParseWholeNumber(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

TEST(ScaleLimits, AllFourValidGiveTheLimits)
{
    const LimitsResult r = ConvertLimits({"-20", "100", "-5", "60"});
    // Stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(r.limits);
    EXPECT_EQ(r.limits->t1Min, -20);
    EXPECT_EQ(r.limits->t1Max, 100);
    EXPECT_EQ(r.limits->t2Min, -5);
    EXPECT_EQ(r.limits->t2Max, 60);
    EXPECT_TRUE(r.message.isEmpty());
}

// The message names the last failure in the order T2 max, T2 min, T1 max, T1 min.
TEST(ScaleLimits, MessageNamesTheLastFailingFieldInConversionOrder)
{
    const struct {
        LimitTexts texts;
        const char* message;
    } cases[] = {
        {{"-20", "12.5", "0", "50"}, "12.5 is invalid."},
        {{"x1", "100", "0", "y2"}, "x1 is invalid."},           // T1 min beats T2 max
        {{"0", "a", "b", "50"}, "a is invalid."},               // T1 max beats T2 min
        {{"0", "100", "b", "c"}, "b is invalid."},              // T2 min beats T2 max
        {{"0", "", "0", "50"}, " is invalid."},                 // an empty field
    };
    for (const auto& c : cases) {
        const LimitsResult r = ConvertLimits(c.texts);
        EXPECT_FALSE(r.limits) << c.message;
        EXPECT_EQ(r.message, QString::fromLatin1(c.message));
    }
}
