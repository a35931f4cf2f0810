// Measures from outside how long a program leaves a question unanswered: every few
// milliseconds it sends a numbered ping over a local socket to the window's event loop
// (korvane_open_target answers it there, as it answers any other event), and records when
// each ping was sent and answered (CLOCK_MONOTONIC, the clock every process of the machine
// shares).
//
//   korvane_answer_probe SOCKET [INTERVAL_MS]
//
// Waits for SOCKET to take connections, then pings until the other side closes. Prints one
// line per ping: "<sent ns> <answered ns>" (0 when never answered).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

int64_t Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SOCKET [INTERVAL_MS]\n", argv[0]);
        return 2;
    }
    const int64_t interval = int64_t(argc > 2 ? std::atof(argv[2]) * 1e6 : 5e6);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(argv[1]) >= sizeof addr.sun_path)
        return 2;
    std::strcpy(addr.sun_path, argv[1]);
    int fd = -1;
    for (int tries = 0; tries < 3000; ++tries) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            break;
        ::close(fd);
        fd = -1;
        timespec pause{0, 10000000};
        nanosleep(&pause, nullptr);
    }
    if (fd < 0) {
        std::fprintf(stderr, "nothing answers on %s\n", argv[1]);
        return 1;
    }

    std::vector<std::pair<int64_t, int64_t>> pings;  // sent, answered
    uint32_t pending[1024];
    size_t got = 0;
    int64_t due = Now();
    for (;;) {
        const int64_t now = Now();
        if (now >= due) {
            const uint32_t k = uint32_t(pings.size());
            if (::send(fd, &k, sizeof k, MSG_NOSIGNAL) != sizeof k)
                break;
            pings.emplace_back(now, 0);
            due += interval;
            if (due < now)
                due = now + interval;
        }
        pollfd p{fd, POLLIN, 0};
        const int wait = int(std::max<int64_t>(0, (due - Now()) / 1000000));
        if (::poll(&p, 1, wait) < 0 && errno != EINTR)
            break;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(fd, reinterpret_cast<char*>(pending) + got, sizeof pending - got, 0);
            if (n <= 0)
                break;
            const int64_t answered = Now();
            got += size_t(n);
            const size_t whole = got / sizeof(uint32_t);
            for (size_t i = 0; i < whole; ++i)
                if (pending[i] < pings.size() && pings[pending[i]].second == 0)
                    pings[pending[i]].second = answered;
            std::memmove(pending, pending + whole, got % sizeof(uint32_t));
            got %= sizeof(uint32_t);
        }
    }
    for (const auto& [sent, answered] : pings)
        std::printf("%lld %lld\n", static_cast<long long>(sent), static_cast<long long>(answered));
    ::close(fd);
    return 0;
}
