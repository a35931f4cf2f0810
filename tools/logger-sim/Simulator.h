// The simulated logger on a pseudo-terminal. The PC side opens the terminal's device (or the
// link that start() registers in the per-user virtual-port folder) like a serial port; the
// device answers from its own thread, paced like the real line at 19200 baud unless told not to.
// Every setter may be called from any thread at any time.
#pragma once

#include "CommandReader.h"
#include "Device.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace loggersim {

constexpr int kBaudRate = 19200;
constexpr int kBitsPerByte = 10;  // 8N1: start bit, 8 data bits, stop bit

class Simulator {
public:
    Simulator();
    ~Simulator();  // stops
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Name of the link in the virtual-port folder. Empty (the default): "mx718-sim", or
    // "mx718-sim-2" and on when that is taken. Takes effect at start().
    void setLinkName(const QString& name);

    // Opens the terminal, registers the link and starts the device. False with `error` set when
    // the terminal cannot be opened or the link cannot be made. After a vanish it brings the
    // device back on a new terminal, with its state and memory, under the same link name if free.
    bool start(QString* error = nullptr);
    // Stops the device, removes the link and closes the terminal. Safe to call twice.
    void stop();
    // True from start() until stop() or until the port vanished.
    bool running() const;
    bool vanished() const { return m_vanished; }

    QString devicePath() const { return m_devicePath; }
    QString linkPath() const { return m_linkPath; }
    // $XDG_RUNTIME_DIR/korvane-ports, or /tmp/korvane-ports-<uid> when XDG_RUNTIME_DIR is not set:
    // the folder in which the PC program looks for virtual ports.
    static QString virtualPortFolder();

    // Line timing: 10 bits a byte at 19200 baud when on (the default).
    void setPacing(bool on) { m_pacing = on; }
    bool pacing() const { return m_pacing; }
    // A pause before each reply.
    void setReplyDelay(std::chrono::milliseconds delay) { m_replyDelayMs = int(delay.count()); }

    // Device state.
    void setTemperature(int tenths);
    void setHumidity(int tenths);
    void setBatteryBars(int bars);
    void setMemoryBars(int bars);
    void setUnitSymbols(bool celsius, bool fahrenheit);
    void setRecording(bool recording);
    void setLiveState(const LiveState& state);
    LiveState liveState() const;
    void setClock(const QDateTime& now);  // the clock runs on from here
    QDateTime clock() const;
    void setIntervalIndex(int index);
    int intervalIndex() const;
    void setUnit(int unit);  // 0 Celsius, 1 Fahrenheit
    int unit() const;
    void setMemoryImage(const QByteArray& image);
    QByteArray memoryImage() const;
    bool loadMemoryImage(const QString& path, QString* error = nullptr);

    // Faults. Setting them restarts the count of `silenceAfterBytes`.
    void setFaults(const Faults& faults);
    Faults faults() const;
    void setSwitchedOff(bool off);
    // The port disappears now: the terminal is closed on both sides and the link removed.
    void vanishNow();

    // Every frame received since start (or the last clearLog), in order.
    std::vector<ReceivedFrame> receivedFrames() const;
    void clearLog();
    // The log so far, emptied in the same step.
    std::vector<ReceivedFrame> takeReceivedFrames();
    // Waits until the log holds `count` command or framed frames with this letter.
    bool waitForFrames(char letter, int count, std::chrono::milliseconds timeout) const;
    // Bytes the device has put on the line since start.
    qint64 bytesSent() const { return m_bytesSent; }

private:
    void run();
    bool writeReply(const QByteArray& bytes);
    bool sleepUntilNs(int64_t deadline);
    bool registerLink(QString* error);
    void removeLink();
    void closeTerminal();
    template <typename F>
    auto withDevice(F f) const
    {
        std::lock_guard lock(m_mutex);
        return f(m_device);
    }
    template <typename F>
    void changeDevice(F f)
    {
        std::lock_guard lock(m_mutex);
        f(m_device);
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_logChanged;
    Device m_device;
    std::vector<ReceivedFrame> m_log;
    qint64 m_silenceBudget = -1;  // bytes the device may still send; -1 = no limit

    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_vanishRequested{false};
    std::atomic<bool> m_vanished{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_linkRegistered{false};
    std::atomic<bool> m_pacing{true};
    std::atomic<int> m_replyDelayMs{0};
    std::atomic<qint64> m_bytesSent{0};
    int64_t m_lineFreeNs = 0;  // when the line has sent everything written so far

    int m_master = -1;
    int m_slave = -1;
    QString m_linkName;
    QString m_devicePath;
    QString m_linkPath;
};

}  // namespace loggersim
