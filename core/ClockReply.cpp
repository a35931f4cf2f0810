/*
 * Cuts clock replies out of a receive buffer without judging their values; the separate conversion
 * to a moment turns away impossible dates and times.
 */
#include "core/ClockReply.h"

#include "core/LiveFrame.h"

std::vector<ClockReply> CutClockReplies(QByteArray& buffer)
{
    std::vector<ClockReply> replies;
    while (const auto frame = liveframe::TakeFrame(buffer, ClockReplyLength)) {
        const auto* b = reinterpret_cast<const uint8_t*>(frame->constData());
        replies.push_back(ClockReply{b[1], b[2], b[3], b[4], b[5], b[6]});
    }
    return replies;
}

std::optional<TDateTime> ClockReplyDateTime(const ClockReply& reply)
{
    // Year byte 24 gives 2024; a month byte of 13 gives nothing.
    return conv::TryEncodeDateTime(2000 + reply.year, reply.month, reply.day, reply.hour, reply.minute, reply.second);
}
