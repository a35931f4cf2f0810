// The date and time of a text-file line, as StrToDateTime reads it, quickly where the
// locale's patterns allow (see DataTextFileStamps.cpp).
#pragma once

#include <QLocale>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Conversions.h"

namespace textfile::stamps {

// StrToDateTime itself: nothing when the text is no date and time.
std::optional<TDateTime> ReadTime(std::string_view text);

// The day of the last stamp a reader read: a recording repeats it for thousands of lines,
// so the text of its date is compared as a whole and its value taken again.
// It also keeps the last text that was no date and time: a damaged file repeats its junk,
// and the locale conversion takes microseconds to refuse it.
struct DayCache {
    std::string text;
    int year = -1, month = -1, day = -1;
    std::optional<TDateTime> start;
    std::string refused;
    bool anyRefused = false;
};

class StampPattern;

// What a reader needs of the locale, made once per locale: working it out takes longer
// than reading thousands of lines.
struct LocaleReading {
    QLocale locale;
    char decimal = 0;  // the decimal separator; 0 when it is no '.' or ','
    std::shared_ptr<const StampPattern> pattern;  // none where the quick way is not sure
    // This desktop's order of day and month, taken for a file that shows none.
    bool monthFirst = false;

    // The stamp with day and month in the file's order (see OtherDesktopStamp). ownForm, when
    // given, tells whether the text is written exactly as this desktop writes its stamps.
    std::optional<TDateTime> Stamp(std::string_view text, DayCache& day, bool fileMonthFirst,
                                   bool* ownForm = nullptr) const;
    // The quick way alone: nothing where it does not take the text.
    std::optional<TDateTime> QuickStamp(std::string_view text, DayCache& day) const;
};

// Stamps as the writer writes them on the desktops the program runs on: "13.04.2026",
// "13/04/2026", "13-04-2026", "4/13/2026" (day and month in the given order) or
// "13 Apr 2026" (the C locale's month names), a blank, then "08:05:09" or "8:05:09 AM".
// NoSuchDate: the text has that form but names no date in that order.
enum class OtherDesktop { Read, NotThisForm, NoSuchDate };
OtherDesktop OtherDesktopStamp(std::string_view text, bool monthFirst, TDateTime& time);

// The reading of the conversions' locale now.
std::shared_ptr<const LocaleReading> CurrentLocaleReading();

}  // namespace textfile::stamps
