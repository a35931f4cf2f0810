// Every exchange except the memory dump, from the PC's end of the pseudo-terminal.
#include "MemoryImageBuilder.h"
#include "PcLine.h"

#include <chrono>
#include <functional>

using namespace simtest;
using loggersim::Simulator;

namespace {

// Checks the logger's short exchanges from a table: a case prepares the simulator, sends bytes,
// states the whole reply and then looks at the state left behind. One parameterized test walks
// each case through these steps in that order, because the reply depends on the prepared state and
// the check on the handled command. Separate tests cover what a fixed reply cannot express: the
// running clock, parameters that look like frame bytes, and the log of received frames.
struct ExchangeCase {
    const char* name;
    std::function<void(Simulator&)> prepare;
    QByteArray sent;
    QByteArray expected;                     // the whole reply; empty = silence
    std::function<void(Simulator&)> check;   // the state afterwards
};

// Fills prepare and check where a case needs neither. Both are called unconditionally, and an
// empty std::function would throw.
void nothing(Simulator&) {}

loggersim::LiveState negativeFahrenheitRecording()
{
    loggersim::LiveState s;
    // Temperatures are in tenths of a degree: -52 is -5.2 °F. A negative value also tests the sign
    // in the two-byte number.
    s.temperature = -52;
    s.humidity = 5;
    s.batteryBars = 3;
    s.memoryBars = 8;
    s.celsiusLit = false;
    s.fahrenheitLit = true;
    s.recording = true;
    return s;
}

QByteArray memoryWithTwoSets()
{
    loggersim::MemoryLayout layout;
    layout.sets = {loggersim::SetLayout{}, loggersim::SetLayout{}};
    return loggersim::buildImage(layout);
}

const std::vector<ExchangeCase>& cases()
{
    // Built on the first call and kept, so the list exists whenever the test registration below
    // asks for it.
    static const std::vector<ExchangeCase> list = {
        {"model", nothing, frame('M'), hex("EF 37 31 38 FE"), nothing},
        {"poll", [](Simulator& s) { s.setLiveState(negativeFahrenheitRecording()); }, frame('A'),
         hex("EF CC FF 05 00 03 08 0A 00 FE"), nothing},
        {"poll_celsius_and_humidity", [](Simulator& s) {
             // 235 goes out as EB 00 and 1000 as E8 03, low byte first. With only the Celsius
             // symbol lit the flag byte is 01.
             s.setTemperature(235);
             s.setHumidity(1000);
             s.setBatteryBars(0);
             s.setMemoryBars(1);
             s.setUnitSymbols(true, false);
             s.setRecording(false);
         },
         frame('A'), hex("EF EB 00 E8 03 00 01 01 00 FE"), nothing},
        {"framed_poll", nothing, hex("02 41 C1 03"), hex("EF EB 00 C8 01 05 02 01 00 FE"), nothing},
        {"wake_byte_then_poll", nothing, hex("00 EF 41 FE"), hex("EF EB 00 C8 01 05 02 01 00 FE"), nothing},
        {"framed_poll_with_a_wrong_check", nothing, hex("02 41 C2 03"), {}, nothing},
        {"junk_then_poll", nothing, hex("12 34 EF 41 FE"), hex("EF EB 00 C8 01 05 02 01 00 FE"), nothing},
        {"unknown_letter", nothing, frame('Q'), {}, nothing},
        {"interval_query", [](Simulator& s) { s.setIntervalIndex(13); }, frame('I'), hex("EF 0D FE"), nothing},
        {"set_interval", nothing, frame('i', hex("05 00")), hex("EF 59 FE"),
         [](Simulator& s) { EXPECT_EQ(s.intervalIndex(), 5); }},
        {"set_interval_out_of_list", [](Simulator& s) { s.setIntervalIndex(3); }, frame('i', hex("FE 00")),
         hex("EF 4E FE"), [](Simulator& s) { EXPECT_EQ(s.intervalIndex(), 3); }},
        // The display shows the same air in the new scale: 23.5 °C is 74.3 °F.
        {"set_unit_fahrenheit", nothing, frame('S', hex("01")), hex("EF 59 FE"),
         [](Simulator& s) {
             EXPECT_EQ(s.unit(), 1);
             EXPECT_TRUE(s.liveState().fahrenheitLit);
             EXPECT_FALSE(s.liveState().celsiusLit);
             EXPECT_EQ(s.liveState().temperature, 743);
         }},
        {"set_unit_celsius_from_fahrenheit", [](Simulator& s) { s.setLiveState(negativeFahrenheitRecording()); },
         frame('S', hex("00")), hex("EF 59 FE"),
         [](Simulator& s) {
             EXPECT_EQ(s.unit(), 0);
             EXPECT_TRUE(s.liveState().celsiusLit);
             // (-5.2 - 32) / 1.8 is -20.67, which must be rounded: cutting off the digits would
             // give -206.
             EXPECT_EQ(s.liveState().temperature, -207);  // -5.2 °F is -20.7 °C
         }},
        {"set_unit_already_shown", [](Simulator& s) { s.setLiveState(negativeFahrenheitRecording()); },
         frame('S', hex("01")), hex("EF 59 FE"), [](Simulator& s) { EXPECT_EQ(s.liveState().temperature, -52); }},
        {"set_unit_while_no_temperature_is_shown", [](Simulator& s) { s.setUnitSymbols(false, false); },
         frame('S', hex("01")), hex("EF 59 FE"),
         [](Simulator& s) {
             // The unit is stored, but with no symbol lit there is no scale to convert from, so
             // the number stays and the symbol stays dark.
             EXPECT_EQ(s.unit(), 1);
             EXPECT_EQ(s.liveState().temperature, 235);
             EXPECT_FALSE(s.liveState().fahrenheitLit);
         }},
        {"set_clock", nothing, frame('t', hex("1A 02 1C 17 3B 3A")), hex("EF 59 FE"),
         [](Simulator& s) {
             // Set, and running on from there: no longer the day it was (today).
             EXPECT_GE(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58)).secsTo(s.clock()), -1);
             // The clock was set two seconds before midnight, so the date may already have turned.
             // 2026 is no leap year, so 28 February is followed by 1 March.
             EXPECT_TRUE(s.clock().date() == QDate(2026, 2, 28) || s.clock().date() == QDate(2026, 3, 1))
                 << s.clock().toString(Qt::ISODate).toStdString();
         }},
        {"set_clock_to_no_date", [](Simulator& s) { s.setClock(QDateTime(QDate(2030, 1, 1), QTime(0, 0))); },
         frame('t', hex("1A 02 1E 00 00 00")), hex("EF 4E FE"),
         [](Simulator& s) { EXPECT_EQ(s.clock().date(), QDate(2030, 1, 1)); }},
        {"erase", [](Simulator& s) { s.setMemoryImage(memoryWithTwoSets()); }, frame('e', hex("00")), hex("EF 59 FE"),
         [](Simulator& s) {
             const QByteArray m = s.memoryImage();
             // Erasing keeps the 320-byte head and drops the sets. A failed ASSERT leaves only
             // this lambda, but that already guards the read of the first entry.
             ASSERT_EQ(m.size(), 320);
             EXPECT_EQ(loggersim::entryEndOffset(m, 0), 0u);
         }},
        {"load_defaults", [](Simulator& s) {
             // Each setting is moved off its default first, or the reset could not be seen.
             s.setMemoryImage(memoryWithTwoSets());
             s.setIntervalIndex(9);
             s.setLiveState(negativeFahrenheitRecording());
             s.setUnit(1);
         },
         frame('F'), hex("EF 59 FE"),
         [](Simulator& s) {
             EXPECT_EQ(s.intervalIndex(), loggersim::kDefaultIntervalIndex);
             EXPECT_EQ(s.unit(), 0);
             EXPECT_TRUE(s.liveState().celsiusLit);
             // The shown temperature is converted to Celsius like on a unit command, not put back
             // to a start value.
             EXPECT_EQ(s.liveState().temperature, -207);
             EXPECT_EQ(loggersim::entryEndOffset(s.memoryImage(), 0), 0u);
         }},
    };
    return list;
}

class Exchange : public SimTest, public ::testing::WithParamInterface<ExchangeCase> {};

}  // namespace

TEST_P(Exchange, RepliesAndChangesState)
{
    const ExchangeCase& c = GetParam();
    c.prepare(sim);
    ASSERT_TRUE(pc.send(c.sent));
    // Silence is tested by waiting 300 ms for a single byte; otherwise exactly the expected number
    // of bytes is read, so a surplus is left for the next check.
    const QByteArray reply = c.expected.isEmpty() ? pc.read(1, 300ms) : pc.read(int(c.expected.size()));
    EXPECT_EQ(reply.toHex(' '), c.expected.toHex(' '));
    EXPECT_TRUE(pc.read(1, 100ms).isEmpty()) << "more than one reply";
    // By now the reply has come or the waits have passed, so the command's effect is in place.
    c.check(sim);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sim, Exchange, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimTest, ClockReplyCarriesTheRunningClock)
{
    const QDateTime set(QDate(2026, 12, 31), QTime(23, 59, 59));
    // Taken before the clock is set, and the end after the reply is read, so the measured span
    // covers all the time the clock ran.
    const auto before = std::chrono::steady_clock::now();
    sim.setClock(set);
    std::this_thread::sleep_for(1100ms);  // the clock runs on from where it was set, into the new year
    pc.send(frame('T'));
    const QByteArray r = pc.read(8);
    const auto ran = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - before);
    ASSERT_EQ(r.size(), 8);
    EXPECT_EQ(uint8_t(r[0]), 0xEF);
    EXPECT_EQ(uint8_t(r[7]), 0xFE);
    // Six plain binary bytes between EF and FE: the year counted from 2000, month, day, hour,
    // minute, second.
    const QDateTime shown(QDate(2000 + r[1], r[2], r[3]), QTime(r[4], r[5], r[6]));
    EXPECT_GE(set.secsTo(shown), 1);
    // The span is cut to whole seconds, so one is added: after 1.1 s the count is 1 and the clock
    // may show up to 2 s more.
    EXPECT_LE(set.secsTo(shown), ran.count() + 1) << "the clock runs faster than time";
}

TEST_F(SimTest, ParametersThatLookLikeFrameBytesStayParameters)
{
    // 'i' carries an index and a zero byte: an index of EF or a zero must not be taken for a
    // frame start or the wake byte.
    pc.send(frame('i', hex("EF 00")) + frame('i', hex("00 00")) + frame('I'));
    // Three replies in a row: index EF is refused with 4E, index 0 is accepted with 59, and the
    // query then returns 00.
    EXPECT_EQ(pc.read(9).toHex(' '), hex("EF 4E FE EF 59 FE EF 00 FE").toHex(' '));
}

TEST_F(SimTest, LogsEveryFrameWithItsTimeInOrder)
{
    // Taken before the first byte is sent, as the lower bound for the first entry's time.
    const auto before = loggersim::Clock::now();
    pc.send(hex("00"));
    pc.send(hex("02 41 C1 03"));
    pc.send(hex("12 34") + frame('A'));
    pc.send(frame('t', hex("1A 01 02 03 04 05")));
    // The last frame sent is awaited, so the log is complete before it is copied.
    ASSERT_TRUE(sim.waitForFrames('t', 1, kEventually));
    const auto log = sim.receivedFrames();
    using K = loggersim::ReceivedFrame::Kind;
    // Five entries from four sends: the junk ahead of the poll gets an entry of its own.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].kind, K::Wake);
    EXPECT_EQ(log[1].kind, K::Framed);
    EXPECT_EQ(log[1].letter, 'A');
    EXPECT_TRUE(log[1].checkOk);
    EXPECT_EQ(log[2].kind, K::Junk);
    EXPECT_EQ(log[2].raw, hex("12 34"));
    EXPECT_EQ(log[3].letter, 'A');
    EXPECT_EQ(log[4].letter, 't');
    EXPECT_EQ(log[4].parameters, hex("1A 01 02 03 04 05"));
    EXPECT_GE(log[0].time, before);
    // Equal times pass, since two frames may be logged within one clock step.
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_GE(log[i].time, log[i - 1].time);
    sim.clearLog();
    EXPECT_TRUE(sim.receivedFrames().empty());
}
