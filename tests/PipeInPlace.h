// A named pipe where a test's code expects a file. Code that opens it the plain way waits for
// the other end without end; Waited() runs the code and, when it has not come back after a
// grace period, opens the other end itself so that the code returns and the test can fail
// instead of hanging.
#pragma once

#include <QFile>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "Eventually.h"

class PipeInPlace {
public:
    // What the code under test would do with the pipe: the other end is made to match.
    enum class Code { Reads, Writes };

    explicit PipeInPlace(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
    }
    bool Made() const { return m_made; }

    // Runs f; true when it waited on the pipe and had to be released. The grace is long enough
    // for any slow machine: only code that waits on the pipe runs it out.
    template <typename F>
    bool Waited(Code code, F&& f, std::chrono::milliseconds grace = kEventually)
    {
        // A write after the released end went away fails rather than ending the test run.
        const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::atomic<bool> released{false};
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(m);
            if (cv.wait_for(lock, grace, [&] { return done; }))
                return;
            released = true;
            int reader = -1;
            while (!done) {
                lock.unlock();
                if (code == Code::Reads) {
                    // A writer that comes and goes: the waiting open returns, its reads end.
                    const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                } else {
                    // A reader that stays and drains until the code is done.
                    if (reader < 0)
                        reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
                    char sink[4096];
                    while (reader >= 0 && ::read(reader, sink, sizeof sink) > 0) {
                    }
                }
                lock.lock();
                cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
            }
            if (reader >= 0)
                ::close(reader);
        });
        f();
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_all();
        watchdog.join();
        std::signal(SIGPIPE, oldPipeHandler);
        return released;
    }

private:
    QByteArray m_path;
    bool m_made = false;
};

// A local socket bound at a path, another thing that is no file where one is expected.
class SocketInPlace {
public:
    explicit SocketInPlace(const QString& path)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (size_t(name.size()) >= sizeof addr.sun_path)
            return;
        std::copy(name.begin(), name.end(), addr.sun_path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_made = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~SocketInPlace()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketInPlace(const SocketInPlace&) = delete;
    SocketInPlace& operator=(const SocketInPlace&) = delete;
    bool Made() const { return m_made; }

private:
    int m_fd = -1;
    bool m_made = false;
};
