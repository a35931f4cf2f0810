// What the end-to-end tests share: waiting for the windows with their events running, and
// counting the commands the simulated logger received.
#pragma once

#include <QApplication>
#include <chrono>
#include <functional>

#include "Simulator.h"

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline int FramesWith(const loggersim::Simulator& sim, char letter)
{
    int n = 0;
    for (const auto& f : sim.receivedFrames())
        if (f.kind == loggersim::ReceivedFrame::Kind::Command && f.letter == letter)
            ++n;
    return n;
}
