// Cuts what the PC sends into frames, as the logger's firmware would: command frames
// EF letter parameters FE, the framed form 02 letter parameters check 03, the lone wake byte 00,
// and runs of bytes that belong to none of them.
#pragma once

#include <QByteArray>
#include <chrono>
#include <vector>

namespace loggersim {

using Clock = std::chrono::steady_clock;

struct ReceivedFrame {
    enum class Kind {
        Command,  // EF letter parameters FE
        Framed,   // 02 letter parameters check 03
        Wake,     // a lone 00 between frames
        Junk,     // bytes that start no frame
    };
    Kind kind = Kind::Junk;
    char letter = 0;          // the command letter (Command and Framed)
    QByteArray parameters;    // the bytes between the letter and the end
    QByteArray raw;           // every byte of it, as received
    bool checkOk = true;      // Framed: the check byte matched
    Clock::time_point time;   // when its last byte was read
};

// Parameter bytes that follow a command letter; -1 for letters the logger does not know
// (their frame then runs to the next FE).
int parameterCount(char letter);

class CommandReader {
public:
    // Takes bytes in and returns the frames they complete, in order.
    std::vector<ReceivedFrame> feed(const QByteArray& bytes, Clock::time_point now);
    // Bytes held back because they may still become a frame.
    QByteArray pending() const { return m_buffer; }

private:
    QByteArray m_buffer;
    QByteArray m_junk;
};

}  // namespace loggersim
