// The windows answer while the program waits on a slow or damaged logger: the download and
// the set-up dialog let events through during their waits (with the commands that would
// disturb the exchange disabled), and a close that comes meanwhile is carried out once the
// running operation is over, with its usual questions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "MemoryImageBuilder.h"
#include "Simulator.h"
#include "SimSupport.h"
#include "UErr.h"
#include "UGraph.h"
#include "UMain.h"
#include "USetup.h"
#include "core/Conversions.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Tick.h"

using namespace std::chrono_literals;
using platform::DialogSeam;

namespace {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kEventually)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        platform::WaitMilliseconds(10);
    }
    return true;
}


// Counts the turns the event loop gives a timer of its own while `during` holds. A wait that
// lets events through gives them turn after turn; a wait that holds the windows gives none
// until it is over. How long the turns take is the benchmark's business (bench_waits).
class TurnsDuring {
public:
    explicit TurnsDuring(std::function<bool()> during) : m_during(std::move(during))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_during())
                ++m_turns;
        });
        m_timer.start();
    }
    int Turns() const { return m_turns; }

private:
    std::function<bool()> m_during;
    QTimer m_timer;
    int m_turns = 0;
};

// Turns that only a wait letting events through all along gives: one before and one after
// the wait come from a wait that held the windows.
constexpr int kTurnsOfAnAnsweringWait = 5;

class WaitsE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && ports.isValid());
        platform::SetDocumentsFolderForTests(home.path());
        platform::SetProgramFolderForTests(home.path() + QStringLiteral("/program/"));
        QDir().mkpath(home.path() + QStringLiteral("/program"));
        InitializeMainGlobals();
        InitializeSetupGlobals();
        DialogSeam::StartRecording();
        DialogSeam::Clear();
        conv::SetFormatLocale(QLocale::c());
        loggersim::ImageSpec spec;
        for (int points : {40, 60, 70}) {
            loggersim::SetSpec s;
            s.points = points;
            spec.sets.push_back(s);
        }
        sim.setMemoryImage(loggersim::buildImage(spec));
        sim.setPacing(false);
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        TfrmMain::PortListForTests = QStringList{sim.linkPath()};
        TfrmMain::TerminateForTests = [this] { ++terminations; };
        main = new TfrmMain();
        frmMain = main;
        main->show();
        ASSERT_TRUE(WaitUntil([this] { return LoggerConnected == 1 && main->MainTimer->isActive(); }));
        TfrmErr::AnswerForTests = [this](TfrmErr& dlg) {
            errors << dlg.Label1->text();
            return int(platform::mrCancel);
        };
    }

    void TearDown() override
    {
        TfrmErr::AnswerForTests = {};
        TfrmMain::TerminateForTests = {};
        delete main.data();
        frmMain = nullptr;
        sim.stop();
        TfrmMain::PortListForTests.reset();
        DialogSeam::StopRecording();
        DialogSeam::Clear();
        conv::ResetFormatLocale();
        platform::ResetFolderOverrides();
        FinalizeMainGlobals();
    }

    // Clicks "Logger Setup", runs the script once the dialog is open and leaves it through
    // "Exit " (answering Yes should it ask).
    void RunSetup(const std::function<void(TfrmSetup&)>& script)
    {
        bool ran = false;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (ran || !frmSetup || !frmSetup->isVisible() || !frmSetup->Timer1->isActive() ||
                frmSetup->ExchangeRunning())
                return;
            ran = true;
            driver.stop();
            script(*frmSetup);
            DialogSeam::QueueAnswer(platform::mrYes);
            frmSetup->BitBtn2->click();
        });
        driver.start();
        main->btnSetup->click();
        EXPECT_TRUE(ran);
    }

    QTemporaryDir home;
    const OwnPortFolder ports;
    loggersim::Simulator sim;
    QPointer<TfrmMain> main;
    QStringList errors;
    int terminations = 0;
};

}  // namespace

// A cut packet waits 1.5 s before it is refused: the windows take their turns all the while,
// and the transfer still takes the block again and completes.
TEST_F(WaitsE2E, TheWindowsAnswerWhileADownloadWaitsForAPacket)
{
    loggersim::Faults faults;
    faults.cutBlock = 5;
    sim.setFaults(faults);
    sim.clearLog();
    // From the answer to the last whole packet to the refusal of the cut one, as the logger
    // hears them: it hears each a little after it was sent, which only shortens the span.
    TurnsDuring waiting([this] { return FramesWith(sim, 'y') >= 5 && FramesWith(sim, 'n') == 0; });
    main->Run(&TfrmMain::btnDataLoggerClick);
    EXPECT_GE(waiting.Turns(), kTurnsOfAnAnsweringWait);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    EXPECT_EQ(FramesWith(sim, 'n'), 1);
    EXPECT_EQ(FramesWith(sim, 'y'), 16);
    EXPECT_EQ(DataSets.SetPointCounts, (std::vector<int>{40, 60, 70}));
    EXPECT_TRUE(main->btnDataLogger->isEnabled());
}

// The directory fetch waits 1.5 s on a cut packet, a command 2 s on a silent logger: the
// windows take their turns all the while, and the exchanges keep their limits.
TEST_F(WaitsE2E, TheWindowsAnswerWhileTheSetupDialogWaitsForTheLogger)
{
    loggersim::Faults faults;
    faults.cutBlock = 1;
    sim.setFaults(faults);
    sim.clearLog();
    TurnsDuring fetchWaits([this] { return FramesWith(sim, 'y') >= 1 && FramesWith(sim, 'n') == 0; });
    bool clicked = false;
    int unitBefore = 0;
    // The first 1.5 s after the logger heard the command lie within the 2 s the program waits
    // for the reply: it sent the command before the logger heard it.
    TurnsDuring commandWaits([&] {
        if (!clicked || FramesWith(sim, 'S') == unitBefore)
            return false;
        const auto frames = sim.receivedFrames();
        const auto heard = std::find_if(frames.rbegin(), frames.rend(), [](const loggersim::ReceivedFrame& f) {
            return f.kind == loggersim::ReceivedFrame::Kind::Command && f.letter == 'S';
        });
        return loggersim::Clock::now() - heard->time < 1500ms;
    });
    int opening = -1, command = -1, unitCommands = -1;
    uint32_t silentFor = 0;
    RunSetup([&](TfrmSetup& d) {
        opening = fetchWaits.Turns();
        EXPECT_NE(d.Cell(3, 1), "");  // the block was taken again after its refusal
        sim.setSwitchedOff(true);
        unitBefore = FramesWith(sim, 'S');
        clicked = true;
        const uint32_t start = platform::GetTickCount();
        d.btnSetUnit->click();
        silentFor = platform::GetTickCount() - start;
        clicked = false;
        command = commandWaits.Turns();
        unitCommands = FramesWith(sim, 'S') - unitBefore;
        sim.setSwitchedOff(false);
    });
    EXPECT_GE(opening, kTurnsOfAnAnsweringWait);
    EXPECT_GE(command, kTurnsOfAnAnsweringWait);
    EXPECT_EQ(FramesWith(sim, 'n'), 1);
    EXPECT_EQ(unitCommands, 1) << "the command is sent once and not again";
    // The hand-over, the 2 s limit and the hand-back, on the program's own tick: a slow
    // machine only makes it longer.
    EXPECT_GE(silentFor, 2000u);
}

// Started from inside a pause of the receive handler (its busy flag set), a command waits
// for the handler as long as its limit, 3 s; the windows take their turns all the while.
TEST_F(WaitsE2E, TheWindowsAnswerWhileACommandWaitsForABusyReceiveHandler)
{
    for (const char command : {'D', 'd'}) {
        SCOPED_TRACE(command == 'D' ? "Download" : "Logger Setup");
        ASSERT_TRUE(WaitUntil([] { return LoggerConnected == 1; }));
        sim.clearLog();
        ReceiveBusy = 1;
        const auto clicked = loggersim::Clock::now();
        // The first 2.5 s after the click lie within the wait, however slow the machine: the
        // wait runs 3 s on the program's tick from a moment after the click.
        TurnsDuring held([&] {
            return loggersim::Clock::now() - clicked < 2500ms && FramesWith(sim, command) == 0;
        });
        int turns = -1;
        if (command == 'D') {
            main->Run(&TfrmMain::btnDataLoggerClick);
            turns = held.Turns();
        } else {
            RunSetup([&](TfrmSetup&) { turns = held.Turns(); });
        }
        ReceiveBusy = 0;
        EXPECT_GE(turns, kTurnsOfAnAnsweringWait);
        loggersim::Clock::time_point sent{};
        for (const auto& f : sim.receivedFrames())
            if (f.kind == loggersim::ReceivedFrame::Kind::Command && f.letter == command) {
                sent = f.time;
                break;
            }
        ASSERT_NE(sent, loggersim::Clock::time_point{});
        // Both ends of the span can only come late: the click is read before the program
        // starts to wait, the command is logged once the logger has read it.
        EXPECT_GE(sent - clicked, 3000ms);  // the limit of the wait is kept
    }
}

// Closing the main window or File > Exit while a download runs: the program closes once the
// download is over, after the question of the unsaved download.
TEST_F(WaitsE2E, ACloseDuringADownloadIsCarriedOutWhenItEnds)
{
    for (const bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "File > Exit" : "close box");
        ASSERT_TRUE(main->isVisible());
        bool refusedThen = false, stillOpen = false;
        QTimer::singleShot(300, main, [&] {
            ASSERT_TRUE(main->DownloadRunning());
            if (exit)
                main->Exit1->trigger();
            else
                refusedThen = !main->close();
            stillOpen = main->isVisible() && terminations == 0;
        });
        // A download held from the round before is asked about before the new one replaces it.
        const QStringList questions(DataUnsaved ? 2 : 1, QStringLiteral("Save DataLogger Data ?"));
        DialogSeam::Clear();
        if (DataUnsaved)
            DialogSeam::QueueAnswer(platform::mrNo);  // it may go
        DialogSeam::QueueAnswer(platform::mrCancel);  // "Save DataLogger Data ?": stay, the first time
        main->Run(&TfrmMain::btnDataLoggerClick);
        EXPECT_TRUE(stillOpen) << "closed under the download";
        EXPECT_EQ(DataSets.SetPointCounts, (std::vector<int>{40, 60, 70}));
        EXPECT_TRUE(WaitUntil([&] { return DialogSeam::Shown().size() >= questions.size(); }, kEventually))
            << "the close was dropped";
        EXPECT_EQ(DialogSeam::Shown(), questions);
        EXPECT_TRUE(main->isVisible());  // Cancel keeps the program
        EXPECT_EQ(terminations, 0);
        if (!exit) {
            EXPECT_TRUE(refusedThen);
        }
    }
    // Asked again, and answered No, the program ends.
    DialogSeam::Clear();
    DialogSeam::QueueAnswer(platform::mrNo);  // the download held before may go
    DialogSeam::QueueAnswer(platform::mrNo);
    QTimer::singleShot(300, main, [&] { main->close(); });
    main->Run(&TfrmMain::btnDataLoggerClick);
    EXPECT_TRUE(WaitUntil([this] { return !main->isVisible(); }, kEventually));
    EXPECT_EQ(DialogSeam::Shown(), QStringList(2, QStringLiteral("Save DataLogger Data ?")));
}

// Closing the main window while "Logger Setup" opens: the dialog closes once it is open
// (asking its question when something is marked changed), then the program closes. Kept
// open by No, the dialog keeps the program open too.
TEST_F(WaitsE2E, ACloseWhileTheSetupDialogOpensClosesItThenTheProgram)
{
    for (const bool declined : {true, false}) {
        SCOPED_TRACE(declined ? "dialog kept open" : "closed");
        ASSERT_TRUE(main->isVisible());
        DialogSeam::Clear();
        if (declined) {
            // Fahrenheit on the display: the dialog opens with the unit marked changed and asks.
            sim.setUnitSymbols(false, true);
            ASSERT_TRUE(WaitUntil([] { return (LiveUnit & 1) == 0; }));
            DialogSeam::QueueAnswer(platform::mrNo);
        } else {
            sim.setUnitSymbols(true, false);
            ASSERT_TRUE(WaitUntil([] { return (LiveUnit & 1) == 1; }));
        }
        bool closeAsked = false, leftByHand = false, rescued = false;
        int idleTurns = 0;  // turns of the driver that found the dialog open and idle
        const int intervalQueries = FramesWith(sim, 'I');
        QTimer driver;
        driver.setInterval(10);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!frmSetup)
                return;
            if (!closeAsked && frmSetup->ExchangeRunning() && !frmSetup->Timer1->isActive()) {
                closeAsked = true;
                main->close();
            } else if (closeAsked && frmSetup->isVisible() && frmSetup->Timer1->isActive() &&
                       !frmSetup->ExchangeRunning()) {
                if (declined && !DialogSeam::Shown().isEmpty() && !leftByHand) {
                    leftByHand = true;
                    DialogSeam::QueueAnswer(platform::mrYes);
                    frmSetup->BitBtn2->click();
                } else if (!leftByHand && !rescued && ++idleTurns > 50) {
                    // The close, asked for during the opening, runs from the event loop's
                    // first turn once the dialog is open; fifty turns later it was dropped.
                    rescued = true;  // leave the dialog by hand
                    DialogSeam::QueueAnswer(platform::mrYes);
                    frmSetup->BitBtn2->click();
                }
            }
        });
        driver.start();
        main->btnSetup->click();
        driver.stop();
        EXPECT_TRUE(closeAsked);
        EXPECT_FALSE(rescued) << "the dialog stayed open";
        EXPECT_EQ(FramesWith(sim, 'I'), intervalQueries + 1) << "the opening did not run to its end";
        EXPECT_EQ(frmSetup, nullptr);
        if (declined) {
            EXPECT_EQ(DialogSeam::Shown(), QStringList(2, TfrmSetup::UnsavedChangesText));
            platform::WaitMilliseconds(300);
            EXPECT_TRUE(main->isVisible()) << "the program closed although the dialog was kept open";
            ASSERT_TRUE(WaitUntil([] { return LoggerConnected == 1; }));
        } else {
            EXPECT_TRUE(DialogSeam::Shown().isEmpty());
            EXPECT_TRUE(WaitUntil([this] { return !main->isVisible(); }, kEventually)) << "the close was dropped";
        }
    }
}
