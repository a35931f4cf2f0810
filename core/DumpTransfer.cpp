#include "core/DumpTransfer.h"

#include <algorithm>

#include "core/DataSetStore.h"
#include "core/MemoryImage.h"

uint8_t DumpPacketSum(std::span<const uint8_t> data) {
    uint8_t sum = 0;
    for (uint8_t b : data) sum = uint8_t(sum + b);
    return sum;
}

DumpTransfer::DumpTransfer(DumpTransferRules rules, uint32_t nowMs) : m_rules(rules), m_lastActivity(nowMs) {}

DumpTransfer::Action DumpTransfer::Poll(int pending, uint32_t nowMs) {
    if (m_end != End::Running) return Action::Ended;
    // Unsigned difference: the tick may wrap during a transfer.
    const uint32_t idle = nowMs - m_lastActivity;
    if (idle >= SilenceMs) {
        m_end = End::Silence;
        return Action::Ended;
    }
    if (m_refused > MaxRefused) {
        m_end = End::TooManyRefused;
        return Action::Ended;
    }
    if (pending >= PacketSize) return Action::Read;
    if (pending > 0 && idle > PartialMs) return Action::Read;
    return Action::Wait;
}

DumpTransfer::Outcome DumpTransfer::Take(std::span<const uint8_t> bytes, uint32_t nowMs) {
    Outcome out;
    m_lastActivity = nowMs;
    if (m_end != End::Running) return out;
    if (bytes.size() < size_t(PacketSize)) {
        ++m_refused;
        out.reply = 'n';
        out.partial = true;
        return out;
    }
    const auto data = bytes.subspan(1, DataSize);
    if (DumpPacketSum(data) != bytes[1 + DataSize]) {
        ++m_refused;
        out.reply = 'n';
        return out;
    }
    m_kept.insert(m_kept.end(), data.begin(), data.end());
    out.reply = 'y';
    out.accepted = true;
    if (m_rules.readsDirectory && Received() == DirectoryBytes) {
        m_setCount = DirectoryCount(m_kept);
        m_expected = ExpectedImageSize(m_kept);
        out.directoryComplete = true;
    }
    if (m_rules.stopAfterBytes > 0 && Received() == m_rules.stopAfterBytes) m_end = End::Complete;
    else if (Received() >= MaxImageBytes) m_end = End::Full;
    return out;
}

void DumpTransfer::Touch(uint32_t nowMs) { m_lastActivity = nowMs; }

void DumpTransfer::Away(uint32_t ms) { m_lastActivity += ms; }

uint32_t DumpTransfer::MillisecondsToDeadline(int pending, uint32_t nowMs) const {
    if (m_end != End::Running) return 0;
    const uint32_t idle = nowMs - m_lastActivity;
    const uint32_t deadline = pending > 0 ? PartialMs + 1 : SilenceMs;
    return idle >= deadline ? 0 : deadline - idle;
}

void RunDumpTransfer(DumpTransfer& transfer, const DumpTransferLine& line) {
    // Bytes already taken off the line that wait for the rest of their packet. Together with
    // what the port still holds they are "the bytes waiting"; holding them here lets the wait
    // sleep on the port until the next byte comes instead of polling it.
    std::vector<uint8_t> held;
    const auto letWindowsRun = [&] {
        const uint32_t before = line.now();
        line.processEvents();
        transfer.Away(line.now() - before);
    };
    for (;;) {
        const int fresh = line.pending();
        if (fresh > 0) {
            const size_t before = held.size();
            held.resize(before + size_t(fresh));
            const int got = line.read(held.data() + before, fresh);
            held.resize(before + size_t(std::clamp(got, 0, fresh)));
        }
        const int waiting = int(held.size());
        const DumpTransfer::Action action = transfer.Poll(waiting, line.now());
        if (action == DumpTransfer::Action::Ended) break;
        if (action == DumpTransfer::Action::Wait) {
            letWindowsRun();
            const uint32_t left = transfer.MillisecondsToDeadline(waiting, line.now());
            line.waitForInput(std::min(left, DumpTransferEventIntervalMs) + 1);
            continue;
        }
        const DumpTransfer::Outcome o = transfer.Take(held, line.now());
        held.clear();
        if (!o.reply) continue;
        if (o.accepted) {
            line.send(o.reply);
            if (line.accepted) line.accepted(o);
            if (line.eventsPerPacket) line.processEvents();
        } else {
            if (line.eventsPerPacket) line.processEvents();
            line.send(o.reply);
        }
        // Only now, after the reply and the windows' turn: the logger's next packet cannot
        // come before the reply, and a dialog opened in that turn is not its silence.
        transfer.Touch(line.now());
    }
}
