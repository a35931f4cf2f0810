#include "core/DirectoryListing.h"

#include "core/MemoryImage.h"

namespace setup {

std::vector<DirectoryRow> ListDirectory(const std::vector<uint8_t>& block)
{
    std::vector<DirectoryRow> rows;
    if (block.size() < size_t(DirectoryBytesNeeded))
        return rows;
    const int count = DirectoryCount(block);
    int64_t previousEnd = DirectoryFetchBytes;
    for (int k = 0; k < count; ++k) {
        const DirectoryEntry entry = DirectoryEntry::Read(block, k);
        const int64_t end = entry.endOffset;
        // Wide arithmetic keeps far or falling offsets from overflowing; C++ division
        // truncates toward zero as the count must.
        rows.push_back(DirectoryRow{QString::number((end - previousEnd) / 4), entry.StartTime()});
        previousEnd = end;
    }
    return rows;
}

}  // namespace setup
