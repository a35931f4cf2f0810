/*
 * Starts a child process with its output already blocked and gives a test control over when that
 * output moves. The constructor fills a pipe with filler bytes, spawns the program with the pipe
 * as its standard output and keeps the read end. release() has to run before lineContaining(),
 * since both read the same descriptor and the filler would otherwise end up in the first line.
 * Afterwards terminate() or the destructor ends and reaps the child.
 */
#include "HeldSim.h"

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace simtest {

namespace {
// Clamped at 0 because poll() takes a negative timeout as "wait forever".
int msLeft(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return int(std::max<long long>(0, left.count()));
}

// Writes until the pipe takes no more; the count written.
int fill(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int written = 0;
    const char byte = '#';
    while (::write(fd, &byte, 1) == 1)
        ++written;
    // The simulator shares this open file: it must wait for room, not be told to try again.
    fcntl(fd, F_SETFL, flags);
    return written;
}
}  // namespace

HeldSim::HeldSim(const QString& program, const QStringList& arguments, const QStringList& environment)
{
    int fds[2];
    // On failure m_pid and m_out stay -1, so started() is false and the destructor has nothing to
    // do. The copy that adddup2 makes does not carry O_CLOEXEC, so the child keeps its standard
    // output but not the two original descriptors.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    fcntl(fds[1], F_SETPIPE_SZ, 4096);  // the smallest a pipe gets: quick to fill
    m_filled = fill(fds[1]);

    // The list is complete before pointers into it are taken, and it outlives the spawn call that
    // reads them.
    std::vector<QByteArray> texts;
    texts.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        texts.push_back(a.toLocal8Bit());
    const size_t argCount = texts.size();
    for (const QString& e : environment)
        texts.push_back(e.toLocal8Bit());
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (size_t i = 0; i < texts.size(); ++i)
        (i < argCount ? argv : envp).push_back(texts[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        m_pid = pid;
    // With the parent's write end closed as well, a read on m_out can report the end of output
    // once the child has gone.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    m_out = fds[0];
}

HeldSim::~HeldSim()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0)
        ::close(m_out);
}

bool HeldSim::release()
{
    int left = m_filled;
    char buffer[4096];
    while (left > 0) {
        // Asks for no more than the filler still left, so output queued behind it stays in the
        // pipe for lineContaining().
        const ssize_t n = ::read(m_out, buffer, size_t(std::min<int>(left, int(sizeof buffer))));
        if (n <= 0)
            return false;
        left -= int(n);
    }
    m_filled = 0;
    return true;
}

QByteArray HeldSim::lineContaining(const QByteArray& text, std::chrono::milliseconds timeout)
{
    // One deadline covers the whole call, so lines that do not match cannot extend the wait.
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        qsizetype lineEnd;
        while ((lineEnd = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(lineEnd + 1);
            // Lines without the text are dropped for good, so callers must ask for lines in the
            // order they are printed. Lines behind a match stay in m_pending for the next call.
            m_pending.remove(0, lineEnd + 1);
            if (line.contains(text))
                return line;
        }
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, msLeft(end)) <= 0)
            return {};
        char buffer[4096];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        m_pending.append(buffer, int(n));
    }
}

int HeldSim::terminate()
{
    if (m_pid <= 0)
        return -1;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, 0);
    // Keeps the destructor from signalling a process number that is already reaped and may belong
    // to another process.
    m_pid = -1;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitForLink(const QString& path, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // A link counts even if its target does not exist. The new QFileInfo in each round looks at
    // the disk again.
    while (!QFileInfo(path).isSymLink()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace simtest
