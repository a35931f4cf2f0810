// A scripted stand-in for the logger on a pseudo-terminal, for the widget tests that need
// replies the simulated logger would not give (junk, split replies, exact byte patterns).
// A thread reads the frames the program sends and answers each through a test's script.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

class ScriptedLogger {
public:
    // Given a received frame, returns the bytes to answer with (empty: silence).
    using Script = std::function<QByteArray(const QByteArray& frame)>;

    ScriptedLogger()
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        termios t{};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
        m_path = QString::fromLocal8Bit(name);
        m_thread = std::thread([this] { run(); });
    }
    ~ScriptedLogger()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }

    QString path() const { return m_path; }

    void setScript(Script script)
    {
        std::lock_guard lock(m_mutex);
        m_script = std::move(script);
    }
    // Every frame received so far, in order.
    std::vector<QByteArray> frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    std::vector<QByteArray> framesWith(char letter) const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& f : frames())
            if (f.size() > 1 && f[1] == letter)
                out.push_back(f);
        return out;
    }
    void clearFrames()
    {
        std::lock_guard lock(m_mutex);
        m_frames.clear();
        m_answered = 0;
    }
    // Frames received whose reply (if any) has been written: equal to frames().size() once
    // the logger has caught up with the line.
    size_t answered() const
    {
        std::lock_guard lock(m_mutex);
        return m_answered;
    }

    // Frame lengths of the commands the set-up dialog sends.
    static int FrameLength(char letter)
    {
        switch (letter) {
        case 't': return 9;
        case 'i': return 5;
        case 'S':
        case 'e': return 4;
        default: return 3;
        }
    }

    // Serves a memory image to 'd' in 67-byte packets, one per 'y', again after 'n'. Blocks
    // listed in badOnce go out once with a wrong sum.
    static Script MemoryServer(const QByteArray& image, std::vector<int> badOnce = {}, Script other = {})
    {
        auto block = std::make_shared<int>(0);
        auto spoiled = std::make_shared<std::vector<int>>(std::move(badOnce));
        auto packet = [image, block, spoiled]() -> QByteArray {
            if ((*block + 1) * 64 > image.size())
                return {};
            QByteArray p(1, char(0x02));
            const QByteArray data = image.mid(*block * 64, 64);
            uint8_t sum = 0;
            for (char c : data)
                sum = uint8_t(sum + uint8_t(c));
            for (auto it = spoiled->begin(); it != spoiled->end(); ++it)
                if (*it == *block) {
                    sum = uint8_t(sum + 1);
                    spoiled->erase(it);
                    break;
                }
            p += data;
            p.append(char(sum));
            p.append(char(0x03));
            return p;
        };
        return [block, packet, other](const QByteArray& frame) -> QByteArray {
            switch (frame[1]) {
            case 'd': *block = 0; return packet();
            case 'y': ++*block; return packet();
            case 'n': return packet();
            default: return other ? other(frame) : QByteArray();
            }
        };
    }

private:
    void run()
    {
        QByteArray pending;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN))
                continue;
            char buf[512];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                continue;
            pending.append(buf, int(n));
            for (;;) {
                const qsizetype at = pending.indexOf(char(0xEF));
                if (at < 0) {
                    pending.clear();
                    break;
                }
                pending.remove(0, at);
                if (pending.size() < 2)
                    break;
                const int len = FrameLength(pending[1]);
                if (pending.size() < len)
                    break;
                const QByteArray frame = pending.left(len);
                pending.remove(0, len);
                QByteArray reply;
                {
                    std::lock_guard lock(m_mutex);
                    m_frames.push_back(frame);
                    if (m_script)
                        reply = m_script(frame);
                }
                if (!reply.isEmpty())
                    (void)!::write(m_master, reply.constData(), size_t(reply.size()));
                std::lock_guard lock(m_mutex);
                ++m_answered;
            }
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    Script m_script;
    std::vector<QByteArray> m_frames;
    size_t m_answered = 0;
};
