// Date, time and number conversions in the user's locale, as the forms use them.
// TDateTime counts days since 1899-12-30 (fraction = time of day).
#pragma once
#include <QLocale>
#include <QString>
#include <optional>
#include <stdexcept>

using TDateTime = double;

struct EConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class TFloatFormat { ffFixed, ffGeneral };

namespace conv {

// The locale every conversion uses: the system locale unless a test fixed another.
QLocale FormatLocale();
void SetFormatLocale(const QLocale& locale);
void ResetFormatLocale();
QChar DecimalSeparator();

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);
// Throws EConvertError on an impossible date or time.
TDateTime EncodeDateTimeChecked(int year, int month, int day, int hour, int minute, int second);
// The same check without an exception: nothing for an impossible date or time.
std::optional<TDateTime> TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second);
void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second, int& ms);
TDateTime Now();

QString DateToStr(TDateTime t);
QString TimeToStr(TDateTime t);
QString DateTimeToStr(TDateTime t);  // date, a blank, then the time (time left out at midnight, like the class library)
TDateTime StrToDateTime(const QString& text);  // throws EConvertError
// The Qt patterns DateToStr and TimeToStr write with (readers that take them apart quickly).
QString ShortDateFormat(const QLocale& locale);
QString LongTimeFormat(const QLocale& locale);

QString IntToStr(long long v);
int StrToInt(const QString& text);          // throws EConvertError
double StrToFloat(const QString& text);     // locale decimal separator; throws EConvertError
QString FloatToStrF(double v, TFloatFormat format, int precision, int digits);

// A file's path as messages name it: in double quotes, with the platform's separators.
QString QuotedPath(const QString& path);

}  // namespace conv
