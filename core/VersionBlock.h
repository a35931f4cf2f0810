// The program's version block: our own binary format, stored in an ELF section of the
// executable at build time and read back from the file at run time. The three calls
// mirror how the about box asks for the version: size, fetch, query by sub-block name.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verinfo {

inline constexpr const char* kSectionName = ".korvane.version";

struct VersionResource {
    uint16_t fileVersion[4] = {0, 0, 0, 0};
    uint16_t productVersion[4] = {0, 0, 0, 0};
    std::vector<std::pair<uint16_t, uint16_t>> translations;  // (language, code page)
    // key "LLLLCCCC" (upper-case hex) -> (name -> value)
    std::map<std::string, std::map<std::string, std::string>> stringTables;
};

// Block layout, all little-endian:
//   "KVER", u16 format (1), u16 entry count, u32 total length,
//   then per entry: u16 name length, name (ASCII), u32 value length, value bytes.
// Entry names: "\" (fixed info, 16 bytes), "\VarFileInfo\Translation" (u16 pairs),
// "\StringFileInfo\<key>\<name>" (zero-terminated string).
std::vector<uint8_t> EncodeVersionBlock(const VersionResource& resource);

// True when the bytes form a complete, well-formed block.
bool IsValidVersionBlock(const uint8_t* block, size_t size);

// Finds the version section in an ELF64 little-endian executable image; nothing when
// the image is not such a file, has no such section, or the section lies outside it.
std::optional<std::vector<uint8_t>> FindVersionSection(const uint8_t* image, size_t size);

// Size of the version block of the file at path; 0 when it has none or cannot be read.
uint32_t GetFileVersionInfoSize(const QString& path);
// Copies the block into buffer (size bytes); false on any failure.
bool GetFileVersionInfo(const QString& path, uint32_t size, uint8_t* buffer);
// Looks a sub-block up by name (case-insensitive); value points into the block.
bool VerQueryValue(const uint8_t* block, size_t size, std::string_view subBlock, const uint8_t*& value,
                   uint32_t& length);

// The label text: the first translation's "FileVersion", or empty (no fall-back).
QString ReadFileVersion(const uint8_t* block, size_t size);
QString ReadFileVersion(const QString& executablePath);

}  // namespace verinfo
