/*
 * Checks a state block kept as a four-byte length, low byte first, followed by that many bytes.
 * Head builds the length, Read runs ReadStateBlock over an in-memory file, and LongFile claims a
 * huge length without holding the bytes. The cases cover the upper limit on the length, files that
 * end too early, and a block of several megabytes written and read back with a callback.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>

#include "core/ChartState.h"
#include "core/GraphFile.h"

namespace {

// Low byte first: Head(20) is 14 00 00 00.
QByteArray Head(uint32_t n)
{
    QByteArray h;
    for (int shift = 0; shift < 32; shift += 8)
        h.append(char((n >> shift) & 0xFF));
    return h;
}

std::optional<QByteArray> Read(const QByteArray& file)
{
    QByteArray bytes = file;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    return graphfile::ReadStateBlock(in);
}

// A file as long as its length field says (a sparse file costs nothing on the disk) whose
// block bytes cannot be read: counts what is asked for them.
class LongFile : public QIODevice {
public:
    explicit LongFile(uint32_t n) : m_n(n) { open(QIODevice::ReadOnly); }
    // Widened before the addition: in 32 bits, 4 + 0xFFFFFFFF would wrap to 3 and the file would
    // look empty.
    qint64 size() const override { return 4 + qint64(m_n); }
    qint64 blockReads = 0;

protected:
    // A request that starts inside the length gets at most the rest of those four bytes, even if
    // it asks for more. So blockReads counts just the calls that start at the block itself.
    qint64 readData(char* data, qint64 max) override
    {
        if (pos() < 4) {
            const qint64 n = std::min<qint64>(max, 4 - pos());
            for (qint64 i = 0; i < n; ++i)
                data[i] = char((m_n >> (8 * (pos() + i))) & 0xFF);
            return n;
        }
        ++blockReads;
        return -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    uint32_t m_n;
};

}  // namespace

TEST(GraphFile, ALengthBeyondTheLargestChartIsRefusedBeforeTheBlockIsRead)
{
    struct Case {
        uint32_t length;
        graphfile::ReadError error;
    } cases[] = {
        {0xFFFFFFFFu, graphfile::ReadError::TooLarge},
        {uint32_t(chart::kMaxStateBlockBytes + 1), graphfile::ReadError::TooLarge},
        // Within the limit: read, and cut short where the file's bytes end.
        {uint32_t(chart::kMaxStateBlockBytes), graphfile::ReadError::Short},
    };
    for (const Case& c : cases) {
        LongFile file(c.length);
        graphfile::ReadError error = graphfile::ReadError::None;
        EXPECT_FALSE(graphfile::ReadStateBlock(file, {}, &error)) << c.length;
        EXPECT_EQ(error, c.error) << c.length;
        if (c.error == graphfile::ReadError::TooLarge) {
            EXPECT_EQ(file.blockReads, 0) << c.length;
        }
    }
}

TEST(GraphFile, TheLengthNamesTheBlockAndAShortFileIsAReadError)
{
    // The explicit 20 keeps what follows the embedded zero; taken as a C string the block would
    // end after 12 bytes.
    const QByteArray block("state block \x00\xFF bytes", 20);
    struct Case {
        const char* name;
        QByteArray file;
        std::optional<QByteArray> block;
    };
    const Case cases[] = {
        {"empty file", {}, std::nullopt},
        {"three bytes of length", Head(5).left(3), std::nullopt},
        {"whole block", Head(20) + block, block},
        {"empty block", Head(0), QByteArray()},
        {"bytes after the block are not read", Head(8) + block, block.left(8)},
        {"one byte short", Head(21) + block, std::nullopt},
        // Refused before anything is allocated for four gigabytes.
        {"largest length", Head(0xFFFFFFFFu) + block, std::nullopt},
        {"length with the high bit", Head(0x80000014u) + block, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = Read(c.file);
        // Must stop the test on a mismatch, since the expected value is dereferenced below. It
        // also keeps an empty block, which is a value, apart from a failed read.
        ASSERT_EQ(got.has_value(), c.block.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(*got, *c.block) << c.name;
        }
    }
}

TEST(GraphFile, APacedReadAndWriteMoveTheSameBytes)
{
    // The odd size is no multiple of an even piece size, so a last, partial piece is covered too.
    QByteArray block(3 * 1024 * 1024 + 5, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes. The added i >> 12 shifts the pattern by one every 4096
    // bytes (index 0 holds 0, index 4096 holds 1), so pieces swapped or repeated within a megabyte
    // show up.
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(i * 7 + (i >> 12));
    QByteArray file;
    int writePaces = 0;
    {
        QBuffer out(&file);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(graphfile::WriteStateBlock(out, block, [&] { ++writePaces; }));
    }
    EXPECT_EQ(file, Head(uint32_t(block.size())) + block);
    EXPECT_GT(writePaces, 0);

    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    int readPaces = 0;
    EXPECT_EQ(graphfile::ReadStateBlock(in, [&] { ++readPaces; }), block);
    EXPECT_GT(readPaces, 0);

    // A device that takes no more bytes fails the write.
    QByteArray full;
    // Not opened, so it accepts no bytes.
    QBuffer closed(&full);
    EXPECT_FALSE(graphfile::WriteStateBlock(closed, block));
}
