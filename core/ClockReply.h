// The logger's answer to the clock query: EF, year - 2000, month, day, hour, minute,
// second, FE. The six values are plain bytes, not ASCII digits.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Conversions.h"

constexpr int ClockReplyLength = 8;

struct ClockReply {
    uint8_t year = 0;  // minus 2000
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
};

// Cuts every complete reply off the front of buffer, in order. Only the lead byte EF and
// the eighth byte FE frame a reply: junk before an EF is dropped, and an EF without FE
// seven bytes later loses that one byte, so the search resumes at the next EF. Fewer
// than 8 bytes stay in buffer for the next receive event; with none of them an EF the
// buffer is emptied once it holds 8 or more.
std::vector<ClockReply> CutClockReplies(QByteArray& buffer);

// The reply's moment as TDateTime, or nothing when its values form no valid date and time.
std::optional<TDateTime> ClockReplyDateTime(const ClockReply& reply);
