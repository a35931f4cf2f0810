// Frames of the live link: the command frame the PC sends, the second framing used once
// at start-up, the model reply of the port search, and the cutter that takes the logger's
// 10-byte live frames out of the received bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <optional>

namespace liveframe {

constexpr uint8_t FrameStart = 0xEF;
constexpr uint8_t FrameEnd = 0xFE;
constexpr int LiveFrameLength = 10;
constexpr int PayloadLength = 8;
constexpr int ModelReplyLength = 5;
// The second framing is built in a 130-byte buffer, so a command frame may have 129 bytes.
constexpr int MaxFramedCommandInput = 129;

using Payload = std::array<uint8_t, PayloadLength>;

// EF, the letter, the parameter bytes, FE.
QByteArray CommandFrame(char letter, QByteArrayView params = {});

// 02, the bytes between the command frame's EF and FE, their 8-bit sum OR 0x80, 03:
// one byte more than the frame. Empty for a frame shorter than 2 or longer than 129 bytes.
QByteArray FramedCommand(QByteArrayView frame);

// The port search's test of the answer to 'M': the five bytes contain "718" anywhere.
bool ModelReplyFound(QByteArrayView fiveBytes);

// Takes the next live frame from the front of the buffer. Bytes in front of the first EF
// are dropped; an EF whose tenth byte is not FE is dropped alone, so the search goes on
// at the next byte; a buffer of ten or more bytes without EF is emptied. Returns the
// payload of the frame it removed, or nothing when fewer than ten bytes are left.
std::optional<Payload> TakeLiveFrame(QByteArray& buffer);

// The cutter behind every fixed-length reply of the logger: takes the first frame of
// `length` bytes that starts with EF and ends with FE off the front of buffer. Junk before
// an EF is dropped; an EF without its FE loses that one byte; with no EF at all a buffer
// of `length` bytes or more is emptied. Fewer bytes stay for later.
std::optional<QByteArray> TakeFrame(QByteArray& buffer, int length);

}  // namespace liveframe
