#include "core/DataTextFileDateOrder.h"

namespace textfile {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

StampSigns SignsOf(std::string_view s)
{
    size_t i = 0;
    const auto number = [&](int& v) {
        const size_t from = i;
        v = 0;
        while (i < s.size() && i - from < 2 && IsDigit(s[i]))
            v = v * 10 + (s[i++] - '0');
        return i > from && (i >= s.size() || !IsDigit(s[i]));
    };
    StampSigns signs;
    if (!number(signs.first) || i >= s.size())
        return {};
    const char separator = s[i++];
    if (separator != '.' && separator != '/' && separator != '-')
        return {};
    if (!number(signs.second) || i + 1 >= s.size() || s[i] != separator || !IsDigit(s[i + 1]))
        return {};
    signs.numeric = true;
    signs.dots = separator == '.';
    // "AM" or "PM", in either case, right after the time's last digit or a blank.
    const size_t n = s.size();
    if (n >= 3) {
        const char a = char(s[n - 2] | 0x20), m = char(s[n - 1] | 0x20), before = s[n - 3];
        signs.marker = (a == 'a' || a == 'p') && m == 'm' && (before == ' ' || IsDigit(before));
    }
    return signs;
}

TDateTime TurnDayAndMonth(TDateTime time)
{
    int year, month, day, hour, minute, second, ms;
    conv::DecodeDateTime(time, year, month, day, hour, minute, second, ms);
    if (day > 12)
        return time;
    return conv::EncodeDateTime(year, day, month, hour, minute, second, ms);
}

DateOrder DateOrder::Fixed(DayMonth order)
{
    DateOrder fixed(order);
    fixed.strength_ = Strength::Numbers;
    return fixed;
}

bool DateOrder::See(const StampSigns& signs)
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

void DateOrder::NoteApart(std::string_view stamp, TDateTime read)
{
    if (!example_.empty())
        return;
    example_.assign(stamp.substr(0, stamp.find(' ')));
    exampleTime_ = read;
}

}  // namespace textfile
