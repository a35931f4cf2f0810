#include "core/DataTextFile.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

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

QByteArray FormatLine(TDateTime time, double first, double second, char separator)
{
    QString line;
    line.reserve(48);
    line += conv::DateToStr(time);
    line += QLatin1Char(' ');
    line += conv::TimeToStr(time);
    line += QLatin1Char(separator);
    line += FormatValue(first);
    line += QLatin1Char(separator);
    line += FormatValue(second);
    QByteArray bytes = line.toUtf8();
    bytes += "\r\n";
    return bytes;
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

int WritePoints(QIODevice& out, const Range& range, char separator, const WriteSource& source)
{
    int written = 0;
    for (int i = range.first - 1; i <= range.last - 1; ++i) {
        const TDateTime x = source.time(i);
        if (x == 0.0)
            break;
        ++written;
        out.write(FormatLine(x, source.value(0, i), source.value(1, i), separator));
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

ParsedLine ParseLine(const QByteArray& line, char separator)
{
    ParsedLine parsed;
    const qsizetype s1 = line.indexOf(separator);
    if (s1 < 0)
        return parsed;
    try {
        parsed.time = conv::StrToDateTime(QString::fromUtf8(line.left(s1).trimmed()));
        parsed.hasTime = std::isfinite(parsed.time);
    } catch (const EConvertError&) {
        parsed.hasTime = false;
    }
    if (!parsed.hasTime)
        parsed.time = 0.0;
    const qsizetype s2 = line.indexOf(separator, s1 + 1);
    if (s2 < 0) {
        parsed.kind = LineKind::TimeOnly;
        return parsed;
    }
    const qsizetype s3 = line.indexOf(separator, s2 + 1);
    parsed.kind = LineKind::Values;
    parsed.first = ReadValue(line.mid(s1 + 1, s2 - s1 - 1));
    parsed.second = ReadValue(s3 < 0 ? line.mid(s2 + 1) : line.mid(s2 + 1, s3 - s2 - 1));
    return parsed;
}

namespace {

int CountSeparators(const QByteArray& line, char separator, int atMost)
{
    int n = 0;
    for (char c : line)
        if (c == separator && ++n == atMost)
            break;
    return n;
}

}  // namespace

Extent CountPoints(QIODevice& in, char separator)
{
    // Counts exactly the lines that the reading stores, empty lines or not, so that the
    // chart is sized for every one of them.
    Extent extent;
    LineReader reader(in);
    QByteArray line;
    while (reader.Next(line)) {
        if (CountSeparators(line, separator, 2) < 2)
            continue;
        ++extent.points;
        if (extent.points > 2)
            continue;
        const ParsedLine parsed = ParseLine(line, separator);
        (extent.points == 1 ? extent.firstTime : extent.secondTime) = parsed.time;
    }
    return extent;
}

int ReadPoints(QIODevice& in, char separator, const ReadSink& sink)
{
    int k = 0;
    LineReader reader(in);
    QByteArray line;
    while (reader.Next(line)) {
        const ParsedLine parsed = ParseLine(line, separator);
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
