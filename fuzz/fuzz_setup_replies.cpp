// Junk on the line in the set-up dialog: clock replies cut from arbitrary bytes, replies
// judged, and a directory listed from arbitrary memory bytes.
#include <cstddef>
#include <cstdint>

#include "core/ClockReply.h"
#include "core/DirectoryListing.h"
#include "core/SetupCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Feed in receive-event sized pieces, as the dialog does.
    QByteArray buffer;
    for (qsizetype at = 0; at < bytes.size(); at += 32) {
        buffer += bytes.mid(at, 32);
        for (const ClockReply& r : CutClockReplies(buffer))
            (void)ClockReplyDateTime(r);
        if (buffer.size() >= ClockReplyLength)
            __builtin_trap();
    }
    (void)setup::IntervalFromReply(bytes);
    (void)setup::EraseAccepted(bytes);
    (void)setup::ExactModelReply(bytes);
    (void)setup::YesReply(bytes);
    const std::vector<uint8_t> block(data, data + size);
    const auto rows = setup::ListDirectory(block);
    if (rows.size() > size_t(setup::DirectoryEntryCount))
        __builtin_trap();
    return 0;
}
