// The text-file targets read their input the same way: the first byte picks the locale and
// the separator, the rest is the file.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <cstddef>
#include <cstdint>

#include "core/DataTextFile.h"

struct TextFileInput {
    char separator;
    QByteArray bytes;
};

// Needs at least one byte. Each locale is looked up by name once and set only when it
// changes, so that an input pays for the reading alone.
inline TextFileInput TakeTextFileInput(const uint8_t* data, size_t size)
{
    static const QLocale locales[2] = {QLocale(QStringLiteral("en_GB")), QLocale(QStringLiteral("de_DE"))};
    static int current = -1;
    const int pick = data[0] & 1;
    if (pick != current) {
        conv::SetFormatLocale(locales[pick]);
        current = pick;
    }
    return {(data[0] & 2) ? textfile::Comma : textfile::Tab,
            QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))};
}
