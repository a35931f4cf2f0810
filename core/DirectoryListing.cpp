#include "core/DirectoryListing.h"

#include <QDate>
#include <QTime>

namespace setup {

namespace {

constexpr int EntryOffset(int k) { return 16 + 16 * k; }

uint32_t EndOffset(const std::vector<uint8_t>& block, int k)
{
    const uint8_t* e = block.data() + EntryOffset(k) + 12;
    return uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
}

std::optional<TDateTime> EntryStart(const std::vector<uint8_t>& block, int k)
{
    const uint8_t* e = block.data() + EntryOffset(k);
    const QDate date(2000 + e[4], e[5], e[6]);
    if (!date.isValid() || !QTime::isValid(e[7], e[8], e[9]))
        return std::nullopt;
    static const QDate epoch(1899, 12, 30);
    return TDateTime(epoch.daysTo(date)) + (e[7] * 3600 + e[8] * 60 + e[9]) / 86400.0;
}

}  // namespace

int DirectoryCount(const std::vector<uint8_t>& block)
{
    if (block.size() < size_t(DirectoryBytesNeeded))
        return 0;
    for (int k = 0; k < DirectoryEntryCount; ++k)
        if (EndOffset(block, k) == 0)
            return k;
    return DirectoryEntryCount;
}

std::vector<DirectoryRow> ListDirectory(const std::vector<uint8_t>& block)
{
    std::vector<DirectoryRow> rows;
    const int count = DirectoryCount(block);
    int64_t previousEnd = DirectoryFetchBytes;
    for (int k = 0; k < count; ++k) {
        const int64_t end = EndOffset(block, k);
        // Wide arithmetic keeps far or falling offsets from overflowing; C++ division
        // truncates toward zero as the count must.
        rows.push_back(DirectoryRow{QString::number((end - previousEnd) / 4), EntryStart(block, k)});
        previousEnd = end;
    }
    return rows;
}

}  // namespace setup
