// The set-up dialog's commands to the logger and the judgement of their replies. Every
// command is EF, a letter, its parameter bytes, FE; replies are judged from the bytes
// read after the command, at most 256 of them.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace setup {

// Time limits of the exchanges, in milliseconds.
constexpr uint32_t ReplyLimitMs = 2000;         // 't', 'S', 'i', 'I'
constexpr uint32_t EraseLimitMs = 5000;         // 'e'
constexpr uint32_t DefaultSetupLimitMs = 3000;  // 'M' and 'F', each
constexpr int ReplyLength = 3;                  // every reply but the model's
constexpr int ModelReplyLength = 5;
constexpr int ReplyBufferSize = 256;            // bytes read per reply at most

QByteArray ClockQueryFrame();       // 'T'
QByteArray IntervalQueryFrame();    // 'I'
QByteArray ModelQueryFrame();       // 'M'
QByteArray LoadDefaultFrame();      // 'F'
QByteArray DirectoryQueryFrame();   // 'd'
QByteArray EraseFrame();            // 'e'

// 't' with year modulo 100, month, day, hour, minute, second of the given local time.
QByteArray SetClockFrame(int year, int month, int day, int hour, int minute, int second);
// 'i' with the low 8 bits of the list index (-1, no item selected, goes out as 0xFF), then 0.
QByteArray SetIntervalFrame(int itemIndex);
// 'S' with 0 for degrees Celsius, 1 for Fahrenheit.
QByteArray SetUnitFrame(bool celsius);

// The recording intervals as the list shows them (minutes:seconds); the position is
// the index the logger speaks.
QStringList IntervalItems();
constexpr int IntervalItemCount = 14;
// "00:02": shown until the logger tells its interval, and the one its default setup holds.
constexpr int DefaultIntervalIndex = 1;

// Answer to 'I': EF, index, FE. An index of 14 or more means the first item.
// Nothing when fewer than 3 bytes came or the frame bytes are wrong.
std::optional<int> IntervalFromReply(const QByteArray& reply);

// Answer to 'e': the memory was erased when byte 1 is 'Y'; the frame bytes are not judged.
bool EraseAccepted(const QByteArray& reply);

// Answer to 'M' in the set-up dialog: exactly EF "718" FE as the first five bytes.
bool ExactModelReply(const QByteArray& reply);

// Answer to 'F': exactly EF 'Y' FE as the first three bytes.
bool YesReply(const QByteArray& reply);

}  // namespace setup
