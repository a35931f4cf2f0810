#include "core/DataTextFileDateOrder.h"

namespace textfile {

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

void DateOrder::NoteApart(std::string_view stamp, TDateTime read)
{
    if (!example_.empty())
        return;
    example_.assign(stamp.substr(0, stamp.find(' ')));
    exampleTime_ = read;
}

}  // namespace textfile
