// Text files of one data set, in the locales of the desktops the program runs on (with a '.'
// and with a ',' decimal separator), the process really switched to each.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QLocale>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProcessLocale.h"
#include "core/ChartState.h"
#include "core/DataTextFile.h"
#include "core/DataTextFileStamps.h"

using namespace textfile;

namespace {

// One row of the locale table: the name given to ProcessLocale, and the decimal separator that
// locale is expected to use. The expectations are built from decimal, so a wrong pair here makes
// correct conversions look broken.
struct LocaleCase {
    const char* name;
    char decimal;
};

// Each TEST_P on this fixture runs once per row of the locale table. The ProcessLocale lives from
// SetUp to TearDown, so Num and Stamp must be called inside a test body, where both the parameter
// and the switched locale are in force.
class TextFileLocale : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override { locale_ = std::make_unique<ProcessLocale>(GetParam().name); }
    // Dropped here and not with the fixture object, so that the end of the locale switch has a
    // fixed place after the test body.
    void TearDown() override { locale_.reset(); }

    // "12.5" in the test's locale.
    static QByteArray Num(const char* dotted)
    {
        QByteArray s(dotted);
        // Replaces each dot, so "1.2.3" becomes "1,2,3" in a comma locale. Texts without a dot,
        // such as "OL" or "abc", pass through unchanged, which lets the tables mix numbers and
        // words.
        s.replace('.', GetParam().decimal);
        return s;
    }
    // Builds a stamp of March 2026 as the current locale writes it: the date, one space, the time.
    // Files made with it follow the tested locale by themselves, with no stamp spelled out per
    // locale.
    static QByteArray Stamp(int day, int hour, int minute, int second)
    {
        const TDateTime t = conv::EncodeDateTime(2026, 3, day, hour, minute, second);
        return (conv::DateToStr(t) + QLatin1Char(' ') + conv::TimeToStr(t)).toUtf8();
    }

private:
    std::unique_ptr<ProcessLocale> locale_;
};

struct Point {
    TDateTime x;
    float first;
    float second;
};

// Runs WritePoints over points held in memory and returns the bytes. The range counts from 1 while
// the callbacks get indexes from 0, so Range{1, 30} asks for points[0] to points[29]. With the
// default stopAfter of -1 the count of written points never matches and nothing is cancelled.
QByteArray Write(const std::vector<Point>& points, Range range, char sep, int stopAfter = -1)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteSource source;
    // Uses at() so that an index outside the vector throws and fails the test, where operator[]
    // would read past the end.
    source.time = [&](int i) { return points.at(static_cast<size_t>(i)).x; };
    source.value = [&](int subset, int i) {
        return subset == 0 ? points.at(static_cast<size_t>(i)).first : points.at(static_cast<size_t>(i)).second;
    };
    source.keepGoing = [&](int written) { return written != stopAfter; };
    WritePoints(buffer, range, sep, source);
    return buffer.data();
}

// What a sink was handed. The vector can be longer than stored: a line of a time alone at the end
// of a file sets the time of the next index, which no values follow.
struct ReadBack {
    std::vector<Point> points;  // grown to the highest index touched; untouched X stay 0
    int stored = 0;
};

// Takes the bytes by value because QBuffer wants a pointer to a QByteArray it may change. That
// copy has to outlive the buffer, and as a parameter it does.
ReadBack Read(QByteArray bytes, char sep, int stopAfter = -1)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadBack back;
    // Grows the vector on demand, since the time of an index can arrive before its values or
    // without them. The reference it returns holds only until the next growth, so each callback
    // asks again.
    auto at = [&](int k) -> Point& {
        if (back.points.size() <= static_cast<size_t>(k))
            back.points.resize(static_cast<size_t>(k) + 1, Point{0.0, 0.0f, 0.0f});
        return back.points[static_cast<size_t>(k)];
    };
    ReadSink sink;
    sink.setTime = [&](int k, TDateTime x) { at(k).x = x; };
    sink.setValues = [&](int k, float a, float b) {
        at(k).first = a;
        at(k).second = b;
    };
    sink.keepGoing = [&](int stored) { return stored != stopAfter; };
    // Both passes, as an opening makes them: the counting decides the order of day and month.
    const DayMonth order = CountPoints(buffer, sep).dayMonth;
    // The counting has read the device to its end. Without going back to the start the second pass
    // would find nothing to store.
    buffer.seek(0);
    back.stored = ReadPoints(buffer, sep, sink, order);
    return back;
}

// What a one-pass reader hands on after its counting, point by point.
ReadBack Stored(PointReader& reader)
{
    // The reader must have finished its Count before this. No device is passed in, because Read
    // hands on what the counting kept. The sink's keepGoing is left unset, and the reading then
    // runs to the end.
    ReadBack back;
    ReadSink sink;
    auto at = [&](int k) -> Point& {
        if (back.points.size() <= size_t(k))
            back.points.resize(size_t(k) + 1, Point{0.0, 0.0f, 0.0f});
        return back.points[size_t(k)];
    };
    sink.setTime = [&](int k, TDateTime x) { at(k).x = x; };
    sink.setValues = [&](int k, float a, float b) {
        at(k).first = a;
        at(k).second = b;
    };
    back.stored = reader.Read(sink);
    return back;
}

// The counting pass alone, with no callback to cancel it. Tests compare its Extent with what Read
// stores and with what PointReader::Count returns.
Extent Count(QByteArray bytes, char sep)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return CountPoints(buffer, sep);
}

// The value a field reads as when it is empty, says "OL" or is no usable number. It lies beyond
// the 3000 that FormatValue still writes as a number, so it goes back to the file as "OL" and
// survives a round trip.
constexpr float Null = 9999.0f;

}  // namespace

INSTANTIATE_TEST_SUITE_P(Locales, TextFileLocale,
                         ::testing::Values(LocaleCase{"C.UTF-8", '.'}, LocaleCase{"en_US.UTF-8", '.'},
                                           LocaleCase{"en_GB.UTF-8", '.'}, LocaleCase{"de_DE.UTF-8", ','},
                                           LocaleCase{"fr_FR.UTF-8", ','}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so the
                             // name is cut at its dot and the separator spelled as a word:
                             // "de_DE.UTF-8" becomes "de_DEComma" and "C.UTF-8" becomes "CDot".
                             return name.substr(0, name.find('.')).append(info.param.decimal == '.' ? "Dot" : "Comma");
                         });

// The limit is inclusive on both sides: 3000.0 and -3000.0 are still numbers, while 3000.1 and
// -3000.1 turn into "OL". NaN must give "OL" too, although comparing it with a limit is false
// either way.
TEST_P(TextFileLocale, ValuesAreWrittenWithOneDecimalAndOLBeyondThreeThousand)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {3000.0, "3000.0"}, {-3000.0, "-3000.0"}, {3000.1, "OL"}, {-3000.1, "OL"},
        {9999.0, "OL"},     {12.34, "12.3"},      {-7.0, "-7.0"},  {0.0, "0.0"},
        {std::nan(""), "OL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatValue(c.value).toUtf8(), Num(c.text)) << c.value;
}

// "OL" anywhere in the text makes it the null value, and so does whatever is no finite number that
// fits a float, such as "1e300" or "inf". Reading does not apply the limit of the writing:
// "3000.1" comes back as 3000.1.
TEST_P(TextFileLocale, ValueTextsReadAsNumbersOrTheNullValue)
{
    struct Case {
        const char* text;
        float value;
    } cases[] = {
        {"23.4", 23.4f}, {" -12.5 ", -12.5f}, {"OL", Null},   {"1OL2", Null},   {"xOLy", Null},
        {"ol", Null},    {"abc", Null},       {"", Null},     {"1e300", Null},  {"nan", Null},
        {"inf", Null},   {"3000.1", 3000.1f}, {"-0.0", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ReadValue(Num(c.text)), c.value) << c.text;
}

TEST_P(TextFileLocale, LinesAreSplitByTheirSeparators)
{
    // A comma locale needs the tab here. With a comma as separator the unquoted "1,5" in these
    // lines would fall apart into two fields.
    const char sep = GetParam().decimal == ',' ? Tab : Comma;
    const QByteArray s(1, sep);
    const QByteArray stamp = Stamp(5, 10, 20, 30);
    const TDateTime t = conv::EncodeDateTime(2026, 3, 5, 10, 20, 30);
    // The number of separators outside quotes decides the kind: none gives Skipped, one gives
    // TimeOnly, two or more give Values. A separator at the end counts, so a stamp, "1.5" and a
    // final separator are Values with an empty second field, which reads as Null. Fields after the
    // third are ignored.
    struct Case {
        QByteArray line;
        LineKind kind;
        bool hasTime;
        float first;
        float second;
    } cases[] = {
        {stamp + s + Num("1.5") + s + Num("2.5"), LineKind::Values, true, 1.5f, 2.5f},
        {stamp + s + Num("1.5") + s + Num("2.5") + s + "junk", LineKind::Values, true, 1.5f, 2.5f},
        {stamp + s + Num("1.5"), LineKind::TimeOnly, true, 0.0f, 0.0f},
        {stamp + s + Num("1.5") + s, LineKind::Values, true, 1.5f, Null},
        {"not a date" + s + "OL" + s + Num("4.0"), LineKind::Values, false, Null, 4.0f},
        {stamp + " " + Num("1.5"), LineKind::Skipped, false, 0.0f, 0.0f},
        {"", LineKind::Skipped, false, 0.0f, 0.0f},
        {"\"" + stamp + "\"" + s + "\"" + Num("1.5") + "\"" + s + "\"x" + s + "\"\"y\"", LineKind::Values, true, 1.5f, Null},
        // A quote that is not closed right before a separator or the line end is an ordinary
        // character: its field ends at the next separator like any other.
        {stamp + s + "\"" + Num("1.5") + s, LineKind::Values, true, Null, Null},
        {"\"" + s + Num("1.5") + s + Num("2.5"), LineKind::Values, false, 1.5f, 2.5f},
        {stamp + s + "\"" + Num("1.5") + s + Num("2.5"), LineKind::Values, true, Null, 2.5f},
        {stamp + s + "\"1\"x" + s + Num("2.5") + s + "\"", LineKind::Values, true, Null, 2.5f},
        {stamp + s + "\"\"" + s + "\"" + Num("2.5") + "\"", LineKind::Values, true, Null, 2.5f},
    };
    for (const Case& c : cases) {
        const ParsedLine p = ParseLine(c.line, sep);
        EXPECT_EQ(p.kind, c.kind) << c.line.constData();
        EXPECT_EQ(p.hasTime, c.hasTime) << c.line.constData();
        if (c.hasTime) {
            // Times are in days, so 1e-9 is about 0.09 milliseconds: room for rounding in the
            // floating-point sum, far too little for a wrong second.
            EXPECT_NEAR(p.time, t, 1e-9) << c.line.constData();
        }
        // For skipped lines and lines of a time alone the zeros in the table are mere fillers, so
        // the values are compared for Values lines only.
        if (c.kind == LineKind::Values) {
            EXPECT_FLOAT_EQ(p.first, c.first) << c.line.constData();
            EXPECT_FLOAT_EQ(p.second, c.second) << c.line.constData();
        }
    }
}

TEST_P(TextFileLocale, WrittenFileReadsBackToTheSameSeconds)
{
    for (const char sep : {Tab, Comma}) {
        std::vector<Point> points;
        // Thirty points over three days, with hour, minute and second different from one to the
        // next. The last one, i = 29, falls on 3 March at 05:29:30 with -20 + 49.3 = 29.3 and 18.2
        // - 29 = -10.8, the numbers looked for at the end of the file below.
        for (int i = 0; i < 30; ++i)
            points.push_back({conv::EncodeDateTime(2026, 3, 1 + i / 10, i % 24, i, 59 - i), -20.0f + i * 1.7f, 18.2f - i});
        // Three edge values: the null value and 3000.5 are both written as "OL", while -3000.0
        // lies exactly on the limit and must stay a number.
        points[3].first = Null;
        points[4].second = 3000.5f;
        points[5].first = -3000.0f;

        const QByteArray bytes = Write(points, Range{1, 30}, sep);
        EXPECT_EQ(bytes.count("\r\n"), 30);
        if (sep != GetParam().decimal) {
            // Two separators a line for 30 lines make 60. The count only works out when the
            // separator is not the decimal sign as well, hence the branch.
            EXPECT_EQ(bytes.count(sep), 60);
            EXPECT_TRUE(bytes.endsWith(Num("-10.8").append("\r\n")));  // no separator after the second value
        } else {
            // A decimal comma in a comma-separated file: the values are quoted.
            EXPECT_TRUE(bytes.endsWith(",\"29,3\",\"-10,8\"\r\n")) << bytes.right(40).constData();
        }

        const ReadBack back = Read(bytes, sep);
        ASSERT_EQ(back.stored, 30);
        for (size_t i = 0; i < points.size(); ++i) {
            // A stamp holds whole seconds, so half a second either way is the tolerance. For the
            // values it is half of the one decimal that is written, 0.05.
            EXPECT_NEAR(back.points[i].x, points[i].x, 0.5 / 86400) << i;
            EXPECT_NEAR(back.points[i].first, points[i].first, 0.05f) << i;
            // The 3000.5 was written as "OL" and can only come back as Null. The first values need
            // no such step, since the one beyond the limit is Null already.
            const float second = std::fabs(points[i].second) > 3000.0f ? Null : points[i].second;
            EXPECT_NEAR(back.points[i].second, second, 0.05f) << i;
        }
        // What was read writes the same file again.
        EXPECT_EQ(Write(back.points, Range{1, 30}, sep), bytes);
    }
}

TEST_P(TextFileLocale, WritingStopsAtTheFirstPointWithoutTimeOrOnCancel)
{
    std::vector<Point> points(10, Point{0.0, 1.0f, 2.0f});
    for (int i = 0; i < 10; ++i)
        points[static_cast<size_t>(i)].x = conv::EncodeDateTime(2026, 1, 1, 0, 0, i);
    // Index 6 is point 7 as a range counts it. A time of 0.0 stands for no time, and writing ends
    // there even though points 8 to 10 have one.
    points[6].x = 0.0;

    EXPECT_EQ(Write(points, Range{3, 10}, Tab).count("\r\n"), 4);  // points 3 to 6
    EXPECT_EQ(Write(points, Range{7, 10}, Tab), QByteArray());       // first point has no time
    // Cancelled once two points are written. The output must then hold two whole lines, down to
    // the line end, and no part of a third.
    const QByteArray cancelled = Write(points, Range{1, 10}, Tab, 2);
    EXPECT_EQ(cancelled.count("\r\n"), 2);
    EXPECT_TRUE(cancelled.endsWith("\r\n"));
}

TEST_P(TextFileLocale, ATimeOnlyLineSetsTheTimeOfThePointThatTheNextFullLineFills)
{
    // Line by line: the first fills index 0. The second has one separator and only sets the time
    // of index 1. The third has a stamp that does not read, so its 4.0 and 5.0 go to index 1 and
    // leave that time alone. The fourth is skipped, and the fifth fills index 2.
    const QByteArray file = Stamp(1, 0, 0, 1) + "\t" + Num("1.0") + "\t" + Num("2.0") + "\r\n" +
                            Stamp(1, 0, 0, 2) + "\t" + Num("3.0") + "\r\n" +
                            "garbage\t" + Num("4.0") + "\t" + Num("5.0") + "\r\n" +
                            "no separator at all\r\n" +
                            Stamp(1, 0, 0, 4) + "\t" + Num("6.0") + "\t" + Num("7.0") + "\r\n";
    const ReadBack back = Read(file, Tab);
    ASSERT_EQ(back.stored, 3);
    EXPECT_NEAR(back.points[1].x, conv::EncodeDateTime(2026, 3, 1, 0, 0, 2), 1e-9);
    EXPECT_FLOAT_EQ(back.points[1].first, 4.0f);
    EXPECT_FLOAT_EQ(back.points[2].second, 7.0f);
    EXPECT_EQ(Count(file, Tab).points, 3);
}

// A line may hold up to 179 characters. The first longer one is handed out cut to 179 and ends the
// reading, so the "b" after it never appears, and EndedAtLine names the line, counted from 1 with
// empty lines included.
TEST(TextFileLines, LineEndsAndTheLengthLimit)
{
    const QByteArray longLine(200, 'x');
    struct Case {
        const char* what;
        QByteArray file;
        std::vector<QByteArray> lines;
        int endedAt;  // the line too long to read, from 1; 0 for none
    } cases[] = {
        {"CR LF and LF", "a\r\nb\nc", {"a", "b", "c"}, 0},
        {"empty lines stay", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}, 0},
        {"179 characters", QByteArray(179, 'y') + "\r\nz", {QByteArray(179, 'y'), "z"}, 0},
        {"a longer line is cut and ends", "a\n\n" + longLine + "\nb\n", {"a", "", QByteArray(179, 'x')}, 3},
        {"long last line", longLine, {QByteArray(179, 'x')}, 1},
        {"nothing", "", {}, 0},
    };
    for (Case& c : cases) {
        QBuffer buffer(&c.file);
        buffer.open(QIODevice::ReadOnly);
        LineReader reader(buffer);
        std::vector<QByteArray> got;
        QByteArray line;
        while (reader.Next(line))
            got.push_back(line);
        EXPECT_EQ(got, c.lines) << c.what;
        EXPECT_EQ(reader.EndedAtLine(), c.endedAt) << c.what;
        // The cut line counts as read. A line end at the very end of a file adds no empty line,
        // and a last line without one still counts, as "c" in the first row does.
        EXPECT_EQ(reader.LinesRead(), int(c.lines.size())) << c.what;
    }
}

TEST(TextFileLines, LinesAcrossChunkBoundariesStayWhole)
{
    QByteArray file;
    // About 1.5 MB of lines between 3 and 8 bytes long, so wherever a reading in pieces cuts the
    // text, the cut can fall inside a number or between CR and LF. Each line holds its own index,
    // so a lost, split or joined line shows at once.
    for (int i = 0; i < 200000; ++i)
        file += QByteArray::number(i) + "\r\n";
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    LineReader reader(buffer);
    QByteArray line;
    int i = 0;
    while (reader.Next(line)) {
        // ASSERT and not EXPECT: after one lost line all later ones would differ as well and flood
        // the output.
        ASSERT_EQ(line, QByteArray::number(i)) << i;
        ++i;
    }
    EXPECT_EQ(i, 200000);
}

TEST_P(TextFileLocale, CountingSizesForEveryStoredLineAcrossEmptyLines)
{
    const auto full = [](int s) { return Stamp(2, 8, 0, s) + "\t" + Num("1.0") + "\t" + Num("2.0") + "\r\n"; };
    // The row with the long line is the subtle one. The 200 tabs are cut to 179, which still has
    // enough separators to make a point, so both passes count two: the first line and the cut one.
    // The line after it is never reached.
    struct Case {
        const char* what;
        QByteArray file;
        int points;
        int stored;
    } cases[] = {
        {"three lines", full(0) + full(10) + full(20), 3, 3},
        {"empty line before the last", full(0) + full(10) + "\r\n" + full(20), 3, 3},
        {"empty lines at the start", "\r\n\r\n" + full(0) + full(10), 2, 2},
        {"time-only lines are no points", full(0) + Stamp(2, 8, 0, 5) + "\t1\r\n" + full(10), 2, 2},
        {"long line ends both passes", full(0) + QByteArray(200, '\t') + "\r\n" + full(10), 2, 2},
    };
    for (const Case& c : cases) {
        const Extent e = Count(c.file, Tab);
        EXPECT_EQ(e.points, c.points) << c.what;
        EXPECT_EQ(Read(c.file, Tab).stored, c.stored) << c.what;
        // Storage sized from the count must have room for each point the second pass stores, so
        // the count may be too high but never too low.
        EXPECT_GE(e.points, Read(c.file, Tab).stored) << c.what;
    }
    // Neither the "x" without a separator nor the empty line may take a place in the time span, so
    // the two times come from the lines at 0 and 10 seconds.
    const Extent e = Count("x\r\n" + full(0) + "\r\n" + full(10), Tab);
    EXPECT_NEAR(e.firstTime, conv::EncodeDateTime(2026, 3, 2, 8, 0, 0), 1e-9);
    EXPECT_NEAR(e.secondTime, conv::EncodeDateTime(2026, 3, 2, 8, 0, 10), 1e-9);
}

TEST_P(TextFileLocale, TheTimeSpanComesFromTheFirstTwoStampsThatRead)
{
    const auto line = [](const QByteArray& stamp) { return stamp + "\t" + Num("1.0") + "\t" + Num("2.0") + "\r\n"; };
    const QByteArray junk = line("not a time");
    const TDateTime t0 = conv::EncodeDateTime(2026, 3, 2, 8, 0, 0);
    const TDateTime t10 = conv::EncodeDateTime(2026, 3, 2, 8, 0, 10);
    struct Case {
        const char* what;
        QByteArray file;
        int points;
        // With a single readable stamp both times are that stamp, and with none both are 0.0. The
        // difference of the two is then zero, never a leftover value.
        TDateTime first, second;
    } cases[] = {
        {"junk stamp second", line(Stamp(2, 8, 0, 0)) + junk + line(Stamp(2, 8, 0, 10)), 3, t0, t10},
        {"junk stamp first", junk + line(Stamp(2, 8, 0, 0)) + line(Stamp(2, 8, 0, 10)), 3, t0, t10},
        {"one stamp reads", junk + line(Stamp(2, 8, 0, 0)) + junk, 3, t0, t0},
        {"none reads", junk + junk, 2, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const Extent e = Count(c.file, Tab);
        EXPECT_EQ(e.points, c.points) << c.what;
        EXPECT_NEAR(e.firstTime, c.first, 1e-9) << c.what;
        EXPECT_NEAR(e.secondTime, c.second, 1e-9) << c.what;
        // The span the chart is prepared with never runs backwards.
        EXPECT_GE(e.secondTime, e.firstTime) << c.what;
    }
}

TEST(TextFileReading, CancelKeepsThePointsReadSoFar)
{
    QByteArray file;
    for (int i = 0; i < 10; ++i)
        file += "x\t1\t2\r\n";
    // The callback refuses to go on when told of the fourth point. That point is stored by then,
    // so four remain, not three.
    EXPECT_EQ(Read(file, Tab, 4).stored, 4);
    EXPECT_EQ(Read(file, Tab).stored, 10);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    // The counting obeys the same rule: the callback turns false at 6, and the sixth point is in
    // the result.
    EXPECT_EQ(CountPoints(buffer, Tab, [](int counted) { return counted < 6; }).points, 6);
}

// The two texts are resolved against 50 points. Reversed ends are swapped, a minus sign is
// dropped, and the ends are held to what exists: "40" to "80" gives 40 to 50. With all set, the
// texts are not looked at, so "x" and "y" do no harm.
TEST(TextFileRange, RulesOfTheRangeChoice)
{
    struct Case {
        bool all;
        const char* from;
        const char* to;
        bool valid;
        int first;
        int last;
    } cases[] = {
        {true, "x", "y", true, 1, 50},
        {false, "10", "5", true, 5, 10},
        {false, "0", "0", true, 1, 0},
        {false, "-3", "7", true, 3, 7},
        {false, "40", "80", true, 40, 50},
        {false, "-2147483648", "1", true, 1, 50},
        {false, "80", "90", true, 51, 50},
        {false, "a", "7", false, 0, 0},
        {false, "3", "7b", false, 0, 0},
        {false, "3", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        const RangeChoice r = ResolveRange(c.all, QString::fromLatin1(c.from), QString::fromLatin1(c.to), 50);
        EXPECT_EQ(r.valid, c.valid) << c.from << ".." << c.to;
        // The range is compared only for valid choices. In the invalid rows the zeros are fillers.
        if (c.valid) {
            EXPECT_EQ(r.range.first, c.first) << c.from << ".." << c.to;
            EXPECT_EQ(r.range.last, c.last) << c.from << ".." << c.to;
        }
    }
    // An empty range has its last point just before its first and counts 0, as 1 to 0 and 51 to 50
    // do. Otherwise both ends are included, so 5 to 10 is 6 points.
    EXPECT_EQ((Range{1, 0}.Count()), 0);
    EXPECT_EQ((Range{51, 50}.Count()), 0);
    EXPECT_EQ((Range{5, 10}.Count()), 6);
}

TEST(TextFileRange, SeparatorByExtension)
{
    EXPECT_EQ(SeparatorForExtension(".txt"), Tab);
    EXPECT_EQ(SeparatorForExtension(".csv"), Comma);
    // 0 means that the extension belongs to no text format, so a caller has to test for it before
    // using the result as a separator.
    EXPECT_EQ(SeparatorForExtension(".ghf"), 0);
    EXPECT_EQ(SeparatorForExtension(".TXT"), 0);  // callers lower-case first
}

TEST(TextFilePacing, DueOncePerInterval)
{
    std::int64_t now = 1000;
    // The clock is handed in as a function that reads now, so the test moves time by changing a
    // variable and needs no waiting. The first interval runs from the construction at 1000.
    EventPacer pacer([&] { return now; }, 20);
    EXPECT_FALSE(pacer.Due());
    now += 19;
    // At 1019 only 19 of the 20 have passed. One more makes it due, and being asked starts the
    // next interval, so the second question at 1020 is answered with false.
    EXPECT_FALSE(pacer.Due());
    now += 1;
    EXPECT_TRUE(pacer.Due());
    EXPECT_FALSE(pacer.Due());
    now += 500;
    EXPECT_TRUE(pacer.Due());
}

TEST_P(TextFileLocale, ReadingAFileGivesTheTimesOfEachLineReadAlone)
{
    // Regular steps, a jump, a step back, a text that reads but is not written this way,
    // and a date that does not read: the reading of the whole file must agree line by line.
    const TDateTime base = conv::EncodeDateTime(2026, 3, 7, 23, 59, 40);
    // The first five stamps are ten seconds apart from 23:59:40, so the third falls on midnight
    // and the date changes in the middle of a regular run. The later ones break the run in
    // different ways.
    std::vector<QByteArray> stamps;
    for (int i = 0; i < 5; ++i)
        stamps.push_back((conv::DateToStr(base + i * 10.0 / 86400) + QLatin1Char(' ') +
                          conv::TimeToStr(base + i * 10.0 / 86400)).toUtf8());
    stamps.push_back(Stamp(9, 1, 2, 3));
    stamps.push_back(Stamp(8, 1, 2, 3));
    stamps.push_back(" " + Stamp(8, 1, 2, 13) + " ");
    // The digits "32" in front of the day spoil the date. The line still has its two values and so
    // keeps its index, but its time must stay unset and must not be carried on from its neighbour.
    stamps.push_back("32" + Stamp(8, 1, 2, 23));
    stamps.push_back(Stamp(8, 1, 2, 33));
    QByteArray file;
    for (const QByteArray& s : stamps)
        file += s + "\t" + Num("1.0") + "\t" + Num("2.0") + "\r\n";
    const ReadBack back = Read(file, Tab);
    ASSERT_EQ(back.stored, int(stamps.size()));
    for (size_t i = 0; i < stamps.size(); ++i) {
        const ParsedLine alone = ParseLine(stamps[i] + "\t1\t2", Tab);
        // Compared exactly, not with a tolerance: both ways have to give the same double. Anything
        // wrongly carried over from the line before would show here as a difference.
        EXPECT_EQ(back.points[i].x, alone.hasTime ? alone.time : 0.0) << stamps[i].constData();
    }
    // One time checked against an independent value, because the loop above would also pass if
    // both ways were wrong in the same manner. Index 4 is 40 seconds after 23:59:40, thus 00:00:20
    // on the next day.
    EXPECT_NEAR(back.points[4].x, conv::EncodeDateTime(2026, 3, 8, 0, 0, 20), 1e-9);
}

namespace {

// Reads a file line by line through the whole reader.
std::vector<ParsedLine> ReadEveryLine(const std::vector<QByteArray>& lines, char sep)
{
    QByteArray file;
    for (const QByteArray& l : lines)
        file += l + "\r\n";
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    // One entry a line, matched by point index, so each line passed in must make a point, which
    // takes at least two separators. A line without them would shift all that follow. An entry
    // whose hasTime stays false belongs to a stamp that did not read.
    std::vector<ParsedLine> got(lines.size());
    ReadSink sink;
    sink.setTime = [&](int k, TDateTime x) {
        got.at(size_t(k)).hasTime = true;
        got.at(size_t(k)).time = x;
    };
    sink.setValues = [&](int k, float a, float b) {
        got.at(size_t(k)).first = a;
        got.at(size_t(k)).second = b;
    };
    const DayMonth order = CountPoints(buffer, sep).dayMonth;
    buffer.seek(0);
    ReadPoints(buffer, sep, sink, order);
    return got;
}

}  // namespace

TEST(TextFileReading, EveryStampAndValueReadsAsTheLocaleConversionsReadIt)
{
    // Locales with 12-hour clocks, other date orders, literal texts, names of months, other
    // digits and separators: whatever the quick reading takes must come out as the slow one
    // gives it.
    const char* locales[] = {"C",     "en_GB", "en_US", "de_DE", "fr_FR", "ja_JP", "ko_KR", "hu_HU", "cs_CZ",
                             "ar_EG", "fa_IR", "zh_CN", "bg_BG", "nl_NL", "pt_BR", "hi_IN", "he_IL"};
    // Chosen for the places where formats differ: midnight and noon on a 12-hour clock, the last
    // second of a year, a leap day, one-digit days and months that may or may not get a leading
    // zero, and a stamp with two digits throughout.
    const TDateTime stamps[] = {conv::EncodeDateTime(2026, 1, 2, 0, 0, 0),     conv::EncodeDateTime(2026, 11, 30, 12, 5, 9),
                                conv::EncodeDateTime(1999, 12, 31, 23, 59, 59), conv::EncodeDateTime(2024, 2, 29, 11, 59, 0),
                                conv::EncodeDateTime(2001, 7, 4, 13, 0, 1),     conv::EncodeDateTime(2030, 10, 10, 10, 10, 10)};
    // Numbers at the edges of what a parser may take: missing digits, double signs, exponents cut
    // short, overflow of a double (1e400) and of a float alone (1.0e39), and no-break spaces. The
    // literal before "4" is split because a hex escape would swallow the 4 as one more digit.
    const char* values[] = {"1.5",  "-0.25", "+3",   "5.",   ".5",    "-.5",  "1e3",   "1E-2", "2.5e+1", "1e400",
                            "1e-400", "OL",  "x1",   "",     " 7 ",   "1,5",  "1.2.3", "0x10", "inf",    "nan",
                            "--1",  "1e",    ".",    "+",    "12345678901234567890", "\xc2\xa0" "4", "3\xc2\xa0",
                            "1.0e39", "-3.4028234e38", "00012.50", "7\t"};
    for (const char* name : locales) {
        // Sets just the locale of the conversions, not that of the process as the fixture does. It
        // stays set beyond this loop and has to be reset at the end.
        conv::SetFormatLocale(QLocale(QString::fromLatin1(name)));
        std::vector<QByteArray> lines;
        std::vector<QByteArray> stampTexts;
        for (const TDateTime t : stamps) {
            const QByteArray text = (conv::DateToStr(t) + QLatin1Char(' ') + conv::TimeToStr(t)).toUtf8();
            // The written form, and near misses of it.
            for (const QByteArray& s : {text, " " + text + " ", "0" + text, text + "0", text.left(text.size() - 1),
                                        QByteArray(text).replace(' ', "  "), QByteArray(text).replace('1', "01")})
                stampTexts.push_back(s);
        }
        for (const QByteArray& s : stampTexts)
            lines.push_back(s + "\t1\t2");
        for (const char* v : values) {
            QByteArray text(v);
            // In a comma locale the dots become commas, so the numbers stay readable there.
            // "1.2.3" would turn into "1,2,3" and is changed on to "1,2.3", which tries a text
            // with both separators.
            if (conv::DecimalSeparator() == QLatin1Char(','))
                text.replace('.', ',').replace("1,2,3", "1,2.3");
            lines.push_back("x\t" + text + "\t" + text);
        }
        const std::vector<ParsedLine> got = ReadEveryLine(lines, Tab);
        for (size_t i = 0; i < lines.size(); ++i) {
            // The expected results come from the fields of the raw line. For the value "7\t",
            // which brings a separator of its own, field 1 is still "7" and the index of the line
            // does not change.
            const QList<QByteArray> parts = lines[i].split('\t');
            // Empty when the conversion throws. The quick reading has to agree on which stamps are
            // refused as well as on the times of those that read.
            std::optional<TDateTime> slow;
            try {
                slow = conv::StrToDateTime(QString::fromUtf8(parts[0].trimmed()));
            } catch (const EConvertError&) {
            }
            EXPECT_EQ(got[i].hasTime, slow.has_value()) << name << " " << lines[i].constData();
            if (slow && got[i].hasTime) {
                EXPECT_EQ(got[i].time, *slow) << name << " " << lines[i].constData();
            }
            const float value = ReadValue(parts[1]);
            // NaN is not equal to itself, so two NaN results need a test of their own to pass as
            // the same.
            EXPECT_TRUE(got[i].first == value || (std::isnan(got[i].first) && std::isnan(value)))
                << name << " " << parts[1].constData() << " " << got[i].first << " " << value;
        }
    }
    // Without this the tests that follow in the same process would write and read in the last
    // locale of the list.
    conv::ResetFormatLocale();
}

// PointReader reads the device once in Count and stores from memory in Read. Here it is held
// against the plain way of counting, going back and reading again, with exact comparison: both
// must give the same points, times and values.
TEST_P(TextFileLocale, OneReadingForBothPassesCountsAndStoresAsTheTwoPassesDo)
{
    const auto full = [](int s) { return Stamp(2, 8, 0, s) + "\t" + Num("1.5") + "\t" + Num("2.0") + "\r\n"; };
    const QByteArray junk = "not a time\t" + Num("3.0") + "\tOL\r\n";
    // The files mix what can shift an index or move the time span: empty lines, stamps that do not
    // read, a time alone, lines without separators, quoted fields with a fourth one after them, a
    // line beyond the length limit, and no content at all.
    const QByteArray files[] = {
        full(0) + full(10) + full(20),
        full(0) + "\r\n" + junk + full(10) + Stamp(2, 8, 0, 15) + "\t1\r\n" + full(20) + "no separator\r\n",
        junk + junk + full(30),
        "\"" + Stamp(2, 8, 0, 0) + "\"\t\"" + Num("4.5") + "\"\t" + Num("1.0") + "\t9\r\n" + full(5),
        full(0) + QByteArray(200, '\t') + "\r\n" + full(10),
        "",
    };
    for (const QByteArray& file : files) {
        QByteArray bytes = file;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        PointReader reader(Tab);
        const Extent e = reader.Count(buffer);
        const Extent twoPass = Count(file, Tab);
        EXPECT_EQ(e.points, twoPass.points) << file.constData();
        EXPECT_EQ(e.firstTime, twoPass.firstTime) << file.constData();
        EXPECT_EQ(e.secondTime, twoPass.secondTime) << file.constData();

        const ReadBack back = Stored(reader);
        const ReadBack expected = Read(file, Tab);
        ASSERT_EQ(back.stored, expected.stored) << file.constData();
        // Checked with ASSERT before the loop, which indexes both vectors by the size of the
        // first.
        ASSERT_EQ(back.points.size(), expected.points.size()) << file.constData();
        for (size_t i = 0; i < back.points.size(); ++i) {
            EXPECT_EQ(back.points[i].x, expected.points[i].x) << i;
            EXPECT_EQ(back.points[i].first, expected.points[i].first) << i;
            EXPECT_EQ(back.points[i].second, expected.points[i].second) << i;
        }
    }
    // Cancel while counting ends the count there; the storing hands on only what was counted.
    QByteArray many;
    for (int i = 0; i < 10; ++i)
        many += full(i);
    QBuffer buffer(&many);
    buffer.open(QIODevice::ReadOnly);
    PointReader reader(Tab);
    EXPECT_EQ(reader.Count(buffer, [](int counted) { return counted < 6; }).points, 6);
    // A sink with no callback set is allowed: the points are still run through and counted, and
    // the result is the 6 kept when the counting was cancelled.
    EXPECT_EQ(reader.Read(ReadSink{}), 6);
}

// A file of more points than a chart shows is read up to that many and says so; points before
// the first that holds data are handed on without being held.
TEST_P(TextFileLocale, NoMorePointsAreKeptThanAChartShowsAndPointsWithoutDataCostNothing)
{
    const auto full = [](int s) { return Stamp(2, 8, 0, s) + "\t" + Num("1.5") + "\t" + Num("2.0") + "\r\n"; };
    // Two separators make this a point, but one with neither a time nor a value.
    const QByteArray empty = "\t\t\r\n";
    const auto lines = [](const std::vector<QByteArray>& parts) {
        QByteArray all;
        for (const QByteArray& p : parts)
            all += p;
        return all;
    };
    constexpr int kLimit = 4;
    // limitReached means that there was more than the limit allows: exactly four points leave it
    // false. Only empty points before the first data go unheld, so two empty lines and then data
    // hold 2 of 4 points, while data followed by empty lines holds all 4.
    struct Case {
        const char* what;
        std::vector<QByteArray> lines;
        bool limitReached;
        bool holdsData;
        size_t held;  // points held in memory between the counting and the storing
    } cases[] = {
        {"nothing but separators", std::vector<QByteArray>(10, empty), true, false, 0},
        {"data beyond the limit", {full(0), full(1), full(2), full(3), full(4), full(5)}, true, true, 4},
        {"exactly the limit", {full(0), full(1), full(2), full(3)}, false, true, 4},
        {"empty points, then data", {empty, empty, full(2), full(3), full(4)}, true, true, 2},
        {"data, then empty points", {full(0), empty, empty, empty, empty}, true, true, 4},
        // The time a line gives the point after the last one kept is not handed on.
        {"a time after the limit", {full(0), full(1), full(2), full(3), Stamp(2, 9, 0, 0) + "\t\r\n", full(9)},
         true, true, 4},
        {"below the limit", {empty, full(1)}, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = lines(c.lines);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        PointReader reader(Tab, kLimit);
        const Extent e = reader.Count(buffer);
        EXPECT_EQ(e.pointLimitReached, c.limitReached);
        EXPECT_EQ(e.holdsData, c.holdsData);
        // In these files each line up to the limit makes a point, so the smaller of limit and line
        // count is the number expected.
        EXPECT_EQ(e.points, std::min<int>(kLimit, int(c.lines.size())));
        EXPECT_EQ(reader.HeldPoints(), c.held);
        // HeldPoints is what takes memory, KeptPoints what Read will hand on. They differ by the
        // empty points at the start, which still need their indexes.
        EXPECT_EQ(reader.KeptPoints(), size_t(e.points));

        // What is stored is what the plain reading stores from the lines up to the limit
        // (each line of these gives a point but the one with a time alone, after the limit).
        const size_t upTo = std::min(c.lines.size(), size_t(kLimit));
        const ReadBack expected =
            Read(lines(std::vector<QByteArray>(c.lines.begin(), c.lines.begin() + ptrdiff_t(upTo))), Tab);
        const ReadBack back = Stored(reader);
        EXPECT_EQ(back.stored, e.points);
        // The sizes also show that nothing beyond the limit is handed on. In the row with a time
        // after the limit, passing that time on would touch index 4 and make this vector one
        // longer than the expected one.
        ASSERT_EQ(back.points.size(), expected.points.size());
        for (size_t i = 0; i < back.points.size(); ++i) {
            EXPECT_EQ(back.points[i].x, expected.points[i].x) << i;
            EXPECT_EQ(back.points[i].first, expected.points[i].first) << i;
            EXPECT_EQ(back.points[i].second, expected.points[i].second) << i;
        }
    }
    // The limit of the largest chart: its two subsets share its cells.
    EXPECT_EQ(int64_t(MaxPoints) * 2, chart::kMaxCells);
}

TEST_P(TextFileLocale, AStrayQuoteKeepsItsLineAtItsOwnIndex)
{
    // The quote opens no field: the line stores its values, and the later lines keep their
    // indexes.
    const auto full = [](int s) { return Stamp(2, 8, 0, s) + "\t" + Num("1.5") + "\t" + Num("2.0") + "\r\n"; };
    // Four lines for indexes 0 to 3. In the second the lone quote is merely a stamp that does not
    // read. In the third the quote stays part of its field, so the first value is no number and
    // becomes Null while 4.5 is read as usual. A quote that ran on to the next one would swallow
    // separators.
    const QByteArray file = full(0) + "\"\t" + Num("7.5") + "\t" + Num("8.5") + "\r\n" + Stamp(2, 8, 0, 20) + "\t\"" +
                            Num("3.5") + "\t" + Num("4.5") + "\r\n" + full(30);
    const ReadBack back = Read(file, Tab);
    ASSERT_EQ(back.stored, 4);
    EXPECT_EQ(Count(file, Tab).points, 4);
    // Still the 0 the vector was grown with: no time was set for this index.
    EXPECT_EQ(back.points[1].x, 0.0);
    EXPECT_FLOAT_EQ(back.points[1].first, 7.5f);
    EXPECT_FLOAT_EQ(back.points[1].second, 8.5f);
    EXPECT_NEAR(back.points[2].x, conv::EncodeDateTime(2026, 3, 2, 8, 0, 20), 1e-9);
    EXPECT_FLOAT_EQ(back.points[2].first, Null);
    EXPECT_FLOAT_EQ(back.points[2].second, 4.5f);
    EXPECT_NEAR(back.points[3].x, conv::EncodeDateTime(2026, 3, 2, 8, 0, 30), 1e-9);
}

TEST_P(TextFileLocale, WhatAFileHoldsAndWhereItsReadingEnded)
{
    const QByteArray stamp = Stamp(2, 8, 0, 0);
    const auto full = [](int s) { return Stamp(2, 8, 0, s) + "\t" + Num("1.5") + "\t" + Num("2.0") + "\r\n"; };
    const QByteArray tooLong = QByteArray(200, 'x') + "\r\n";
    // Bytes from a fixed formula, so the same 4000 come out in each run and a failure can be
    // repeated. They include tabs and line ends. How many points they make is left open with -1,
    // but they must not pass as data.
    QByteArray random;
    for (int i = 0; i < 4000; ++i)
        random += char((i * 7919 + 13) % 251);
    // A file holds data once a point has a value or a time. Bare separators make points without
    // data, and times alone make no points at all. A time taken over from the line before is
    // enough, even when both values are "OL".
    struct Case {
        const char* what;
        QByteArray file;
        bool holdsData;
        int points;
        int endedAt;
    } cases[] = {
        {"empty", "", false, 0, 0},
        {"no separator", "junk\r\njunk\r\n", false, 0, 0},
        {"nothing but separators", "\t\t\r\n\t\t\t\r\n", false, 2, 0},
        {"no time and null values", "x\tOL\tabc\r\n", false, 1, 0},
        {"times alone", stamp + "\t" + Num("1.0") + "\r\n" + stamp + "\t\r\n", false, 0, 0},
        {"random bytes", random, false, -1, -1},
        {"a long first line", tooLong + full(0), false, 0, 1},
        {"one value", "x\t" + Num("1.0") + "\t\r\n", true, 1, 0},
        {"one time", stamp + "\tOL\tOL\r\n", true, 1, 0},
        {"a time from the line before", stamp + "\t\r\nx\tOL\tOL\r\n", true, 1, 0},
        {"ended by a long line", full(0) + full(10) + "\r\n" + tooLong + full(20), true, 2, 4},
    };
    for (const Case& c : cases) {
        const Extent twoPass = Count(c.file, Tab);
        QByteArray bytes = c.file;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        PointReader reader(Tab);
        const Extent once = reader.Count(buffer);
        for (const Extent& e : {twoPass, once}) {
            EXPECT_EQ(e.holdsData, c.holdsData) << c.what;
            if (c.points >= 0) {
                EXPECT_EQ(e.points, c.points) << c.what;
            }
            if (c.endedAt >= 0) {
                EXPECT_EQ(e.endedAtLine, c.endedAt) << c.what;
            }
        }
        // Compared for each row, so that the file of random bytes, whose end is not given in the
        // table, must still end at the same line in both ways.
        EXPECT_EQ(once.endedAtLine, twoPass.endedAtLine) << c.what;
    }
}

TEST_P(TextFileLocale, LinesOfTimesAloneAreCountedAsReadAndKeepNothing)
{
    // A file of lines with one separator stores no point: its reading must still report
    // every line, so that Cancel acts, and keep no memory for them.
    QByteArray file;
    // The stamps repeat after an hour of seconds, which does not matter here, as only the last one
    // can reach a point. For i = 19999 it is 08:33:19.
    for (int i = 0; i < 20000; ++i)
        file += Stamp(2, 8, i / 60 % 60, i % 60) + "\t" + Num("1.0") + "\r\n";
    file += "x\t" + Num("3.5") + "\t" + Num("4.5") + "\r\n";
    for (int i = 0; i < 3; ++i)
        file += Stamp(3, 9, 0, i) + "\t\r\n";

    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    int calls = 0;
    EXPECT_EQ(CountPoints(buffer, Tab, [&](int) { return ++calls, true; }).points, 1);
    // One call for each line read, not for each point: 20000 times alone, the line with values and
    // 3 more times. Calls made only per point would leave the user unable to cancel during the
    // first 20000 lines.
    EXPECT_EQ(calls, 20004);

    buffer.seek(0);
    PointReader reader(Tab);
    calls = 0;
    // The hundredth call returns false and ends the counting. No point has been met by then, so
    // nothing may be kept.
    const Extent stopped = reader.Count(buffer, [&](int) { return ++calls < 100; });
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(stopped.points, 0);
    EXPECT_EQ(reader.KeptPoints(), 0u);

    buffer.seek(0);
    // The same reader counts again after a cancelled run. Nothing of that run may remain, and the
    // buffer has to be put back to its start by the caller.
    EXPECT_EQ(reader.Count(buffer).points, 1);
    EXPECT_EQ(reader.KeptPoints(), 1u);
    // The point takes the time of the last line before it; the lines after it give the next
    // index its time, as the plain reading does.
    std::vector<std::pair<int, TDateTime>> times;
    ReadSink sink;
    // Records each call instead of filling a vector, which shows how often a time is handed on:
    // once per index, although thousands of lines gave one.
    sink.setTime = [&](int k, TDateTime x) { times.emplace_back(k, x); };
    EXPECT_EQ(reader.Read(sink), 1);
    // Index 1 gets the last of the three times at the end of the file although only one point is
    // stored. A sink must therefore accept a time for the index just after the last point.
    const std::vector<std::pair<int, TDateTime>> expected = {
        {0, conv::EncodeDateTime(2026, 3, 2, 8, 19999 / 60 % 60, 19999 % 60)},
        {1, conv::EncodeDateTime(2026, 3, 3, 9, 0, 2)}};
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i].first, expected[i].first);
        EXPECT_NEAR(times[i].second, expected[i].second, 1e-9);
    }
}

// The stamps the writer writes take the quick way in every locale a desktop runs the program
// in (the C locale's month names included): the locale conversion takes microseconds a line.
TEST_P(TextFileLocale, TheWritersOwnStampsTakeTheQuickWay)
{
    const std::shared_ptr<const stamps::LocaleReading> reading = stamps::CurrentLocaleReading();
    // ASSERT, since the pattern is what the quick way works by, and the stamps below have nothing
    // to show without it.
    ASSERT_NE(reading->pattern, nullptr);
    // One cache serves all twelve stamps, each on a different day, so a day wrongly kept from the
    // stamp before would give a wrong time.
    stamps::DayCache day;
    for (int month = 1; month <= 12; ++month) {
        // The days run from 10 to 21 and the hours from 8 to 19, so the twelve stamps cover each
        // month name, months of one and two digits, and both halves of a 12-hour clock, noon
        // included.
        const TDateTime t = conv::EncodeDateTime(2026, month, month + 9, month + 7, 5, 9);
        const QByteArray text = (conv::DateToStr(t) + QLatin1Char(' ') + conv::TimeToStr(t)).toUtf8();
        EXPECT_EQ(reading->QuickStamp(std::string_view(text.constData(), size_t(text.size())), day), t)
            << text.constData();
    }
}

// Lines typed by hand: no leading zeros, the locale's order; read as StrToDateTime reads them,
// alone and among the lines the writer wrote.
TEST(TextFileReading, HandEditedLinesReadInTheLocalesOrder)
{
    struct Case {
        const char* locale;
        const char* line;
        float first, second;
    } cases[] = {
        {"de_DE.UTF-8", "2.1.2024 3:04:05\t40,0\t11,5", 40.0f, 11.5f},
        {"fr_FR.UTF-8", "2/1/2024 3:04:05\t40,0\t-5,7", 40.0f, -5.7f},
        {"en_GB.UTF-8", "2/1/2024 3:04:05\t40.0\t11.5", 40.0f, 11.5f},
        {"en_US.UTF-8", "1/2/2024 3:04:05 AM\t40.0\t11.5", 40.0f, 11.5f},
        {"C.UTF-8", "2 Jan 2024 3:04:05\t40.0\t11.5", 40.0f, 11.5f},
    };
    // Each row writes this same moment, 2 January, in its own locale's way. Day and month are both
    // below 13, so reading them in the wrong order would give 1 February and not an error.
    const TDateTime expected = conv::EncodeDateTime(2024, 1, 2, 3, 4, 5);
    for (const Case& c : cases) {
        // Made anew for each row and gone at the end of the loop body, so the stamp written below
        // is formatted in the same locale as the line typed by hand.
        ProcessLocale locale(c.locale);
        const ParsedLine alone = ParseLine(QByteArray(c.line), Tab);
        EXPECT_TRUE(alone.hasTime) << c.locale << " " << c.line;
        EXPECT_EQ(alone.time, expected) << c.locale << " " << c.line;
        EXPECT_EQ(alone.first, c.first) << c.locale;
        EXPECT_EQ(alone.second, c.second) << c.locale;

        const TDateTime written = conv::EncodeDateTime(2024, 1, 2, 3, 4, 0);
        // FormatLine ends its line with CR LF. ReadEveryLine adds its own, so the two characters
        // are taken off here, or an empty line would follow.
        const QByteArray writtenLine = FormatLine(written, 1.0, 2.0, Tab).chopped(2);
        // Typed lines stand between written ones, so a reading tuned to the written form has to
        // leave it and come back. The written time has second 0 and the typed one second 5, which
        // tells them apart.
        const std::vector<ParsedLine> got = ReadEveryLine({writtenLine, c.line, c.line, writtenLine}, Tab);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].time, i == 1 || i == 2 ? expected : written) << c.locale << " line " << i;
    }
}

// The stamps and numbers the writer writes on the other desktops the program runs on: dates
// with '.', '/' or '-', the C locale's month names, "AM"/"PM" after the time, and either
// decimal separator. A line alone reads in the order of day and month it shows, else in this
// desktop's. What still does not read is marked, so that the opening can say so.
TEST(TextFileReading, OtherDesktopsStampsAndNumbersReadInTheOrderTheyShow)
{
    const TDateTime morning = conv::EncodeDateTime(2026, 4, 13, 8, 5, 9);
    const TDateTime march = conv::EncodeDateTime(2026, 3, 1, 10, 10, 0);
    // A row without a time must be refused: mixed separators, a day of three digits, hour 13 with
    // "PM", or a date that exists in neither order. Where a date is possible, a number above 12
    // fixes the order, so "4/13/2026" is 13 April in de_DE too, and "12:05:09 AM" is five past
    // midnight.
    struct Case {
        const char* locale;
        const char* stamp;
        std::optional<TDateTime> time;
    } cases[] = {
        {"de_DE.UTF-8", "13/04/2026 08:05:09", morning},
        {"de_DE.UTF-8", "13-04-2026 08:05:09", morning},
        {"de_DE.UTF-8", "13 Apr 2026 08:05:09", morning},
        {"de_DE.UTF-8", "13/04/2026 8:05:09 PM", conv::EncodeDateTime(2026, 4, 13, 20, 5, 9)},
        {"de_DE.UTF-8", "4/13/2026 8:05:09 AM", morning},  // a 13th month is none
        {"de_DE.UTF-8", "3/1/2026 10:10:00 AM", march},  // AM/PM: month first, as en_US writes
        {"de_DE.UTF-8", "1/4/2026 12:05:09 AM", conv::EncodeDateTime(2026, 1, 4, 0, 5, 9)},
        {"de_DE.UTF-8", "13/04.2026 08:05:09", std::nullopt},
        {"de_DE.UTF-8", "013/04/2026 08:05:09", std::nullopt},
        {"de_DE.UTF-8", "13/04/2026 13:05:09 PM", std::nullopt},
        {"de_DE.UTF-8", "13/13/2026 08:05:09", std::nullopt},
        {"de_DE.UTF-8", "4/31/2026 8:05:09 AM", std::nullopt},  // no 31 April
        {"fr_FR.UTF-8", "13.04.2026 08:05:09", morning},
        {"en_GB.UTF-8", "13.04.2026 08:05:09", morning},
        {"en_GB.UTF-8", "01/03/2026 10:10:00", march},  // nothing shown: this desktop's order
        {"C.UTF-8", "13.04.2026 08:05:09", morning},
        {"C.UTF-8", "4/13/2026 8:05:09 AM", morning},
        {"en_US.UTF-8", "4.13.2026 08:05:09", morning},  // the numbers before the dots
        {"en_US.UTF-8", "01.03.2026 10:10:00", march},  // dots: day first
        {"en_US.UTF-8", "13/04/2026 08:05:09", morning},
        {"en_US.UTF-8", "03/01/2026 10:10:00", march},  // nothing shown: this desktop's order
        {"en_US.UTF-8", "13 Apr 2026 08:05:09", morning},
        {"en_US.UTF-8", "13 Apr 2026 12:05:09 PM", conv::EncodeDateTime(2026, 4, 13, 12, 5, 9)},
        // Not as the writer writes, read by the locale conversion with the numbers in the
        // order shown.
        {"en_US.UTF-8", "13/4/26 08:05", conv::EncodeDateTime(2026, 4, 13, 8, 5, 0)},
        {"en_GB.UTF-8", "4/13/26 08:05", conv::EncodeDateTime(2026, 4, 13, 8, 5, 0)},
    };
    for (const Case& c : cases) {
        ProcessLocale locale(c.locale);
        const ParsedLine p = ParseLine(QByteArray(c.stamp) + "\tOL\t1", Tab);
        EXPECT_EQ(p.hasTime, c.time.has_value()) << c.locale << " " << c.stamp;
        // A stamp that is present but does not read has to be marked, so the mark is the exact
        // opposite of hasTime in these rows.
        EXPECT_EQ(p.timeUnread, !c.time.has_value()) << c.locale << " " << c.stamp;
        if (c.time && p.hasTime) {
            EXPECT_EQ(p.time, *c.time) << c.locale << " " << c.stamp;
        }
    }
    // A locale whose own dates begin with the year reads them too, and month names.
    conv::SetFormatLocale(QLocale(QStringLiteral("ja_JP")));
    EXPECT_EQ(ParseLine("13/04/2026 08:05:09\t1\t2", Tab).time, morning);
    EXPECT_EQ(ParseLine("13 Apr 2026 08:05:09\t1\t2", Tab).time, morning);
    // Undoes the ja_JP set above, so that the rows below depend on their ProcessLocale alone.
    conv::ResetFormatLocale();

    // Either decimal separator is taken in either locale, but just one of them: "1,2.5" and
    // "1.2.5" are refused. unread tells such texts from "OL" and an empty field, which give the
    // same Null without anything being wrong with them.
    struct Value {
        const char* text;
        float value;
        bool unread;
    } values[] = {
        {"12.5", 12.5f, false}, {"12,5", 12.5f, false},  {"-0,25", -0.25f, false}, {"1,5e2", 150.0f, false},
        {"OL", Null, false},    {"", Null, false},       {"1,2.5", Null, true},    {"1.2.5", Null, true},
        {"12 5", Null, true},   {"\xc2\xa0" "12,5", 12.5f, false},
    };
    for (const char* name : {"en_GB.UTF-8", "de_DE.UTF-8"}) {
        ProcessLocale locale(name);
        for (const Value& v : values) {
            const ParsedLine p = ParseLine(QByteArray("x\t") + v.text + "\t" + v.text, Tab);
            EXPECT_EQ(p.first, v.value) << name << " " << v.text;
            EXPECT_EQ(p.second, v.value) << name << " " << v.text;
            EXPECT_EQ(p.numberUnread, v.unread) << name << " " << v.text;
            // ReadValue returns the value alone, with no mark, so by itself it cannot tell "OL"
            // from a text that does not read.
            EXPECT_EQ(ReadValue(QByteArray(v.text)), v.value) << name << " " << v.text;
        }
        // One number that does not read marks the line, whichever field it stands in.
        EXPECT_TRUE(ParseLine("x\t1.5\tabc", Tab).numberUnread) << name;
        // The other way round from the line above: a good second number must not clear the mark
        // set by the first.
        EXPECT_TRUE(ParseLine("x\tabc\t1.5", Tab).numberUnread) << name;
    }
}

// The counting tells how many lines did not read, by part, and what became of their points:
// none has a time of its own, but a line of a time alone before one gives it that time.
TEST(TextFileReading, TheCountingTellsHowManyLinesDidNotReadAndWhatBecameOfThem)
{
    ProcessLocale locale("en_GB.UTF-8");
    // The samples in the message are written in this desktop's format, so the locale has to be set
    // before. The texts below follow this head word for word.
    const QString head = QStringLiteral("Some lines of \"/data/run.txt\" do not read in this desktop's format (dates and "
                                        "times as \"13/04/2026 08:05:09\", numbers as \"12.5\"): ");
    // In the first file "13/04" settles day before month, so both "4/13" lines fail: one is a
    // point without a time, the other a time that no point takes. "abc" is the one unread number,
    // as "OL" is none. The line without separators and the one with empty fields add nothing to
    // either count, though the latter is the fourth point.
    struct Case {
        const char* what;
        QByteArray file;
        int points, unreadTimes, unreadNumbers;
        QString said;  // after the head
    } cases[] = {
        {"dates against the file's order, a line of a time alone, a number",
         "13/04/2026 08:05:09\t1.5\t2.5\r\n"
         "4/13/2026 8:05:19 AM\t1.5\t2.5\r\n"
         "4/13/2026 8:05:29 AM\t1.5\r\n"
         "13/04/2026 08:05:39\tabc\tOL\r\n"
         "junk without separators\r\n"
         "\t\t\r\n",
         4, 2, 1,
         "in 2 lines the date and time, in 1 line a number. Of these, 1 point has no time and 1 line holds only a "
         "time, which no point takes. Numbers that do not read show as OL."},
        {"points without a time", "junk\t1\t2\r\n13/04/2026 08:05:09\t1\t2\r\nmore junk\t1\t2\r\n", 3, 2, 0,
         "in 2 lines the date and time. Their points have no time of their own."},
        {"a point that takes the time of the line before it",
         "13/04/2026 08:05:09\t\r\njunk\t1.5\t2.5\r\njunk\t1\t2\r\n13/04/2026 08:05:29\tOL\tOL\r\n", 3, 2, 0,
         "in 2 lines the date and time. Of these, 1 point has no time and 1 point took the time of a line before it "
         "that holds only a time."},
        {"points that all take times",
         "13/04/2026 08:00:00\t\r\nx\t1\t2\r\n13/04/2026 08:00:10\t\r\ny\t1\t2\r\n", 2, 2, 0,
         "in 2 lines the date and time. Of these, 2 points took the times of lines before them that hold only a time."},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.file;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        PointReader reader(Tab);
        const Extent e = reader.Count(buffer);
        EXPECT_EQ(e.points, c.points) << c.what;
        EXPECT_EQ(e.unreadTimes, c.unreadTimes) << c.what;
        EXPECT_EQ(e.unreadNumbers, c.unreadNumbers) << c.what;
        EXPECT_EQ(UnreadText("/data/run.txt", e), head + c.said) << c.what;
    }
    // An Extent with nothing unread gives no text at all, not even the head, so a caller can test
    // for an empty string.
    EXPECT_EQ(UnreadText("/data/run.txt", Extent{}), QString());
}

// A file's numeric dates read in the order of day and month the file shows, wherever in it
// the sign stands: the times read before it turn round with it. Where the file shows none,
// this desktop's order is taken, and a date that a desktop of the other order reads as
// another date (and that is not written as this desktop writes) is kept to say so.
TEST(TextFileReading, DatesReadInTheOrderOfDayAndMonthTheFileShows)
{
    // Month before day, the other way round from Stamp. It returns an optional so that its result
    // can stand in a list next to nullopt for points without a time.
    const auto at = [](int month, int day, int hour, int minute = 0, int second = 0) {
        return std::optional<TDateTime>(conv::EncodeDateTime(2026, month, day, hour, minute, second));
    };
    // No sign of an order: slashes, no AM/PM, and each number at most 12. Which dates these are
    // depends wholly on the desktop, 1 and 2 March in en_GB but 3 January and 3 February in en_US.
    const QByteArray british = "01/03/2026 10:00:00\t1.0\t2.0\r\n02/03/2026 10:00:00\t1.0\t2.0\r\n";
    // Signs count even where the stamp itself fails: "3/13/2026 25:00:00" has no valid hour, yet
    // shows month first and turns the time alone before it from 3 January to 1 March. In the row
    // of contrary signs "13/03" settles day first, so the later "03/14" would need a 14th month
    // and gets no time.
    struct Case {
        const char* what;
        const char* locale;
        QByteArray file;
        std::vector<std::optional<TDateTime>> times;  // of the points stored; none: no time
        DayMonth order;
        const char* guessed;  // the date kept to say the order taken; "": nothing said
    } cases[] = {
        {"3/12 then 3/13", "en_GB.UTF-8", "3/12/2026 10:00:00\t1\t2\r\n3/13/2026 10:00:00\t1\t2\r\n",
         {at(3, 12, 10), at(3, 13, 10)}, DayMonth::MonthFirst, ""},
        {"en_US's in de_DE", "de_DE.UTF-8", "3/1/2026 10:10:00 AM\t1,0\t2,0\r\n3/1/2026 1:10:10 PM\t1,0\t2,0\r\n",
         {at(3, 1, 10, 10), at(3, 1, 13, 10, 10)}, DayMonth::MonthFirst, ""},
        {"de_DE's in en_US", "en_US.UTF-8", "01.03.2026 10:00:00\t1,0\t2,0\r\n", {at(3, 1, 10)}, DayMonth::DayFirst, ""},
        {"en_GB's in en_US", "en_US.UTF-8", british, {at(1, 3, 10), at(2, 3, 10)}, DayMonth::MonthFirst, "01/03/2026"},
        {"en_GB's in de_DE", "de_DE.UTF-8", british, {at(3, 1, 10), at(3, 2, 10)}, DayMonth::DayFirst, "01/03/2026"},
        // Written as this desktop writes: taken as written here.
        {"en_GB's in en_GB", "en_GB.UTF-8", british, {at(3, 1, 10), at(3, 2, 10)}, DayMonth::DayFirst, ""},
        {"en_GB's in fr_FR", "fr_FR.UTF-8", british, {at(3, 1, 10), at(3, 2, 10)}, DayMonth::DayFirst, ""},
        {"typed by hand", "en_GB.UTF-8", british + "1/3/2026 10:00:10\t1\t2\r\n",
         {at(3, 1, 10), at(3, 2, 10), at(3, 1, 10, 0, 10)}, DayMonth::DayFirst, "1/3/2026"},
        {"day and month the same", "en_US.UTF-8", "03/03/2026 10:00:00\t1\t2\r\n", {at(3, 3, 10)}, DayMonth::MonthFirst,
         ""},
        // AM/PM says month first; the numbers say day first and turn what was read before
        // them; a later number against them does not read.
        {"signs against each other", "en_GB.UTF-8",
         "01/03/2026 10:00:00 AM\t1\t2\r\n"
         "02/03/2026 11:00:00\t\r\n"
         "x\t1\t2\r\n"
         "13/03/2026 10:00:00\t1\t2\r\n"
         "03/14/2026 10:00:00\t1\t2\r\n"
         "05/03/2026 10:00:00\t1\t2\r\n",
         {at(3, 1, 10), at(3, 2, 11), at(3, 13, 10), std::nullopt, at(3, 5, 10)}, DayMonth::DayFirst, ""},
        {"a time alone turned before its point", "en_GB.UTF-8", "3/1/2026 09:00:00\t\r\n3/13/2026 25:00:00\t1\t2\r\n",
         {at(3, 1, 9)}, DayMonth::MonthFirst, ""},
        {"dots before AM/PM", "en_US.UTF-8", "1/3/2026 10:00:00 AM\t1\t2\r\n01.03.2026 10:00:00\t1\t2\r\n",
         {at(3, 1, 10), at(3, 1, 10)}, DayMonth::DayFirst, ""},
        // The sign after the first lines, which fix the time span already.
        {"a late sign", "en_GB.UTF-8",
         "01/03/2026 10:00:00\t1\t2\r\n01/03/2026 10:00:10\t1\t2\r\n02/03/2026 10:00:00\t1\t2\r\n"
         "03/13/2026 10:00:00\t1\t2\r\n",
         {at(1, 3, 10), at(1, 3, 10, 0, 10), at(2, 3, 10), at(3, 13, 10)}, DayMonth::MonthFirst, ""},
        {"a late guess", "en_GB.UTF-8", british + british + "1/2/2026 10:00:10\t1\t2\r\n",
         {at(3, 1, 10), at(3, 2, 10), at(3, 1, 10), at(3, 2, 10), at(2, 1, 10, 0, 10)}, DayMonth::DayFirst, "1/2/2026"},
    };
    for (const Case& c : cases) {
        ProcessLocale locale(c.locale);
        SCOPED_TRACE(std::string(c.what) + " in " + c.locale);
        const Extent counted = Count(c.file, Tab);
        const ReadBack twoPasses = Read(c.file, Tab);
        QByteArray bytes = c.file;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        PointReader reader(Tab);
        const Extent once = reader.Count(buffer);
        // Starts with no time for each point, so that a point whose time was never set can be told
        // from one set to 0.0.
        std::vector<std::optional<TDateTime>> kept(size_t(once.points));
        ReadSink sink;
        sink.setTime = [&](int k, TDateTime x) {
            // A time may come for the index after the last point, which has no place here.
            if (size_t(k) < kept.size())
                kept[size_t(k)] = x;
        };
        EXPECT_EQ(reader.Read(sink), int(c.times.size()));
        ASSERT_EQ(twoPasses.stored, int(c.times.size()));
        for (size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_EQ(kept[i], c.times[i]) << i;
            // In a ReadBack a time that was never set is 0, so the expected nullopt is turned into
            // 0.0 for this comparison.
            EXPECT_EQ(twoPasses.points[i].x, c.times[i].value_or(0.0)) << i;
        }
        // The two-pass counting and the one-pass reader must agree on the order, on the date kept
        // as a guess and on the time span, which is compared with that of the one-pass reader.
        for (const Extent& e : {counted, once}) {
            EXPECT_EQ(e.dayMonth, c.order);
            EXPECT_EQ(e.guessedDate, QString::fromLatin1(c.guessed));
            EXPECT_EQ(e.firstTime, once.firstTime);
            EXPECT_EQ(e.secondTime, once.secondTime);
        }
        // The span comes from the first two points with times of their own, as they read in the end.
        std::vector<TDateTime> own;
        // Collects the first two times that stand in the lines of their own points. The two rows
        // left out have a point that took its time from a line before it, and such a time does not
        // count for the span.
        for (const auto& t : c.times)
            if (t && own.size() < 2 && std::string_view(c.what) != "signs against each other" &&
                std::string_view(c.what) != "a time alone turned before its point")
                own.push_back(*t);
        // With fewer than two such times this check has nothing to compare and is passed over.
        if (own.size() == 2) {
            EXPECT_EQ(once.firstTime, own[0]);
            EXPECT_EQ(once.secondTime, own[1]);
        }
        // The second point took 2 March from a line of a time alone, so the second time of the
        // span is that of the third point, 13 March. The first was read as 3 January because of
        // its AM and must have been turned to 1 March.
        if (std::string_view(c.what) == "signs against each other") {
            EXPECT_EQ(once.firstTime, *at(3, 1, 10));  // turned round
            EXPECT_EQ(once.secondTime, *at(3, 13, 10));
        }
    }
    ProcessLocale locale("en_US.UTF-8");
    const Extent guessed = Count(british, Tab);
    // Kept as it was read here, month first: 3 January. The message spells the month out, so the
    // user can see which reading was taken.
    EXPECT_EQ(guessed.guessedDateTime, *at(1, 3, 10));
    EXPECT_EQ(DateOrderText("/data/run.txt", guessed),
              QStringLiteral("The dates of \"/data/run.txt\" were read as month/day, this desktop's order: nothing in "
                             "the file shows in which order its days and months were written, and \"01/03/2026\" was "
                             "read as 3 January 2026."));
    // Dots show day first, so nothing was guessed and no message is due, although the desktop's
    // own order is the other one.
    EXPECT_EQ(DateOrderText("/data/run.txt", Count("01.03.2026 10:00:00\t1\t2\r\n", Tab)), QString());
}

// The order of a file from the signs of its stamps in turn: the strongest sign met decides,
// the first number above 12 for good.
TEST(TextFileDateOrder, TheStrongestSignMetDecides)
{
    // Signs rank from weak to strong: AM/PM, dots, a number above 12. The last settles the order,
    // and no later stamp changes it. Stamps with a month name, a leading year, an incomplete date
    // or numbers that fit neither order show nothing.
    struct Case {
        DayMonth desktop;
        std::vector<const char*> stamps;
        DayMonth order;
        // fromDesktop holds as long as no sign was seen. It turns false even when the sign agrees
        // with the desktop, as "4.13.2026" does on a month-first one, which settles the order with
        // 0 turns.
        bool fromDesktop, settled;
        // How often See reported a change of order. Each change means that dates read so far must
        // be turned round: AM and then dots on a day-first desktop make 2, there and back again.
        int turns;
    } cases[] = {
        {DayMonth::DayFirst, {"01/03/2026 10:00:00", "1-3-2026 10:00:00"}, DayMonth::DayFirst, true, false, 0},
        {DayMonth::MonthFirst, {"01/03/2026 10:00:00"}, DayMonth::MonthFirst, true, false, 0},
        {DayMonth::MonthFirst, {"01.03.2026 10:00:00"}, DayMonth::DayFirst, false, false, 1},
        {DayMonth::DayFirst, {"3/1/2026 10:10:00 AM"}, DayMonth::MonthFirst, false, false, 1},
        {DayMonth::DayFirst, {"3/1/2026 10:10:00pm"}, DayMonth::MonthFirst, false, false, 1},
        // Dots before AM/PM, numbers before both.
        {DayMonth::DayFirst, {"3/1/2026 10:10:00 AM", "01.03.2026 10:00:00"}, DayMonth::DayFirst, false, false, 2},
        {DayMonth::DayFirst, {"3/1/2026 10:10:00 AM", "13/1/2026 10:10:00 PM"}, DayMonth::DayFirst, false, true, 2},
        {DayMonth::MonthFirst, {"4.13.2026 08:00:00", "01.03.2026 10:00:00"}, DayMonth::MonthFirst, false, true, 0},
        // The first number above 12 holds against a later one.
        {DayMonth::DayFirst, {"3/13/2026 10:00:00", "13/3/2026 10:00:00"}, DayMonth::MonthFirst, false, true, 1},
        // No date in either order, or none numeric: nothing shown.
        {DayMonth::DayFirst,
         {"45/03/2026 10:00:00", "13/13/2026 10:00:00", "00/13/2026 10:00:00", "13 Apr 2026 10:00:00 PM",
          "2026-04-13 10:00:00", "1/3 10:00:00 PM", "1/3/x PM", ""},
         DayMonth::DayFirst, true, false, 0},
    };
    for (const Case& c : cases) {
        // A new order for each row, since the signs seen add up over its life and the stamps of
        // one row must not influence the next.
        DateOrder order(c.desktop);
        int turns = 0;
        for (const char* stamp : c.stamps)
            turns += order.See(SignsOf(stamp)) ? 1 : 0;
        EXPECT_EQ(order.Order(), c.order) << c.stamps.front();
        EXPECT_EQ(order.FromDesktop(), c.fromDesktop) << c.stamps.front();
        EXPECT_EQ(order.Settled(), c.settled) << c.stamps.front();
        EXPECT_EQ(turns, c.turns) << c.stamps.front();
    }
    // Turned round: the other date at the same time of day.
    EXPECT_EQ(TurnDayAndMonth(conv::EncodeDateTime(2026, 1, 3, 10, 0, 7)), conv::EncodeDateTime(2026, 3, 1, 10, 0, 7));
}
