#include <gtest/gtest.h>

#include <QBuffer>

#include "core/GraphFile.h"

namespace {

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

}  // namespace

TEST(GraphFile, TheLengthNamesTheBlockAndAShortFileIsAReadError)
{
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
        ASSERT_EQ(got.has_value(), c.block.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(*got, *c.block) << c.name;
        }
    }
}

TEST(GraphFile, APacedReadAndWriteMoveTheSameBytes)
{
    QByteArray block(3 * 1024 * 1024 + 5, Qt::Uninitialized);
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
    QBuffer closed(&full);
    EXPECT_FALSE(graphfile::WriteStateBlock(closed, block));
}
