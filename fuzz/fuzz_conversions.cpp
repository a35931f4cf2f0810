// Texts from files and edit boxes through the number and date readers: they either give a
// value or throw EConvertError, and what they give writes back and reads again.
#include "core/Conversions.h"

#include <QString>

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const QLocale english(QStringLiteral("en_US"));
    static const QLocale german(QStringLiteral("de_DE"));
    conv::SetFormatLocale((data[0] & 1) ? german : english);
    // The C library's locale too, as QCoreApplication sets it from LANG: no text may follow it.
    std::setlocale(LC_ALL, (data[0] & 1) ? "de_DE.UTF-8" : "en_US.UTF-8");
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    try {
        const int v = conv::StrToInt(text);
        if (conv::StrToInt(conv::IntToStr(v)) != v)
            __builtin_trap();
    } catch (const EConvertError&) {
    }
    try {
        const double v = conv::StrToFloat(text);
        if (!std::isfinite(v))
            __builtin_trap();
        // What the point list shows reads back as a number, near the one it shows.
        const QString shown = conv::FloatToStrF(v, TFloatFormat::ffFixed, 7, 1);
        if (std::fabs(v) < 1e6) {
            double back = 0.0;
            try {
                back = conv::StrToFloat(shown);
            } catch (const EConvertError&) {
                __builtin_trap();
            }
            if (std::fabs(back - v) > 0.06 + std::fabs(v) * 1e-6)
                __builtin_trap();
        }
    } catch (const EConvertError&) {
    }
    try {
        const TDateTime t = conv::StrToDateTime(text);
        const TDateTime back = conv::StrToDateTime(conv::DateTimeToStr(t));
        if (std::fabs(back - t) > 1.0 / 86400.0)
            __builtin_trap();
    } catch (const EConvertError&) {
    }
    return 0;
}
