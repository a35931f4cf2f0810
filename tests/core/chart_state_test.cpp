// The chart state block: everything survives a write and a read; damaged or foreign blocks
// are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/ChartState.h"

namespace {
chart::ChartState Sample()
{
    chart::ChartState s;
    s.Reshape(2, 5);
    for (int i = 0; i < 5; ++i) {
        s.x[size_t(i)] = s.x[size_t(5 + i)] = 46000.0 + i / 1440.0;
        s.y[size_t(i)] = 50.0f + float(i);
        s.y[size_t(5 + i)] = i == 2 ? 9999.0f : 20.0f + float(i);
    }
    s.mainTitle = QStringLiteral("Räume");
    s.subsetLabels = {QStringLiteral("Humidity"), QStringLiteral("Temperature")};
    s.subsetColors = {chart::PEargb(255, 255, 0, 0), chart::PEargb(255, 0, 0, 255)};
    s.yAxes = {chart::AxisScale{chart::sgManualMinAndMax, -20, 100, {}}, chart::AxisScale{}};
    s.multiAxesSubsets = {1, 1};
    s.multiAxesProportions = {0.25, 0.25};
    s.vertLines = {chart::VertLine{46000.001, 0, chart::PEargb(255, 0, 0, 0), QStringLiteral("12:00 H:50.0")},
                   chart::VertLine{46000.002, 5, chart::PEargb(255, 0, 0, 255), QStringLiteral("A")}};
    s.graphAnnotations.resize(5);
    s.graphAnnotations[4] = chart::GraphAnnotation{46000.003, 55.5, chart::gaCross, chart::PEargb(255, 0, 0, 0), {}};
    s.allowZooming = 3;
    s.gridStyle = 2;
    return s;
}

std::span<const uint8_t> Bytes(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

// Re-seals a block whose body was changed, so the reader has to judge the fields themselves.
QByteArray Reseal(QByteArray b)
{
    b.chop(4);
    const uint32_t crc = chart::Crc32(Bytes(b));
    b.append(reinterpret_cast<const char*>(&crc), 4);
    return b;
}
}  // namespace

TEST(ChartStateBlock, RoundTripKeepsEverything)
{
    const chart::ChartState s = Sample();
    const QByteArray block = chart::WriteChartState(s);
    const auto read = chart::ReadChartState(block);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, s);
    EXPECT_EQ(chart::WriteChartState(*read), block);
    // An empty chart too.
    chart::ChartState empty;
    empty.Reshape(0, 0);
    EXPECT_EQ(chart::ReadChartState(chart::WriteChartState(empty)).value(), empty);
}

TEST(ChartStateBlock, RefusesDamagedForeignAndInconsistentBlocks)
{
    const QByteArray good = chart::WriteChartState(Sample());
    std::vector<std::pair<const char*, QByteArray>> bad;
    bad.emplace_back("empty", QByteArray());
    bad.emplace_back("truncated", good.left(good.size() - 1));
    bad.emplace_back("header only", good.left(16));
    QByteArray flipped = good;
    flipped[40] = char(flipped[40] ^ 1);
    bad.emplace_back("bit flip", flipped);
    QByteArray magic = good;
    magic[0] = 'X';
    bad.emplace_back("foreign magic", Reseal(magic));
    QByteArray version = good;
    version[4] = 99;
    bad.emplace_back("newer version", Reseal(version));
    QByteArray count = good;
    count[8] = char(count[8] + 1);
    bad.emplace_back("more fields than present", Reseal(count));
    // The first field is the subset count (tag 1): claim 3 subsets for the cells of 2.
    QByteArray subsets = good;
    ASSERT_EQ(subsets[12], 1);
    subsets[19] = 3;
    bad.emplace_back("cells do not match the shape", Reseal(subsets));
    QByteArray length = good;
    length[15] = 9;   // the subset field's payload length
    bad.emplace_back("field length beyond the block", Reseal(length));
    for (const auto& [name, block] : bad)
        EXPECT_FALSE(chart::ReadChartState(block).has_value()) << name;
}

TEST(ChartState, ReshapeKeepsCellsAndFillsNewOnesWithNull)
{
    chart::ChartState s = Sample();
    s.Reshape(2, 7);
    EXPECT_EQ(s.Y(0, 4), 54.0f);
    EXPECT_EQ(s.Y(1, 4), 24.0f);
    EXPECT_EQ(s.Y(1, 6), 9999.0f);
    s.Reshape(1, 3);
    EXPECT_EQ(s.y.size(), 3u);
    EXPECT_EQ(s.Y(0, 2), 52.0f);
    s.Reshape(-5, -1);
    EXPECT_EQ(s.subsets, 0);
    EXPECT_EQ(s.points, 0);
}

TEST(ChartStateBlock, Crc32IsTheStandardChecksumAcrossRoundsAndSteps)
{
    // The standard check value, and lengths around the eight-byte rounds and the pace steps
    // against the plain byte-at-a-time definition.
    const QByteArray check("123456789");
    EXPECT_EQ(chart::Crc32(Bytes(check)), 0xCBF43926u);
    EXPECT_EQ(chart::Crc32({}), 0u);
    const auto plain = [](std::span<const uint8_t> bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return crc ^ 0xFFFFFFFFu;
    };
    std::vector<uint8_t> bytes(2 * chart::PaceBytes + 13);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 131 + (i >> 9));
    for (size_t n : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(63), chart::PaceBytes - 1, chart::PaceBytes,
                     chart::PaceBytes + 1, bytes.size()}) {
        const std::span<const uint8_t> part(bytes.data(), n);
        int paces = 0;
        EXPECT_EQ(chart::Crc32(part, [&] { ++paces; }), plain(part)) << n;
        EXPECT_EQ(paces, int((n - 1) / chart::PaceBytes)) << n;
    }
}

TEST(ChartStateBlock, APacedWriteAndReadGiveTheSameBlockAndState)
{
    // Cells enough for many steps, in an odd count so the steps do not come out even.
    chart::ChartState s = Sample();
    s.Reshape(2, 100003);
    for (size_t i = 0; i < s.x.size(); ++i) {
        s.x[i] = 46000.0 + double(i) / 8640.0;
        s.y[i] = float(i % 977) * 0.1f;
    }
    const QByteArray plain = chart::WriteChartState(s);
    int writePaces = 0;
    const QByteArray paced = chart::WriteChartState(s, [&] { ++writePaces; });
    EXPECT_EQ(paced, plain);
    // Copying and checking each take a step per PaceBytes.
    const int steps = int(plain.size() / qsizetype(chart::PaceBytes));
    EXPECT_GE(writePaces, steps);

    int readPaces = 0;
    const auto read = chart::ReadChartState(paced, [&] { ++readPaces; });
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, s);
    EXPECT_GE(readPaces, steps);

    // A pace that gives up (its chart was closed) ends the reading with its exception.
    int left = 3;
    EXPECT_THROW(chart::ReadChartState(paced, [&] {
                     if (--left == 0)
                         throw std::runtime_error("closed");
                 }),
                 std::runtime_error);

    // A block read from bytes at an odd address (a file's bytes after its length field).
    QByteArray shifted = QByteArray(1, '\0') + paced;
    const auto odd = chart::ReadChartState(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(shifted.constData()) + 1, size_t(paced.size())),
        [] {});
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(*odd, s);
}

namespace {
// Three subsets of four points; in the second variant the third subset's X differs.
chart::ChartState ThreeSubsets(bool ownX)
{
    chart::ChartState s;
    s.Reshape(3, 4);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) {
            s.x[size_t(k * 4 + i)] = 46000.0 + i / 1440.0 + (ownX && k == 2 ? 0.5 : 0.0);
            s.y[size_t(k * 4 + i)] = float(10 * k + i);
        }
    s.mainTitle = QStringLiteral("Räume");
    s.multiAxesSubsets = {2, 1};
    return s;
}

uint32_t BodyCrc(const QByteArray& block) { return chart::Crc32(Bytes(block).first(size_t(block.size()) - 4)); }
}  // namespace

TEST(ChartStateSharedX, TheBlockIsTheSameByteForByteWhetherXIsSharedOrNot)
{
    // Size and checksum of the blocks graph files have always carried for these charts.
    struct Case {
        bool ownX;
        qsizetype size;
        uint32_t crc;
    };
    for (const Case c : {Case{false, 881, 0x0d8fcfa5u}, Case{true, 881, 0x6ead88fau}}) {
        chart::ChartState s = ThreeSubsets(c.ownX);
        const QByteArray full = chart::WriteChartState(s);
        EXPECT_EQ(full.size(), c.size) << c.ownX;
        EXPECT_EQ(BodyCrc(full), c.crc) << c.ownX;
        EXPECT_EQ(s.ShareX(), !c.ownX);
        EXPECT_EQ(s.xShared, !c.ownX);
        EXPECT_EQ(chart::WriteChartState(s), full) << c.ownX;
        EXPECT_EQ(s, ThreeSubsets(c.ownX));
        // Read back, the X is kept once where it can be, and writes the same block again.
        const auto read = chart::ReadChartState(full);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->xShared, !c.ownX);
        EXPECT_EQ(read->x.size(), c.ownX ? 12u : 4u);
        EXPECT_EQ(*read, ThreeSubsets(c.ownX));
        EXPECT_EQ(chart::WriteChartState(*read), full);
    }
}

TEST(ChartStateSharedX, ASubsetsOwnXLeavesTheOthersAsTheyWere)
{
    chart::ChartState s = ThreeSubsets(false);
    ASSERT_TRUE(s.ShareX());
    // The same value keeps the row shared; another splits it, and only subset 1 changes.
    s.SetX(1, 2, s.X(0, 2));
    EXPECT_TRUE(s.xShared);
    s.SetX(1, 2, 47000.0);
    EXPECT_FALSE(s.xShared);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.X(k, i), k == 1 && i == 2 ? 47000.0 : 46000.0 + i / 1440.0) << k << " " << i;
    // Every subset at once, then equal again: shared once more.
    s.SetX(-1, 2, 46000.0 + 2 / 1440.0);
    EXPECT_TRUE(s.ShareX());
    EXPECT_EQ(s, ThreeSubsets(false));

    // 0.0 over -0.0 compares equal but is another value: subset 0 keeps its -0.0.
    chart::ChartState z;
    z.Reshape(2, 2);
    z.SetX(-1, 0, -0.0);
    ASSERT_TRUE(z.ShareX());
    z.SetX(1, 0, 0.0);
    EXPECT_TRUE(std::signbit(z.X(0, 0)));
    EXPECT_FALSE(std::signbit(z.X(1, 0)));
}

// A chart of subsets without points (a block may say so) shares its empty X without touching
// memory it does not have; the sanitizer run catches a compare of no bytes at no address.
TEST(ChartStateSharedX, SubsetsWithoutPointsShareTheirEmptyX)
{
    chart::ChartState s;
    s.Reshape(3, 0);
    EXPECT_TRUE(s.ShareX());
    s.Reshape(3, 2);
    EXPECT_EQ(s.X(2, 1), 0.0);
}

TEST(ChartStateSharedX, ReshapeGivesNewCellsXZeroWhetherXIsSharedOrNot)
{
    for (const bool zeros : {false, true}) {
        chart::ChartState shared = ThreeSubsets(false);
        if (zeros)
            shared.FillX(0.0);
        chart::ChartState full = shared;
        ASSERT_TRUE(shared.ShareX());
        for (const auto& [subsets, points] : {std::pair{5, 6}, std::pair{2, 3}, std::pair{0, 2}, std::pair{4, 4}}) {
            shared.Reshape(subsets, points);
            full.Reshape(subsets, points);
            EXPECT_EQ(shared, full) << zeros << " " << subsets << "x" << points;
            EXPECT_EQ(chart::WriteChartState(shared), chart::WriteChartState(full));
        }
        // Rows of zeros stay shared; subsets added to other X take a row each.
        EXPECT_EQ(shared.xShared, zeros);
    }
}

// A block of a chart's leading points is the block of a chart cut to them: each subset keeps
// its own first cells (not the first cells of the whole array), however its X is kept.
TEST(ChartStateBlock, ABlockOfTheLeadingPointsHoldsEachSubsetsFirstCells)
{
    struct Source {
        const char* what;
        chart::ChartState state;
    };
    chart::ChartState sharedX = ThreeSubsets(false);
    ASSERT_TRUE(sharedX.ShareX());
    const Source sources[] = {{"two subsets", Sample()}, {"own X", ThreeSubsets(true)}, {"shared X", sharedX}};
    for (const Source& src : sources) {
        const chart::ChartState& s = src.state;
        const QByteArray whole = chart::WriteChartState(s);
        for (const int32_t keep : {0, 1, 2, s.points - 1, s.points, s.points + 3, -1}) {
            SCOPED_TRACE(std::string(src.what) + " keeping " + std::to_string(keep));
            const QByteArray block = chart::WriteChartState(s, {}, keep);
            if (keep < 0 || keep >= s.points) {
                EXPECT_EQ(block, whole);
                continue;
            }
            chart::ChartState cut = s;
            cut.Reshape(s.subsets, keep);
            const auto read = chart::ReadChartState(block);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->points, keep);
            EXPECT_EQ(*read, cut);
            for (int k = 0; k < s.subsets; ++k)
                for (int i = 0; i < keep; ++i) {
                    EXPECT_EQ(read->X(k, i), s.X(k, i)) << k << " " << i;
                    EXPECT_EQ(read->Y(k, i), s.Y(k, i)) << k << " " << i;
                }
            EXPECT_EQ(chart::WriteChartState(*read), block);
        }
    }
}
