// Memory that runs out on cue: while one of these lives, the process may map only a little
// more than it has now, the way a smaller machine or "ulimit -v" leaves it. Allocations
// beyond that fail at once. Under the sanitizers, whose allocators end the process on a
// failed allocation instead, the tests that use it are skipped.
#pragma once

#include <fstream>
#include <string>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KORVANE_SANITIZED 1
#endif
#endif
#ifndef KORVANE_SANITIZED
#define KORVANE_SANITIZED 0
#endif

class AddressSpaceLimit {
public:
    static constexpr bool Usable = !KORVANE_SANITIZED;

    // Room for `spare` bytes beyond what is mapped now.
    explicit AddressSpaceLimit(rlim_t spare)
    {
        getrlimit(RLIMIT_AS, &m_old);
        rlimit l = m_old;
        l.rlim_cur = Mapped() + spare;
        setrlimit(RLIMIT_AS, &l);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    static rlim_t Mapped()
    {
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key) {
            if (key == "VmSize:") {
                rlim_t kib = 0;
                status >> kib;
                return kib * 1024;
            }
            status.ignore(1 << 12, '\n');
        }
        return 0;
    }

private:
    rlimit m_old{};
};
