// The order of day and month in the numeric dates of one text file. The writer writes the
// date in its desktop's order ("01.03.2026", "01/03/2026", "3/1/2026 10:10:00 AM" all stand
// for 1 March), so a file is read in the order it shows, and in this desktop's only where
// it shows none.
#pragma once

#include <string>
#include <string_view>

#include "core/Conversions.h"

namespace textfile {

enum class DayMonth { DayFirst, MonthFirst };

// What one stamp shows of its date's order. Only a stamp that begins with two numbers of
// one or two digits, each followed by the same '.', '/' or '-', and then a digit of the year,
// shows anything.
struct StampSigns {
    bool numeric = false;
    int first = 0, second = 0;
    bool dots = false;    // no desktop writes a dotted date month first
    bool marker = false;  // AM or PM after the time: month first, as en_US writes it
    // Both numbers could be the month, and they differ: the two orders read two dates.
    bool Apart() const { return numeric && first != second && first >= 1 && first <= 12 && second >= 1 && second <= 12; }
};

// Called for every line until the order is settled: inline, as the rest of the line's reading.
StampSigns SignsOf(std::string_view stamp);

// The same time with its day and month changed round (both 12 or less).
TDateTime TurnDayAndMonth(TDateTime time);

// The order of one file, from the signs of its stamps as the reading meets them, the
// strongest taken: a number above 12 that can only be the day (the first such stamp
// decides; a later one against it does not read); else dotted dates, day first; else AM/PM,
// month first; else this desktop's order. Signs only ever get stronger, so the order turns
// at most three times. The file is not read again when it turns: the reader turns round the
// times it read so far from dates that the two orders read apart.
class DateOrder {
public:
    explicit DateOrder(DayMonth desktop) : order_(desktop) {}
    // An order decided already, by a reading of the whole file: no stamp turns it.
    static DateOrder Fixed(DayMonth order);

    // Takes a stamp's signs; true when the order turned with them.
    bool See(const StampSigns& signs);
    DayMonth Order() const { return order_; }
    // No later stamp can turn the order.
    bool Settled() const { return strength_ == Strength::Numbers; }
    // Nothing in the file showed an order: this desktop's is taken.
    bool FromDesktop() const { return strength_ == Strength::Desktop; }

    // A stamp that reads as two dates in the two orders and is not written as this desktop
    // writes its own, read as read; the first one is kept to show the order taken.
    void NoteApart(std::string_view stamp, TDateTime read);
    // This desktop's order was taken for a file that could have come from a desktop of the
    // other one: said once after the reading.
    bool Guessed() const { return FromDesktop() && !example_.empty(); }
    // The date of the first such stamp, and the date it was read as.
    const std::string& ExampleText() const { return example_; }
    TDateTime ExampleTime() const { return exampleTime_; }

private:
    enum class Strength { Desktop, Marker, Dots, Numbers };
    DayMonth order_;
    Strength strength_ = Strength::Desktop;
    std::string example_;
    TDateTime exampleTime_ = 0.0;
};

namespace detail {
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace detail

inline StampSigns SignsOf(std::string_view s)
{
    size_t i = 0;
    const auto number = [&](int& v) {
        const size_t from = i;
        v = 0;
        while (i < s.size() && i - from < 2 && detail::IsDigit(s[i]))
            v = v * 10 + (s[i++] - '0');
        return i > from && (i >= s.size() || !detail::IsDigit(s[i]));
    };
    StampSigns signs;
    if (!number(signs.first) || i >= s.size())
        return {};
    const char separator = s[i++];
    if (separator != '.' && separator != '/' && separator != '-')
        return {};
    if (!number(signs.second) || i + 1 >= s.size() || s[i] != separator || !detail::IsDigit(s[i + 1]))
        return {};
    signs.numeric = true;
    signs.dots = separator == '.';
    // "AM" or "PM", in either case, right after the time's last digit or a blank.
    const size_t n = s.size();
    if (n >= 3) {
        const char a = char(s[n - 2] | 0x20), m = char(s[n - 1] | 0x20), before = s[n - 3];
        signs.marker = (a == 'a' || a == 'p') && m == 'm' && (before == ' ' || detail::IsDigit(before));
    }
    return signs;
}

inline bool DateOrder::See(const StampSigns& signs)
{
    if (!signs.numeric || Settled())
        return false;
    // A number of 13 to 31 next to one that can be the month: the day. Where neither or both
    // can be, the stamp is no date in either order and shows nothing.
    const auto month = [](int v) { return v >= 1 && v <= 12; };
    const auto dayOnly = [](int v) { return v >= 13 && v <= 31; };
    Strength strength = Strength::Desktop;
    DayMonth order = order_;
    if (dayOnly(signs.first) && month(signs.second)) {
        strength = Strength::Numbers;
        order = DayMonth::DayFirst;
    } else if (month(signs.first) && dayOnly(signs.second)) {
        strength = Strength::Numbers;
        order = DayMonth::MonthFirst;
    } else if (signs.dots) {
        strength = Strength::Dots;
        order = DayMonth::DayFirst;
    } else if (signs.marker) {
        strength = Strength::Marker;
        order = DayMonth::MonthFirst;
    }
    if (strength <= strength_)
        return false;
    strength_ = strength;
    const bool turned = order != order_;
    order_ = order;
    return turned;
}

}  // namespace textfile
