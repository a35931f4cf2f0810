// The tick count and the pause. Only lower bounds are checked, each measured from a moment
// before the program's own: a busy machine can make a pause longer, never shorter.
#include "platform/Tick.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST(WaitMillisecondsTest, ReturnsOnlyAfterMoreThanTheGivenTime)
{
    for (uint32_t n : {1u, 20u, 120u}) {
        const uint32_t tick0 = platform::GetTickCount();
        const auto t0 = Clock::now();
        platform::WaitMilliseconds(n);
        EXPECT_GT(platform::GetTickCount() - tick0, n);
        EXPECT_GE(msSince(t0), (long long)n);
    }
}

TEST(WaitMillisecondsTest, ZeroReturnsOnceTheTickHasAdvanced)
{
    const uint32_t before = platform::GetTickCount();
    platform::WaitMilliseconds(0);
    EXPECT_GE(platform::GetTickCount() - before, 1u);
}

TEST(WaitMillisecondsTest, RunsEventsAndMayBeCalledFromThem)
{
    bool fired = false;
    long long innerMs = -1;
    const auto t0 = Clock::now();  // before the timer starts, which fires 5 ms later at the soonest
    QTimer::singleShot(5, [&] {
        fired = true;
        const auto t = Clock::now();
        platform::WaitMilliseconds(80);  // longer than what is left of the outer pause
        innerMs = msSince(t);
    });
    platform::WaitMilliseconds(30);
    EXPECT_TRUE(fired);
    EXPECT_GE(innerMs, 80);
    EXPECT_GE(msSince(t0), 85);  // the outer pause could only end after the inner one
}

// A pass of the events that takes longer than the whole pause (a slow repaint, a process
// the machine did not run for a while): a timer that fell due meanwhile still runs before
// the pause returns, as a form that changes a control during a wait relies on.
TEST(WaitMillisecondsTest, WhatFellDueWithinThePauseRunsBeforeItReturns)
{
    QObject scope;  // takes the timers along should one not have run
    QTimer::singleShot(1, &scope, [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
    bool fired = false;
    QTimer::singleShot(50, &scope, [&] { fired = true; });
    platform::WaitMilliseconds(100);
    EXPECT_TRUE(fired);
}

TEST(TickCountTest, WrapsAroundAndThePauseSurvivesTheWrap)
{
    // The tick put 30 ms before the wrap as it is read: a pause of 60 ms that starts then,
    // or later, ends after the wrap, however slow the machine.
    platform::SetTickOffsetForTests(0);
    const uint32_t raw = platform::GetTickCount();
    platform::SetTickOffsetForTests(uint32_t(0) - raw - 30u);
    const uint32_t before = raw + (uint32_t(0) - raw - 30u);
    platform::WaitMilliseconds(60);
    const uint32_t after = platform::GetTickCount();
    platform::SetTickOffsetForTests(0);
    EXPECT_EQ(before, 0xFFFFFFFFu - 29u);
    EXPECT_LT(after, before);  // wrapped
    EXPECT_GT(uint32_t(after - before), 60u);
}

}  // namespace
