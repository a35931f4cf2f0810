// Command frames, the second framing, the model reply and the live-frame cutter.
#include "core/LiveFrame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace liveframe;

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error; each is cut to one
// byte.
QByteArray Bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

// Eight payload bytes make a frame of ten, with FE nine bytes after EF.
QByteArray Frame(std::initializer_list<int> payload)
{
    QByteArray b = Bytes({0xEF});
    b += Bytes(payload);
    b.append(char(0xFE));
    return b;
}

// Feeds the pieces one after another, cutting after each like the receive handler.
std::vector<Payload> CutPieces(const std::vector<QByteArray>& pieces, QByteArray& buffer, std::vector<size_t>* after = nullptr)
{
    std::vector<Payload> frames;
    for (const QByteArray& piece : pieces) {
        buffer += piece;
        // Repeated until nothing comes out, since one piece can complete several frames.
        // Unfinished bytes stay in the caller's buffer for the next piece, and the tests look at
        // what is left there.
        while (auto p = TakeLiveFrame(buffer))
            frames.push_back(*p);
        // A running total, not the frames of this piece alone: a frame completed by the second
        // piece gives 0, 1.
        if (after)
            after->push_back(frames.size());
    }
    return frames;
}

}  // namespace

TEST(CommandFrame, WrapsLetterAndParameters)
{
    EXPECT_EQ(CommandFrame('A'), Bytes({0xEF, 0x41, 0xFE}));
    EXPECT_EQ(CommandFrame('M'), Bytes({0xEF, 0x4D, 0xFE}));
    EXPECT_EQ(CommandFrame('i', Bytes({3, 0})), Bytes({0xEF, 0x69, 3, 0, 0xFE}));
}

TEST(FramedCommand, SumOfLetterAndParametersWithTopBit)
{
    // EF becomes 02, FE becomes 03, and the check byte goes in just before the 03. For 74 90 10
    // the sum is 0x114, cut to 0x14, and with bit 7 set 0x94. With no letter at all the sum is 0
    // and the check byte 0x80.
    const struct {
        QByteArray frame;
        QByteArray framed;
    } cases[] = {
        {Bytes({0xEF, 0x41, 0xFE}), Bytes({0x02, 0x41, 0xC1, 0x03})},
        // The sum wraps at 8 bits and bit 7 is set whatever it was.
        {Bytes({0xEF, 0x74, 0x90, 0x10, 0xFE}), Bytes({0x02, 0x74, 0x90, 0x10, 0x94, 0x03})},
        {Bytes({0xEF, 0x00, 0xFE}), Bytes({0x02, 0x00, 0x80, 0x03})},
        {Bytes({0xEF, 0xFE}), Bytes({0x02, 0x80, 0x03})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FramedCommand(c.frame), c.framed) << c.frame.toHex().constData();
        EXPECT_EQ(FramedCommand(c.frame).size(), c.frame.size() + 1);
    }
}

TEST(FramedCommand, RefusesFramesItCannotHold)
{
    // A frame needs at least its two end bytes; anything shorter gives an empty result, which is
    // how a refusal is reported.
    EXPECT_TRUE(FramedCommand(QByteArray()).isEmpty());
    EXPECT_TRUE(FramedCommand(Bytes({0xEF})).isEmpty());
    // 129 bytes is the longest frame accepted, growing by the check byte to 130. The bytes are
    // plain x, so the length alone decides here, not the markers.
    EXPECT_EQ(FramedCommand(QByteArray(129, 'x')).size(), 130);
    EXPECT_TRUE(FramedCommand(QByteArray(130, 'x')).isEmpty());
}

TEST(ModelReply, PortSearchAcceptsAnyFiveBytesWith718)
{
    // The three digits must stand together within the first five bytes, at whatever position; EF
    // and FE are not required. In the last case the 8 is the sixth byte, at index 5, and is not
    // looked at.
    const struct {
        QByteArray reply;
        bool found;
    } cases[] = {
        {Bytes({0xEF, '7', '1', '8', 0xFE}), true},
        {QByteArray("718xy"), true},
        {QByteArray("xy718"), true},
        {QByteArray("71 8x"), false},
        {Bytes({0xEF, '7', '1', '9', 0xFE}), false},
        {QByteArray("xyz71") + "8", false},  // the "718" lies beyond the five bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelReplyFound(c.reply), c.found) << c.reply.toHex().constData();
}

TEST(LiveFrameCutter, CutsFramesOutOfTheReceivedBytes)
{
    const QByteArray f1 = Frame({1, 2, 3, 4, 5, 6, 7, 8});
    const QByteArray f2 = Frame({9, 10, 11, 12, 13, 14, 15, 16});
    const Payload p1{1, 2, 3, 4, 5, 6, 7, 8};
    const Payload p2{9, 10, 11, 12, 13, 14, 15, 16};
    // What decides is an EF with an FE exactly nine bytes later; the payload between them may hold
    // either value. In the case with an EF inside a broken frame, the EF at index 0 finds 7 at
    // index 9 and is dropped, then the EF at index 2 finds FE at index 11. Fewer than ten bytes
    // cannot hold a frame, so they wait, even without an EF.
    const struct {
        const char* name;
        std::vector<QByteArray> pieces;
        std::vector<Payload> frames;
        std::vector<size_t> framesAfterEachPiece;
        QByteArray left;
    } cases[] = {
        {"one frame in one event", {f1}, {p1}, {1}, {}},
        {"leading bytes dropped", {Bytes({0x12, 0x34}) + f1}, {p1}, {1}, {}},
        {"frame split 4 + 6", {f1.left(4), f1.mid(4)}, {p1}, {0, 1}, {}},
        {"two frames in one event", {f1 + f2}, {p1, p2}, {2}, {}},
        {"tail of a next frame waits", {f1 + f2.left(5)}, {p1}, {1}, f2.left(5)},
        {"ten bytes without EF emptied", {QByteArray(10, 'x')}, {}, {0}, {}},
        {"nine bytes without EF stay", {QByteArray(9, 'x')}, {}, {0}, QByteArray(9, 'x')},
        {"zeros, EF and FE inside the payload", {Frame({0, 0xEF, 0xFE, 0, 0xEF, 0xFE, 0, 0})},
         {Payload{0, 0xEF, 0xFE, 0, 0xEF, 0xFE, 0, 0}}, {1}, {}},
        // An EF without FE nine bytes later is dropped alone; the EF inside it starts
        // the next candidate, which here is a whole frame.
        {"broken frame, next EF inside it", {Bytes({0xEF, 0x55, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFE})},
         {Payload{1, 2, 3, 4, 5, 6, 7, 8}}, {1}, {}},
        {"broken frame then good frame", {Bytes({0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 9}) + f2}, {p2}, {1}, {}},
    };
    for (const auto& c : cases) {
        QByteArray buffer;
        std::vector<size_t> after;
        const auto frames = CutPieces(c.pieces, buffer, &after);
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(after, c.framesAfterEachPiece) << c.name;
        EXPECT_EQ(buffer, c.left) << c.name;
    }
}

TEST(LiveFrameCutter, SameFramesWhateverTheEventsCutTheStreamInto)
{
    // Each real frame follows bytes that could mislead the cutter. The stray EF at index 1 has 8
    // nine bytes later, so the frame starting at index 2 must still be found. The second frame
    // comes after two more stray EFs and carries both markers in its payload, and the third
    // follows twelve bytes without an EF.
    QByteArray stream = Bytes({0x01, 0xEF}) + Frame({1, 2, 3, 4, 5, 6, 7, 8}) + Bytes({0xEF, 0xEF, 0xFE}) +
                        Frame({0xEF, 0xFE, 0, 0, 0, 0, 0, 0xEF}) + QByteArray(12, 'z') + Frame({8, 7, 6, 5, 4, 3, 2, 1});
    QByteArray whole = stream;
    std::vector<Payload> reference;
    // The whole stream cut at once is the reference for every way of splitting it.
    while (auto p = TakeLiveFrame(whole))
        reference.push_back(*p);
    // Checked first: if the reference itself lost a frame, equal results below would prove
    // nothing.
    ASSERT_EQ(reference.size(), 3u);
    // Pieces shorter than, equal to and longer than a ten-byte frame, so that the splits fall at
    // many different places in the frames.
    for (int step = 1; step <= 13; ++step) {
        std::vector<QByteArray> pieces;
        for (qsizetype i = 0; i < stream.size(); i += step)
            pieces.push_back(stream.mid(i, step));
        QByteArray buffer;
        EXPECT_EQ(CutPieces(pieces, buffer), reference) << "pieces of " << step;
    }
}
