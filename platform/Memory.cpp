#include "platform/Memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <cstdint>

namespace platform {

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void GiveBackPages(void* data, size_t size, const std::function<void()>& between)
{
#if defined(__unix__) && defined(MADV_DONTNEED)
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || !data)
        return;
    constexpr size_t kStep = size_t(16) << 20;
    // Whole pages inside the buffer only: the allocator's own bytes around it stay.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + uintptr_t(page) - 1) / uintptr_t(page) * uintptr_t(page);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) / uintptr_t(page) * uintptr_t(page);
    for (uintptr_t at = begin; at < end;) {
        const uintptr_t to = std::min<uintptr_t>(end, at + kStep);
        madvise(reinterpret_cast<void*>(at), to - at, MADV_DONTNEED);
        at = to;
        if (at < end && between)
            between();
    }
#else
    (void)data;
    (void)size;
    (void)between;
#endif
}

}  // namespace platform
