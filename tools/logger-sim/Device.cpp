/*
 * Answers the logger's commands from state held in one object: live values, clock, settings and
 * memory. respond passes a frame to answer and puts any configured junk in front of a non-empty
 * reply. A dump runs as a dialogue: 'D' or 'd' sets m_dumpLimit and sends block 0, 'y' moves on to
 * the next block, 'n' repeats the current one, and the transfer ends once the next block would
 * start at or beyond the limit. Damage to packets is applied in sendBlock, to what dumpPacket
 * built clean.
 */
#include "Device.h"

#include <cmath>

#include "MemoryImageBuilder.h"

namespace loggersim {

namespace {
constexpr char kStart = char(0xEF);
constexpr char kEnd = char(0xFE);

QByteArray frame(std::initializer_list<char> body)
{
    QByteArray b;
    b += kStart;
    for (char c : body)
        b += c;
    b += kEnd;
    return b;
}
}  // namespace

Device::Device() { setClock(QDateTime::currentDateTime()); }

// Time is a base plus elapsed steady-clock time, so the device clock runs on evenly even when the
// host's wall clock is changed.
void Device::setClock(const QDateTime& now)
{
    m_clockBase = now;
    m_clockSetAt = Clock::now();
}

QDateTime Device::clock() const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_clockSetAt).count();
    return m_clockBase.addMSecs(ms);
}

// The value is converted only when the lit scale really changes; with both symbols lit it counts
// as Celsius. 235 (23.5 C) becomes 423 + 320 = 743 (74.3 F), and 743 goes back to 235.
void Device::showUnit(int newUnit)
{
    unit = newUnit;
    if (!live.celsiusLit && !live.fahrenheitLit)
        return;  // the display shows no temperature now
    const bool wasFahrenheit = live.fahrenheitLit && !live.celsiusLit;
    const bool fahrenheit = unit == 1;
    // The display shows the same air in the other scale: tenths, rounded half away from zero.
    if (fahrenheit && !wasFahrenheit)
        live.temperature = int(std::lround(live.temperature * 9.0 / 5.0)) + 320;
    else if (!fahrenheit && wasFahrenheit)
        live.temperature = int(std::lround((live.temperature - 320) * 5.0 / 9.0));
    live.celsiusLit = !fahrenheit;
    live.fahrenheitLit = fahrenheit;
}

QByteArray Device::liveFrame() const
{
    // Going through int16_t keeps negative values in two's complement: -5 is sent as FB FF, low
    // byte first.
    const auto t = uint16_t(int16_t(live.temperature));
    const auto h = uint16_t(int16_t(live.humidity));
    char flags = 0;
    if (live.celsiusLit)
        flags |= 0x01;
    if (live.fahrenheitLit)
        flags |= 0x02;
    if (live.recording)
        flags |= 0x08;
    return frame({char(t & 0xFF), char(t >> 8), char(h & 0xFF), char(h >> 8), char(live.batteryBars),
                  char(live.memoryBars), flags, 0});
}

// The block must start below limit, which sendBlock checks first. A packet is 67 bytes: EF at 0,
// data at 1 to 64, the sum modulo 256 at 65, FE at 66.
QByteArray Device::dumpPacket(const QByteArray& memory, int block, int limit)
{
    QByteArray data = memory.mid(block * kDumpBlock, std::min(kDumpBlock, limit - block * kDumpBlock));
    data.append(kDumpBlock - data.size(), '\0');  // the last block of an odd-sized memory is padded
    uint8_t sum = 0;
    for (char c : data)
        sum = uint8_t(sum + uint8_t(c));
    QByteArray packet;
    packet.reserve(kDumpBlock + 3);
    packet += kStart;
    packet += data;
    packet += char(sum);
    packet += kEnd;
    return packet;
}

QByteArray Device::yes() const { return frame({faults.yesByte}); }

void Device::eraseDirectory()
{
    // The samples are gone with the directory: the next dump carries only the empty head.
    memory.truncate(kSamplesOffset);
    if (memory.size() < kSamplesOffset)
        memory.append(kSamplesOffset - memory.size(), '\0');
    memory.replace(kDirectoryOffset, kDirectoryEntrySize * kMaxSets, QByteArray(kDirectoryEntrySize * kMaxSets, '\0'));
    // A transfer still running ends here, so a later 'y' or 'n' gets no answer.
    m_dumpLimit = 0;
}

Reply Device::sendBlock()
{
    // With a limit of 320, blocks 0 to 4 go out, and the 'y' that accepts block 4 lands here and
    // gets no reply.
    if (m_block * kDumpBlock >= m_dumpLimit) {
        m_dumpLimit = 0;  // everything went out and was taken
        return {};
    }
    QByteArray packet = dumpPacket(memory, m_block, m_dumpLimit);
    Reply reply;
    // Repeated blocks count as packets too. A value of 0 breaks off the first packet after 33 of
    // its 67 bytes.
    if (faults.vanishAfterPackets >= 0 && m_packetsSent >= faults.vanishAfterPackets) {
        reply.bytes = packet.left(packet.size() / 2);
        reply.vanish = true;
        return reply;
    }
    ++m_packetsSent;
    // insert(...).second is true only on a block's first entry, so a repeat asked for with 'n'
    // carries the right sum unless badSumEveryTime is set.
    if (faults.badSumBlocks.count(m_block)
        && (faults.badSumEveryTime || m_damagedOnce.insert(m_block).second)) {
        packet[kDumpBlock + 1] = char(uint8_t(packet[kDumpBlock + 1]) ^ 0x5A);
    } else if (m_block == faults.cutBlock && !m_cutDone) {
        m_cutDone = true;
        // The upper bound of 66 leaves at least one byte missing, whatever cutLength says.
        packet.truncate(std::clamp(faults.cutLength, 0, int(packet.size()) - 1));
    }
    reply.bytes = packet;
    return reply;
}

Reply Device::respond(const ReceivedFrame& f)
{
    Reply r = answer(f);
    if (!r.bytes.isEmpty() && !faults.junkBeforeReply.isEmpty())
        r.bytes.prepend(faults.junkBeforeReply);
    return r;
}

Reply Device::answer(const ReceivedFrame& f)
{
    if (faults.switchedOff)
        return {};
    if (f.kind == ReceivedFrame::Kind::Framed) {
        if (f.checkOk && f.letter == 'A')
            return {liveFrame()};
        return {};
    }
    if (f.kind != ReceivedFrame::Kind::Command)
        return {};
    if (f.letter != 'y' && f.letter != 'n')
        m_flooding = false;
    // The flood takes the place of the packets: the reply stays empty and flood() supplies the
    // bytes.
    if ((f.letter == 'D' || f.letter == 'd') && !faults.floodOnDump.isEmpty()) {
        m_flooding = true;
        return {};
    }

    const QByteArray& p = f.parameters;
    switch (f.letter) {
    case 'M': {
        QByteArray r(1, kStart);
        r += faults.modelDigits;
        r += kEnd;
        return {r};
    }
    case 'A':
        return {liveFrame()};
    case 'D':
    case 'd':
        m_dumpLimit = f.letter == 'D' ? int(memory.size()) : std::min<int>(kDirectoryFetchBytes, int(memory.size()));
        // The per-transfer state starts afresh, so the first-time faults strike again in each new
        // dump.
        m_block = 0;
        m_packetsSent = 0;
        m_damagedOnce.clear();
        m_cutDone = false;
        return sendBlock();
    case 'y':
        if (!transferActive())
            return {};
        ++m_block;
        return sendBlock();
    case 'n':
        if (!transferActive())
            return {};
        return sendBlock();
    case 'T': {
        const QDateTime now = clock();
        const QDate d = now.date();
        const QTime t = now.time();
        return {frame({char(d.year() - 2000), char(d.month()), char(d.day()), char(t.hour()), char(t.minute()),
                       char(t.second())})};
    }
    case 't': {
        // CommandReader delivers exactly six parameter bytes for 't'; a frame built elsewhere must
        // have them too, as p[0] to p[5] are read.
        const QDate d{2000 + uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])};
        const QTime t{uint8_t(p[3]), uint8_t(p[4]), uint8_t(p[5])};
        // Month 0 or hour 24, for example, is answered with 'N' and leaves the clock as it was.
        if (!d.isValid() || !t.isValid())
            return {frame({'N'})};
        setClock(QDateTime(d, t));
        return {yes()};
    }
    case 'I':
        return {frame({char(intervalIndex)})};
    case 'i':
        if (uint8_t(p[0]) >= kIntervalCount)
            return {frame({'N'})};
        intervalIndex = uint8_t(p[0]);
        return {yes()};
    case 'S':
        showUnit(p[0] ? 1 : 0);
        return {yes()};
    case 'e':
        eraseDirectory();
        return {yes()};
    case 'F':
        eraseDirectory();
        intervalIndex = kDefaultIntervalIndex;
        showUnit(0);
        return {yes()};
    default:
        return {};
    }
}

}  // namespace loggersim
