/*
 * Checks that a version resource encoded to bytes can be validated, queried by path and read for
 * its file version, from memory and from an ELF executable on disk. One helper supplies a known
 * good resource and another wraps bytes in a named section of a small hand-built image. The tests
 * work outward from the block itself, through the section search, to the calls that take a file
 * path. Damaged or mismatched input must give an empty text, false or no value.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "core/VersionBlock.h"

using namespace verinfo;

namespace {

VersionResource programResource()
{
    VersionResource r;
    for (int i = 0; i < 4; ++i) r.fileVersion[i] = r.productVersion[i] = uint16_t(i == 0 ? 4 : i == 1 ? 5 : 0);
    r.translations = {{0x0404, 950}};
    auto& t = r.stringTables["040403B6"];
    t["CompanyName"] = "";
    t["FileVersion"] = "4.5.0.0";
    t["ProductVersion"] = "1.0.0.0";
    return r;
}

// Writes the low byte first, so 64 in two bytes becomes 40 00 in hex. The caller must leave room
// for all the bytes, as nothing here grows the vector.
void put(std::vector<uint8_t>& v, size_t at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) v[at + i] = uint8_t(value >> (8 * i));
}

// A minimal ELF64 image: header, the section-name table, one data section, section headers.
std::vector<uint8_t> elfWith(const std::string& sectionName, const std::vector<uint8_t>& data)
{
    // The explicit length 11 keeps the embedded zeros. It puts .shstrtab at offset 1 and the given
    // name at offset 11, the two name offsets used in the section headers below.
    const std::string names = std::string("\0.shstrtab\0", 11) + sectionName + '\0';
    const size_t namesOff = 64, dataOff = namesOff + names.size(), shOff = dataOff + data.size();
    // Zero filling also supplies section 0, the empty entry that ELF reserves, so only sections 1
    // and 2 are written.
    std::vector<uint8_t> img(shOff + 3 * 64, 0);
    std::memcpy(img.data(), "\x7f" "ELF", 4);
    img[4] = 2;  // 64-bit
    img[5] = 1;  // little-endian
    // The header fields give the start of the section headers, their size of 64 bytes, their count
    // of 3, and the index 1 of the section holding the names.
    put(img, 0x28, shOff, 8);
    put(img, 0x3A, 64, 2);
    put(img, 0x3C, 3, 2);
    put(img, 0x3E, 1, 2);
    std::memcpy(img.data() + namesOff, names.data(), names.size());
    std::copy(data.begin(), data.end(), img.begin() + long(dataOff));
    // section 1: .shstrtab
    put(img, shOff + 64 + 0, 1, 4);
    put(img, shOff + 64 + 4, 3, 4);
    put(img, shOff + 64 + 0x18, namesOff, 8);
    put(img, shOff + 64 + 0x20, names.size(), 8);
    // section 2: the data
    put(img, shOff + 128 + 0, 11, 4);
    put(img, shOff + 128 + 4, 1, 4);
    put(img, shOff + 128 + 0x18, dataOff, 8);
    put(img, shOff + 128 + 0x20, data.size(), 8);
    return img;
}

}  // namespace

TEST(VersionBlock, ProgramResourceGivesFileVersion)
{
    const auto block = EncodeVersionBlock(programResource());
    EXPECT_TRUE(IsValidVersionBlock(block.data(), block.size()));
    EXPECT_EQ(ReadFileVersion(block.data(), block.size()), "4.5.0.0");

    const uint8_t* value = nullptr;
    uint32_t len = 0;
    // The path is in lower case while the stored keys are not, so the lookup must ignore case.
    ASSERT_TRUE(VerQueryValue(block.data(), block.size(), "\\stringfileinfo\\040403b6\\productversion", value, len));
    EXPECT_STREQ(reinterpret_cast<const char*>(value), "1.0.0.0");
    ASSERT_TRUE(VerQueryValue(block.data(), block.size(), "\\", value, len));
    EXPECT_EQ(len, 16u);
}

TEST(VersionBlock, EmptyTextWhenTheFirstTranslationFindsNothing)
{
    // Each change breaks the link from the first translation to a FileVersion text. With 0x0409
    // and 1252 the key would be 040904E4, which the tables lack; the last case also lists the
    // matching pair second, and it must still be ignored.
    struct Case {
        const char* name;
        void (*change)(VersionResource&);
    } cases[] = {
        {"empty translation table", [](VersionResource& r) { r.translations.clear(); }},
        {"no FileVersion key", [](VersionResource& r) { r.stringTables["040403B6"].erase("FileVersion"); }},
        {"table of another language", [](VersionResource& r) { r.translations = {{0x0409, 1252}}; }},
        {"second translation not tried",
         [](VersionResource& r) {
             r.translations = {{0x0409, 1252}, {0x0404, 950}};
         }},
    };
    for (const auto& c : cases) {
        VersionResource r = programResource();
        c.change(r);
        const auto block = EncodeVersionBlock(r);
        EXPECT_EQ(ReadFileVersion(block.data(), block.size()), "") << c.name;
    }
}

TEST(VersionBlock, DamagedBlocksAreRejectedWithoutReadingPastThem)
{
    const auto good = EncodeVersionBlock(programResource());
    // Tries each shorter length, from nothing at all to one byte missing.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Copy into an exact-size buffer so a read past the end is caught by the sanitizer run.
        std::vector<uint8_t> part(good.begin(), good.begin() + long(cut));
        EXPECT_FALSE(IsValidVersionBlock(part.data(), part.size())) << cut;
        EXPECT_EQ(ReadFileVersion(part.data(), part.size()), "") << cut;
    }
    // The length stays right here, so only the changed first byte can cause the rejection.
    auto wrongMagic = good;
    wrongMagic[0] = 'X';
    EXPECT_EQ(ReadFileVersion(wrongMagic.data(), wrongMagic.size()), "");
}

TEST(VersionBlock, SectionIsFoundInAnElfImage)
{
    const auto block = EncodeVersionBlock(programResource());
    const auto img = elfWith(kSectionName, block);
    const auto found = FindVersionSection(img.data(), img.size());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, block);

    EXPECT_FALSE(FindVersionSection(elfWith(".data", block).data(), img.size()).has_value());
    const std::vector<uint8_t> notElf(200, 0x41);
    EXPECT_FALSE(FindVersionSection(notElf.data(), notElf.size()).has_value());
    // The cuts fall inside the identification bytes, one byte short of the 64-byte header, and in
    // the last section header. The last cut leaves the section's data whole, yet the image must
    // still be refused.
    for (size_t cut : {size_t(10), size_t(63), img.size() - 1}) {
        std::vector<uint8_t> part(img.begin(), img.begin() + long(cut));
        EXPECT_FALSE(FindVersionSection(part.data(), part.size()).has_value()) << cut;
    }
}

TEST(VersionBlock, FileCallsReadTheExecutable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString withBlock = dir.filePath("with"), without = dir.filePath("without");
    const auto img = elfWith(kSectionName, EncodeVersionBlock(programResource()));
    const auto plain = elfWith(".text", {1, 2, 3});
    // Each QFile is closed at the end of its pass, so the bytes are on disk before the reads
    // below.
    for (auto [path, bytes] : {std::pair{withBlock, img}, std::pair{without, plain}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    EXPECT_EQ(ReadFileVersion(withBlock), "4.5.0.0");
    EXPECT_EQ(GetFileVersionInfoSize(without), 0u);
    EXPECT_EQ(ReadFileVersion(without), "");
    EXPECT_EQ(ReadFileVersion(dir.filePath("missing")), "");
}
