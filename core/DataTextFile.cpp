#include "core/DataTextFile.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

namespace textfile {

char SeparatorForExtension(const QString& lowerExtension)
{
    if (lowerExtension == QLatin1String(".txt"))
        return Tab;
    if (lowerExtension == QLatin1String(".csv"))
        return Comma;
    return 0;
}

// ---- writer ----

QString FormatValue(double value)
{
    if (!(value >= -WritableLimit && value <= WritableLimit))
        return QStringLiteral("OL");
    return conv::FloatToStrF(value, TFloatFormat::ffFixed, 7, 1);
}

namespace {

// Absolute value of an edit's integer; throws EConvertError when it is none.
long long AbsoluteInteger(const QString& text)
{
    return std::llabs(static_cast<long long>(conv::StrToInt(text)));
}

}  // namespace

RangeChoice ResolveRange(bool all, const QString& fromText, const QString& toText, int pointCount)
{
    RangeChoice choice;
    long long first = 1;
    long long last = pointCount;
    if (!all) {
        try {
            first = AbsoluteInteger(fromText);
            last = AbsoluteInteger(toText);
        } catch (const EConvertError&) {
            return choice;
        }
    }
    if (first > last)
        std::swap(first, last);
    if (last > pointCount)
        last = pointCount;
    if (first == 0)
        first = 1;
    // A start beyond the end writes nothing; keep it within int.
    if (first > static_cast<long long>(pointCount) + 1)
        first = static_cast<long long>(pointCount) + 1;
    choice.valid = true;
    choice.range.first = static_cast<int>(first);
    choice.range.last = static_cast<int>(last);
    return choice;
}

namespace {

// Formats lines as FormatLine does, remembering the texts of dates, times of day and values
// already formatted: a long recording repeats them all the time, and the locale's
// formatting is what the writing spends its time on.
class LineFormatter {
public:
    explicit LineFormatter(char separator) : separator_(separator) {}

    // Date, a blank and the time of day.
    const QByteArray& TimeText(TDateTime time)
    {
        int y, mo, d, h, mi, sec, ms;
        conv::DecodeDateTime(time, y, mo, d, h, mi, sec, ms);
        const long long day = (static_cast<long long>(y) * 100 + mo) * 100 + d;
        if (day != day_ || date_.isEmpty()) {
            day_ = day;
            date_ = conv::DateToStr(time).toUtf8();
        }
        stamp_.clear();
        stamp_ += date_;
        stamp_ += ' ';
        stamp_ += Cached(times_, ((h * 60 + mi) * 60 + sec) * 1000LL + ms, [&] { return conv::TimeToStr(time); });
        return stamp_;
    }

    const QByteArray& Line(TDateTime time, double first, double second)
    {
        line_.clear();
        AppendField(TimeText(time));
        line_ += separator_;
        AppendField(Value(first));
        line_ += separator_;
        AppendField(Value(second));
        line_ += "\r\n";
        return line_;
    }

private:
    // A field that holds the separator (a decimal comma in a comma-separated file) is put
    // in double quotes, so that it reads back as one field.
    void AppendField(const QByteArray& text)
    {
        if (!text.contains(separator_) && !text.contains('"')) {
            line_ += text;
            return;
        }
        line_ += '"';
        for (char c : text) {
            if (c == '"')
                line_ += '"';
            line_ += c;
        }
        line_ += '"';
    }

    // A full cache takes nothing more: the texts it holds are the frequent ones, and
    // values that never repeat would only churn it.
    struct Cache {
        std::unordered_map<long long, QByteArray> texts;
        size_t limit;
        QByteArray spare;
    };

    template <typename F>
    static const QByteArray& Cached(Cache& cache, long long key, F format)
    {
        auto it = cache.texts.find(key);
        if (it != cache.texts.end())
            return it->second;
        if (cache.texts.size() >= cache.limit)
            return cache.spare = format().toUtf8();
        return cache.texts.emplace(key, format().toUtf8()).first->second;
    }

    const QByteArray& Value(double v)
    {
        long long bits;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        return Cached(values_, bits, [&] { return FormatValue(v); });
    }

    char separator_;
    long long day_ = 0;
    QByteArray date_;
    QByteArray stamp_;
    QByteArray line_;
    Cache times_{{}, 1 << 17, {}};  // every second of a day
    Cache values_{{}, 1 << 12, {}};  // a sensor's range at one decimal, mostly
};

}  // namespace

QByteArray FormatLine(TDateTime time, double first, double second, char separator)
{
    return LineFormatter(separator).Line(time, first, second);
}

int WritePoints(QIODevice& out, const Range& range, char separator, const WriteSource& source)
{
    LineFormatter formatter(separator);
    int written = 0;
    for (int i = range.first - 1; i <= range.last - 1; ++i) {
        const TDateTime x = source.time(i);
        if (x == 0.0)
            break;
        ++written;
        out.write(formatter.Line(x, source.value(0, i), source.value(1, i)));
        if (source.keepGoing && !source.keepGoing(written))
            break;
    }
    return written;
}

// ---- reader ----

LineReader::LineReader(QIODevice& in) : in_(in) {}

bool LineReader::Fill()
{
    if (eof_)
        return false;
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const QByteArray chunk = in_.read(1 << 20);
    if (chunk.isEmpty()) {
        eof_ = true;
        return false;
    }
    buffer_ += chunk;
    return true;
}

bool LineReader::Next(QByteArray& line)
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
            line = QByteArray(data, MaxLineLength);
            stopped_ = true;
            return true;
        }
        line = QByteArray(data, content);
        pos_ += consumed;
        return true;
    }
}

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

std::optional<TDateTime> ReadTime(const QByteArray& text)
{
    try {
        const TDateTime t = conv::StrToDateTime(QString::fromUtf8(text));
        if (std::isfinite(t))
            return t;
    } catch (const EConvertError&) {
    }
    return std::nullopt;
}

TDateTime WholeSecond(TDateTime t)
{
    int y, mo, d, h, mi, s, ms;
    conv::DecodeDateTime(t, y, mo, d, h, mi, s, ms);
    return conv::EncodeDateTime(y, mo, d, h, mi, s + (ms >= 500 ? 1 : 0), 0);
}

QByteArray TimeText(TDateTime t)
{
    return (conv::DateToStr(t) + QLatin1Char(' ') + conv::TimeToStr(t)).toUtf8();
}

// Splits a line at its separators outside double quotes and takes the first three fields
// (without their quotes). Returns the number of separators, counted up to three.
int SplitFields(const QByteArray& line, char separator, QByteArray (&fields)[3])
{
    const qsizetype n = line.size();
    qsizetype pos = 0;
    int separators = 0;
    for (int f = 0;; ++f) {
        QByteArray text;
        qsizetype next;
        if (pos < n && line[pos] == '"') {
            qsizetype i = pos + 1;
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
            next = i < n ? line.indexOf(separator, i + 1) : -1;
            if (i < n)
                text += line.mid(i + 1, (next < 0 ? n : next) - (i + 1));
        } else {
            next = line.indexOf(separator, pos);
            text = line.mid(pos, (next < 0 ? n : next) - pos);
        }
        if (f < 3)
            fields[f] = std::move(text);
        if (next < 0 || ++separators == 3)
            return separators;
        pos = next + 1;
    }
}

// Reads lines as ParseLine does. The points of a recording follow each other at a fixed
// step, so the time a line most likely holds is the previous one plus that step: when the
// line's text is exactly that time as the writer formats it, it is taken without parsing.
// This holds only in a locale whose texts read back to the same second, which is tried
// once before the shortcut is used.
class LineParser {
public:
    explicit LineParser(char separator) : separator_(separator), formatter_(separator) {}

    ParsedLine Parse(const QByteArray& line)
    {
        ParsedLine parsed;
        QByteArray fields[3];
        const int separators = SplitFields(line, separator_, fields);
        if (separators == 0)
            return parsed;
        if (const std::optional<TDateTime> t = Time(fields[0].trimmed())) {
            parsed.hasTime = true;
            parsed.time = *t;
        }
        if (separators == 1) {
            parsed.kind = LineKind::TimeOnly;
            return parsed;
        }
        parsed.kind = LineKind::Values;
        parsed.first = Value(fields[1]);
        parsed.second = Value(fields[2]);
        return parsed;
    }

private:
    std::optional<TDateTime> Time(const QByteArray& text)
    {
        if (haveLast_ && ShortcutAllowed()) {
            const TDateTime candidate = WholeSecond(last_ + step_);
            if (text == formatter_.TimeText(candidate)) {
                last_ = candidate;
                return candidate;
            }
        }
        const std::optional<TDateTime> t = ReadTime(text);
        if (t) {
            step_ = haveLast_ ? *t - last_ : 0.0;
            last_ = *t;
            haveLast_ = true;
        }
        return t;
    }

    bool ShortcutAllowed()
    {
        if (shortcut_ == Shortcut::Untried) {
            shortcut_ = Shortcut::Allowed;
            // Afternoon hours, seconds and four-digit years must all survive the round trip.
            for (const TDateTime probe : {conv::EncodeDateTime(2026, 12, 31, 13, 47, 37),
                                          conv::EncodeDateTime(1999, 2, 3, 4, 5, 6)}) {
                const std::optional<TDateTime> back = ReadTime(TimeText(probe));
                if (!back || *back != probe)
                    shortcut_ = Shortcut::Refused;
            }
        }
        return shortcut_ == Shortcut::Allowed;
    }

    float Value(const QByteArray& text)
    {
        auto it = values_.find(text);
        if (it != values_.end())
            return it->second;
        if (values_.size() >= (1 << 12))
            return ReadValue(text);  // a full cache keeps the frequent texts
        return values_.emplace(text, ReadValue(text)).first->second;
    }

    enum class Shortcut { Untried, Allowed, Refused };

    char separator_;
    LineFormatter formatter_;
    Shortcut shortcut_ = Shortcut::Untried;
    bool haveLast_ = false;
    TDateTime last_ = 0.0;
    TDateTime step_ = 0.0;
    std::unordered_map<QByteArray, float> values_;
};

}  // namespace

ParsedLine ParseLine(const QByteArray& line, char separator)
{
    return LineParser(separator).Parse(line);
}

namespace {

int CountSeparators(const QByteArray& line, char separator)
{
    if (!line.contains('"')) {
        int n = 0;
        for (char c : line)
            if (c == separator && ++n == 3)
                break;
        return n;
    }
    QByteArray fields[3];
    return SplitFields(line, separator, fields);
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
    QByteArray line;
    int times = 0;
    while (reader.Next(line)) {
        if (CountSeparators(line, separator) < 2)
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
    QByteArray line;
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

// ---- pacing ----

EventPacer::EventPacer(Clock clock, std::int64_t intervalMs)
    : clock_(std::move(clock)), interval_(intervalMs), last_(clock_())
{
}

bool EventPacer::Due()
{
    const std::int64_t now = clock_();
    if (now - last_ < interval_)
        return false;
    last_ = now;
    return true;
}

}  // namespace textfile
