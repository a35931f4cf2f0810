// The process's memory as the system sees it.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Hands the memory that was freed but that the allocator still holds back to the system.
// After a large file operation its buffers (a copy of the lines, the rows a list grew through)
// are freed, but the allocator keeps most of them for later use: the system would count
// them against the program until it ends.
void ReturnFreedMemory();

// Gives the pages of a buffer that is not read again back to the system, a step of a few
// megabytes at a time, with between() after each step: freeing hundreds of megabytes at once
// holds the thread (and any other that needs memory) for a tenth of a second. The buffer is
// still freed as usual afterwards, quickly then; its bytes read as zeros meanwhile.
void GiveBackPages(void* data, size_t size, const std::function<void()>& between);

}  // namespace platform
