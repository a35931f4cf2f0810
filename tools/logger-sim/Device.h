// The logger itself, without the line: its state, its answers to each frame, the memory dump
// block by block, and the faults that damage those answers. Not thread-safe; the simulator
// guards it.
#pragma once

#include "CommandReader.h"

#include <QByteArray>
#include <QDateTime>
#include <set>

namespace loggersim {

// What the LCD shows, as the live frame carries it.
struct LiveState {
    int temperature = 235;  // tenths of a degree in the lit unit
    int humidity = 456;     // tenths of a percent
    int batteryBars = 5;    // 0..5 on the device, any signed byte on the wire
    int memoryBars = 2;     // 0..8 on the device
    bool celsiusLit = true;
    bool fahrenheitLit = false;
    bool recording = false;
};

struct Faults {
    std::set<int> badSumBlocks;      // blocks (0 = the first 64 bytes) sent with a wrong sum
    bool badSumEveryTime = false;    // else only the first time a block goes out in a transfer
    int cutBlock = -1;               // this block goes out cut short, the first time in a transfer
    int cutLength = 30;              // bytes of the cut packet that go out
    qint64 silenceAfterBytes = -1;   // the device goes quiet after this many more bytes
    QByteArray junkBeforeReply;      // sent in front of every reply
    bool switchedOff = false;        // answers nothing
    QByteArray modelDigits = "718";  // the three characters of the model reply
    char yesByte = 'Y';              // byte 1 of the yes reply
    int vanishAfterPackets = -1;     // the port disappears in the middle of the packet after these many
    // A dump is answered with these bytes over and over, without end, in place of its packets;
    // the stream stops at the next command other than 'y' or 'n'.
    QByteArray floodOnDump;
};

// Interval index the device falls back to when its defaults are loaded (2 s).
constexpr int kDefaultIntervalIndex = 1;
constexpr int kIntervalCount = 14;
constexpr int kDumpBlock = 64;
constexpr int kDirectoryFetchBytes = 320;

struct Reply {
    QByteArray bytes;
    bool vanish = false;  // after these bytes the port disappears
};

class Device {
public:
    Device();

    // The answer to one received frame; empty when the device stays silent.
    Reply respond(const ReceivedFrame& frame);

    LiveState live;
    Faults faults;
    int intervalIndex = kDefaultIntervalIndex;
    int unit = 0;  // 0 = Celsius, 1 = Fahrenheit
    QByteArray memory;

    void setClock(const QDateTime& now);
    QDateTime clock() const;

    QByteArray liveFrame() const;
    // The packet that carries block `block` of the current dump, as it would go out clean.
    static QByteArray dumpPacket(const QByteArray& memory, int block, int limit);
    bool transferActive() const { return m_dumpLimit > 0; }
    // The bytes the device streams on its own just now (empty when it waits for a command).
    QByteArray flood() const { return m_flooding && !faults.switchedOff ? faults.floodOnDump : QByteArray(); }

private:
    Reply answer(const ReceivedFrame& frame);
    Reply sendBlock();
    QByteArray yes() const;
    void eraseDirectory();
    // Sets the unit; a display that shows a temperature switches to it and converts the value.
    void showUnit(int newUnit);

    QDateTime m_clockBase;
    Clock::time_point m_clockSetAt;
    // The running dump: bytes it covers (0 = none), the block that goes out next, the packets
    // sent so far and the blocks that went out damaged already.
    int m_dumpLimit = 0;
    int m_block = 0;
    int m_packetsSent = 0;
    std::set<int> m_damagedOnce;
    bool m_cutDone = false;
    bool m_flooding = false;
};

}  // namespace loggersim
