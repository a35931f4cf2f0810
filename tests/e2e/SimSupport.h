// What the end-to-end tests share: waiting for the windows with their events running, and
// counting the commands the simulated logger received.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

#include "EnvGuard.h"
#include "Eventually.h"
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

// The simulator's link in a port folder of the test's own. In the shared folder, any MX718
// that lists the ports (one run by hand, another test's) would open the line and talk to the
// logger under the test; and a link left there by a killed test leads, once its terminal's
// number is given out again, to some other program's line.
class OwnPortFolder {
public:
    OwnPortFolder() { qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit()); }
    bool isValid() const { return m_dir.isValid(); }

private:
    const EnvGuard m_env{"XDG_RUNTIME_DIR"};
    QTemporaryDir m_dir;
};

inline int FramesWith(const loggersim::Simulator& sim, char letter)
{
    int n = 0;
    for (const auto& f : sim.receivedFrames())
        if (f.kind == loggersim::ReceivedFrame::Kind::Command && f.letter == letter)
            ++n;
    return n;
}
