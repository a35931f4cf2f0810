#include "core/DataTextFile.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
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

// ---- pacing ----

// The reader lives in DataTextFileRead.cpp.

EventPacer::EventPacer(Clock clock, std::int64_t intervalMs, int checkEvery)
    : clock_(std::move(clock)), interval_(intervalMs), last_(clock_()), checkEvery_(std::max(1, checkEvery))
{
}

bool EventPacer::Due()
{
    if (++calls_ < checkEvery_)
        return false;
    calls_ = 0;
    const std::int64_t now = clock_();
    if (now - last_ < interval_)
        return false;
    last_ = now;
    return true;
}

}  // namespace textfile
