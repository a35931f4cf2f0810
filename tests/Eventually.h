// How long a test waits for something that must come (a reply, a poll, a window that closes):
// long enough that only a fault runs it out, also in a sanitizer build on a machine busy with
// a parallel build. A passing test never waits that long, and a failing one still ends well
// within the test's own timeout. What must NOT come is waited for as briefly as before: a
// slow machine can only hide such a fault for a run, never fail a good program.
#pragma once

#include <chrono>
#include <cstdint>

inline constexpr std::chrono::milliseconds kEventually{30000};
inline constexpr uint32_t kEventuallyMs = 30000;
