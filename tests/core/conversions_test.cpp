// Date, time and number texts in the locales of the desktops the program runs on, with the
// process really in that locale (the C library's too, as QCoreApplication sets it).
#include "core/Conversions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "ProcessLocale.h"

namespace {

// GoogleTest allows only letters, digits and underscores in a parameter's name, so "en_US.UTF-8"
// becomes "en_US_UTF_8". The names must also stay distinct within a suite. The cast to unsigned
// char is needed because isalnum is undefined for negative values.
std::string LocaleTestName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Holds a ProcessLocale for the length of one test. GoogleTest builds a new fixture for each test
// and parameter, so the locale is set up afresh every time.
class LocaleFixture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { locale_ = std::make_unique<ProcessLocale>(GetParam()); }
    void TearDown() override { locale_.reset(); }
    // rfind with start position 0 can match only at the front, which makes it a "starts with"
    // check.
    bool german() const { return std::string(GetParam()).rfind("de_DE", 0) == 0; }

private:
    std::unique_ptr<ProcessLocale> locale_;
};

TEST(TDateTimeTest, CountsDaysSince18991230WithTheTimeAsFraction)
{
    // Day 0 is 30 December 1899, so 1 January 1900 is 2. The time is the fraction of a day: noon
    // adds 0.5, and 06:00 adds 6/24 = 0.25.
    EXPECT_DOUBLE_EQ(conv::EncodeDateTime(1899, 12, 30, 0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(conv::EncodeDateTime(1900, 1, 1, 0, 0, 0), 2.0);
    EXPECT_DOUBLE_EQ(conv::EncodeDateTime(2000, 1, 1, 12, 0, 0), 36526.5);
    EXPECT_DOUBLE_EQ(conv::EncodeDateTime(2024, 2, 29, 6, 0, 0), 45351.25);

    struct Case { int y, mo, d, h, mi, s; };
    const Case cases[] = {{2026, 12, 17, 15, 4, 5}, {2000, 2, 29, 23, 59, 59}, {2099, 12, 31, 0, 0, 1},
                          {1999, 1, 1, 0, 0, 0}, {2010, 6, 15, 12, 0, 0}};
    for (const Case& c : cases) {
        int y, mo, d, h, mi, s, ms;
        // Most times of day have no exact binary fraction, so decoding has to round to come back
        // to the same second with 0 milliseconds; cutting off could turn 23:59:59 into 23:59:58
        // and 999 ms.
        conv::DecodeDateTime(conv::EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), y, mo, d, h, mi, s, ms);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // between macro arguments.
        EXPECT_EQ((std::tuple{y, mo, d, h, mi, s, ms}), (std::tuple{c.y, c.mo, c.d, c.h, c.mi, c.s, 0}))
            << c.y << "-" << c.mo << "-" << c.d;
    }
}

TEST(TDateTimeTest, CheckedEncodingRejectsImpossibleDatesAndTimes)
{
    // The leap day of 2024 at the last second of the day is the accepted limit; each call below
    // breaks one field, beginning with the same day in 2026, which is no leap year.
    EXPECT_NO_THROW(conv::EncodeDateTimeChecked(2024, 2, 29, 23, 59, 59));
    EXPECT_THROW(conv::EncodeDateTimeChecked(2026, 2, 29, 0, 0, 0), EConvertError);
    EXPECT_THROW(conv::EncodeDateTimeChecked(2026, 13, 1, 0, 0, 0), EConvertError);
    EXPECT_THROW(conv::EncodeDateTimeChecked(2026, 1, 0, 0, 0, 0), EConvertError);
    EXPECT_THROW(conv::EncodeDateTimeChecked(2026, 1, 1, 24, 0, 0), EConvertError);
    EXPECT_THROW(conv::EncodeDateTimeChecked(2026, 1, 1, 0, 60, 0), EConvertError);
}

TEST_P(LocaleFixture, WritesDatesWithFourDigitYearsAndTimesWithSeconds)
{
    const TDateTime afternoon = conv::EncodeDateTime(2026, 12, 17, 15, 4, 5);
    // At midnight DateTimeToStr writes the date alone, while TimeToStr still writes the time.
    // Readers of such texts must therefore accept a date without a time.
    const TDateTime midnight = conv::EncodeDateTime(2026, 3, 5, 0, 0, 0);
    if (german()) {
        EXPECT_EQ(conv::DateToStr(afternoon), "17.12.2026");
        EXPECT_EQ(conv::TimeToStr(afternoon), "15:04:05");
        EXPECT_EQ(conv::DateTimeToStr(afternoon), "17.12.2026 15:04:05");
        EXPECT_EQ(conv::DateTimeToStr(midnight), "05.03.2026");
    } else {
        EXPECT_EQ(conv::DateToStr(afternoon), "12/17/2026");
        EXPECT_EQ(conv::TimeToStr(afternoon), "3:04:05 PM");
        EXPECT_EQ(conv::DateTimeToStr(afternoon), "12/17/2026 3:04:05 PM");
        EXPECT_EQ(conv::DateTimeToStr(midnight), "3/5/2026");
    }
    EXPECT_EQ(conv::TimeToStr(midnight), german() ? "00:00:00" : "12:00:00 AM");
}

TEST_P(LocaleFixture, ReadsBackWhatItWrites)
{
    // Midnight is here because its text has no time part, and one second later because it has one
    // again. The afternoon and noon values need the AM/PM mark to survive in the US locale.
    const TDateTime times[] = {
        conv::EncodeDateTime(2026, 12, 17, 15, 4, 5), conv::EncodeDateTime(2026, 1, 2, 0, 0, 0),
        conv::EncodeDateTime(2026, 1, 2, 0, 0, 1),    conv::EncodeDateTime(2024, 2, 29, 12, 0, 0),
        conv::EncodeDateTime(2031, 7, 9, 23, 59, 59), conv::EncodeDateTime(1999, 12, 31, 12, 30, 0),
    };
    for (TDateTime t : times) {
        const QString text = conv::DateTimeToStr(t);
        // 1e-9 of a day is about 0.09 milliseconds, so an error of a single second (about 1.2e-5)
        // would fail.
        EXPECT_NEAR(conv::StrToDateTime(text), t, 1e-9) << text.toStdString();
        EXPECT_NEAR(conv::StrToDateTime(QStringLiteral("  ") + text + QStringLiteral(" ")), t, 1e-9);
    }
}

TEST_P(LocaleFixture, RejectsTextThatIsNoDateAndTime)
{
    // The list is the same for both locales, so each text must fail in both, if for different
    // reasons: "12.17.2026 3:04:05" has the wrong separators for the US and a month 17 for
    // Germany.
    const char* bad[] = {"", "   ", "abc", "2026", "17/12/2026 foo", "12.17.2026 3:04:05", "31.02.2026", "2/31/2026",
                         "12/17/2026 25:00:00", "17.12.2026 25:00:00", "1,5"};
    for (const char* text : bad)
        EXPECT_THROW(conv::StrToDateTime(QString::fromLatin1(text)), EConvertError) << text;
}

TEST_P(LocaleFixture, FixedFormatRoundsTwiceAndUsesTheLocaleSeparator)
{
    struct Case { double v; int precision, digits; const char* text; };
    // The value is rounded to 7 significant digits first and then to the decimals, halves away
    // from zero. So 12345.6789 becomes 12345.68 and then "12345.680", where one rounding would
    // give 12345.679. The first step also lifts 0.15, stored slightly below its decimal value, to
    // an exact half, hence "0.2". A result of zero loses its minus sign: -0.04 gives "0.0".
    const Case cases[] = {
        {25.34, 7, 1, "25.3"},      {-12.0, 7, 1, "-12.0"},     {3000.0, 7, 1, "3000.0"},
        {-3000.0, 7, 1, "-3000.0"}, {9999.0, 7, 1, "9999.0"},   {0.0, 7, 1, "0.0"},
        {-0.04, 7, 1, "0.0"},       {0.05, 7, 1, "0.1"},        {0.15, 7, 1, "0.2"},
        {2.25, 7, 1, "2.3"},        {-2.25, 7, 1, "-2.3"},      {99.96, 7, 1, "100.0"},
        {1234.5678, 7, 3, "1234.568"}, {12345.6789, 7, 3, "12345.680"}, {0.0004, 7, 3, "0.000"},
        {0.0005, 7, 3, "0.001"},    {7.0, 7, 0, "7"},           {1000000.4, 7, 1, "1000000.0"},
    };
    for (const Case& c : cases) {
        QString expected = QString::fromLatin1(c.text);
        if (german())
            expected.replace(QLatin1Char('.'), QLatin1Char(','));
        EXPECT_EQ(conv::FloatToStrF(c.v, TFloatFormat::ffFixed, c.precision, c.digits), expected) << c.v;
    }
    // Too many integer digits for the precision: no fixed text that would lie about them.
    EXPECT_NE(conv::FloatToStrF(123456789.0, TFloatFormat::ffFixed, 7, 1), "123456789.0");
}

TEST_P(LocaleFixture, FloatsParseStrictlyWithTheLocaleSeparator)
{
    const QChar sep = german() ? QLatin1Char(',') : QLatin1Char('.');
    // The separator of the other locale must be refused, not skipped: reading "1,5" as 15 would
    // change the value unnoticed.
    const QChar other = german() ? QLatin1Char('.') : QLatin1Char(',');
    EXPECT_EQ(conv::DecimalSeparator(), sep);
    // '#' in the test texts marks the place of the decimal separator, so one table serves both
    // locales.
    auto t = [&](const char* s) { return QString::fromLatin1(s).replace(QLatin1Char('#'), sep); };

    struct Good { const char* text; double v; };
    // Spaces around the number, a sign, an exponent and a missing digit group on either side of
    // the separator are accepted.
    const Good good[] = {{"1#5", 1.5}, {" -2#25 ", -2.25}, {"+7", 7.0}, {"1e3", 1000.0},
                         {"#5", 0.5},  {"3#", 3.0},        {"-0", 0.0}, {"25#3", 25.3}};
    for (const Good& g : good)
        EXPECT_DOUBLE_EQ(conv::StrToFloat(t(g.text)), g.v) << g.text;

    // Words for infinity and NaN are refused, and so is 1e999, which is too large for a double.
    // "1,000.5" fails in both locales, as digit grouping is not read.
    QStringList bad{t(""), t(" "), t("abc"), t("1#5x"), t("1 5"), t("inf"), t("nan"), t("1#2#3"), t("--1"), t("1e999"),
                    QStringLiteral("1") + other + QStringLiteral("5"), QStringLiteral("1,000.5")};
    for (const QString& b : bad)
        EXPECT_THROW(conv::StrToFloat(b), EConvertError) << b.toStdString();
}

// The tests of this suite know two cases, german() or else US texts; a further locale here would
// be held to the US ones.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleFixture, ::testing::Values("en_US.UTF-8", "de_DE.UTF-8"), LocaleTestName);

// Every locale a desktop may run the program in, with the separator it writes numbers with.
class NumberLocale : public LocaleFixture {
protected:
    QChar Separator() const
    {
        const std::string name = GetParam();
        // The expected separator comes from the name and not from the code under test. A new
        // locale that writes a comma has to be added here, or its tests will expect a dot.
        return name.rfind("de_", 0) == 0 || name.rfind("fr_", 0) == 0 ? QLatin1Char(',') : QLatin1Char('.');
    }
    QString Local(const char* dotted) const { return QString::fromLatin1(dotted).replace(QLatin1Char('.'), Separator()); }
};

TEST_P(NumberLocale, ValueAndAverageTextsHoldTheDigitsAndOneSeparator)
{
    struct Case { double v; int digits; const char* text; };
    // A negative value keeps its sign when a digit other than zero remains: -0.0005 gives
    // "-0.001", but -0.04 gives "0.0". The float values show the use of the first rounding: 50.3f
    // widens to about 50.2999992, which 7 digits turn back into 50.3.
    const Case cases[] = {
        {40.0, 1, "40.0"},   {11.5, 1, "11.5"},      {11.46, 1, "11.5"},      {-5.7, 1, "-5.7"},
        {0.15, 1, "0.2"},    {-0.04, 1, "0.0"},      {3000.0, 1, "3000.0"},   {9999.0, 1, "9999.0"},
        {21.456, 3, "21.456"}, {1234.5678, 3, "1234.568"}, {-0.0005, 3, "-0.001"}, {7.0, 0, "7"},
        {float(50.3f), 1, "50.3"}, {float(-12.7f), 3, "-12.700"},
    };
    for (const Case& c : cases) {
        const QString text = conv::FloatToStrF(c.v, TFloatFormat::ffFixed, 7, c.digits);
        EXPECT_EQ(text, Local(c.text)) << c.v;
        // And read back in the same locale as the number it shows.
        EXPECT_DOUBLE_EQ(conv::StrToFloat(text), QString::fromLatin1(c.text).toDouble()) << c.v;
    }
    // Too many digits for fixed: the general form, with the locale's separator too.
    EXPECT_EQ(conv::FloatToStrF(123456789.0, TFloatFormat::ffFixed, 7, 1), Local("1.234568E+08"));
    EXPECT_EQ(conv::FloatToStrF(2.5, TFloatFormat::ffGeneral, 7, 1), Local("2.5"));
}

// Only the TEST_P cases named NumberLocale run with these five; deriving from LocaleFixture does
// not repeat that suite's tests here.
INSTANTIATE_TEST_SUITE_P(Locales, NumberLocale,
                         ::testing::Values("C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"),
                         LocaleTestName);

// Dates and times as a user types them into a file: without leading zeros, in the order of
// the locale's short date; read as the class library's StrToDateTime reads them there.
TEST(HandEditedDates, ReadInTheLocalesOrderWithOrWithoutLeadingZeros)
{
    struct Case { const char* locale; const char* text; int y, mo, d, h, mi, s; };  // y 0: no date and time
    // The order of day and month follows the locale: "2/1/2024" in en_GB and "1/2/2024" in en_US
    // are both 2 January. A year of two digits is completed (99 is 1999), one of five digits is
    // refused. In en_US an hour of 15 is read without a mark, but 13 with PM is refused.
    const Case cases[] = {
        {"de_DE.UTF-8", "2.1.2024 3:04:05", 2024, 1, 2, 3, 4, 5},
        {"de_DE.UTF-8", "02.01.2024 03:04:05", 2024, 1, 2, 3, 4, 5},
        {"de_DE.UTF-8", "2.1.2024 3:04", 2024, 1, 2, 3, 4, 0},
        {"de_DE.UTF-8", "2.1.2024", 2024, 1, 2, 0, 0, 0},
        {"de_DE.UTF-8", "31.12.99 23:59:59", 1999, 12, 31, 23, 59, 59},
        {"de_DE.UTF-8", "2/1/2024 3:04:05", 0, 0, 0, 0, 0, 0},
        {"de_DE.UTF-8", "30.2.2024 3:04:05", 0, 0, 0, 0, 0, 0},
        {"de_DE.UTF-8", "2.13.2024 3:04:05", 0, 0, 0, 0, 0, 0},
        {"de_DE.UTF-8", "2.1.2024 24:00:00", 0, 0, 0, 0, 0, 0},
        {"de_DE.UTF-8", "2.1.2024 3:60:00", 0, 0, 0, 0, 0, 0},
        {"de_DE.UTF-8", "2.1.02024 3:04:05", 0, 0, 0, 0, 0, 0},
        {"en_GB.UTF-8", "2/1/2024 3:04:05", 2024, 1, 2, 3, 4, 5},
        {"en_GB.UTF-8", "2/1/2024 15:4:5", 2024, 1, 2, 15, 4, 5},
        {"en_GB.UTF-8", "2.1.2024 3:04:05", 0, 0, 0, 0, 0, 0},
        {"fr_FR.UTF-8", "2/1/2024 3:04:05", 2024, 1, 2, 3, 4, 5},
        {"en_US.UTF-8", "1/2/2024 3:04:05 AM", 2024, 1, 2, 3, 4, 5},
        {"en_US.UTF-8", "01/02/2024 03:04:05 PM", 2024, 1, 2, 15, 4, 5},
        {"en_US.UTF-8", "1/2/2024 3:04:05 pm", 2024, 1, 2, 15, 4, 5},
        {"en_US.UTF-8", "1/2/2024 15:04:05", 2024, 1, 2, 15, 4, 5},
        {"en_US.UTF-8", "1/2/2024 13:04:05 PM", 0, 0, 0, 0, 0, 0},
        {"en_US.UTF-8", "13/2/2024 3:04:05 AM", 0, 0, 0, 0, 0, 0},
        {"C.UTF-8", "2 Jan 2024 3:04:05", 2024, 1, 2, 3, 4, 5},
        {"C.UTF-8", "02 Jan 2024 03:04:05", 2024, 1, 2, 3, 4, 5},
        {"C.UTF-8", "2 Jax 2024 3:04:05", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The locale changes from row to row, so it is set inside the loop, before the text is
        // read, and the object ends with its row.
        ProcessLocale locale(c.locale);
        const QString text = QString::fromLatin1(c.text);
        if (c.y == 0) {
            EXPECT_THROW(conv::StrToDateTime(text), EConvertError) << c.locale << " " << c.text;
            continue;
        }
        // An exception that left the loop would end the test at the first bad row; caught here, it
        // fails that row and the rest still run.
        try {
            // Compared exactly, without a tolerance: the text must give the very double that
            // encoding the same fields gives.
            EXPECT_EQ(conv::StrToDateTime(text), conv::EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s))
                << c.locale << " " << c.text;
        } catch (const EConvertError&) {
            ADD_FAILURE() << c.locale << " " << c.text << " does not read";
        }
    }
}

TEST(IntegerTextTest, StrToIntTakesTheWholeTextOrThrows)
{
    struct Good { const char* text; int v; };
    // Both ends of the 32-bit range are included. The lower one is written as INT32_MIN because
    // the literal 2147483648 does not fit an int before the minus is applied.
    const Good good[] = {{"42", 42}, {" -7 ", -7}, {"+3", 3}, {"0", 0}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
    for (const Good& g : good)
        EXPECT_EQ(conv::StrToInt(QString::fromLatin1(g.text)), g.v) << g.text;
    // 2147483648 is one past the upper end and must throw instead of wrapping round. Trailing
    // characters are refused too, so "12abc" does not give 12.
    const char* bad[] = {"", " ", "4.2", "12abc", "abc", "2147483648", "99999999999", "0x10", "1 2", "--1"};
    for (const char* b : bad)
        EXPECT_THROW(conv::StrToInt(QString::fromLatin1(b)), EConvertError) << b;
    EXPECT_EQ(conv::IntToStr(-12), "-12");
}

}  // namespace
