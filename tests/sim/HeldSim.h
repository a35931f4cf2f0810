// mx718-sim run as a program whose standard output is a pipe that is full when it starts, as
// under a log reader that has fallen behind: its report of the ports blocks until the test
// lets it go, while the port already answers. The test so decides what the simulator has
// done before its first line of output.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

#include "Eventually.h"
#include <sys/types.h>

namespace simtest {

class HeldSim {
public:
    // `environment`: NAME=value entries for the whole environment of the simulator.
    HeldSim(const QString& program, const QStringList& arguments, const QStringList& environment);
    ~HeldSim();
    HeldSim(const HeldSim&) = delete;
    HeldSim& operator=(const HeldSim&) = delete;

    bool started() const { return m_pid > 0; }
    // Reads away what filled the pipe, so the simulator's output flows from here on.
    bool release();
    // The next line of output that contains `text` (with its line end), or empty when none came.
    QByteArray lineContaining(const QByteArray& text, std::chrono::milliseconds timeout = kEventually);
    // SIGTERM, then waits for the end; the exit code, or -1 when it did not end normally.
    int terminate();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_filled = 0;
    QByteArray m_pending;
};

// Waits until `path` exists as a link; false when it does not come within `timeout`.
bool waitForLink(const QString& path, std::chrono::milliseconds timeout = kEventually);

}  // namespace simtest
