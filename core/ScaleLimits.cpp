/*
 * Turns scale limits into 32-bit integers in two separate ways. A double is cut towards zero and
 * clamped, so it always gives a result, while text must be a whole number in range or is refused.
 * ConvertLimits returns four parsed limits or one message, never a partial set.
 */
#include "core/ScaleLimits.h"

#include <cmath>
#include <limits>

namespace scale {

int32_t TruncateLimit(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    // Clamped before the cast, because converting an out-of-range double to int32_t is undefined.
    if (t >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (t <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(t);
}

std::optional<int32_t> ParseWholeNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Empty text, spaces alone or a lone sign ends here.
    if (i == n)
        return std::nullopt;
    int64_t value = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // 2147483648 may pass so that -2147483648 can be read; without the minus, the range check
        // below refuses it. Stopping here also keeps long digit strings from overflowing the
        // int64_t.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return int32_t(value);
}

QString InvalidMessage(const QString& text)
{
    return text + QStringLiteral(" is invalid.");
}

LimitsResult ConvertLimits(const LimitTexts& texts)
{
    Limits out;
    std::optional<QString> failed;
    const struct {
        const QString* text;
        int32_t* value;
    } order[] = {
        {&texts.t2Max, &out.t2Max},
        {&texts.t2Min, &out.t2Min},
        {&texts.t1Max, &out.t1Max},
        {&texts.t1Min, &out.t1Min},
    };
    // A failure does not end the loop, so the last bad text is the one named: with t2Max and t1Min
    // both bad, the message quotes t1Min.
    for (const auto& field : order) {
        if (const auto v = ParseWholeNumber(*field.text))
            *field.value = *v;
        else
            failed = *field.text;
    }
    if (failed)
        return {std::nullopt, InvalidMessage(*failed)};
    return {out, QString()};
}

}  // namespace scale
