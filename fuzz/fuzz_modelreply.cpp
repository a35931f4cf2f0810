// The port search's check of the answer to 'M' on arbitrary bytes: the search reads the five
// bytes waiting and takes the port when "718" stands anywhere in them; the set-up dialog
// wants exactly EF "718" FE. Both are compared with a plain scan of the bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/LiveFrame.h"
#include "core/SetupCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    // Every five bytes are one reply, as the search reads them off the port.
    for (size_t at = 0; at + liveframe::ModelReplyLength <= size; at += liveframe::ModelReplyLength) {
        const char* reply = bytes + at;
        bool plain = false;
        for (int i = 0; i + 3 <= liveframe::ModelReplyLength; ++i)
            plain = plain || std::memcmp(reply + i, "718", 3) == 0;
        if (liveframe::ModelReplyFound(QByteArrayView(reply, liveframe::ModelReplyLength)) != plain)
            std::abort();

        const bool exact = std::memcmp(reply, "\xEF" "718" "\xFE", 5) == 0;
        if (setup::ExactModelReply(QByteArray(reply, liveframe::ModelReplyLength)) != exact)
            std::abort();
        if (exact && !plain)
            std::abort();
    }
    // Fewer than five bytes: the checks look no further than what they are given, and the
    // set-up dialog never takes them for its reply.
    const size_t tail = size % liveframe::ModelReplyLength;
    if (tail > 0) {
        const QByteArray copy(bytes + size - tail, qsizetype(tail));
        if (liveframe::ModelReplyFound(copy) != copy.contains("718"))
            std::abort();
        if (setup::ExactModelReply(copy))
            std::abort();
    }
    return 0;
}
