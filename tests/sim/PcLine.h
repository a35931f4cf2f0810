// The PC's end of the simulated logger's line for tests: the port opened with plain POSIX calls,
// raw 8N1, and a fixture that starts a simulator in a private virtual-port folder.
#pragma once

#include "Simulator.h"
#include "EnvGuard.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

#include "Eventually.h"

namespace simtest {

using namespace std::chrono_literals;

class PcLine {
public:
    PcLine() = default;
    ~PcLine();
    PcLine(const PcLine&) = delete;
    PcLine& operator=(const PcLine&) = delete;

    bool open(const QString& path);
    void close();
    bool send(const QByteArray& bytes);
    // Reads until `count` bytes have come or `timeout` has passed; returns what came. A short
    // timeout only for what must not come.
    QByteArray read(int count, std::chrono::milliseconds timeout = kEventually);
    // Reads until the line has been quiet for `quiet`.
    QByteArray readUntilQuiet(std::chrono::milliseconds quiet = 150ms);
    // True when the other end is gone: a read reports an error or a hang-up.
    bool hungUp(std::chrono::milliseconds timeout = kEventually);
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// A command frame EF letter parameters FE.
QByteArray frame(char letter, const QByteArray& parameters = {});
// Bytes written as hex with optional blanks: "EF 41 FE".
QByteArray hex(const char* text);
// The 8-bit sum of 64 data bytes of a dump packet.
uint8_t packetSum(const QByteArray& packet);

// A started simulator without line timing, its link in a private folder, and the PC's line on it.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs a whole dump of `packets` packets: sends `command`, answers every packet 'y' and
    // returns them; a packet more after them is a failure.
    std::vector<QByteArray> dumpAll(char command, int packets);

    const EnvGuard runtimeEnv{"XDG_RUNTIME_DIR"};
    QTemporaryDir runtimeDir;
    loggersim::Simulator sim;
    PcLine pc;
};

}  // namespace simtest
