#include "core/GraphFile.h"

#include <cstdint>

namespace graphfile {

std::optional<QByteArray> ReadStateBlock(QIODevice& in)
{
    uint8_t head[4];
    if (in.read(reinterpret_cast<char*>(head), 4) != 4)
        return std::nullopt;
    const uint32_t n = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    if (qint64(n) > in.bytesAvailable())
        return std::nullopt;
    QByteArray block = in.read(qint64(n));
    if (block.size() != qsizetype(n))
        return std::nullopt;
    return block;
}

}  // namespace graphfile
