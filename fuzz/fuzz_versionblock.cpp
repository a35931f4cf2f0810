// The version reader on arbitrary executables and blocks: never a crash or a read outside.
#include <cstddef>
#include <cstdint>

#include "core/VersionBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)verinfo::FindVersionSection(data, size);
    (void)verinfo::ReadFileVersion(data, size);
    return 0;
}
