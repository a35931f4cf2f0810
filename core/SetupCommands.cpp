/*
 * Builds the byte frames that go to the logger and judges the bytes that come back. The builders
 * all go through Frame, and the judges look only at the reply buffer they are given. No state is
 * kept here, and sending, waiting and time limits are left to the caller.
 */
#include "core/SetupCommands.h"

namespace setup {

namespace {

QByteArray Frame(char letter, std::initializer_list<uint8_t> params = {})
{
    QByteArray frame;
    // Three bytes beside the parameters: the start byte, the letter and the end byte.
    frame.reserve(int(params.size()) + 3);
    frame.append(char(0xEF));
    frame.append(letter);
    for (uint8_t p : params)
        frame.append(char(p));
    frame.append(char(0xFE));
    return frame;
}

// Unsigned on purpose: where char is signed, 0xEF would read as -17 and never match the frame
// byte.
uint8_t At(const QByteArray& bytes, int i) { return uint8_t(bytes[i]); }

}  // namespace

QByteArray ClockQueryFrame() { return Frame('T'); }
QByteArray IntervalQueryFrame() { return Frame('I'); }
QByteArray ModelQueryFrame() { return Frame('M'); }
QByteArray LoadDefaultFrame() { return Frame('F'); }
QByteArray DirectoryQueryFrame() { return Frame('d'); }

// The logger looks at the letter only; the byte after it is kept at zero.
QByteArray EraseFrame() { return Frame('e', {0x00}); }

QByteArray SetClockFrame(int year, int month, int day, int hour, int minute, int second)
{
    // Plain binary, not decimal digits: 2024 goes out as 24, the byte 0x18.
    return Frame('t', {uint8_t(year % 100), uint8_t(month), uint8_t(day), uint8_t(hour), uint8_t(minute),
                       uint8_t(second)});
}

QByteArray SetIntervalFrame(int itemIndex) { return Frame('i', {uint8_t(itemIndex & 0xFF), 0x00}); }

QByteArray SetUnitFrame(bool celsius) { return Frame('S', {uint8_t(celsius ? 0 : 1)}); }

QStringList IntervalItems()
{
    return {QStringLiteral("00:01"), QStringLiteral("00:02"), QStringLiteral("00:05"), QStringLiteral("00:10"),
            QStringLiteral("00:15"), QStringLiteral("00:20"), QStringLiteral("00:30"), QStringLiteral("01:00"),
            QStringLiteral("02:00"), QStringLiteral("05:00"), QStringLiteral("10:00"), QStringLiteral("20:00"),
            QStringLiteral("30:00"), QStringLiteral("60:00")};
}

std::optional<int> IntervalFromReply(const QByteArray& reply)
{
    // The length test must stay first, since At does not check its index. Bytes after the third
    // are ignored.
    if (reply.size() < ReplyLength || At(reply, 0) != 0xEF || At(reply, 2) != 0xFE)
        return std::nullopt;
    const int index = At(reply, 1);
    // Index 13 is kept, 14 gives 0.
    return index >= IntervalItemCount ? 0 : index;
}

bool EraseAccepted(const QByteArray& reply) { return reply.size() >= ReplyLength && reply[1] == 'Y'; }

bool ExactModelReply(const QByteArray& reply)
{
    // The literal is split because a hex escape runs on through following hex digits and would
    // swallow the 718.
    return reply.size() >= ModelReplyLength && reply.left(ModelReplyLength) == QByteArray("\xEF" "718" "\xFE");
}

bool YesReply(const QByteArray& reply)
{
    return reply.size() >= ReplyLength && reply.left(ReplyLength) == QByteArray("\xEF" "Y" "\xFE");
}

}  // namespace setup
