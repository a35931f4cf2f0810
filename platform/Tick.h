// Millisecond tick count and the common pause that keeps the window responsive.
#pragma once
#include <cstdint>

namespace platform {

// 32-bit millisecond tick from a monotonic clock; wraps around like the original.
uint32_t GetTickCount();

// Test seam: adds an offset to GetTickCount (to exercise the wrap-around).
void SetTickOffsetForTests(uint32_t offset);

// Processes events on every pass and returns once more than n ms have passed
// (unsigned difference, so it survives a wrap of the tick). Re-entrant.
void WaitMilliseconds(uint32_t n);

// Processes events without waiting (Application.ProcessMessages).
void ProcessMessages();

}  // namespace platform
