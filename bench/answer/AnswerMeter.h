// How long the windows go without answering, measured from inside the process: a timer on the
// user-interface thread ticks every 10 ms, and the longest stretch between two of its ticks is
// the longest time the windows could not repaint or take a click. The figure is reported twice:
// as the clock saw it, and less the time the machine kept the thread waiting for a processor
// while it was ready to run (a busy machine delays every program alike; a wait that holds the
// windows holds them however idle the machine is). Neither is exact on a busy machine, which
// also costs memory bandwidth, page faults and caches: the figures are judged here, in the
// benchmarks, never in a test.
#pragma once

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace answer {

// The goal for the longest stretch without an answer.
inline constexpr std::chrono::milliseconds kGoal{500};

// How long the calling thread has waited for a processor while it was ready to run, from the
// scheduler's own count; zero where the system does not keep it.
inline std::chrono::nanoseconds TimeWaitingForACpu()
{
    long long onCpu = 0, waiting = 0;
    if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(f, "%lld %lld", &onCpu, &waiting) != 2)
            waiting = 0;
        std::fclose(f);
    }
    return std::chrono::nanoseconds(waiting);
}

class AnswerMeter {
public:
    struct Stretch {
        std::chrono::milliseconds seen{};     // as the clock saw it
        std::chrono::milliseconds running{};  // less the time the thread waited for a processor
        int ticks = 0;
    };

    AnswerMeter()
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        m_last = Clock::now();
        m_lastWaiting = TimeWaitingForACpu();
        m_seen = m_running = {};
        m_ticks = 0;
        m_timer.start();
    }
    Stretch Stop()
    {
        Tick();
        m_timer.stop();
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        return {duration_cast<milliseconds>(m_seen), duration_cast<milliseconds>(m_running), m_ticks};
    }

private:
    using Clock = std::chrono::steady_clock;
    void Tick()
    {
        const auto now = Clock::now();
        const auto waiting = TimeWaitingForACpu();
        m_seen = std::max<Clock::duration>(m_seen, now - m_last);
        m_running = std::max<Clock::duration>(m_running, (now - m_last) - (waiting - m_lastWaiting));
        m_last = now;
        m_lastWaiting = waiting;
        ++m_ticks;
    }
    QTimer m_timer;
    Clock::time_point m_last;
    std::chrono::nanoseconds m_lastWaiting{};
    Clock::duration m_seen{};
    Clock::duration m_running{};
    int m_ticks = 0;
};

}  // namespace answer
