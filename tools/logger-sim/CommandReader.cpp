/*
 * Splits a byte stream into frames and keeps what is still undecided between calls. New bytes join
 * m_buffer, and the loop looks only at its front: it takes a whole frame, moves one byte to
 * m_junk, or stops to wait for more input. Junk collects until the next frame or an emptied
 * buffer, so it comes out as one run, ahead of the frame that follows it.
 */
#include "CommandReader.h"

#include <cctype>

namespace loggersim {

namespace {
constexpr char kStart = char(0xEF);
constexpr char kEnd = char(0xFE);
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
// A frame of an unknown letter longer than this is taken for noise.
constexpr int kLongestUnknownFrame = 130;
}  // namespace

// feed derives frame lengths from these counts, so they must match the parameters Device::answer
// reads: 't' has 6, which makes its frame 9 bytes with EF, letter and FE.
int parameterCount(char letter)
{
    switch (letter) {
    case 'M': case 'A': case 'D': case 'd': case 'y': case 'n': case 'T': case 'I': case 'F':
        return 0;
    case 't': return 6;
    case 'i': return 2;
    case 'S': return 1;
    case 'e': return 1;
    default: return -1;
    }
}

std::vector<ReceivedFrame> CommandReader::feed(const QByteArray& bytes, Clock::time_point now)
{
    std::vector<ReceivedFrame> out;
    m_buffer += bytes;

    auto flushJunk = [&] {
        if (m_junk.isEmpty())
            return;
        ReceivedFrame j;
        j.kind = ReceivedFrame::Kind::Junk;
        j.raw = m_junk;
        j.time = now;
        out.push_back(j);
        m_junk.clear();
    };
    auto take = [&](ReceivedFrame::Kind kind, int length, int paramsFrom, int paramsCount) {
        flushJunk();
        ReceivedFrame f;
        f.kind = kind;
        f.raw = m_buffer.left(length);
        if (kind == ReceivedFrame::Kind::Command || kind == ReceivedFrame::Kind::Framed)
            f.letter = m_buffer[1];
        f.parameters = m_buffer.mid(paramsFrom, paramsCount);
        f.time = now;
        out.push_back(f);
        m_buffer.remove(0, length);
        // The pointer holds only until the next push_back into out; its one user sets checkOk at
        // once.
        return &out.back();
    };
    auto dropOne = [&] {
        m_junk += m_buffer[0];
        m_buffer.remove(0, 1);
    };

    while (!m_buffer.isEmpty()) {
        const char first = m_buffer[0];
        if (first == 0x00) {
            take(ReceivedFrame::Kind::Wake, 1, 1, 0);
        } else if (first == kStart) {
            if (m_buffer.size() < 2)
                break;
            const char letter = m_buffer[1];
            const int n = parameterCount(letter);
            // The cast is needed because isalpha is undefined for the negative values a signed
            // char can hold.
            if (n < 0 && !std::isalpha(uint8_t(letter))) {
                dropOne();  // no command letter: this EF started nothing (it may be followed by a real frame)
                continue;
            }
            if (n < 0) {
                const int end = m_buffer.indexOf(kEnd, 2);
                if (end < 0) {
                    if (m_buffer.size() < kLongestUnknownFrame)
                        break;
                    // Only the EF goes; the bytes after it are scanned again, so a frame that
                    // begins among them is still found.
                    dropOne();
                } else {
                    take(ReceivedFrame::Kind::Command, end + 1, 2, end - 2);
                }
                continue;
            }
            if (m_buffer.size() < n + 3)
                break;
            // The end is checked by position, so a parameter byte equal to FE does not cut a known
            // command short.
            if (m_buffer[n + 2] == kEnd)
                take(ReceivedFrame::Kind::Command, n + 3, 2, n);
            else
                dropOne();
        } else if (first == kStx) {
            if (m_buffer.size() < 2)
                break;
            const int n = parameterCount(m_buffer[1]);
            if (n < 0) {
                dropOne();
                continue;
            }
            if (m_buffer.size() < n + 4)
                break;
            if (m_buffer[n + 3] != kEtx) {
                dropOne();
                continue;
            }
            // The sum covers letter and parameters. For a bare 'A' it is 0x41, and with the top
            // bit set the check byte must be 0xC1.
            uint8_t sum = 0;
            for (int i = 1; i < n + 2; ++i)
                sum = uint8_t(sum + uint8_t(m_buffer[i]));
            const bool ok = uint8_t(m_buffer[n + 2]) == uint8_t(sum | 0x80);
            take(ReceivedFrame::Kind::Framed, n + 4, 2, n)->checkOk = ok;
        } else {
            dropOne();
        }
    }
    // Junk is reported once nothing more can join it: at the end of what has arrived.
    if (m_buffer.isEmpty())
        flushJunk();
    return out;
}

}  // namespace loggersim
