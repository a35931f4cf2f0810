/*
 * Builds outgoing command frames and cuts fixed-length replies out of a receive buffer that the
 * caller keeps between calls. FramedCommand drops the first and last byte of its input without
 * checking them. TakeLiveFrame leaves the search to TakeFrame and only strips the two marker
 * bytes.
 */
#include "LiveFrame.h"

namespace liveframe {

QByteArray CommandFrame(char letter, QByteArrayView params)
{
    QByteArray f;
    f.reserve(params.size() + 3);
    f.append(char(FrameStart));
    f.append(letter);
    f.append(params);
    f.append(char(FrameEnd));
    return f;
}

QByteArray FramedCommand(QByteArrayView frame)
{
    const qsizetype n = frame.size();
    if (n < 2 || n > MaxFramedCommandInput)
        return {};
    QByteArray out;
    out.reserve(n + 1);
    out.append('\x02');
    uint8_t sum = 0;
    for (qsizetype i = 1; i < n - 1; ++i) {
        out.append(frame[i]);
        sum = uint8_t(sum + uint8_t(frame[i]));
    }
    // EF 4D FE becomes 02 4D CD 03; the OR keeps the check byte at 0x80 or above, so it cannot
    // equal 02 or 03.
    out.append(char(sum | 0x80));
    out.append('\x03');
    return out;
}

bool ModelReplyFound(QByteArrayView fiveBytes)
{
    const QByteArray head = fiveBytes.toByteArray().left(ModelReplyLength);
    return head.contains("718");
}

std::optional<QByteArray> TakeFrame(QByteArray& buffer, int length)
{
    // Each removal shortens the buffer, so the size is tested again before length - 1 is indexed.
    while (length >= 2 && buffer.size() >= length) {
        const qsizetype p = buffer.indexOf(char(FrameStart));
        if (p < 0) {
            buffer.clear();
            break;
        }
        if (p > 0) {
            buffer.remove(0, p);
            continue;
        }
        // Without the cast, FE would read as -2 where char is signed and never match.
        if (uint8_t(buffer[length - 1]) != FrameEnd) {
            buffer.remove(0, 1);
            continue;
        }
        QByteArray frame = buffer.left(length);
        buffer.remove(0, length);
        return frame;
    }
    return std::nullopt;
}

std::optional<Payload> TakeLiveFrame(QByteArray& buffer)
{
    const auto frame = TakeFrame(buffer, LiveFrameLength);
    if (!frame)
        return std::nullopt;
    Payload payload;
    for (int i = 0; i < PayloadLength; ++i)
        payload[i] = uint8_t((*frame)[1 + i]);
    return payload;
}

}  // namespace liveframe
