// The process's memory as the system sees it.
#pragma once

namespace platform {

// Hands the memory that was freed but that the allocator still holds back to the system.
// After a large file operation its buffers (a copy of the lines, the rows a list grew through)
// are freed, but the allocator keeps most of them for later use: the system would count
// them against the program until it ends.
void ReturnFreedMemory();

}  // namespace platform
