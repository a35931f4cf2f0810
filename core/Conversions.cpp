// Locale-dependent conversions with the behaviour of the class library the forms were
// designed on: four-digit years, seconds in times, strict number parsing.
#include "core/Conversions.h"

#include <QDate>
#include <QDir>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <climits>
#include <cmath>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

namespace conv {

namespace {

std::optional<QLocale>& fixedLocale()
{
    static std::optional<QLocale> l;
    return l;
}

constexpr double kMsPerDay = 86400000.0;

// Days from 1970-01-01 for a proleptic Gregorian date (month and day may overflow).
constexpr long long daysFromCivil(long long y, long long m, long long d)
{
    y += (m - 1) / 12;
    m = (m - 1) % 12 + 1;
    if (m <= 0) {
        m += 12;
        y -= 1;
    }
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr long long kEpochShift = daysFromCivil(1899, 12, 30);  // TDateTime 0 in days from 1970

// Applies f to each unquoted run of one pattern letter in a Qt date/time format.
template <typename F>
QString mapFormatRuns(const QString& format, F f)
{
    QString out;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            int j = format.indexOf(QLatin1Char('\''), i + 1);
            if (j < 0)
                j = format.size() - 1;
            out += format.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        int j = i;
        while (j < format.size() && format[j] == c)
            ++j;
        out += f(c, format.mid(i, j - i));
        i = j;
    }
    return out;
}

QString shortDateFormat(const QLocale& l)
{
    // Two-digit years are ambiguous when read back; the class library wrote four.
    return mapFormatRuns(l.dateFormat(QLocale::ShortFormat), [](QChar c, const QString& run) {
        return (c == QLatin1Char('y') && run.size() == 2) ? QStringLiteral("yyyy") : run;
    });
}

QString longTimeFormat(const QLocale& l)
{
    // Qt's long format carries the time zone; the class library's has none.
    QString f = mapFormatRuns(l.timeFormat(QLocale::LongFormat), [](QChar c, const QString& run) {
        return c == QLatin1Char('t') ? QString() : run;
    });
    return f.trimmed();
}

// Two-digit years as Qt reads them, 1900 to 1999, moved to 1950 to 2049.
int fullYear(int twoDigits) { return twoDigits < 50 ? 2000 + twoDigits : 1900 + twoDigits; }

// A number of 1 to maxDigits ASCII digits making up the whole text; -1 otherwise.
int smallNumber(QStringView s, int maxDigits)
{
    if (s.isEmpty() || s.size() > maxDigits)
        return -1;
    int v = 0;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// The order of day, month and year in the locale's short date ('d', 'M', 'y') and the text
// between the first two; nothing for a pattern with a day name or other fields.
struct DateShape {
    char order[3] = {0, 0, 0};
    QString separator;
    bool monthName = false;
};

std::optional<DateShape> dateShape(const QLocale& l)
{
    const QString f = l.dateFormat(QLocale::ShortFormat);
    DateShape shape;
    int fields = 0;
    bool seen[3] = {false, false, false};
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        if (c == QLatin1Char('\'')) {
            int j = f.indexOf(QLatin1Char('\''), i + 1);
            if (j < 0)
                j = f.size();
            if (fields == 1)
                shape.separator += f.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        int j = i;
        while (j < f.size() && f[j] == c)
            ++j;
        const int kind = c == QLatin1Char('d') ? 0 : c == QLatin1Char('M') ? 1 : c == QLatin1Char('y') ? 2 : -1;
        if (kind >= 0) {
            if (fields == 3 || seen[kind] || (kind == 0 && j - i > 2))
                return std::nullopt;
            seen[kind] = true;
            shape.order[fields++] = char(c.unicode());
            shape.monthName = shape.monthName || (kind == 1 && j - i > 2);
        } else if (c.isLetter()) {
            return std::nullopt;
        } else if (fields == 1) {
            shape.separator += f.mid(i, j - i);
        }
        i = j;
    }
    if (fields != 3 || shape.separator.isEmpty())
        return std::nullopt;
    return shape;
}

// A date as a user types it: the fields in the locale's order and with its separator, but
// numbers with or without leading zeros and years of two or four digits, as the class
// library's conversion takes them ("2.1.2024" in de_DE, "2/1/2024" in en_GB).
std::optional<QDate> handTypedDate(const QLocale& l, const QString& t)
{
    const std::optional<DateShape> shape = dateShape(l);
    if (!shape)
        return std::nullopt;
    const QStringList parts = t.split(shape->separator);
    if (parts.size() != 3)
        return std::nullopt;
    int year = -1, month = -1, day = -1;
    for (int k = 0; k < 3; ++k) {
        const QString& part = parts[k];
        switch (shape->order[k]) {
        case 'd':
            day = smallNumber(part, 2);
            break;
        case 'M':
            if (!shape->monthName) {
                month = smallNumber(part, 2);
                break;
            }
            for (int m = 1; m <= 12 && month < 0; ++m)
                for (const QString& name : {l.monthName(m, QLocale::ShortFormat), l.monthName(m, QLocale::LongFormat),
                                            l.standaloneMonthName(m, QLocale::ShortFormat),
                                            l.standaloneMonthName(m, QLocale::LongFormat)})
                    if (!name.isEmpty() && part.compare(name, Qt::CaseInsensitive) == 0)
                        month = m;
            break;
        default:
            year = part.size() == 4 ? smallNumber(part, 4) : part.size() <= 2 ? smallNumber(part, 2) : -1;
            if (year >= 0 && part.size() <= 2)
                year = fullYear(year);
            break;
        }
    }
    if (year < 1 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

// A time as a user types it: hours, minutes and maybe seconds of one or two digits each,
// with the locale's AM or PM text after them where it has one.
std::optional<QTime> handTypedTime(const QLocale& l, QString t)
{
    int pm = -1;
    for (const auto& [marker, isPm] : {std::pair{l.amText(), 0}, std::pair{l.pmText(), 1}}) {
        if (!marker.isEmpty() && t.endsWith(marker, Qt::CaseInsensitive)) {
            t = t.chopped(marker.size()).trimmed();
            pm = isPm;
            break;
        }
    }
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int hour = smallNumber(parts[0], 2);
    const int minute = smallNumber(parts[1], 2);
    const int second = parts.size() == 3 ? smallNumber(parts[2], 2) : 0;
    if (pm >= 0) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (!QTime::isValid(hour, minute, second))
        return std::nullopt;
    return QTime(hour, minute, second);
}

std::optional<QDate> parseDate(const QLocale& l, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QString& f : {shortDateFormat(l), l.dateFormat(QLocale::ShortFormat)}) {
        QDate d = l.toDate(t, f);
        if (!d.isValid())
            continue;
        // A two-digit year lands in the 20th century in Qt; keep it within 50 years of today.
        if (!f.contains(QLatin1String("yyyy")) && d.year() < 1950)
            d = d.addYears(100);
        return d;
    }
    return handTypedDate(l, t);
}

std::optional<QTime> parseTime(const QLocale& l, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QStringList formats{longTimeFormat(l), l.timeFormat(QLocale::ShortFormat), QStringLiteral("H:mm:ss"),
                              QStringLiteral("H:mm")};
    for (const QString& f : formats) {
        const QTime tm = l.toTime(t, f);
        if (tm.isValid())
            return tm;
    }
    return handTypedTime(l, t);
}

TDateTime fromDateTime(const QDate& d, const QTime& t)
{
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

QDate dateOf(TDateTime t)
{
    int y, m, d, h, mi, s, ms;
    DecodeDateTime(t, y, m, d, h, mi, s, ms);
    return QDate(y, m, d);
}

QTime timeOf(TDateTime t)
{
    int y, m, d, h, mi, s, ms;
    DecodeDateTime(t, y, m, d, h, mi, s, ms);
    return QTime(h, mi, s, ms);
}

[[noreturn]] void invalidFloat(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
}

// Rounds a non-negative decimal digit string with `point` digits before the decimal point
// to `decimals` places, half away from zero. Returns integer and fraction digits.
void roundDecimal(std::string digits, int point, int decimals, std::string& intPart, std::string& fracPart)
{
    // Make the point fall inside the string.
    if (point <= 0) {
        digits.insert(0, size_t(1 - point), '0');
        point = 1;
    }
    if (int(digits.size()) < point + decimals)
        digits.append(size_t(point + decimals - int(digits.size())), '0');
    const int keep = point + decimals;
    const bool up = keep < int(digits.size()) && digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[size_t(i)] == '9') {
            digits[size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            digits[size_t(i)]++;
        } else {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    intPart = digits.substr(0, size_t(point));
    fracPart = digits.substr(size_t(point));
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
}

}  // namespace

QLocale FormatLocale() { return fixedLocale() ? *fixedLocale() : QLocale::system(); }
void SetFormatLocale(const QLocale& locale) { fixedLocale() = locale; }
void ResetFormatLocale() { fixedLocale().reset(); }

QChar DecimalSeparator()
{
    const QString p = FormatLocale().decimalPoint();
    return p.isEmpty() ? QLatin1Char('.') : p.front();
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    const double days = double(daysFromCivil(year, month, day) - kEpochShift);
    const double msOfDay = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + ms;
    return days + msOfDay / kMsPerDay;
}

std::optional<TDateTime> TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (!QDate::isValid(year, month, day) || year < 1 || year > 9999 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return EncodeDateTime(year, month, day, hour, minute, second);
}

TDateTime EncodeDateTimeChecked(int year, int month, int day, int hour, int minute, int second)
{
    if (const auto t = TryEncodeDateTime(year, month, day, hour, minute, second))
        return *t;
    throw EConvertError("Invalid argument to date encode");
}

void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second, int& ms)
{
    double whole = std::floor(t);
    long long msOfDay = std::llround((t - whole) * kMsPerDay);
    if (msOfDay >= 86400000) {
        msOfDay -= 86400000;
        whole += 1;
    }
    // Civil date from days since 1970 (inverse of daysFromCivil).
    long long z = (long long)whole + kEpochShift + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
    hour = int(msOfDay / 3600000);
    minute = int(msOfDay / 60000 % 60);
    second = int(msOfDay / 1000 % 60);
    ms = int(msOfDay % 1000);
}

TDateTime Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return fromDateTime(now.date(), now.time());
}

QString DateToStr(TDateTime t)
{
    const QLocale l = FormatLocale();
    return l.toString(dateOf(t), shortDateFormat(l));
}

QString TimeToStr(TDateTime t)
{
    const QLocale l = FormatLocale();
    return l.toString(timeOf(t), longTimeFormat(l));
}

QString ShortDateFormat(const QLocale& locale) { return shortDateFormat(locale); }
QString LongTimeFormat(const QLocale& locale) { return longTimeFormat(locale); }

QString DateTimeToStr(TDateTime t)
{
    const QTime tm = timeOf(t);
    if (tm == QTime(0, 0))
        return DateToStr(t);
    return DateToStr(t) + QLatin1Char(' ') + TimeToStr(t);
}

TDateTime StrToDateTime(const QString& text)
{
    const QLocale l = FormatLocale();
    const QString t = text.trimmed();
    if (auto d = parseDate(l, t))
        return fromDateTime(*d, QTime(0, 0));
    // The date ends at one of the blanks; times like "3:04:05 PM" hold blanks of their own.
    for (int i = t.indexOf(QLatin1Char(' ')); i > 0; i = t.indexOf(QLatin1Char(' '), i + 1)) {
        const auto d = parseDate(l, t.left(i));
        if (!d)
            continue;
        if (const auto tm = parseTime(l, t.mid(i + 1)))
            return fromDateTime(*d, *tm);
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text).toStdString());
}

QString IntToStr(long long v) { return QString::number(v); }

int StrToInt(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    bool ok = false;
    long long v = 0;
    if (re.match(t).hasMatch())
        v = t.toLongLong(&ok, 10);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return int(v);
}

double StrToFloat(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QChar sep = DecimalSeparator();
    QString t = text.trimmed();
    // Only the locale's separator counts; a '.' under a comma locale is an error.
    if (sep != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            invalidFloat(text);
        t.replace(sep, QLatin1Char('.'));
    }
    if (!re.match(t).hasMatch())
        invalidFloat(text);
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        invalidFloat(text);
    return v;
}

QString FloatToStrF(double v, TFloatFormat format, int precision, int digits)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    const QChar sep = DecimalSeparator();

    // First to `precision` significant digits, then to `digits` places: two roundings,
    // as the class library does (0.15 at precision 7 and one decimal gives 0.2).
    // std::to_chars, not printf: printf's "%e" writes the C library's decimal separator,
    // which QCoreApplication sets from the environment (a ',' in de_DE).
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, precision - 1);
    const std::string s(buf, written.ptr);
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    mant.erase(std::remove(mant.begin(), mant.end(), '.'), mant.end());
    int exp10 = 0;
    const char* expText = s.data() + e + 1;
    if (*expText == '+')
        ++expText;
    std::from_chars(expText, s.data() + s.size(), exp10);
    const bool zero = mant.find_first_not_of('0') == std::string::npos;
    const int point = zero ? 1 : exp10 + 1;

    if (format == TFloatFormat::ffGeneral || point > precision) {
        QString g = QString::number(v, 'G', precision);
        g.replace(QLatin1Char('.'), sep);
        return g;
    }

    std::string intPart, fracPart;
    roundDecimal(zero ? std::string("0") : mant, point, digits, intPart, fracPart);
    const bool allZero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    QString out;
    if (v < 0 && !allZero)
        out += QLatin1Char('-');
    out += QString::fromStdString(intPart);
    if (digits > 0) {
        out += sep;
        out += QString::fromStdString(fracPart);
    }
    return out;
}

QString QuotedPath(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

}  // namespace conv
