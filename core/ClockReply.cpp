#include "core/ClockReply.h"

#include <QDate>
#include <QTime>

std::vector<ClockReply> CutClockReplies(QByteArray& buffer)
{
    std::vector<ClockReply> replies;
    while (buffer.size() >= ClockReplyLength) {
        const qsizetype p = buffer.indexOf(char(0xEF));
        if (p < 0) {
            buffer.clear();
            break;
        }
        if (p > 0) {
            buffer.remove(0, p);
            continue;
        }
        if (uint8_t(buffer[ClockReplyLength - 1]) != 0xFE) {
            buffer.remove(0, 1);
            continue;
        }
        const auto* b = reinterpret_cast<const uint8_t*>(buffer.constData());
        replies.push_back(ClockReply{b[1], b[2], b[3], b[4], b[5], b[6]});
        buffer.remove(0, ClockReplyLength);
    }
    return replies;
}

std::optional<TDateTime> ClockReplyDateTime(const ClockReply& reply)
{
    const QDate date(2000 + reply.year, reply.month, reply.day);
    if (!date.isValid() || !QTime::isValid(reply.hour, reply.minute, reply.second))
        return std::nullopt;
    static const QDate epoch(1899, 12, 30);
    const int seconds = reply.hour * 3600 + reply.minute * 60 + reply.second;
    return TDateTime(epoch.daysTo(date)) + seconds / 86400.0;
}
