// The settings file reader on arbitrary files: no crash, and each value is either the one
// it started from, the default of a line that does not convert, or the number on its line.
// What the program writes for the values it read reads back the same.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Start values no line can hold, so that "kept" is told apart from "read".
    const settings::Values start{-123456789, -987654321};
    const settings::Values v = settings::ParseSettings(bytes, start);

    // A number read from a line: its digits stand in the file (after any sign and zeros).
    const auto holds = [&](int value) {
        return bytes.contains(QByteArray::number(value < 0 ? -(long long)value : (long long)value));
    };
    if (v.PortIndex != start.PortIndex && v.PortIndex != 0 && !holds(v.PortIndex))
        std::abort();
    if (v.AutoScale != start.AutoScale && v.AutoScale != 1 && !holds(v.AutoScale))
        std::abort();
    // The automatic scale is read only after the port index.
    if (v.AutoScale != start.AutoScale && v.PortIndex == start.PortIndex)
        std::abort();

    const settings::Values again = settings::ParseSettings(settings::FormatSettings(v), {0, 1});
    if (again.PortIndex != v.PortIndex || again.AutoScale != v.AutoScale)
        std::abort();
    return 0;
}
