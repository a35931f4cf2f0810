// The reader of text files. A recording of a million lines must open about as fast as
// the bytes can be walked, so a line is taken apart in place: fields are views into the
// reader's buffer, numbers go through std::from_chars and stamps through a parser made
// once from the locale's date and time patterns (DataTextFileStamps.cpp). Whatever these fast paths do not take
// exactly as the writer writes it goes the slow way, through the locale conversions,
// so that every line reads as it always did.
#include <QDate>
#include <QDir>
#include <QIODevice>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DataTextFile.h"
#include "core/DataTextFileStamps.h"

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
    // No more room than the device holds: a small file, or a fuzzer's input, would otherwise
    // pay for a whole chunk on every reading.
    const qsizetype want = qsizetype(std::clamp<qint64>(in_.bytesAvailable(), 4096, kChunk));
    buffer_.resize(rest + want);
    const qint64 got = in_.read(buffer_.data() + rest, want);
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
        ++lines_;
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

namespace {

// The number of a value's text, by the locale's conversion, or with the other one of '.' and
// ',' as its decimal separator where the text holds that one and not the locale's. Nothing
// when it is no number or does not fit a float.
std::optional<float> ReadNumber(const QByteArray& text)
{
    const QString t = QString::fromUtf8(text.trimmed());
    const auto convert = [](const QString& number) -> std::optional<double> {
        try {
            return conv::StrToFloat(number);
        } catch (const EConvertError&) {
            return std::nullopt;
        }
    };
    std::optional<double> v = convert(t);
    if (!v) {
        const QChar own = conv::DecimalSeparator();
        const QChar other = own == QLatin1Char('.') ? QLatin1Char(',') : own == QLatin1Char(',') ? QLatin1Char('.') : QChar();
        if (other.isNull() || !t.contains(other) || t.contains(own))
            return std::nullopt;
        v = convert(QString(t).replace(other, own));
    }
    if (!v || !std::isfinite(*v) || std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*v);
}

}  // namespace

float ReadValue(const QByteArray& text)
{
    if (text.contains("OL"))
        return static_cast<float>(NullValue);
    return ReadNumber(text).value_or(static_cast<float>(NullValue));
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
    if (s.size() - from >= 16) {  // a date and time: the library's search is quicker there
        const void* at = std::memchr(s.data() + from, c, s.size() - from);
        return at ? size_t(static_cast<const char*>(at) - s.data()) : std::string_view::npos;
    }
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

// Values with one decimal up to the writer's limit, as the division below gives them: a
// table read costs less than a division.
constexpr int kTenthsKept = 30000;
// Made by the compiler, so a read needs no check that the table is there yet.
constexpr std::array<float, kTenthsKept + 1> kTenths = [] {
    std::array<float, kTenthsKept + 1> t{};
    for (int i = 0; i <= kTenthsKept; ++i)
        t[size_t(i)] = static_cast<float>(double(i) / 10.0);
    return t;
}();
float Tenths(int tenths) { return kTenths[size_t(tenths)]; }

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
    if (decimals == 1 && mantissa <= kTenthsKept)
        return negative ? -Tenths(int(mantissa)) : Tenths(int(mantissa));
    const double v = double(mantissa) / kPowers[std::max(decimals, 0)];
    return static_cast<float>(negative ? -v : v);
}

// A value as ReadValue reads it; unread is set when the text is neither a number nor "OL"
// nor empty. ASCII text in a locale whose decimal separator is '.' or ',' is checked against
// the pattern StrToFloat accepts, with either of the two as the separator, and converted in
// place; anything else (and a number beyond the range of a double) takes ReadNumber.
float FastValue(std::string_view text, char decimal, bool& unread)
{
    constexpr float null = static_cast<float>(NullValue);
    if (decimal != 0) {
        if (const std::optional<float> v = WrittenValue(text, decimal))
            return *v;
        // As the writer writes it on a desktop of the other convention.
        if (const std::optional<float> v = WrittenValue(text, decimal == '.' ? ',' : '.'))
            return *v;
    }
    if (HoldsOL(text))
        return null;
    const std::string_view t = Trimmed(text);
    if (t.empty())
        return null;
    const auto slow = [&] {
        const std::optional<float> v = ReadNumber(Bytes(text));
        unread = unread || !v;
        return v.value_or(null);
    };
    const auto fail = [&] {
        unread = true;
        return null;
    };
    if (decimal == 0 || !Ascii(t) || t.size() > 64)
        return slow();
    char buf[64];
    size_t n = 0;
    for (char c : t)
        buf[n++] = c == ',' ? '.' : c;  // two separators of either kind make no number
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
            return fail();
        const size_t fracStart = ++i;
        while (i < n && IsDigit(buf[i]))
            ++i;
        if (i == fracStart)
            return fail();
    }
    if (i < n && (buf[i] == 'e' || buf[i] == 'E')) {
        ++i;
        if (i < n && (buf[i] == '+' || buf[i] == '-'))
            ++i;
        const size_t expStart = i;
        while (i < n && IsDigit(buf[i]))
            ++i;
        if (i == expStart)
            return fail();
    }
    if (i != n)
        return fail();
    const char* first = buf + (buf[0] == '+' ? 1 : 0);
    if (const std::optional<float> v = WrittenValue(std::string_view(first, size_t(buf + n - first)), '.'))
        return *v;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(first, buf + n, v);
    if (ec != std::errc() || end != buf + n)
        return slow();  // beyond a double: the slow way decides
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return fail();
    return static_cast<float>(v);
}

// ---- fields ----

// Splits a line at its separators and takes the first three fields. A field is unquoted
// only when it is quoted as the writer quotes: an opening quote, inner quotes doubled, and
// the closing quote right before a separator or the line end. Any other quote is an
// ordinary character, so that one stray quote cannot swallow the rest of the line. Returns
// the number of separators, counted up to three. Quoted fields are unquoted into scratch
// space; the others stay views into the line.
class Splitter {
public:
    int Split(std::string_view line, char separator, std::string_view (&fields)[3])
    {
        const size_t n = line.size();
        size_t pos = 0;
        int separators = 0;
        for (int f = 0;; ++f) {
            size_t next = std::string_view::npos;
            if (pos >= n || line[pos] != '"' || !Quoted(line, pos, separator, scratch_[f], next)) {
                next = Find(line, separator, pos);
                fields[f] = line.substr(pos, (next == std::string_view::npos ? n : next) - pos);
            } else {
                fields[f] = scratch_[f];
            }
            if (next == std::string_view::npos || ++separators == 3)
                return separators;
            pos = next + 1;
        }
    }

private:
    // A field quoted as the writer quotes it, from pos: its text, and where its separator
    // stands (npos at the line end). False for any other field.
    static bool Quoted(std::string_view line, size_t pos, char separator, std::string& text, size_t& next)
    {
        const size_t n = line.size();
        if (pos >= n || line[pos] != '"')
            return false;
        text.clear();
        for (size_t i = pos + 1; i < n; ++i) {
            if (line[i] != '"') {
                text += line[i];
            } else if (i + 1 < n && line[i + 1] == '"') {
                text += '"';
                ++i;
            } else if (i + 1 == n || line[i + 1] == separator) {
                next = i + 1 < n ? i + 1 : std::string_view::npos;
                return true;
            } else {
                return false;
            }
        }
        return false;  // never closed
    }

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

// A digit, and '.', '/' or '-' after one or two digits: the start of a numeric date. Checked
// in place for every line, as month names and the dates of files whose order is settled
// would otherwise pay for a call.
inline bool NumericDateStart(std::string_view s)
{
    const auto separator = [](char c) { return c == '.' || c == '/' || c == '-'; };
    return s.size() >= 5 && IsDigit(s[0]) && (separator(s[1]) || (IsDigit(s[1]) && separator(s[2])));
}

class LineParser {
public:
    explicit LineParser(char separator)
        : separator_(separator),
          locale_(stamps::CurrentLocaleReading()),
          order_(locale_->monthFirst ? DayMonth::MonthFirst : DayMonth::DayFirst)
    {
    }
    LineParser(char separator, DayMonth fixed) : LineParser(separator)
    {
        order_ = DateOrder::Fixed(fixed);
        monthFirst_ = fixed == DayMonth::MonthFirst;
    }

    ParsedLine Parse(std::string_view line)
    {
        ParsedLine parsed;
        std::string_view fields[3];
        const int separators = splitter_.Split(line, separator_, fields);
        if (separators == 0)
            return parsed;
        const std::string_view stamp = Trimmed(fields[0]);
        if (order_.Settled() || !NumericDateStart(stamp)) {
            if (const std::optional<TDateTime> t = locale_->Stamp(stamp, day_, monthFirst_)) {
                parsed.hasTime = true;
                parsed.time = *t;
            } else {
                parsed.timeUnread = !stamp.empty();
            }
        } else {
            ReadUnsettled(stamp, parsed);
        }
        if (separators == 1) {
            parsed.kind = LineKind::TimeOnly;
            return parsed;
        }
        parsed.kind = LineKind::Values;
        bool unread = false;
        parsed.first = FastValue(fields[1], locale_->decimal, unread);
        parsed.second = FastValue(fields[2], locale_->decimal, unread);
        parsed.numberUnread = unread;
        return parsed;
    }

    // Only the signs of the order in the line's stamp, for a counting that no longer takes
    // lines apart; the whole line where its stamp could be the example of a guessed order.
    void SeeOnly(std::string_view line)
    {
        if (order_.Settled())
            return;
        // A line whose stamp stands unquoted at its start and begins with no numeric date
        // shows nothing: it is not split.
        if (!std::memchr(line.data(), '"', line.size()) && !NumericDateStart(Trimmed(line)))
            return;
        std::string_view fields[3];
        splitter_.Split(line, separator_, fields);
        const std::string_view stamp = Trimmed(fields[0]);
        if (See(stamp).Apart() && order_.FromDesktop() && order_.ExampleText().empty())
            Parse(line);
    }

    // True once after a stamp turned the order round: the provisional times read before it
    // are now the other date.
    bool TakeTurn()
    {
        const bool turned = turned_;
        turned_ = false;
        return turned;
    }
    const DateOrder& Order() const { return order_; }

    Splitter& splitter() { return splitter_; }

private:
    // A numeric date while the file has not shown its order for good: its signs first, then
    // the date in the order they leave.
    [[gnu::noinline]] void ReadUnsettled(std::string_view stamp, ParsedLine& parsed)
    {
        const StampSigns signs = See(stamp);
        bool own = false;
        if (const std::optional<TDateTime> t = locale_->Stamp(stamp, day_, monthFirst_, &own)) {
            parsed.hasTime = true;
            parsed.time = *t;
            if (signs.Apart() && !order_.Settled()) {
                parsed.provisional = true;
                if (!own && order_.FromDesktop())
                    order_.NoteApart(stamp, *t);
            }
        } else {
            parsed.timeUnread = !stamp.empty();
        }
    }

    StampSigns See(std::string_view stamp)
    {
        if (order_.Settled() || !NumericDateStart(stamp))
            return {};
        const StampSigns signs = SignsOf(stamp);
        if (signs.numeric && order_.See(signs))
            Turned();
        return signs;
    }

    // At most three times a file: kept out of the way of the reading of every line.
    [[gnu::noinline, gnu::cold]] void Turned()
    {
        turned_ = true;
        monthFirst_ = order_.Order() == DayMonth::MonthFirst;
        day_ = stamps::DayCache{};  // what it holds was read the other way round
    }

    char separator_;
    std::shared_ptr<const stamps::LocaleReading> locale_;
    Splitter splitter_;
    stamps::DayCache day_;
    DateOrder order_;
    bool monthFirst_ = order_.Order() == DayMonth::MonthFirst;
    bool turned_ = false;
};

// The times read before the file showed its order for good that a later stamp may still turn
// round: of stored points (runs of indexes), of the two that span the chart, and the one that
// lines of a time alone hold for the next point.
class Provisional {
public:
    void Point(size_t k, bool provisional)
    {
        if (!provisional)
            return;
        if (!runs_.empty() && runs_.back().second == k)
            ++runs_.back().second;
        else
            runs_.emplace_back(k, k + 1);
    }

    template <typename TurnPoint>
    void Turn(Extent& extent, int times, double& pending, const TurnPoint& turnPoint)
    {
        for (const auto& [from, to] : runs_)
            for (size_t k = from; k < to; ++k)
                turnPoint(k);
        if (span[0] && times >= 1)
            extent.firstTime = TurnDayAndMonth(extent.firstTime);
        if (span[1] && times >= 2)
            extent.secondTime = TurnDayAndMonth(extent.secondTime);
        if (this->pending && !std::isnan(pending))
            pending = TurnDayAndMonth(pending);
    }

    // Once the order is settled nothing turns any more.
    void Forget()
    {
        if (runs_.empty() && !span[0] && !span[1] && !pending)
            return;
        std::vector<std::pair<size_t, size_t>>().swap(runs_);
        span[0] = span[1] = pending = false;
    }

    bool span[2] = {false, false};
    bool pending = false;

private:
    std::vector<std::pair<size_t, size_t>> runs_;
};

// What the reading decided about the order of day and month, for the extent.
void TakeOrder(Extent& extent, const DateOrder& order)
{
    extent.dayMonth = order.Order();
    if (order.Guessed()) {
        extent.guessedDate = QString::fromUtf8(order.ExampleText().data(), qsizetype(order.ExampleText().size()));
        extent.guessedDateTime = order.ExampleTime();
    }
}

}  // namespace

ParsedLine ParseLine(const QByteArray& line, char separator)
{
    return LineParser(separator).Parse(std::string_view(line.constData(), size_t(line.size())));
}

namespace {

constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();
constexpr float kNull = static_cast<float>(NullValue);

bool HoldsData(double time, const ParsedLine& parsed)
{
    return !std::isnan(time) || parsed.first != kNull || parsed.second != kNull;
}

// What the counting learns from a line with values besides the count.
void CountValuesLine(Extent& extent, int& times, double time, const ParsedLine& parsed)
{
    ++extent.points;
    if (HoldsData(time, parsed))
        extent.holdsData = true;
    if (times < 2 && parsed.hasTime)
        (times++ == 0 ? extent.firstTime : extent.secondTime) = parsed.time;
}

}  // namespace

Extent CountPoints(QIODevice& in, char separator, const std::function<bool(int counted)>& keepGoing)
{
    // Counts exactly the lines that the reading stores, empty lines or not, so that the
    // chart is sized for every one of them.
    // The span comes from two times that read: one junk stamp among the first lines would
    // otherwise turn the time axis around and hide every point of the file.
    Extent extent;
    LineReader reader(in);
    LineParser parser(separator);
    Provisional provisional;
    std::string_view line;
    int times = 0;
    double pending = kNoTime;  // the time lines with one separator give the next point
    while (reader.Next(line)) {
        // Once a point holds data and two times were read, the rest of the file can only add
        // to the count and show the order of its dates: its lines are not taken apart.
        const int separators = CountSeparators(line, separator, parser.splitter());
        const bool settled = extent.holdsData && times >= 2;
        if (settled) {
            if (separators >= 2)
                ++extent.points;
            if (separators > 0)
                parser.SeeOnly(line);
        } else if (separators > 0) {
            const ParsedLine parsed = parser.Parse(line);
            if (parser.TakeTurn())
                provisional.Turn(extent, times, pending, [](size_t) {});
            if (parsed.hasTime) {
                pending = parsed.time;
                provisional.pending = parsed.provisional;
            }
            if (parsed.kind == LineKind::Values) {
                const int before = times;
                CountValuesLine(extent, times, pending, parsed);
                if (times > before)
                    provisional.span[before] = parsed.provisional;
                pending = kNoTime;
                provisional.pending = false;
            }
        }
        if (parser.TakeTurn())
            provisional.Turn(extent, times, pending, [](size_t) {});
        if (parser.Order().Settled())
            provisional.Forget();
        if (keepGoing && !keepGoing(extent.points))
            break;
    }
    if (times == 1)
        extent.secondTime = extent.firstTime;
    extent.endedAtLine = reader.EndedAtLine();
    TakeOrder(extent, parser.Order());
    return extent;
}

int ReadPoints(QIODevice& in, char separator, const ReadSink& sink, DayMonth order)
{
    int k = 0;
    LineReader reader(in);
    LineParser parser(separator, order);
    std::string_view line;
    double pending = kNoTime;
    while (reader.Next(line)) {
        const ParsedLine parsed = parser.Parse(line);
        if (parsed.hasTime)
            pending = parsed.time;
        if (parsed.kind == LineKind::Values) {
            if (!std::isnan(pending) && sink.setTime)
                sink.setTime(k, pending);
            pending = kNoTime;
            if (sink.setValues)
                sink.setValues(k, parsed.first, parsed.second);
            ++k;
        }
        if (sink.keepGoing && !sink.keepGoing(k))
            break;
    }
    if (!std::isnan(pending) && sink.setTime)
        sink.setTime(k, pending);
    return k;
}

Extent PointReader::Count(QIODevice& in, const std::function<bool(int counted)>& keepGoing)
{
    std::deque<Kept>().swap(kept_);
    leadingEmpty_ = 0;
    trailingTime_ = kNoTime;
    Extent extent;
    LineReader reader(in);
    LineParser parser(separator_);
    Provisional provisional;
    std::string_view line;
    int times = 0;
    double pending = kNoTime;
    while (reader.Next(line)) {
        const ParsedLine parsed = parser.Parse(line);
        if (parser.TakeTurn())
            provisional.Turn(extent, times, pending, [&](size_t k) {
                if (k < kept_.size() && !std::isnan(kept_[k].time))
                    kept_[k].time = TurnDayAndMonth(kept_[k].time);
            });
        if (parser.Order().Settled())
            provisional.Forget();
        if (parsed.hasTime) {
            pending = parsed.time;
            provisional.pending = parsed.provisional;
        }
        if (parsed.timeUnread) {
            ++extent.unreadTimes;
            if (parsed.kind == LineKind::TimeOnly)
                ++extent.unreadTimesAlone;
            else if (!std::isnan(pending))  // only lines of a time alone leave one pending
                ++extent.unreadTimesTaken;
        }
        extent.unreadNumbers += parsed.numberUnread ? 1 : 0;
        if (parsed.kind == LineKind::Values) {
            if (extent.points >= maxPoints_) {
                // Nothing of this line or after it is handed on, its time included.
                extent.pointLimitReached = true;
                pending = kNoTime;
                break;
            }
            // A point before the first with data has no time to turn: it is only counted.
            if (kept_.empty() && !HoldsData(pending, parsed)) {
                ++leadingEmpty_;
            } else {
                provisional.Point(kept_.size(), provisional.pending);
                kept_.push_back(Kept{pending, parsed.first, parsed.second});
            }
            const int before = times;
            CountValuesLine(extent, times, pending, parsed);
            if (times > before)
                provisional.span[before] = parsed.provisional;
            pending = kNoTime;
            provisional.pending = false;
        }
        if (keepGoing && !keepGoing(extent.points)) {
            // A Cancel keeps the points read so far and nothing beyond them: a time that
            // lines after the last of them gave is not handed on.
            pending = kNoTime;
            break;
        }
    }
    trailingTime_ = pending;
    if (times == 1)
        extent.secondTime = extent.firstTime;
    extent.endedAtLine = reader.EndedAtLine();
    TakeOrder(extent, parser.Order());
    return extent;
}

int PointReader::Read(const ReadSink& sink)
{
    int k = 0;
    bool stopped = false;
    for (size_t i = 0; i < leadingEmpty_ && !stopped; ++i) {
        if (sink.setValues)
            sink.setValues(k, kNull, kNull);
        ++k;
        stopped = sink.keepGoing && !sink.keepGoing(k);
    }
    for (const Kept& point : kept_) {
        if (stopped)
            break;
        if (!std::isnan(point.time) && sink.setTime)
            sink.setTime(k, point.time);
        if (sink.setValues)
            sink.setValues(k, point.first, point.second);
        ++k;
        if (sink.keepGoing && !sink.keepGoing(k)) {
            stopped = true;
            break;
        }
    }
    if (!stopped && !std::isnan(trailingTime_) && sink.setTime)
        sink.setTime(k, trailingTime_);
    std::deque<Kept>().swap(kept_);
    leadingEmpty_ = 0;
    trailingTime_ = kNoTime;
    return k;
}

// ---- messages ----

namespace {

QString Lines(int n) { return n == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(n); }

// What did not read, with the forms this desktop reads, so that a file from a desktop set
// up otherwise shows its cause: "in this desktop's format (dates and times as "...",
// numbers as "..."): in 3 lines the date and time, in 2 lines a number". Empty when
// everything read.
QString UnreadDetail(const Extent& extent)
{
    if (extent.unreadTimes <= 0 && extent.unreadNumbers <= 0)
        return {};
    const TDateTime example = conv::EncodeDateTime(2026, 4, 13, 8, 5, 9);
    QStringList parts;
    if (extent.unreadTimes > 0)
        parts << QStringLiteral("in %1 the date and time").arg(Lines(extent.unreadTimes));
    if (extent.unreadNumbers > 0)
        parts << QStringLiteral("in %1 a number").arg(Lines(extent.unreadNumbers));
    return QStringLiteral("in this desktop's format (dates and times as \"%1 %2\", numbers as \"%3\"): %4")
        .arg(conv::DateToStr(example), conv::TimeToStr(example), FormatValue(12.5), parts.join(QStringLiteral(", ")));
}

// What became of the points of lines whose date and time did not read: a line of a time
// alone before such a line gives its point that time.
QString UnreadTimesOutcome(const Extent& extent)
{
    const int taken = extent.unreadTimesTaken, alone = extent.unreadTimesAlone;
    const int none = extent.unreadTimes - taken - alone;
    if (taken <= 0 && alone <= 0)
        return QStringLiteral(" Their points have no time of their own.");
    QStringList parts;
    if (none > 0)
        parts << (none == 1 ? QStringLiteral("1 point has no time") : QStringLiteral("%1 points have no time").arg(none));
    if (taken > 0)
        parts << (taken == 1 ? QStringLiteral("1 point took the time of a line before it that holds only a time")
                             : QStringLiteral("%1 points took the times of lines before them that hold only a time")
                                   .arg(taken));
    if (alone > 0)
        parts << (alone == 1 ? QStringLiteral("1 line holds only a time, which no point takes")
                             : QStringLiteral("%1 lines hold only a time, which no point takes").arg(alone));
    const QString last = parts.takeLast();
    return QStringLiteral(" Of these, %1.")
        .arg(parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
}

}  // namespace

QString DateOrderText(const QString& path, const Extent& extent)
{
    if (extent.guessedDate.isEmpty())
        return {};
    int year, month, day, hour, minute, second, ms;
    conv::DecodeDateTime(extent.guessedDateTime, year, month, day, hour, minute, second, ms);
    return QStringLiteral("The dates of %1 were read as %2, this desktop's order: nothing in the file shows in which "
                          "order its days and months were written, and \"%3\" was read as %4.")
        .arg(conv::QuotedPath(path),
             extent.dayMonth == DayMonth::MonthFirst ? QStringLiteral("month/day") : QStringLiteral("day/month"),
             extent.guessedDate, QLocale::c().toString(QDate(year, month, day), QStringLiteral("d MMMM yyyy")));
}

QString NoDataText(const QString& path, const Extent& extent)
{
    QString text;
    if (extent.endedAtLine > 0)
        text = QStringLiteral("Cannot open %1: it holds no data line that can be read before its line %2, which is "
                              "longer than %3 characters.")
                   .arg(conv::QuotedPath(path))
                   .arg(extent.endedAtLine)
                   .arg(MaxLineLength);
    else
        text = QStringLiteral("Cannot open %1: it holds no data lines that can be read.").arg(conv::QuotedPath(path));
    if (const QString detail = UnreadDetail(extent); !detail.isEmpty())
        text += QStringLiteral(" Lines do not read %1.").arg(detail);
    return text;
}

QString UnreadText(const QString& path, const Extent& extent)
{
    const QString detail = UnreadDetail(extent);
    if (detail.isEmpty())
        return {};
    QString text = QStringLiteral("Some lines of %1 do not read %2.").arg(conv::QuotedPath(path), detail);
    if (extent.unreadTimes > 0)
        text += UnreadTimesOutcome(extent);
    if (extent.unreadNumbers > 0)
        text += QStringLiteral(" Numbers that do not read show as OL.");
    return text;
}

QString EndedEarlyText(const QString& path, int endedAtLine, int pointsRead)
{
    return QStringLiteral("Reading %1 ended at its line %2, which is longer than %3 characters: %4 %5 read.")
        .arg(conv::QuotedPath(path))
        .arg(endedAtLine)
        .arg(MaxLineLength)
        .arg(pointsRead)
        .arg(pointsRead == 1 ? QStringLiteral("point was") : QStringLiteral("points were"));
}

QString PointLimitText(const QString& path, int pointsRead, bool holdsData)
{
    if (!holdsData)
        return QStringLiteral("Cannot open %1: its first %2 lines with values hold no data that can be read, and a "
                              "chart shows no more points than that.")
            .arg(conv::QuotedPath(path))
            .arg(pointsRead);
    return QStringLiteral("%1 holds more points than a chart shows: only its first %2 were read.")
        .arg(conv::QuotedPath(path))
        .arg(pointsRead);
}

}  // namespace textfile
