#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "ImageBuilder.h"
#include "core/DataSetStore.h"
#include "core/DumpTransfer.h"

namespace {

std::vector<uint8_t> Packet(const std::vector<uint8_t>& image, size_t block, bool goodSum = true) {
    std::vector<uint8_t> p(67, 0);
    p[0] = 0xAA;
    for (size_t i = 0; i < 64; ++i) p[1 + i] = block * 64 + i < image.size() ? image[block * 64 + i] : 0;
    p[65] = uint8_t(DumpPacketSum(std::span(p).subspan(1, 64)) + (goodSum ? 0 : 1));
    p[66] = 0x55;
    return p;
}

// Drives a transfer like the port loop does, with a clock the test moves.
struct Line {
    explicit Line(DumpTransferRules rules = {}, uint32_t start = 1000) : now(start), t(rules, start) {}

    // Offers bytes as waiting on the line; returns the reply sent, if any.
    char Offer(const std::vector<uint8_t>& bytes, uint32_t afterMs = 10) {
        now += afterMs;
        if (t.Poll(int(bytes.size()), now) != DumpTransfer::Action::Read) return 0;
        const DumpTransfer::Outcome o = t.Take(bytes, now);
        replies += o.reply;
        if (o.directoryComplete) directoryAt = t.Received();
        return o.reply;
    }
    DumpTransfer::Action IdleUntil(uint32_t ms) {
        now = ms;
        return t.Poll(0, now);
    }
    uint32_t now;
    DumpTransfer t;
    std::string replies;
    int directoryAt = -1;
};

std::vector<uint8_t> ThreeSetImage() {
    return testimage::Build({{.points = 40}, {.points = 60}, {.points = 70}});  // ends at 1000
}

}  // namespace

TEST(DumpTransfer, CleanTransferKeepsEveryBlockAndEndsAfterThreeSilentSeconds) {
    const auto img = ThreeSetImage();
    ASSERT_EQ(img.size(), 1000u);
    Line line;
    for (size_t b = 0; b < 16; ++b) EXPECT_EQ(line.Offer(Packet(img, b)), 'y') << b;

    EXPECT_EQ(line.directoryAt, 256);
    EXPECT_EQ(line.t.DirectorySetCount(), 3);
    EXPECT_EQ(line.t.ExpectedSize(), 1024);
    EXPECT_FALSE(line.t.Short());
    EXPECT_EQ(std::vector<uint8_t>(line.t.Kept().begin(), line.t.Kept().begin() + 1000), img);

    const uint32_t last = line.now;
    EXPECT_EQ(line.IdleUntil(last + 2999), DumpTransfer::Action::Wait);
    EXPECT_EQ(line.IdleUntil(last + 3000), DumpTransfer::Action::Ended);
    EXPECT_EQ(line.t.EndReason(), DumpTransfer::End::Silence);
}

TEST(DumpTransfer, RefusedPacketIsTakenAgainAndTheImageMatchesACleanOne) {
    const auto img = ThreeSetImage();
    Line line;
    for (size_t b = 0; b < 16; ++b) {
        if (b == 2 || b == 9) {
            EXPECT_EQ(line.Offer(Packet(img, b, false)), 'n');
        }
        EXPECT_EQ(line.Offer(Packet(img, b)), 'y');
    }
    EXPECT_EQ(line.t.Refused(), 2);
    EXPECT_EQ(line.t.Received(), 1024);
    EXPECT_EQ(std::vector<uint8_t>(line.t.Kept().begin(), line.t.Kept().begin() + 1000), img);
    EXPECT_FALSE(line.t.Short());
}

TEST(DumpTransfer, ExtraBytesAfterAPacketAreDroppedAndMoreThanExpectedIsKept) {
    const auto img = ThreeSetImage();
    Line line;
    for (size_t b = 0; b < 20; ++b) {
        auto p = Packet(img, b);
        if (b == 1) p.insert(p.end(), {1, 2, 3});
        EXPECT_EQ(line.Offer(p), 'y');
    }
    EXPECT_EQ(line.t.Received(), 20 * 64);
    EXPECT_EQ(line.t.ExpectedSize(), 1024);
    EXPECT_FALSE(line.t.Short());
}

TEST(DumpTransfer, ALoggerThatNeverStopsSendingEndsAtTheLargestImageADirectoryDescribes) {
    // The largest expected size: a last entry ending at 0xFFFFFF.
    std::vector<uint8_t> dir(DumpTransfer::DirectoryBytes, 0);
    for (int i = 0; i < 3; ++i) dir[16 + 12 + i] = 0xFF;
    ASSERT_EQ(ExpectedImageSize(dir), DumpTransfer::MaxImageBytes);
    ASSERT_EQ(DumpTransfer::MaxImageBytes, 1 << 24);

    for (const auto& image : {ThreeSetImage(), dir}) {
        Line line;
        auto p = Packet(image, 0);
        const int packets = DumpTransfer::MaxImageBytes / DumpTransfer::DataSize;
        for (int b = 0; b < packets; ++b) {
            if (b < 4) p = Packet(image, size_t(b));
            line.now += 1;
            ASSERT_EQ(line.t.Poll(DumpTransfer::PacketSize, line.now), DumpTransfer::Action::Read) << b;
            ASSERT_EQ(line.t.Take(p, line.now).reply, 'y') << b;
        }
        EXPECT_EQ(line.t.Poll(DumpTransfer::PacketSize, line.now + 1), DumpTransfer::Action::Ended);
        EXPECT_EQ(line.t.EndReason(), DumpTransfer::End::Full);
        EXPECT_EQ(line.t.Received(), DumpTransfer::MaxImageBytes);
        EXPECT_FALSE(line.t.Short());
        // A packet offered anyway is neither kept nor answered.
        EXPECT_EQ(line.t.Take(p, line.now + 2).reply, 0);
        EXPECT_EQ(line.t.Received(), DumpTransfer::MaxImageBytes);
    }
}

TEST(DumpTransfer, PartialPacketIsDroppedOnlyAfterOneAndAHalfSeconds) {
    const auto img = ThreeSetImage();
    Line line;
    EXPECT_EQ(line.Offer(Packet(img, 0)), 'y');
    const uint32_t last = line.now;
    const std::vector<uint8_t> part(30, 0x11);
    EXPECT_EQ(line.t.Poll(30, last + 1500), DumpTransfer::Action::Wait);
    EXPECT_EQ(line.t.MillisecondsToDeadline(30, last + 1000), 501u);
    EXPECT_EQ(line.t.Poll(30, last + 1501), DumpTransfer::Action::Read);
    const auto o = line.t.Take(part, last + 1501);
    EXPECT_EQ(o.reply, 'n');
    EXPECT_TRUE(o.partial);
    EXPECT_EQ(line.t.Refused(), 1);
    EXPECT_EQ(line.t.Received(), 64);
    // Dropping it counts as activity: the silence limit starts again.
    EXPECT_EQ(line.t.Poll(0, last + 1501 + 2999), DumpTransfer::Action::Wait);
    EXPECT_EQ(line.t.MillisecondsToDeadline(0, last + 1501 + 2000), 1000u);
}

TEST(DumpTransfer, TwentyRefusalsAreToleratedTheTwentyFirstEndsIt) {
    const auto img = ThreeSetImage();
    for (int refusals : {20, 21}) {
        Line line;
        for (int i = 0; i < refusals; ++i) EXPECT_EQ(line.Offer(Packet(img, 0, false)), 'n');
        line.now += 10;
        const auto a = line.t.Poll(67, line.now);
        if (refusals == 20) {
            EXPECT_EQ(a, DumpTransfer::Action::Read);
        } else {
            EXPECT_EQ(a, DumpTransfer::Action::Ended);
            EXPECT_EQ(line.t.EndReason(), DumpTransfer::End::TooManyRefused);
            EXPECT_TRUE(line.t.Short());
        }
    }
}

TEST(DumpTransfer, EndingBeforeTheDirectoryOrShortOfTheExpectedSizeIsShort) {
    const auto img = ThreeSetImage();
    Line early;
    for (size_t b = 0; b < 3; ++b) early.Offer(Packet(img, b));
    early.IdleUntil(early.now + 3000);
    EXPECT_TRUE(early.t.Short());
    EXPECT_FALSE(early.t.ExpectedSize());
    EXPECT_FALSE(early.t.DirectorySetCount());

    Line cut;
    for (size_t b = 0; b < 15; ++b) cut.Offer(Packet(img, b));
    cut.IdleUntil(cut.now + 3000);
    EXPECT_TRUE(cut.t.Short());

    // An empty directory expects nothing more.
    const auto empty = testimage::Build({}, 320);
    Line none;
    for (size_t b = 0; b < 4; ++b) none.Offer(Packet(empty, b));
    EXPECT_EQ(none.t.DirectorySetCount(), 0);
    EXPECT_EQ(none.t.ExpectedSize(), 0);
    EXPECT_FALSE(none.t.Short());
}

TEST(DumpTransfer, DirectoryFetchStopsAtItsSizeAndReadsNoDirectory) {
    const auto img = ThreeSetImage();
    Line line({.readsDirectory = false, .stopAfterBytes = 320});
    for (size_t b = 0; b < 5; ++b) EXPECT_EQ(line.Offer(Packet(img, b)), 'y');
    EXPECT_EQ(line.t.Poll(67, line.now), DumpTransfer::Action::Ended);
    EXPECT_EQ(line.t.EndReason(), DumpTransfer::End::Complete);
    EXPECT_EQ(line.t.Received(), 320);
    EXPECT_EQ(line.directoryAt, -1);
    EXPECT_FALSE(line.t.ExpectedSize());
}

TEST(DumpTransfer, TimesRunOnAcrossAWrapOfTheTick) {
    const auto img = ThreeSetImage();
    Line line({}, 0xFFFFF800u);
    for (size_t b = 0; b < 16; ++b) line.Offer(Packet(img, b), 200);  // crosses zero on the way
    EXPECT_LT(line.now, 0xFFFFF800u);
    EXPECT_EQ(line.IdleUntil(line.now + 2000), DumpTransfer::Action::Wait);
    EXPECT_EQ(line.IdleUntil(line.now + 1000), DumpTransfer::Action::Ended);
    EXPECT_EQ(line.t.Received(), 1024);
}

namespace {

// A line on a clock the test owns: packets arrive at set times, every wait moves the clock
// on, and each call the transfer makes is written down in order.
struct FakeLine {
    struct Arrival {
        uint32_t at;
        std::vector<uint8_t> bytes;
    };
    uint32_t now = 5000;
    std::vector<Arrival> arrivals;       // in time order
    std::vector<uint8_t> onLine;         // arrived, not yet read
    std::string calls;                   // 'E' events, 'y'/'n' replies
    std::vector<std::pair<char, uint32_t>> log;  // the same with their moments
    std::vector<uint32_t> eventTimes;
    // What the logger sends once it hears a reply: the next arrival after the delay.
    std::function<void(char reply, FakeLine&)> logger;
    // Runs inside each turn of the windows (a dialog the user opens there moves the clock).
    std::function<void(FakeLine&)> inEvents;

    void Arrive() {
        while (!arrivals.empty() && arrivals.front().at <= now) {
            onLine.insert(onLine.end(), arrivals.front().bytes.begin(), arrivals.front().bytes.end());
            arrivals.erase(arrivals.begin());
        }
    }
    DumpTransferLine Line(bool eventsPerPacket) {
        DumpTransferLine l;
        l.pending = [this] {
            Arrive();
            return int(onLine.size());
        };
        l.read = [this](uint8_t* into, int count) {
            const int n = std::min(count, int(onLine.size()));
            std::copy_n(onLine.begin(), n, into);
            onLine.erase(onLine.begin(), onLine.begin() + n);
            return n;
        };
        l.send = [this](char r) {
            calls += r;
            log.emplace_back(r, now);
            if (logger) logger(r, *this);
        };
        l.waitForInput = [this](uint32_t ms) {
            const uint32_t until = now + ms;
            now = arrivals.empty() ? until : std::min(until, std::max(now, arrivals.front().at));
        };
        l.processEvents = [this] {
            calls += 'E';
            log.emplace_back('E', now);
            eventTimes.push_back(now);
            if (inEvents) inEvents(*this);
        };
        l.now = [this] { return now; };
        l.eventsPerPacket = eventsPerPacket;
        return l;
    }
    uint32_t LongestEventGap(uint32_t from, uint32_t to) const {
        uint32_t longest = 0, last = from;
        for (uint32_t t : eventTimes) longest = std::max(longest, t - last), last = t;
        return std::max(longest, to - last);
    }
};

}  // namespace

// The download lets events through once per packet: after the 'y' of an accepted packet, but
// before the 'n' of a refused or partial one. Waits let events through as well, but a wait's
// events come before the clock moves on to the packet; those of the packet come with it.
TEST(DumpTransferRun, TheDownloadLetsEventsThroughAfterAYesAndBeforeANo) {
    const auto img = ThreeSetImage();
    const struct {
        const char* name;
        std::vector<uint8_t> packet;
        bool eventsBefore;  // at the moment of the reply
    } cases[] = {
        {"accepted", Packet(img, 0), false},
        {"refused", Packet(img, 0, false), true},
        {"partial", std::vector<uint8_t>(30, 0x11), true},
    };
    for (const auto& c : cases) {
        FakeLine fake;
        fake.arrivals = {{fake.now + 100, c.packet}};
        DumpTransfer t({}, fake.now);
        RunDumpTransfer(t, fake.Line(true));
        const auto reply = std::find_if(fake.log.begin(), fake.log.end(), [](auto& e) { return e.first != 'E'; });
        ASSERT_TRUE(reply != fake.log.end() && reply != fake.log.begin()) << c.name;
        const bool sameMomentEvents = (reply - 1)->first == 'E' && (reply - 1)->second == reply->second;
        EXPECT_EQ(sameMomentEvents, c.eventsBefore) << c.name << ": " << fake.calls;
    }
}

// Waiting on a slow or silent line lets events through at least every 51 ms, and the limits
// of the transfer stay as they were: a bad packet every 2.9 s ends the transfer at the 21st
// refusal, a silent line after 3 s.
TEST(DumpTransferRun, WaitsLetEventsThroughWithoutChangingTheLimits) {
    const auto img = ThreeSetImage();
    for (const bool download : {true, false}) {
        SCOPED_TRACE(download ? "download" : "directory fetch");
        FakeLine fake;
        const uint32_t start = fake.now;
        fake.arrivals = {{start + 2900, Packet(img, 0, false)}};
        fake.logger = [&img](char, FakeLine& line) { line.arrivals.push_back({line.now + 2900, Packet(img, 0, false)}); };
        DumpTransferRules rules;
        if (!download) rules = {.readsDirectory = false, .stopAfterBytes = 320};
        DumpTransfer t(rules, start);
        RunDumpTransfer(t, fake.Line(download));
        EXPECT_EQ(t.EndReason(), DumpTransfer::End::TooManyRefused);
        EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), 'n'), 21);
        EXPECT_EQ(fake.now - start, 21u * 2900u);
        EXPECT_LE(fake.LongestEventGap(start, fake.now), DumpTransferEventIntervalMs + 1);

        FakeLine silent;
        DumpTransfer quiet(rules, silent.now);
        RunDumpTransfer(quiet, silent.Line(download));
        EXPECT_EQ(quiet.EndReason(), DumpTransfer::End::Silence);
        EXPECT_GE(silent.now - 5000, DumpTransfer::SilenceMs);
        EXPECT_LE(silent.now - 5000, DumpTransfer::SilenceMs + 1);
        EXPECT_LE(silent.LongestEventGap(5000, silent.now), DumpTransferEventIntervalMs + 1);
    }
}

// A dialog opened while the download lets the windows run holds the loop for as long as it is
// open. The logger meanwhile waits with its next packet: the time in the dialog is not its
// silence, wherever the dialog was opened; a logger that really falls silent after it still
// ends the transfer 3 s later.
TEST(DumpTransferRun, TimeInADialogOpenedDuringTheDownloadIsNotSilence) {
    const auto img = ThreeSetImage();
    const auto yeses = [](const FakeLine& l) { return int(std::count(l.calls.begin(), l.calls.end(), 'y')); };
    const struct {
        const char* name;
        int afterYes;    // the dialog opens once this many packets were accepted
        bool inAWait;    // in a wait's turn, else in the turn right after the 'y'
        int blocksSent;  // the logger's memory, in packets
    } cases[] = {
        {"after a yes", 5, false, 16},
        {"while waiting for the next packet", 9, true, 16},
        {"after the directory", 4, false, 16},
        {"after the last packet", 16, true, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLine fake;
        fake.arrivals = {{fake.now + 20, Packet(img, 0)}};
        fake.logger = [&](char reply, FakeLine& line) {
            const int next = yeses(line);
            if (reply == 'y' && next < c.blocksSent) line.arrivals.push_back({line.now + 20, Packet(img, size_t(next))});
        };
        bool opened = false;
        uint32_t closedAt = 0;
        fake.inEvents = [&](FakeLine& line) {
            const bool afterYes = line.calls.size() >= 2 && line.calls[line.calls.size() - 2] == 'y';
            if (opened || yeses(line) != c.afterYes || afterYes == c.inAWait) return;
            opened = true;
            line.now += 5000;
            closedAt = line.now;
        };
        DumpTransfer t({}, fake.now);
        RunDumpTransfer(t, fake.Line(true));
        ASSERT_TRUE(opened);
        EXPECT_EQ(t.Received(), 16 * 64);
        EXPECT_FALSE(t.Short());
        EXPECT_EQ(yeses(fake), 16);
        EXPECT_EQ(t.EndReason(), DumpTransfer::End::Silence);
        EXPECT_GE(fake.now - closedAt, DumpTransfer::SilenceMs);
    }
}
