// One transfer of dump packets from the logger: 67-byte packets (lead byte, 64 data bytes,
// their 8-bit sum, trailing byte), each answered 'y' when the sum matches and 'n' when not.
// The machine owns no port and no clock: the caller tells it how many bytes wait and what
// time it is, reads what it is told to read, hands the bytes back and sends the reply.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/MemoryImage.h"

struct DumpTransferRules {
    // The memory download: once the first 256 bytes are kept, the directory in them gives
    // the expected size.
    bool readsDirectory = true;
    // The directory fetch: the transfer ends as soon as this many bytes are kept (0: never).
    int stopAfterBytes = 0;
};

class DumpTransfer {
public:
    static constexpr int PacketSize = 67;
    static constexpr int DataSize = 64;
    static constexpr int MaxRefused = 20;            // one more ends the transfer
    static constexpr uint32_t SilenceMs = 3000;      // without a packet: the end
    static constexpr uint32_t PartialMs = 1500;      // a partial packet older than this is dropped
    static constexpr int DirectoryBytes = 256;
    // A logger that sends on past the largest image a directory can ask for is not sending
    // its memory, and keeping more would only grow without end.
    static constexpr int MaxImageBytes = int(memimage::MaxImageSize);

    enum class Action {
        Wait,      // nothing to do yet; poll again
        Read,      // read the bytes waiting and hand them to Take
        Ended,     // the transfer is over; see EndReason
    };
    enum class End { Running, Silence, TooManyRefused, Complete, Full };

    struct Outcome {
        char reply = 0;                  // 'y' or 'n', to send at once
        bool accepted = false;           // the data were kept
        bool partial = false;            // fewer bytes than a packet: dropped
        bool directoryComplete = false;  // this packet completed the directory
    };

    DumpTransfer(DumpTransferRules rules, uint32_t nowMs);

    // One pass of the poll loop, with the count of bytes waiting on the line.
    Action Poll(int pending, uint32_t nowMs);
    // The bytes read after Action::Read. The first 67 of a packet count, the rest are dropped;
    // fewer than 67 are a partial packet and are dropped.
    Outcome Take(std::span<const uint8_t> bytes, uint32_t nowMs);

    // The time of the last activity is now: a packet was handled and answered, and the
    // windows had their turn after it.
    void Touch(uint32_t nowMs);
    // Time the loop spent letting the windows run. A dialog opened meanwhile holds the loop
    // for as long as it stays open; that is the user's time, not the logger's silence.
    void Away(uint32_t ms);

    // How long the caller may sleep before the next pass matters when nothing arrives.
    uint32_t MillisecondsToDeadline(int pending, uint32_t nowMs) const;

    const std::vector<uint8_t>& Kept() const { return m_kept; }
    std::vector<uint8_t> TakeKept() { return std::move(m_kept); }
    int Received() const { return int(m_kept.size()); }
    int Refused() const { return m_refused; }
    // Set once the directory is complete (0 for an empty directory).
    std::optional<int> ExpectedSize() const { return m_expected; }
    // The directory count, once the directory is complete.
    std::optional<int> DirectorySetCount() const { return m_setCount; }
    End EndReason() const { return m_end; }
    // The download's verdict: the directory never arrived or fewer bytes than it promised.
    bool Short() const { return !m_expected || Received() < *m_expected; }

private:
    DumpTransferRules m_rules;
    uint32_t m_lastActivity;
    int m_refused = 0;
    std::vector<uint8_t> m_kept;
    std::optional<int> m_expected;
    std::optional<int> m_setCount;
    End m_end = End::Running;
};

// The 8-bit sum of a packet's data bytes.
uint8_t DumpPacketSum(std::span<const uint8_t> data);

// The port and the window around one transfer, as RunDumpTransfer drives them.
struct DumpTransferLine {
    std::function<int()> pending;                     // bytes waiting on the line
    std::function<int(uint8_t* into, int count)> read;  // returns the count read
    std::function<void(char reply)> send;             // 'y' or 'n'
    std::function<void(uint32_t ms)> waitForInput;    // sleeps until input comes or ms pass
    std::function<void()> processEvents;              // lets the windows repaint and answer
    std::function<uint32_t()> now;                    // the millisecond tick
    // After each accepted packet and its 'y' (progress, the directory's figures).
    std::function<void(const DumpTransfer::Outcome&)> accepted;
    // The download also lets events through once per handled packet: after the 'y' of an
    // accepted one, before the 'n' of a refused or partial one. The directory fetch does not.
    bool eventsPerPacket = false;
};

// Events get through at least this often while the transfer waits for the line, so the
// windows answer throughout; the waits and their limits stay those of the transfer.
constexpr uint32_t DumpTransferEventIntervalMs = 50;

// Runs the transfer to its end over the line.
void RunDumpTransfer(DumpTransfer& transfer, const DumpTransferLine& line);
