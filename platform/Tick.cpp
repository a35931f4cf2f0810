// The tick count and the pause that keeps the window alive while it waits.
#include "platform/Tick.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

namespace {
std::atomic<uint32_t> g_offset{0};
}

uint32_t GetTickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return uint32_t(uint64_t(ms)) + g_offset.load(std::memory_order_relaxed);
}

void SetTickOffsetForTests(uint32_t offset) { g_offset.store(offset, std::memory_order_relaxed); }

void ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitMilliseconds(uint32_t n)
{
    // Each call keeps its own start, so a handler run inside may pause in turn.
    const uint32_t start = GetTickCount();
    for (;;) {
        // The clock is read before the events run: the last pass comes after the pause is
        // over, so whatever fell due within it has run, even when a slow pass or a busy
        // machine took the time in between.
        const bool over = uint32_t(GetTickCount() - start) > n;
        ProcessMessages();
        if (over)
            return;
        // A short nap between passes: events still run within a fraction of a millisecond,
        // without burning a core for the whole pause.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace platform
