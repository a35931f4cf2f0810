/*
 * Packs version data into a flat block of named entries, finds such a block inside an ELF file and
 * looks values up in it. EncodeVersionBlock is the writing side; validity check and lookup both
 * walk the entries through forEachEntry, so they share one set of bounds checks. For a path,
 * ReadFileVersion asks for the size, allocates, fetches and then queries, in that order. The size
 * and fetch calls each read the whole file anew, as nothing is kept between calls.
 */
#include "core/VersionBlock.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace verinfo {
namespace {

void putU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint16_t getU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Built byte by byte, so alignment and host byte order do not matter. The casts come before the
// shifts because a top byte of 0x80 or more would not fit a signed int. The caller must have
// checked the bounds.
uint32_t getU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t getU64(const uint8_t* p) { return uint64_t(getU32(p)) | uint64_t(getU32(p + 4)) << 32; }

void putEntry(std::vector<uint8_t>& out, const std::string& name, const std::vector<uint8_t>& value)
{
    putU16(out, uint16_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    putU32(out, uint32_t(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // tolower is undefined for negative values, hence the casts to unsigned char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Magic 4, format 2, entry count 2, total length 4.
constexpr size_t kHeader = 12;

// Walks the entries; calls f(name, value, length) for each; false when the block is damaged.
template <typename F>
bool forEachEntry(const uint8_t* block, size_t size, F&& f)
{
    if (!block || size < kHeader || std::memcmp(block, "KVER", 4) != 0 || getU16(block + 4) != 1) return false;
    const size_t total = getU32(block + 8);
    // From here on total is the bound, not size: bytes behind the block's own end are allowed and
    // ignored.
    if (total > size || total < kHeader) return false;
    const unsigned count = getU16(block + 6);
    size_t pos = kHeader;
    for (unsigned i = 0; i < count; ++i) {
        // pos never passes total, so this subtraction cannot wrap. Comparing the remainder with a
        // length, rather than adding the length to pos, keeps a huge length from overflowing.
        if (total - pos < 2) return false;
        const size_t nameLen = getU16(block + pos);
        pos += 2;
        if (total - pos < nameLen + 4) return false;
        std::string_view name(reinterpret_cast<const char*>(block + pos), nameLen);
        pos += nameLen;
        const size_t valueLen = getU32(block + pos);
        pos += 4;
        if (total - pos < valueLen) return false;
        // A true from f ends the walk at once, so entries behind a hit are not checked.
        if (f(name, block + pos, uint32_t(valueLen))) return true;
        pos += valueLen;
    }
    // Bytes left over after the last counted entry also make the block damaged.
    return pos == total;
}

QString hex4(uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

std::vector<uint8_t> readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    // A file that cannot be opened gives the same empty vector as an empty file;
    // FindVersionSection turns both down by their size.
    return std::vector<uint8_t>(all.begin(), all.end());
}

}  // namespace

std::vector<uint8_t> EncodeVersionBlock(const VersionResource& r)
{
    // Entries are collected apart, because the header in front of them needs their count and total
    // length.
    std::vector<uint8_t> entries;
    unsigned count = 0;

    std::vector<uint8_t> fixed;
    for (uint16_t v : {r.fileVersion[1], r.fileVersion[0], r.fileVersion[3], r.fileVersion[2],
                       r.productVersion[1], r.productVersion[0], r.productVersion[3], r.productVersion[2]})
        putU16(fixed, v);
    putEntry(entries, "\\", fixed);
    ++count;

    std::vector<uint8_t> translation;
    for (auto [lang, cp] : r.translations) {
        putU16(translation, lang);
        putU16(translation, cp);
    }
    putEntry(entries, "\\VarFileInfo\\Translation", translation);
    ++count;

    for (const auto& [key, table] : r.stringTables) {
        for (const auto& [name, value] : table) {
            std::vector<uint8_t> bytes(value.begin(), value.end());
            // The closing zero counts in the value length.
            bytes.push_back(0);
            putEntry(entries, "\\StringFileInfo\\" + key + "\\" + name, bytes);
            ++count;
        }
    }

    std::vector<uint8_t> out{'K', 'V', 'E', 'R'};
    putU16(out, 1);
    putU16(out, uint16_t(count));
    putU32(out, uint32_t(kHeader + entries.size()));
    out.insert(out.end(), entries.begin(), entries.end());
    return out;
}

bool IsValidVersionBlock(const uint8_t* block, size_t size)
{
    // The callback never stops the walk, so every entry is checked to the end.
    return forEachEntry(block, size, [](std::string_view, const uint8_t*, uint32_t) { return false; });
}

std::optional<std::vector<uint8_t>> FindVersionSection(const uint8_t* image, size_t size)
{
    // ELF64, little-endian only: the platforms this program is built for.
    if (!image || size < 64 || std::memcmp(image, "\x7f" "ELF", 4) != 0 || image[4] != 2 || image[5] != 1)
        return std::nullopt;
    const uint64_t shoff = getU64(image + 0x28);
    const uint16_t shentsize = getU16(image + 0x3A);
    const uint16_t shnum = getU16(image + 0x3C);
    const uint16_t shstrndx = getU16(image + 0x3E);
    // Longer section headers are accepted, since header() steps by shentsize; shorter ones would
    // let the field reads below run past their entry.
    if (shentsize < 64 || shnum == 0 || shstrndx >= shnum) return std::nullopt;
    // The offset is tested first so that size - shoff cannot wrap, and the product is formed in 64
    // bits.
    if (shoff > size || uint64_t(shnum) * shentsize > size - shoff) return std::nullopt;

    auto header = [&](unsigned i) { return image + shoff + uint64_t(i) * shentsize; };
    const uint8_t* strHeader = header(shstrndx);
    const uint64_t strOff = getU64(strHeader + 0x18);
    const uint64_t strSize = getU64(strHeader + 0x20);
    if (strOff > size || strSize > size - strOff) return std::nullopt;

    const std::string_view wanted(kSectionName);
    for (unsigned i = 0; i < shnum; ++i) {
        const uint8_t* h = header(i);
        const uint32_t nameOff = getU32(h);
        if (nameOff >= strSize) continue;
        const char* name = reinterpret_cast<const char*>(image + strOff + nameOff);
        const size_t maxLen = strSize - nameOff;
        const size_t len = strnlen(name, maxLen);
        // Reaching maxLen means the name has no closing zero inside the name table.
        if (len == maxLen || std::string_view(name, len) != wanted) continue;
        const uint32_t type = getU32(h + 4);
        const uint64_t off = getU64(h + 0x18);
        const uint64_t secSize = getU64(h + 0x20);
        // A NOBITS section occupies no bytes in the file. The first section with the wanted name
        // decides: if it is unusable, the search ends here.
        if (type == 8 /* SHT_NOBITS */ || off > size || secSize > size - off) return std::nullopt;
        return std::vector<uint8_t>(image + off, image + off + secSize);
    }
    return std::nullopt;
}

uint32_t GetFileVersionInfoSize(const QString& path)
{
    const std::vector<uint8_t> file = readFile(path);
    const auto section = FindVersionSection(file.data(), file.size());
    if (!section || !IsValidVersionBlock(section->data(), section->size())) return 0;
    return uint32_t(section->size());
}

bool GetFileVersionInfo(const QString& path, uint32_t size, uint8_t* buffer)
{
    const std::vector<uint8_t> file = readFile(path);
    const auto section = FindVersionSection(file.data(), file.size());
    // The file may have changed since its size was asked, so the section is measured again before
    // the copy. A larger buffer is fine; only the section's bytes are written.
    if (!section || !buffer || section->size() > size) return false;
    std::copy(section->begin(), section->end(), buffer);
    // On a malformed block the result is false although the buffer has already been filled.
    return IsValidVersionBlock(buffer, section->size());
}

bool VerQueryValue(const uint8_t* block, size_t size, std::string_view subBlock, const uint8_t*& value,
                   uint32_t& length)
{
    bool found = false;
    // The first match wins. Without one, value and length keep what the caller had in them, so the
    // return value must be looked at first. The pointer is good only as long as the block lives.
    forEachEntry(block, size, [&](std::string_view name, const uint8_t* v, uint32_t len) {
        if (!equalsNoCase(name, subBlock)) return false;
        value = v;
        length = len;
        found = true;
        return true;
    });
    return found;
}

QString ReadFileVersion(const uint8_t* block, size_t size)
{
    const uint8_t* table = nullptr;
    uint32_t tableLen = 0;
    // One translation takes 4 bytes, language then code page; further pairs are not looked at.
    if (!VerQueryValue(block, size, "\\VarFileInfo\\Translation", table, tableLen) || tableLen < 4) return {};
    // Language 0x0409 and code page 0x04B0 give "\StringFileInfo\040904B0\FileVersion".
    const QString name = QStringLiteral("\\StringFileInfo\\") + hex4(getU16(table)) + hex4(getU16(table + 2)) +
                         QStringLiteral("\\FileVersion");
    const uint8_t* text = nullptr;
    uint32_t textLen = 0;
    if (!VerQueryValue(block, size, name.toStdString(), text, textLen)) return {};
    // Stops at the closing zero, or at the value's end when there is none.
    const size_t n = strnlen(reinterpret_cast<const char*>(text), textLen);
    return QString::fromLatin1(reinterpret_cast<const char*>(text), qsizetype(n));
}

QString ReadFileVersion(const QString& executablePath)
{
    const uint32_t size = GetFileVersionInfoSize(executablePath);
    if (size == 0) return {};
    std::vector<uint8_t> buffer(size);
    if (!GetFileVersionInfo(executablePath, size, buffer.data())) return {};
    // The text is copied into the QString, so the buffer may go away on return.
    return ReadFileVersion(buffer.data(), buffer.size());
}

}  // namespace verinfo
