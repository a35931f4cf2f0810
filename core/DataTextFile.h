// Text files of one data set: one line per point, "date time<SEP>first<SEP>second",
// with a tab (.txt) or a comma (.csv) as SEP and the locale's date, time and decimal
// conventions. The null value of the charts travels as "OL". A file written on another
// desktop reads with its own order of day and month (DataTextFileDateOrder.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "core/Conversions.h"
#include "core/DataTextFileDateOrder.h"

class QIODevice;

namespace textfile {

inline constexpr double NullValue = 9999.0;
// Values beyond this magnitude are written as "OL" (and so come back as the null value).
inline constexpr double WritableLimit = 3000.0;
// Longest line the reader takes; a longer one is cut here and ends the reading.
inline constexpr int MaxLineLength = 179;
inline constexpr char Tab = '\t';
inline constexpr char Comma = ',';

// Separator for a lower-cased extension (".txt" or ".csv"); 0 for any other.
char SeparatorForExtension(const QString& lowerExtension);

// ---- writer ----

// "OL" beyond +-3000 (and for NaN), else the value with one decimal.
QString FormatValue(double value);
// One complete line, CR LF included, UTF-8.
QByteArray FormatLine(TDateTime time, double first, double second, char separator);

// The points to write, as numbers counted from 1. Empty when first > last.
struct Range {
    int first = 1;
    int last = 0;
    int Count() const { return last >= first ? last - first + 1 : 0; }
};

struct RangeChoice {
    bool valid = false;  // false: one of the texts is no integer ("invalid integer")
    Range range;
};

// all: every point of the chart; else the texts of the two edits: absolute values,
// swapped when reversed, the end cut to the point count, a start of 0 taken as 1.
RangeChoice ResolveRange(bool all, const QString& fromText, const QString& toText, int pointCount);

struct WriteSource {
    std::function<TDateTime(int point)> time;
    std::function<float(int subset, int point)> value;
    // Called after each written line with the count so far; false stops the writing.
    std::function<bool(int written)> keepGoing;
};

// Writes the range's points until the first one whose time is 0. Returns the lines written.
int WritePoints(QIODevice& out, const Range& range, char separator, const WriteSource& source);

// ---- reader ----

// The most points a text file gives: the cells of the largest chart, shared by its two subsets.
inline constexpr int MaxPoints = 32 * 1024 * 1024;

// Reads lines of at most MaxLineLength characters; CR LF and LF both end a line.
class LineReader {
public:
    explicit LineReader(QIODevice& in);
    // False at the end of the input, and after a line that was too long.
    bool Next(QByteArray& line);
    // The same without a copy: the view holds until the next call.
    bool Next(std::string_view& line);
    // The lines handed out so far.
    int LinesRead() const { return lines_; }
    // The number (from 1) of the line that was too long and ended the reading; 0 while none did.
    int EndedAtLine() const { return stopped_ ? lines_ : 0; }

private:
    bool Fill();

    QIODevice& in_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    int lines_ = 0;
    bool eof_ = false;
    bool stopped_ = false;
};

// A value's text: 9999.0 when it holds the capitals "OL" or is no number (or does not
// fit a float), else the number. The number may carry a decimal point or a decimal comma,
// whichever the locale uses: the writer on another desktop writes the other one, and values
// never carry thousands separators.
float ReadValue(const QByteArray& text);

enum class LineKind {
    Skipped,   // no separator: nothing is read
    TimeOnly,  // one separator: only the time (when it reads)
    Values,    // two or more: the time (when it reads) and both values
};

struct ParsedLine {
    LineKind kind = LineKind::Skipped;
    bool hasTime = false;
    TDateTime time = 0.0;
    float first = 0.0f;
    float second = 0.0f;
    // A date and time field that holds text which is no date and time here.
    bool timeUnread = false;
    // A value field that holds text which is neither a number nor "OL".
    bool numberUnread = false;
    // The time came from a date that the two orders of day and month read as two dates, while
    // the file had not shown its order for good: a later line may still turn it round.
    bool provisional = false;
};

// The line as a file of that line alone: its date in the order of day and month it shows,
// else in this desktop's.
ParsedLine ParseLine(const QByteArray& line, char separator);

// What sizes the chart before the values are stored: the number of lines that will
// store a point, and the first two times among them that read (0 when none reads; the
// first again when only one reads). Also what the reading met on the way.
struct Extent {
    int points = 0;
    TDateTime firstTime = 0.0;
    TDateTime secondTime = 0.0;
    // Whether a point holds something: a time that reads or a value that is not the null
    // value. A file without such a point gives a chart of nothing and is not opened.
    bool holdsData = false;
    // The number (from 1) of a line too long to read, which ended the reading; 0 when none.
    int endedAtLine = 0;
    // Lines with a separator whose date and time, or one of whose numbers, did not read
    // (counted by PointReader::Count, which takes every line apart).
    int unreadTimes = 0;
    int unreadNumbers = 0;
    // The reading stopped before a line that would have stored one point more than a chart
    // takes (PointReader::Count only): the points are those up to the limit.
    bool pointLimitReached = false;
    // Of the lines whose date and time did not read: points that took the time of a line of a
    // time alone before them, and lines of a time alone, which give no point a time.
    int unreadTimesTaken = 0;
    int unreadTimesAlone = 0;
    // The order of day and month the dates were read in, decided over the whole file.
    DayMonth dayMonth = DayMonth::DayFirst;
    // Nothing in the file showed the order, this desktop's was taken, and a date that the
    // other order reads as another date was not written as this desktop writes: the first
    // such date as it stands in the file, and what it was read as. Empty otherwise.
    QString guessedDate;
    TDateTime guessedDateTime = 0.0;
};

// keepGoing is called after every line read with the points counted so far, so that a file
// of lines that store nothing still lets its window answer; false stops the counting.
Extent CountPoints(QIODevice& in, char separator, const std::function<bool(int counted)>& keepGoing = {});

// The time of a point is set once, after all the lines that give it a time were read: time-only
// lines before a full one set the time of the point it fills, the last time that reads wins.
struct ReadSink {
    std::function<void(int point, TDateTime time)> setTime;
    std::function<void(int point, float first, float second)> setValues;
    // Called after every line read with the points stored so far; false stops the reading.
    std::function<bool(int stored)> keepGoing;
};

// Stores every line with values at the next point index, the dates in the order the counting
// decided (Extent::dayMonth). Returns the points stored.
int ReadPoints(QIODevice& in, char separator, const ReadSink& sink, DayMonth order);

// The messages of an opening that gave nothing or ended at a line too long to read; each
// names the file.
QString NoDataText(const QString& path, const Extent& extent);
QString EndedEarlyText(const QString& path, int endedAtLine, int pointsRead);
// A file with more points than a chart takes: read up to the limit (pointsRead of them), or
// refused when none of those held data.
QString PointLimitText(const QString& path, int pointsRead, bool holdsData);
// What did not read in this desktop's format, naming the file; empty when everything read.
QString UnreadText(const QString& path, const Extent& extent);
// The order of day and month taken for a file that did not show its own, naming the file;
// empty when the file showed it or nothing depended on it.
QString DateOrderText(const QString& path, const Extent& extent);

// Both passes of an opening over one reading of the file: Count takes every line apart
// as CountPoints counts and keeps what it read (16 bytes a stored point, nothing for a line
// that stores none), Read hands that on as ReadPoints would store it and lets it go. The
// chart is still sized once, before any value is stored, and the file is walked once
// instead of twice.
//
// No more points are kept than a chart can show (maxPoints): the counting stops before the
// line that would store one more, and says so in its extent. Points before the first that
// holds data cost nothing either: they are all alike, so a file of empty lines is not held
// in memory to be refused.
class PointReader {
public:
    explicit PointReader(char separator, int maxPoints = MaxPoints) : separator_(separator), maxPoints_(maxPoints) {}
    Extent Count(QIODevice& in, const std::function<bool(int counted)>& keepGoing = {});
    int Read(const ReadSink& sink);
    // Points handed on between Count and Read.
    size_t KeptPoints() const { return leadingEmpty_ + kept_.size(); }
    // Points held in memory for that.
    size_t HeldPoints() const { return kept_.size(); }

private:
    struct Kept {
        double time;  // NaN: no line gave this point a time
        float first, second;
    };
    char separator_;
    int maxPoints_;
    // Points without data before the first that holds some: each is a time never set and two
    // null values, what a chart just set up holds already.
    size_t leadingEmpty_ = 0;
    // In blocks: a file of a hundred million lines grows it without ever moving what it
    // holds, which would hold the events back for the whole copy.
    std::deque<Kept> kept_;
    // The time that lines with one separator after the last point gave the next index; NaN: none.
    double trailingTime_ = std::numeric_limits<double>::quiet_NaN();
};

// ---- pacing of event processing in the long loops ----

// Due() turns true once per interval on the injected millisecond clock, so a loop can
// keep its window responsive without handling events after every single point. With
// checkEvery above 1 the clock is read only on every checkEvery-th call: a loop of a
// million short steps would otherwise spend much of its time reading the clock.
class EventPacer {
public:
    using Clock = std::function<std::int64_t()>;
    EventPacer(Clock clock, std::int64_t intervalMs, int checkEvery = 1);
    bool Due();

private:
    Clock clock_;
    std::int64_t interval_;
    std::int64_t last_;
    int checkEvery_;
    int calls_ = 0;
};

// Steps between two looks at the clock in the file loops: far below a millisecond of
// reading or writing, so the window still gets its events every interval.
inline constexpr int FileLoopClockStride = 512;

}  // namespace textfile
