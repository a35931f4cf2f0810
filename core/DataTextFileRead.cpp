// The reader of text files. A recording of a million lines must open about as fast as
// the bytes can be walked, so a line is taken apart in place: fields are views into the
// reader's buffer, numbers go through std::from_chars and stamps through a parser made
// once from the locale's date and time patterns. Whatever these fast paths do not take
// exactly as the writer writes it goes the slow way, through the locale conversions,
// so that every line reads as it always did.
#include <QIODevice>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DataTextFile.h"

namespace textfile {

// ---- lines ----

namespace {
constexpr qsizetype kChunk = qsizetype(1) << 20;
}

LineReader::LineReader(QIODevice& in) : in_(in) {}

bool LineReader::Fill()
{
    if (eof_)
        return false;
    const qsizetype rest = buffer_.size() - pos_;
    if (pos_ > 0 && rest > 0)
        std::memmove(buffer_.data(), buffer_.constData() + pos_, size_t(rest));
    pos_ = 0;
    buffer_.resize(rest + kChunk);
    const qint64 got = in_.read(buffer_.data() + rest, kChunk);
    buffer_.resize(rest + std::max<qint64>(got, 0));
    if (got <= 0) {
        eof_ = true;
        return false;
    }
    return true;
}

bool LineReader::Next(std::string_view& line)
{
    if (stopped_)
        return false;
    constexpr qsizetype window = MaxLineLength + 2;  // the longest line with its CR LF
    for (;;) {
        const char* data = buffer_.constData() + pos_;
        const qsizetype available = buffer_.size() - pos_;
        const qsizetype searched = std::min(available, window);
        const void* nl = searched > 0 ? std::memchr(data, '\n', static_cast<size_t>(searched)) : nullptr;
        qsizetype length;
        qsizetype consumed;
        if (nl) {
            length = static_cast<const char*>(nl) - data;
            consumed = length + 1;
        } else if (available >= window) {
            length = available;  // too long in any case
            consumed = available;
        } else if (Fill()) {
            continue;
        } else if (available == 0) {
            return false;
        } else {
            length = available;  // last line without a line end
            consumed = available;
        }
        qsizetype content = length;
        if (content > 0 && data[content - 1] == '\r')
            --content;
        if (content > MaxLineLength) {
            line = std::string_view(data, MaxLineLength);
            stopped_ = true;
            return true;
        }
        line = std::string_view(data, size_t(content));
        pos_ += consumed;
        return true;
    }
}

bool LineReader::Next(QByteArray& line)
{
    std::string_view view;
    if (!Next(view))
        return false;
    line = QByteArray(view.data(), qsizetype(view.size()));
    return true;
}

// ---- values ----

float ReadValue(const QByteArray& text)
{
    constexpr float null = static_cast<float>(NullValue);
    if (text.contains("OL"))
        return null;
    double v;
    try {
        v = conv::StrToFloat(QString::fromUtf8(text.trimmed()));
    } catch (const EConvertError&) {
        return null;
    }
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return null;
    return static_cast<float>(v);
}

namespace {

// The blanks QByteArray::trimmed and, for ASCII text, QString::trimmed take away.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool Ascii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QByteArray Bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Short fields are searched by plain loops: a library call costs more than the search.
size_t Find(std::string_view s, char c, size_t from = 0)
{
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] == c)
            return i;
    return std::string_view::npos;
}

bool HoldsOL(std::string_view s)
{
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] == 'L' && s[i - 1] == 'O')
            return true;
    return false;
}

// The value as the writer writes it, "-12.5": a sign, digits and the decimal separator,
// nothing else. Fewer than 16 digits make the integer and the power of ten exact doubles,
// so one division rounds as from_chars does.
std::optional<float> WrittenValue(std::string_view s, char decimal)
{
    static constexpr double kPowers[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative)
        ++i;
    std::int64_t mantissa = 0;
    int digits = 0;
    int decimals = -1;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c)) {
            if (++digits > 15)
                return std::nullopt;
            mantissa = mantissa * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (c == decimal && decimals < 0) {
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const double v = double(mantissa) / kPowers[std::max(decimals, 0)];
    return static_cast<float>(negative ? -v : v);
}

// A value as ReadValue reads it. ASCII text in a locale whose decimal separator is '.'
// or ',' is checked against the pattern StrToFloat accepts and converted in place;
// anything else (and a number beyond the range of a double) takes ReadValue itself.
float FastValue(std::string_view text, char decimal)
{
    constexpr float null = static_cast<float>(NullValue);
    if (decimal != 0)
        if (const std::optional<float> v = WrittenValue(text, decimal))
            return *v;
    if (HoldsOL(text))
        return null;
    const std::string_view t = Trimmed(text);
    if (decimal == 0 || !Ascii(t) || t.size() > 64)
        return ReadValue(Bytes(text));
    char buf[64];
    size_t n = 0;
    for (char c : t) {
        if (decimal != '.' && c == '.')
            return null;  // under a comma locale a point is no number
        buf[n++] = c == decimal ? '.' : c;
    }
    // ^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$
    size_t i = 0;
    if (i < n && (buf[i] == '+' || buf[i] == '-'))
        ++i;
    const size_t intStart = i;
    while (i < n && IsDigit(buf[i]))
        ++i;
    if (i > intStart) {
        if (i < n && buf[i] == '.')
            ++i;
        while (i < n && IsDigit(buf[i]))
            ++i;
    } else {
        if (i >= n || buf[i] != '.')
            return null;
        const size_t fracStart = ++i;
        while (i < n && IsDigit(buf[i]))
            ++i;
        if (i == fracStart)
            return null;
    }
    if (i < n && (buf[i] == 'e' || buf[i] == 'E')) {
        ++i;
        if (i < n && (buf[i] == '+' || buf[i] == '-'))
            ++i;
        const size_t expStart = i;
        while (i < n && IsDigit(buf[i]))
            ++i;
        if (i == expStart)
            return null;
    }
    if (i != n)
        return null;
    const char* first = buf + (buf[0] == '+' ? 1 : 0);
    if (const std::optional<float> v = WrittenValue(std::string_view(first, size_t(buf + n - first)), '.'))
        return *v;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(first, buf + n, v);
    if (ec != std::errc() || end != buf + n)
        return ReadValue(Bytes(text));  // beyond a double: the slow way decides
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return null;
    return static_cast<float>(v);
}

// ---- stamps ----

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

// The locale's date and time patterns taken apart into pieces, reading exactly the texts
// DateToStr and TimeToStr write: numbers in their written widths, the literal texts and
// the AM/PM markers. A pattern with anything else (names of months or days, fractions of
// a second) gives no parser.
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
        p.pieces_.push_back(Piece{Kind::Literal, " ", {}, 0, 0, 0});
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
                (i + 1 < p.pieces_.size() && p.pieces_[i + 1].kind != Kind::Literal))
                return std::nullopt;
        return p;
    }

    // The day of the last stamp: a recording repeats it for thousands of lines, so the
    // text of its date is compared as a whole and its value taken again.
    struct DayCache {
        std::string text;
        int year = -1, month = -1, day = -1;
        std::optional<TDateTime> start;
    };

    std::optional<TDateTime> Parse(std::string_view s, DayCache& cache) const
    {
        int field[kFields] = {0, 1, 1, 0, 0, 0};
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
            cache = DayCache{std::string(s.substr(0, pos)), field[kYear], field[kMonth], field[kDay],
                             conv::TryEncodeDateTime(field[kYear], field[kMonth], field[kDay], 0, 0, 0)};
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
        } else if (!timeSlots_.empty()) {
            // A time of fixed width: every byte is a given character or a digit of a field.
            if (s.size() - pos != timeSlots_.size())
                return std::nullopt;
            const char* p = s.data() + pos;
            for (size_t i = 0; i < timeSlots_.size(); ++i) {
                const int slot = timeSlots_[i];
                if (slot < 0) {
                    if (p[i] != timeChars_[i])
                        return std::nullopt;
                } else {
                    if (!IsDigit(p[i]))
                        return std::nullopt;
                    field[slot] = field[slot] * 10 + (p[i] - '0');
                }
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
        // The sum EncodeDateTime forms, to the last bit.
        return *cache.start + (((hour * 60.0 + field[kMinute]) * 60.0 + field[kSecond]) * 1000.0 + 0) / 86400000.0;
    }

private:
    enum Field { kYear, kMonth, kDay, kHour, kMinute, kSecond, kFields };
    enum class Kind { Literal, Number, Marker };
    struct Piece {
        Kind kind;
        std::string text;   // literal, or the AM text
        std::string other;  // the PM text
        int field = 0;
        int minWidth = 0, maxWidth = 0;
    };

    bool Literal(const std::string& text)
    {
        if (!pieces_.empty() && pieces_.back().kind == Kind::Literal)
            pieces_.back().text += text;
        else
            pieces_.push_back(Piece{Kind::Literal, text, {}, 0, 0, 0});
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
                pieces_.push_back(Piece{Kind::Number, {}, {}, field, minWidth, maxWidth});
                return true;
            };
            bool ok = true;
            if (u == 'd' && run <= 2)
                ok = number(kDay, run, 2);
            else if (u == 'M' && run <= 2)
                ok = number(kMonth, run, 2);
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
                                        l.toString(QTime(13, 0), marker).toStdString(), 0, 0, 0});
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

    bool Pieces(std::string_view s, size_t from, size_t to, size_t& pos, int (&field)[6], int& pm) const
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

    // The time's pieces as one slot per byte, when each has a fixed width and no marker.
    void MakeTimeSlots()
    {
        std::vector<int> byteSlots;
        std::string chars;
        for (size_t k = dateEnd_; k < pieces_.size(); ++k) {
            const Piece& piece = pieces_[k];
            if (piece.kind == Kind::Marker || (piece.kind == Kind::Number && piece.minWidth != piece.maxWidth))
                return;
            if (piece.kind == Kind::Literal) {
                byteSlots.insert(byteSlots.end(), piece.text.size(), -1);
                chars += piece.text;
            } else {
                byteSlots.insert(byteSlots.end(), size_t(piece.maxWidth), piece.field);
                chars.append(size_t(piece.maxWidth), '0');
            }
        }
        timeSlots_ = std::move(byteSlots);
        timeChars_ = std::move(chars);
        clock_ = !twelveHour_ && timeSlots_ == std::vector<int>{-1, kHour, kHour, -1, kMinute, kMinute, -1, kSecond, kSecond};
    }

    static bool SamePrefix(std::string_view s, const std::string& prefix)
    {
        for (size_t i = 0; i < prefix.size(); ++i)
            if (s[i] != prefix[i])
                return false;
        return true;
    }

    std::vector<Piece> pieces_;
    std::vector<int> timeSlots_;  // -1: the character of timeChars_ there; else a field
    std::string timeChars_;
    bool clock_ = false;  // the time is a blank and "HH:mm:ss" with any single separators
    size_t dateEnd_ = 0;  // the date's pieces come first, then a blank and the time's
    bool marker_ = false;
    bool halfDayHour_ = false;  // 'h': hours of the half day, when a marker goes with them
    bool twelveHour_ = false;
};

// What a reader needs of the locale, made once per locale: working it out takes longer
// than reading thousands of lines.
struct LocaleReading {
    QLocale locale;
    char decimal = 0;  // 0: the separator is no single ASCII character
    std::optional<StampPattern> stamps;
};

LocaleReading MakeLocaleReading(const QLocale& l)
{
    LocaleReading r;
    r.locale = l;
    const QChar sep = conv::DecimalSeparator();
    if (sep == QLatin1Char('.') || sep == QLatin1Char(','))
        r.decimal = char(sep.unicode());
    r.stamps = StampPattern::Make(l);
    if (r.stamps) {
        // The quick way is taken only where it gives what the locale conversion gives.
        for (const TDateTime probe : {conv::EncodeDateTime(2026, 12, 31, 13, 47, 37), conv::EncodeDateTime(1999, 2, 3, 4, 5, 6),
                                      conv::EncodeDateTime(2026, 1, 1, 0, 0, 0), conv::EncodeDateTime(2000, 10, 20, 12, 30, 59),
                                      conv::EncodeDateTime(2024, 2, 29, 23, 59, 9)}) {
            const QByteArray text = (conv::DateToStr(probe) + QLatin1Char(' ') + conv::TimeToStr(probe)).toUtf8();
            const std::string_view view(text.constData(), size_t(text.size()));
            StampPattern::DayCache cache;
            const std::optional<TDateTime> quick = r.stamps->Parse(view, cache);
            const std::optional<TDateTime> slow = ReadTime(view);
            if (!quick || !slow || *quick != probe || *slow != probe) {
                r.stamps.reset();
                break;
            }
        }
    }
    return r;
}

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

// ---- fields ----

// Splits a line at its separators outside double quotes and takes the first three fields
// (without their quotes). Returns the number of separators, counted up to three. Quoted
// fields are unquoted into scratch space; the others stay views into the line.
class Splitter {
public:
    int Split(std::string_view line, char separator, std::string_view (&fields)[3])
    {
        const size_t n = line.size();
        size_t pos = 0;
        int separators = 0;
        for (int f = 0;; ++f) {
            size_t next;
            if (pos < n && line[pos] == '"') {
                std::string& text = scratch_[f];
                text.clear();
                size_t i = pos + 1;
                for (; i < n; ++i) {
                    if (line[i] != '"') {
                        text += line[i];
                    } else if (i + 1 < n && line[i + 1] == '"') {
                        text += '"';
                        ++i;
                    } else {
                        break;
                    }
                }
                next = i < n ? Find(line, separator, i + 1) : std::string_view::npos;
                if (i < n)
                    text.append(line.substr(i + 1, (next == std::string_view::npos ? n : next) - (i + 1)));
                fields[f] = text;
            } else {
                next = Find(line, separator, pos);
                fields[f] = line.substr(pos, (next == std::string_view::npos ? n : next) - pos);
            }
            if (next == std::string_view::npos || ++separators == 3)
                return separators;
            pos = next + 1;
        }
    }

private:
    std::string scratch_[3];
};

int CountSeparators(std::string_view line, char separator, Splitter& splitter)
{
    if (!std::memchr(line.data(), '"', line.size())) {
        int n = 0;
        for (const char *p = line.data(), *end = p + line.size(); n < 3; ++p, ++n) {
            p = static_cast<const char*>(std::memchr(p, separator, size_t(end - p)));
            if (!p)
                break;
        }
        return n;
    }
    std::string_view fields[3];
    return splitter.Split(line, separator, fields);
}

class LineParser {
public:
    explicit LineParser(char separator) : separator_(separator), locale_(CurrentLocaleReading()) {}

    ParsedLine Parse(std::string_view line)
    {
        ParsedLine parsed;
        std::string_view fields[3];
        const int separators = splitter_.Split(line, separator_, fields);
        if (separators == 0)
            return parsed;
        if (const std::optional<TDateTime> t = Time(Trimmed(fields[0]))) {
            parsed.hasTime = true;
            parsed.time = *t;
        }
        if (separators == 1) {
            parsed.kind = LineKind::TimeOnly;
            return parsed;
        }
        parsed.kind = LineKind::Values;
        parsed.first = FastValue(fields[1], locale_->decimal);
        parsed.second = FastValue(fields[2], locale_->decimal);
        return parsed;
    }

    Splitter& splitter() { return splitter_; }

private:
    std::optional<TDateTime> Time(std::string_view text)
    {
        if (locale_->stamps)
            if (const std::optional<TDateTime> t = locale_->stamps->Parse(text, day_))
                return t;
        return ReadTime(text);
    }

    char separator_;
    std::shared_ptr<const LocaleReading> locale_;
    Splitter splitter_;
    StampPattern::DayCache day_;
};

}  // namespace

ParsedLine ParseLine(const QByteArray& line, char separator)
{
    return LineParser(separator).Parse(std::string_view(line.constData(), size_t(line.size())));
}

Extent CountPoints(QIODevice& in, char separator, const std::function<bool(int counted)>& keepGoing)
{
    // Counts exactly the lines that the reading stores, empty lines or not, so that the
    // chart is sized for every one of them.
    // The span comes from two times that read: one junk stamp among the first lines would
    // otherwise turn the time axis around and hide every point of the file.
    Extent extent;
    LineReader reader(in);
    LineParser parser(separator);
    std::string_view line;
    int times = 0;
    while (reader.Next(line)) {
        if (CountSeparators(line, separator, parser.splitter()) < 2)
            continue;
        ++extent.points;
        if (times < 2) {
            const ParsedLine parsed = parser.Parse(line);
            if (parsed.hasTime)
                (times++ == 0 ? extent.firstTime : extent.secondTime) = parsed.time;
        }
        if (keepGoing && !keepGoing(extent.points))
            break;
    }
    if (times == 1)
        extent.secondTime = extent.firstTime;
    return extent;
}

int ReadPoints(QIODevice& in, char separator, const ReadSink& sink)
{
    int k = 0;
    LineReader reader(in);
    LineParser parser(separator);
    std::string_view line;
    while (reader.Next(line)) {
        const ParsedLine parsed = parser.Parse(line);
        if (parsed.kind == LineKind::Skipped)
            continue;
        if (parsed.hasTime && sink.setTime)
            sink.setTime(k, parsed.time);
        if (parsed.kind == LineKind::TimeOnly)
            continue;
        if (sink.setValues)
            sink.setValues(k, parsed.first, parsed.second);
        ++k;
        if (sink.keepGoing && !sink.keepGoing(k))
            break;
    }
    return k;
}

Extent PointReader::Count(QIODevice& in, const std::function<bool(int counted)>& keepGoing)
{
    kept_.clear();
    kinds_.clear();
    // About one line in 30 bytes: room for most files without growing.
    if (const qint64 size = in.size(); size > 0)
        kept_.reserve(size_t(std::min<qint64>(size / 24 + 16, qint64(1) << 26)));
    Extent extent;
    LineReader reader(in);
    LineParser parser(separator_);
    std::string_view line;
    int times = 0;
    while (reader.Next(line)) {
        const ParsedLine parsed = parser.Parse(line);
        if (parsed.kind == LineKind::Skipped)
            continue;
        kept_.push_back(Kept{parsed.time, parsed.first, parsed.second});
        kinds_.push_back(std::uint8_t((parsed.hasTime ? kHasTime : 0) | (parsed.kind == LineKind::Values ? kValues : 0)));
        if (parsed.kind != LineKind::Values)
            continue;
        ++extent.points;
        if (times < 2 && parsed.hasTime)
            (times++ == 0 ? extent.firstTime : extent.secondTime) = parsed.time;
        if (keepGoing && !keepGoing(extent.points))
            break;
    }
    if (times == 1)
        extent.secondTime = extent.firstTime;
    return extent;
}

int PointReader::Read(const ReadSink& sink)
{
    int k = 0;
    for (size_t i = 0; i < kept_.size(); ++i) {
        const Kept& line = kept_[i];
        if ((kinds_[i] & kHasTime) && sink.setTime)
            sink.setTime(k, line.time);
        if (!(kinds_[i] & kValues))
            continue;
        if (sink.setValues)
            sink.setValues(k, line.first, line.second);
        ++k;
        if (sink.keepGoing && !sink.keepGoing(k))
            break;
    }
    std::vector<Kept>().swap(kept_);
    std::vector<std::uint8_t>().swap(kinds_);
    return k;
}

}  // namespace textfile
