#include "core/GraphFile.h"

#include <algorithm>
#include <cstdint>

namespace graphfile {

namespace {
// Larger steps than the state block's own: a step here is a copy from or to the page cache.
constexpr qint64 kStepBytes = qint64(16 * chart::PaceBytes);
}  // namespace

std::optional<QByteArray> ReadStateBlock(QIODevice& in, const chart::Pace& pace, ReadError* error)
{
    const auto fail = [error](ReadError why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (error)
        *error = ReadError::None;
    uint8_t head[4];
    if (in.read(reinterpret_cast<char*>(head), 4) != 4)
        return fail(ReadError::Short);
    const uint32_t n = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    // A file may be that long (a sparse one costs nothing on the disk); no chart is.
    if (qint64(n) > chart::kMaxStateBlockBytes)
        return fail(ReadError::TooLarge);
    if (qint64(n) > in.bytesAvailable())
        return fail(ReadError::Short);
    QByteArray block(qsizetype(n), Qt::Uninitialized);
    for (qint64 done = 0; done < qint64(n);) {
        const qint64 got = in.read(block.data() + done, std::min(kStepBytes, qint64(n) - done));
        if (got <= 0)
            return fail(ReadError::Short);
        done += got;
        if (pace && done < qint64(n))
            pace();
    }
    return block;
}

bool WriteStateBlock(QIODevice& out, const QByteArray& block, const chart::Pace& pace)
{
    const uint32_t n = uint32_t(block.size());
    const char head[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
    if (out.write(head, 4) != 4)
        return false;
    // A write that takes part of a step goes on with the rest: the one that takes nothing
    // leaves the reason (a full disk, a size limit) on the device.
    for (qint64 done = 0; done < qint64(n);) {
        const qint64 wrote = out.write(block.constData() + done, std::min(kStepBytes, qint64(n) - done));
        if (wrote <= 0)
            return false;
        done += wrote;
        if (pace && done < qint64(n))
            pace();
    }
    return true;
}

}  // namespace graphfile
