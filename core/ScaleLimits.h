// The Y ranges as the Range dialog shows and takes them: whole numbers only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace scale {

// A chart limit as the dialog shows it: the whole part, truncated toward zero
// (-20.7 gives -20, 99.9 gives 99). Values beyond 32 bits are clamped, NaN gives 0.
int32_t TruncateLimit(double value);

// The class library's text-to-integer rule: optional leading blanks, an optional sign,
// decimal digits, nothing after them, within 32 bits.
std::optional<int32_t> ParseWholeNumber(const QString& text);

// The four edit texts of the dialog, axis 0 (humidity) then axis 1 (temperature).
struct LimitTexts {
    QString t1Min, t1Max, t2Min, t2Max;
};

struct Limits {
    int32_t t1Min = 0, t1Max = 0, t2Min = 0, t2Max = 0;
};

struct LimitsResult {
    std::optional<Limits> limits;   // set when all four converted
    QString message;                // otherwise the text to show
};

// Converts in the order T2 max, T2 min, T1 max, T1 min; every field is tried, and the
// message names the last one that failed in that order, so T1 min wins over the others.
LimitsResult ConvertLimits(const LimitTexts& texts);

// The message for a field that is not a whole number.
QString InvalidMessage(const QString& text);

}  // namespace scale
