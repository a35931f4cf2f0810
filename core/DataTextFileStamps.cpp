// Dates and times of text-file lines. StrToDateTime tries the locale's patterns one by one
// and costs microseconds a line; the texts the writer wrote follow one pattern exactly, so
// a parser made once from that pattern reads them, checked against StrToDateTime on a few
// probes before it is trusted. Whatever it does not take goes to StrToDateTime.
#include "core/DataTextFileStamps.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace textfile::stamps {

std::optional<TDateTime> ReadTime(std::string_view text)
{
    try {
        const TDateTime t = conv::StrToDateTime(QString::fromUtf8(text.data(), qsizetype(text.size())));
        if (std::isfinite(t))
            return t;
    } catch (const EConvertError&) {
    }
    return std::nullopt;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The part of a day a second of it stands for, as EncodeDateTime computes it to the last
// bit; a table, since a division per line is a good part of the reading.
double DayFraction(int second)
{
    static const std::vector<double> table = [] {
        std::vector<double> t(86400);
        for (int s = 0; s < 86400; ++s)
            t[size_t(s)] = ((((s / 3600) * 60.0 + (s / 60 % 60)) * 60.0 + (s % 60)) * 1000.0 + 0) / 86400000.0;
        return t;
    }();
    return table[size_t(second)];
}

}  // namespace

// The locale's date and time patterns taken apart into pieces, reading exactly the texts
// DateToStr and TimeToStr write: numbers in their written widths, the literal texts, the
// names of months and days and the AM/PM markers. A pattern with anything else (fractions
// of a second, eras) gives no parser.
class StampPattern {
public:
    static std::optional<StampPattern> Make(const QLocale& l)
    {
        StampPattern p;
        if (!p.Add(l, conv::ShortDateFormat(l)))
            return std::nullopt;
        p.dateEnd_ = p.pieces_.size();
        if (p.marker_)
            return std::nullopt;  // AM or PM in a date: left to the locale conversion
        p.pieces_.push_back(Piece{Kind::Literal, " ", {}, 0, 0, 0, {}});
        if (!p.Add(l, conv::LongTimeFormat(l)))
            return std::nullopt;
        // 'H' next to a marker is a mix this parser leaves to the locale conversion.
        if (p.marker_ && !p.halfDayHour_)
            return std::nullopt;
        p.twelveHour_ = p.marker_;
        p.MakeTimeSlots();
        // A number of varying width must end at a text, or it could take the next one's digits.
        for (size_t i = 0; i < p.pieces_.size(); ++i)
            if (p.pieces_[i].kind == Kind::Number && p.pieces_[i].minWidth != p.pieces_[i].maxWidth &&
                (i + 1 < p.pieces_.size() && p.pieces_[i + 1].kind != Kind::Literal && p.pieces_[i + 1].kind != Kind::Name))
                return std::nullopt;
        return p;
    }

    std::optional<TDateTime> Parse(std::string_view s, DayCache& cache) const
    {
        int field[kFields] = {0, 1, 1, 0, 0, 0, 0};
        int pm = -1;
        size_t pos = 0;
        if (!cache.text.empty() && s.size() > cache.text.size() && SamePrefix(s, cache.text)) {
            // The date pieces would read the same bytes the same way: the piece after them
            // is a text, which a number cannot run into.
            pos = cache.text.size();
            field[kYear] = cache.year;
            field[kMonth] = cache.month;
            field[kDay] = cache.day;
        } else {
            if (!Pieces(s, 0, dateEnd_, pos, field, pm))
                return std::nullopt;
            // A day name that is not the date's own: the locale conversion decides.
            if (field[kWeekday] && !(QDate::isValid(field[kYear], field[kMonth], field[kDay]) &&
                                     QDate(field[kYear], field[kMonth], field[kDay]).dayOfWeek() == field[kWeekday]))
                return std::nullopt;
            cache.text.assign(s.substr(0, pos));
            cache.year = field[kYear];
            cache.month = field[kMonth];
            cache.day = field[kDay];
            cache.start = conv::TryEncodeDateTime(field[kYear], field[kMonth], field[kDay], 0, 0, 0);
        }
        if (!cache.start)
            return std::nullopt;
        if (clock_) {
            // " HH:mm:ss" and the like: the common case spelt out.
            const char* p = s.data() + pos;
            if (s.size() - pos != 9 || p[0] != timeChars_[0] || p[3] != timeChars_[3] || p[6] != timeChars_[6])
                return std::nullopt;
            for (int i : {1, 2, 4, 5, 7, 8})
                if (!IsDigit(p[i]))
                    return std::nullopt;
            field[kHour] = (p[1] - '0') * 10 + (p[2] - '0');
            field[kMinute] = (p[4] - '0') * 10 + (p[5] - '0');
            field[kSecond] = (p[7] - '0') * 10 + (p[8] - '0');
        } else if (slotted_) {
            // A head text, maybe an hour of one or two digits, then a part of fixed width
            // where every byte is a given character or a digit of a field, then maybe AM or PM.
            const char* p = s.data() + pos;
            const size_t n = s.size() - pos;
            size_t i = timeHead_.size();
            if (n < i)
                return std::nullopt;
            for (size_t k = 0; k < i; ++k)  // a blank, mostly: no library call for it
                if (p[k] != timeHead_[k])
                    return std::nullopt;
            if (leadField_ >= 0) {
                if (i >= n || !IsDigit(p[i]))
                    return std::nullopt;
                int v = p[i++] - '0';
                if (i < n && IsDigit(p[i])) {
                    if (leadMinWidth_ == 1 && v == 0)
                        return std::nullopt;  // no leading zero where the pattern writes none
                    v = v * 10 + (p[i++] - '0');
                } else if (leadMinWidth_ == 2) {
                    return std::nullopt;
                }
                field[leadField_] = v;
            }
            if (n - i < timeSlots_.size())
                return std::nullopt;
            if (minutesSeconds_) {
                // ":mm:ss" after the hour, as in "h:mm:ss AP": spelt out.
                const char* q = p + i;
                if (q[0] != timeChars_[0] || q[3] != timeChars_[3] || !IsDigit(q[1]) || !IsDigit(q[2]) ||
                    !IsDigit(q[4]) || !IsDigit(q[5]))
                    return std::nullopt;
                field[kMinute] = (q[1] - '0') * 10 + (q[2] - '0');
                field[kSecond] = (q[4] - '0') * 10 + (q[5] - '0');
                for (size_t k = 6; k < timeSlots_.size(); ++k)  // the text before AM or PM
                    if (q[k] != timeChars_[k])
                        return std::nullopt;
                i += timeSlots_.size();
            } else {
                for (size_t k = 0; k < timeSlots_.size(); ++k, ++i) {
                    const int slot = timeSlots_[k];
                    if (slot < 0) {
                        if (p[i] != timeChars_[k])
                            return std::nullopt;
                    } else {
                        if (!IsDigit(p[i]))
                            return std::nullopt;
                        field[slot] = field[slot] * 10 + (p[i] - '0');
                    }
                }
            }
            const std::string_view rest(p + i, n - i);
            if (amText_.empty()) {
                if (!rest.empty())
                    return std::nullopt;
            } else if (Same(rest, amText_)) {
                pm = 0;
            } else if (Same(rest, pmText_)) {
                pm = 1;
            } else {
                return std::nullopt;
            }
        } else if (!Pieces(s, dateEnd_, pieces_.size(), pos, field, pm) || pos != s.size()) {
            return std::nullopt;
        }
        int hour = field[kHour];
        if (twelveHour_) {
            if (pm < 0 || hour < 1 || hour > 12)
                return std::nullopt;
            hour = hour % 12 + (pm == 1 ? 12 : 0);
        }
        if (hour > 23 || field[kMinute] > 59 || field[kSecond] > 59)
            return std::nullopt;
        return *cache.start + DayFraction((hour * 60 + field[kMinute]) * 60 + field[kSecond]);
    }

private:
    enum Field { kYear, kMonth, kDay, kHour, kMinute, kSecond, kWeekday, kFields };
    enum class Kind { Literal, Number, Marker, Name };
    struct Piece {
        Kind kind;
        std::string text;   // literal, or the AM text
        std::string other;  // the PM text
        int field = 0;
        int minWidth = 0, maxWidth = 0;
        std::vector<std::string> names;  // a name's texts, for the values 1, 2...
    };

    bool Literal(const std::string& text)
    {
        if (!pieces_.empty() && pieces_.back().kind == Kind::Literal)
            pieces_.back().text += text;
        else
            pieces_.push_back(Piece{Kind::Literal, text, {}, 0, 0, 0, {}});
        return true;
    }

    bool Add(const QLocale& l, const QString& format)
    {
        int i = 0;
        while (i < format.size()) {
            const QChar c = format[i];
            if (c == QLatin1Char('\'')) {
                // Quoted text; two quotes in a row stand for one.
                int j = i + 1;
                QString lit;
                for (; j < format.size(); ++j) {
                    if (format[j] == QLatin1Char('\'')) {
                        if (j + 1 < format.size() && format[j + 1] == QLatin1Char('\'')) {
                            lit += QLatin1Char('\'');
                            ++j;
                            continue;
                        }
                        break;
                    }
                    lit += format[j];
                }
                if (j - i == 1)
                    lit = QStringLiteral("'");
                Literal(lit.toStdString());
                i = j + 1;
                continue;
            }
            int j = i;
            while (j < format.size() && format[j] == c)
                ++j;
            const int run = j - i;
            const char16_t u = c.unicode();
            const auto number = [&](int field, int minWidth, int maxWidth) {
                pieces_.push_back(Piece{Kind::Number, {}, {}, field, minWidth, maxWidth, {}});
                return true;
            };
            bool ok = true;
            // Names as the writer writes them: Qt's texts for this very pattern letter run.
            const auto name = [&](int field, int count, const auto& dateOf) {
                Piece piece{Kind::Name, {}, {}, field, 0, 0, {}};
                for (int v = 1; v <= count; ++v) {
                    piece.names.push_back(l.toString(dateOf(v), QString(run, c)).toStdString());
                    if (piece.names.back().empty() || IsDigit(piece.names.back().front()))
                        return false;
                }
                pieces_.push_back(std::move(piece));
                return true;
            };
            if (u == 'd' && run <= 2)
                ok = number(kDay, run, 2);
            else if (u == 'd' && run <= 4)
                ok = name(kWeekday, 7, [](int v) { return QDate(2024, 1, v); });  // 2024-01-01 was a Monday
            else if (u == 'M' && run <= 2)
                ok = number(kMonth, run, 2);
            else if (u == 'M' && run <= 4)
                ok = name(kMonth, 12, [](int v) { return QDate(2024, v, 1); });
            else if (u == 'y' && run == 4)
                ok = number(kYear, 4, 4);
            else if ((u == 'H' || u == 'h') && run <= 2) {
                ok = number(kHour, run, 2);
                halfDayHour_ = u == 'h';
            } else if (u == 'm' && run <= 2)
                ok = number(kMinute, run, 2);
            else if (u == 's' && run <= 2)
                ok = number(kSecond, run, 2);
            else if ((u == 'A' || u == 'a') && run == 1) {
                // "AP", "ap", "A" or "a": the text of AM or PM as the locale writes it.
                const bool two = j < format.size() && (format[j] == QLatin1Char('P') || format[j] == QLatin1Char('p'));
                const QString marker = format.mid(i, two ? 2 : 1);
                pieces_.push_back(Piece{Kind::Marker, l.toString(QTime(1, 0), marker).toStdString(),
                                        l.toString(QTime(13, 0), marker).toStdString(), 0, 0, 0, {}});
                if (pieces_.back().text.empty() || pieces_.back().text == pieces_.back().other)
                    return false;
                marker_ = true;
                j = i + int(marker.size());
            } else if (u < 0x80 && c.isLetter())
                return false;  // names, fractions, zones: not for the quick way
            else
                Literal(QString(run, c).toStdString());
            if (!ok)
                return false;
            i = j;
        }
        return true;
    }

    bool Pieces(std::string_view s, size_t from, size_t to, size_t& pos, int (&field)[kFields], int& pm) const
    {
        for (size_t k = from; k < to; ++k) {
            const Piece& piece = pieces_[k];
            switch (piece.kind) {
            case Kind::Literal: {
                const size_t n = piece.text.size();
                if (s.size() - pos < n ||
                    (n == 1 ? s[pos] != piece.text[0] : std::memcmp(s.data() + pos, piece.text.data(), n) != 0))
                    return false;
                pos += n;
                break;
            }
            case Kind::Marker:
                if (s.substr(pos, piece.text.size()) == piece.text)
                    pm = 0;
                else if (s.substr(pos, piece.other.size()) == piece.other)
                    pm = 1;
                else
                    return false;
                pos += (pm == 0 ? piece.text : piece.other).size();
                break;
            case Kind::Name: {
                // The longest name that stands here: "Juni" must not read as a shorter one.
                size_t best = 0;
                int value = 0;
                for (size_t v = 0; v < piece.names.size(); ++v) {
                    const std::string& name = piece.names[v];
                    if (name.size() > best && s.size() - pos >= name.size() &&
                        std::memcmp(s.data() + pos, name.data(), name.size()) == 0) {
                        best = name.size();
                        value = int(v) + 1;
                    }
                }
                if (!value)
                    return false;
                field[piece.field] = value;
                pos += best;
                break;
            }
            case Kind::Number: {
                int v = 0;
                int digits = 0;
                while (pos < s.size() && digits < piece.maxWidth && IsDigit(s[pos])) {
                    v = v * 10 + (s[pos] - '0');
                    ++pos;
                    ++digits;
                }
                // Only the written form: no leading zero where the pattern writes none.
                if (digits < piece.minWidth || (piece.minWidth == 1 && digits > 1 && s[pos - size_t(digits)] == '0'))
                    return false;
                field[piece.field] = v;
                break;
            }
            }
        }
        return true;
    }

    // The time's pieces as one slot per byte where each has a fixed width; before them a text
    // and a number of varying width ("h" in " h:mm:ss AP"), after them an AM/PM marker, may
    // stand. Any other shape is left to the pieces one by one.
    void MakeTimeSlots()
    {
        size_t k = dateEnd_;
        size_t end = pieces_.size();
        const auto varying = [](const Piece& piece) { return piece.kind == Kind::Number && piece.minWidth != piece.maxWidth; };
        std::string head;
        int leadField = -1, leadMinWidth = 0;
        std::string am, pm;
        if (end > k && pieces_[end - 1].kind == Kind::Marker) {
            am = pieces_[end - 1].text;
            pm = pieces_[end - 1].other;
            --end;
        }
        if (k < end && pieces_[k].kind == Kind::Literal && k + 1 < end && varying(pieces_[k + 1])) {
            head = pieces_[k].text;
            ++k;
        }
        if (k < end && varying(pieces_[k])) {
            leadField = pieces_[k].field;
            leadMinWidth = pieces_[k].minWidth;
            ++k;
        }
        std::vector<int> byteSlots;
        std::string chars;
        for (; k < end; ++k) {
            const Piece& piece = pieces_[k];
            if (piece.kind == Kind::Marker || piece.kind == Kind::Name || varying(piece))
                return;
            if (piece.kind == Kind::Literal) {
                byteSlots.insert(byteSlots.end(), piece.text.size(), -1);
                chars += piece.text;
            } else {
                byteSlots.insert(byteSlots.end(), size_t(piece.maxWidth), piece.field);
                chars.append(size_t(piece.maxWidth), '0');
            }
        }
        slotted_ = true;
        timeHead_ = std::move(head);
        leadField_ = leadField;
        leadMinWidth_ = leadMinWidth;
        amText_ = std::move(am);
        pmText_ = std::move(pm);
        timeSlots_ = std::move(byteSlots);
        timeChars_ = std::move(chars);
        clock_ = !twelveHour_ && timeHead_.empty() && leadField_ < 0 && amText_.empty() &&
                 timeSlots_ == std::vector<int>{-1, kHour, kHour, -1, kMinute, kMinute, -1, kSecond, kSecond};
        minutesSeconds_ = leadField_ == kHour && timeSlots_.size() >= 6 &&
                          std::equal(timeSlots_.begin(), timeSlots_.begin() + 6,
                                     std::vector<int>{-1, kMinute, kMinute, -1, kSecond, kSecond}.begin()) &&
                          std::all_of(timeSlots_.begin() + 6, timeSlots_.end(), [](int slot) { return slot < 0; });
    }

    // A short text, "AM" mostly: no library call for it.
    static bool Same(std::string_view a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    // Eight bytes at a time: a date is about ten.
    static bool SamePrefix(std::string_view s, const std::string& prefix)
    {
        size_t i = 0;
        for (; i + 8 <= prefix.size(); i += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, s.data() + i, 8);
            std::memcpy(&b, prefix.data() + i, 8);
            if (a != b)
                return false;
        }
        for (; i < prefix.size(); ++i)
            if (s[i] != prefix[i])
                return false;
        return true;
    }

    std::vector<Piece> pieces_;
    bool slotted_ = false;  // the time takes the way of MakeTimeSlots
    std::string timeHead_;
    int leadField_ = -1;  // the field of the number of varying width after the head; -1: none
    int leadMinWidth_ = 0;
    std::string amText_, pmText_;  // the marker at the end; empty: none
    std::vector<int> timeSlots_;  // -1: the character of timeChars_ there; else a field
    std::string timeChars_;
    bool clock_ = false;  // the time is a blank and "HH:mm:ss" with any single separators
    bool minutesSeconds_ = false;  // the slots after the hour are ":mm:ss" (any single separators), then text
    size_t dateEnd_ = 0;  // the date's pieces come first, then a blank and the time's
    bool marker_ = false;
    bool halfDayHour_ = false;  // 'h': hours of the half day, when a marker goes with them
    bool twelveHour_ = false;
};

OtherDesktop OtherDesktopStamp(std::string_view s, bool monthFirst, TDateTime& time)
{
    static constexpr char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    size_t i = 0;
    const auto number = [&](size_t minDigits, size_t maxDigits, int& v) {
        const size_t from = i;
        v = 0;
        while (i < s.size() && i - from < maxDigits && IsDigit(s[i]))
            v = v * 10 + (s[i++] - '0');
        return i - from >= minDigits && (i >= s.size() || !IsDigit(s[i]));
    };
    const auto literal = [&](char c) {
        if (i >= s.size() || s[i] != c)
            return false;
        ++i;
        return true;
    };
    int first = 0, second = 0, year = 0, day = 0, month = 0;
    if (!number(1, 2, first))
        return OtherDesktop::NotThisForm;
    if (literal(' ')) {
        for (int m = 0; m < 12 && !month; ++m)
            if (s.substr(i, 3) == kMonths[m])
                month = m + 1;
        if (!month)
            return OtherDesktop::NotThisForm;
        i += 3;
        if (!literal(' '))
            return OtherDesktop::NotThisForm;
        day = first;
    } else {
        const char separator = i < s.size() ? s[i] : 0;
        if (separator != '.' && separator != '/' && separator != '-')
            return OtherDesktop::NotThisForm;
        ++i;
        if (!number(1, 2, second))
            return OtherDesktop::NotThisForm;
        if (!literal(separator))
            return OtherDesktop::NotThisForm;
        month = monthFirst ? first : second;
        day = monthFirst ? second : first;
    }
    if (!number(4, 4, year) || !literal(' '))
        return OtherDesktop::NotThisForm;
    int hour = 0, minute = 0, second_ = 0;
    if (!number(1, 2, hour) || !literal(':') || !number(2, 2, minute) || !literal(':') || !number(2, 2, second_))
        return OtherDesktop::NotThisForm;
    const std::string_view marker = s.substr(i);
    if (marker == " AM" || marker == " PM") {
        if (hour < 1 || hour > 12)
            return OtherDesktop::NotThisForm;
        hour = hour % 12 + (marker == " PM" ? 12 : 0);
    } else if (!marker.empty()) {
        return OtherDesktop::NotThisForm;
    }
    if (!QDate::isValid(year, month, day))
        return OtherDesktop::NoSuchDate;
    const std::optional<TDateTime> t = conv::TryEncodeDateTime(year, month, day, hour, minute, second_);
    if (!t)
        return OtherDesktop::NotThisForm;
    time = *t;
    return OtherDesktop::Read;
}

namespace {

// The text with its first two numbers changed round, "1/3/26 10:00" for "3/1/26 10:00", so
// that the locale conversion reads them in the other order; empty for a text that does not
// begin with two numbers of one or two digits and a separator after each.
std::string SwapLeadingNumbers(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    const size_t firstEnd = i;
    if (firstEnd == 0 || firstEnd > 2 || i >= s.size())
        return {};
    const char separator = s[i++];
    const size_t secondStart = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    if (i == secondStart || i - secondStart > 2 || i >= s.size() || s[i] != separator)
        return {};
    std::string swapped;
    swapped.reserve(s.size());
    swapped.append(s.substr(secondStart, i - secondStart)).append(1, separator).append(s.substr(0, firstEnd));
    swapped.append(s.substr(i));
    return swapped;
}

}  // namespace

std::optional<TDateTime> LocaleReading::Stamp(std::string_view text, DayCache& day, bool fileMonthFirst,
                                              bool* ownForm) const
{
    if (text.empty())
        return std::nullopt;
    // In the other order this desktop's patterns would read the numbers the wrong way round.
    const bool turned = fileMonthFirst != monthFirst;
    if (pattern && !turned)
        if (const std::optional<TDateTime> t = pattern->Parse(text, day)) {
            if (ownForm)
                *ownForm = true;
            return t;
        }
    // Before the locale conversion, which takes microseconds to refuse a line: where both
    // read a text they give the same time.
    TDateTime other = 0.0;
    switch (OtherDesktopStamp(text, fileMonthFirst, other)) {
    case OtherDesktop::Read:
        return other;
    case OtherDesktop::NoSuchDate:
        return std::nullopt;
    case OtherDesktop::NotThisForm:
        break;
    }
    if (day.anyRefused && text == day.refused)
        return std::nullopt;
    std::optional<TDateTime> t;
    if (!turned) {
        t = ReadTime(text);
    } else if (const std::string swapped = SwapLeadingNumbers(text); !swapped.empty()) {
        t = ReadTime(swapped);
    } else {
        // No numbers to change round (month names and the like): read as it stands.
        if (pattern)
            t = pattern->Parse(text, day);
        if (!t)
            t = ReadTime(text);
    }
    if (!t) {
        day.refused.assign(text);
        day.anyRefused = true;
    }
    return t;
}

std::optional<TDateTime> LocaleReading::QuickStamp(std::string_view text, DayCache& day) const
{
    if (!pattern || text.empty())
        return std::nullopt;
    return pattern->Parse(text, day);
}

namespace {

LocaleReading MakeLocaleReading(const QLocale& l)
{
    LocaleReading r;
    r.locale = l;
    const QChar sep = conv::DecimalSeparator();
    if (sep == QLatin1Char('.') || sep == QLatin1Char(','))
        r.decimal = char(sep.unicode());
    // The order of day and month in the locale's own date.
    const QString format = conv::ShortDateFormat(l);
    const qsizetype d = format.indexOf(QLatin1Char('d')), m = format.indexOf(QLatin1Char('M'));
    r.monthFirst = m >= 0 && d >= 0 && m < d;
    if (std::optional<StampPattern> made = StampPattern::Make(l))
        r.pattern = std::make_shared<const StampPattern>(std::move(*made));
    if (r.pattern) {
        // The quick way is taken only where it gives what the locale conversion gives.
        for (const TDateTime probe : {conv::EncodeDateTime(2026, 12, 31, 13, 47, 37), conv::EncodeDateTime(1999, 2, 3, 4, 5, 6),
                                      conv::EncodeDateTime(2026, 1, 1, 0, 0, 0), conv::EncodeDateTime(2000, 10, 20, 12, 30, 59),
                                      conv::EncodeDateTime(2024, 2, 29, 23, 59, 9)}) {
            const QByteArray text = (conv::DateToStr(probe) + QLatin1Char(' ') + conv::TimeToStr(probe)).toUtf8();
            const std::string_view view(text.constData(), size_t(text.size()));
            DayCache cache;
            const std::optional<TDateTime> quick = r.pattern->Parse(view, cache);
            const std::optional<TDateTime> slow = ReadTime(view);
            if (!quick || !slow || *quick != probe || *slow != probe) {
                r.pattern.reset();
                break;
            }
        }
    }
    return r;
}

}  // namespace

// The few locales read in lately (a program uses one; tests and fuzzing switch between a
// handful). The program reads on its one user-interface thread.
std::shared_ptr<const LocaleReading> CurrentLocaleReading()
{
    static std::vector<std::shared_ptr<const LocaleReading>> recent;
    const QLocale l = conv::FormatLocale();
    for (const auto& r : recent)
        if (r->locale == l)
            return r;
    if (recent.size() >= 4)
        recent.erase(recent.begin());
    recent.push_back(std::make_shared<const LocaleReading>(MakeLocaleReading(l)));
    return recent.back();
}

}  // namespace textfile::stamps
