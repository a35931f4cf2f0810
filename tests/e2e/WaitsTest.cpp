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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>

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

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 8s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        platform::WaitMilliseconds(10);
    }
    return true;
}


// How long the calling thread has waited for a processor while it was ready to run, from
// the scheduler's own count; zero where the system does not keep it.
std::chrono::nanoseconds TimeWaitingForACpu()
{
    long long onCpu = 0, waiting = 0;
    if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(f, "%lld %lld", &onCpu, &waiting) != 2)
            waiting = 0;
        std::fclose(f);
    }
    return std::chrono::nanoseconds(waiting);
}

// A timer on the user-interface thread: the longest stretch between its ticks is the
// longest time the windows could not repaint or answer. What the machine kept the thread
// waiting for a processor is left out: a busy machine delays every program alike, while a
// wait that holds the windows holds them however idle the machine is.
class AnswerMeter {
public:
    AnswerMeter()
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        m_last = Clock::now();
        m_lastWaiting = TimeWaitingForACpu();
        m_longest = {};
        m_timer.start();
    }
    std::chrono::milliseconds Stop()
    {
        Tick();
        m_timer.stop();
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest);
    }

private:
    using Clock = std::chrono::steady_clock;
    void Tick()
    {
        const auto now = Clock::now();
        const auto waiting = TimeWaitingForACpu();
        m_longest = std::max(m_longest, (now - m_last) - (waiting - m_lastWaiting));
        m_last = now;
        m_lastWaiting = waiting;
    }
    QTimer m_timer;
    Clock::time_point m_last;
    std::chrono::nanoseconds m_lastWaiting{};
    Clock::duration m_longest{};
};

// The windows answer within half a second throughout; a wait that holds them is 1.5 s and
// more (a cut packet, a silent reply), so a busy machine does not blur the line. Under the
// sanitizers every event costs several times as much: the line moves up, still below 1.5 s.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kAnswerLimit = 1200ms;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr auto kAnswerLimit = 1200ms;
#else
constexpr auto kAnswerLimit = 500ms;
#endif
#else
constexpr auto kAnswerLimit = 500ms;
#endif

// Runs `body` on this thread while a thread of real-time priority spins for `span` on the one
// processor both are bound to: ready to run all the while, this thread is not let. False
// where the system refuses the binding or the priority.
bool WhileThisThreadWaitsForACpu(std::chrono::milliseconds span, const std::function<void()>& body)
{
    cpu_set_t one, before;
    const int cpu = sched_getcpu();
    if (cpu < 0 || sched_getaffinity(0, sizeof before, &before) != 0)
        return false;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return false;
    std::atomic<bool> raised{false};
    std::thread spinner([&] {  // bound to the same processor: a thread takes its creator's
        const sched_param realTime{1};
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) != 0)
            return;
        raised = true;
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
        }
    });
    body();
    spinner.join();
    sched_setaffinity(0, sizeof before, &before);
    return raised;
}

// The meter leaves out what the machine kept the windows waiting, not what a wait holds them.
TEST(AnswerMeterTest, CountsASleepButNotTheTimeTheMachineDidNotRunTheThread)
{
    AnswerMeter meter;
    meter.Start();
    ASSERT_TRUE(WhileThisThreadWaitsForACpu(500ms, [] { platform::WaitMilliseconds(700); }));
    const auto kept = meter.Stop();
    EXPECT_LT(kept, 250ms) << kept.count() << " ms";

    meter.Start();
    std::this_thread::sleep_for(500ms);
    const auto held = meter.Stop();
    EXPECT_GE(held, 450ms) << held.count() << " ms";  // less only the reading of the count
}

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

// A cut packet waits 1.5 s before it is refused: the windows answer all the while, and the
// transfer still takes the block again and completes.
TEST_F(WaitsE2E, TheWindowsAnswerWhileADownloadWaitsForAPacket)
{
    loggersim::Faults faults;
    faults.cutBlock = 5;
    sim.setFaults(faults);
    AnswerMeter meter;
    meter.Start();
    main->Run(&TfrmMain::btnDataLoggerClick);
    const auto longest = meter.Stop();
    EXPECT_LT(longest, kAnswerLimit) << longest.count() << " ms";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    EXPECT_EQ(FramesWith(sim, 'n'), 1);
    EXPECT_EQ(DataSets.SetPointCounts, (std::vector<int>{40, 60, 70}));
    EXPECT_TRUE(main->btnDataLogger->isEnabled());
}

// The directory fetch waits 1.5 s on a cut packet, a command 2 s on a silent logger: the
// windows answer all the while, and the exchanges keep their limits.
TEST_F(WaitsE2E, TheWindowsAnswerWhileTheSetupDialogWaitsForTheLogger)
{
    loggersim::Faults faults;
    faults.cutBlock = 1;
    sim.setFaults(faults);
    AnswerMeter meter;
    std::chrono::milliseconds opening{}, command{};
    uint32_t silentFor = 0;
    meter.Start();
    RunSetup([&](TfrmSetup& d) {
        opening = meter.Stop();
        EXPECT_NE(d.Cell(3, 1), "");  // the block was taken again after its refusal
        sim.setSwitchedOff(true);
        meter.Start();
        const uint32_t start = platform::GetTickCount();
        d.btnSetUnit->click();
        silentFor = platform::GetTickCount() - start;
        command = meter.Stop();
        sim.setSwitchedOff(false);
    });
    EXPECT_LT(opening, kAnswerLimit) << opening.count() << " ms";
    EXPECT_LT(command, kAnswerLimit) << command.count() << " ms";
    EXPECT_GE(silentFor, 2000u);  // the hand-over, the 2 s limit and the hand-back
    EXPECT_LT(silentFor, 3500u);
}

// Started from inside a pause of the receive handler (its busy flag set), a command waits
// for the handler as long as its limit, 3 s; the windows answer all the while.
TEST_F(WaitsE2E, TheWindowsAnswerWhileACommandWaitsForABusyReceiveHandler)
{
    for (const char command : {'D', 'd'}) {
        SCOPED_TRACE(command == 'D' ? "Download" : "Logger Setup");
        ASSERT_TRUE(WaitUntil([] { return LoggerConnected == 1; }));
        sim.clearLog();
        AnswerMeter meter;
        std::chrono::milliseconds longest{};
        ReceiveBusy = 1;
        const auto clicked = loggersim::Clock::now();
        meter.Start();
        if (command == 'D') {
            main->Run(&TfrmMain::btnDataLoggerClick);
            longest = meter.Stop();
        } else {
            RunSetup([&](TfrmSetup&) { longest = meter.Stop(); });
        }
        ReceiveBusy = 0;
        EXPECT_LT(longest, kAnswerLimit) << longest.count() << " ms";
        loggersim::Clock::time_point sent{};
        for (const auto& f : sim.receivedFrames())
            if (f.kind == loggersim::ReceivedFrame::Kind::Command && f.letter == command) {
                sent = f.time;
                break;
            }
        ASSERT_NE(sent, loggersim::Clock::time_point{});
        EXPECT_GE(sent - clicked, 3000ms);  // the limit of the wait is kept
    }
}

// The figures for the report: a logger that sends a bad packet every 2.9 s, during the
// opening of "Logger Setup" (21 refusals: about a minute) and during a download.
TEST_F(WaitsE2E, DISABLED_LongestStretchWithoutAnAnswerAgainstABadPacketEvery2900ms)
{
    loggersim::Faults faults;
    faults.badSumBlocks = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    faults.badSumEveryTime = true;
    AnswerMeter meter;
    std::chrono::milliseconds opening{};
    sim.setFaults(faults);
    sim.setReplyDelay(2900ms);
    const auto started = std::chrono::steady_clock::now();
    meter.Start();
    RunSetup([&](TfrmSetup&) {
        opening = meter.Stop();
        sim.setReplyDelay(0ms);
    });
    const auto setupTook = std::chrono::steady_clock::now() - started;
    std::printf("Logger Setup opening: longest stretch without an answer %lld ms (opening took %lld ms)\n",
                (long long)opening.count(),
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(setupTook).count());
    ASSERT_TRUE(WaitUntil([] { return LoggerConnected == 1; }));

    sim.setReplyDelay(2900ms);
    meter.Start();
    const auto downloadStart = std::chrono::steady_clock::now();
    main->Run(&TfrmMain::btnDataLoggerClick);
    const auto download = meter.Stop();
    std::printf("Download: longest stretch without an answer %lld ms (download took %lld ms)\n",
                (long long)download.count(),
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  downloadStart)
                    .count());
    sim.setReplyDelay(0ms);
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
        EXPECT_TRUE(WaitUntil([&] { return DialogSeam::Shown().size() >= questions.size(); }, 2s))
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
    EXPECT_TRUE(WaitUntil([this] { return !main->isVisible(); }, 2s));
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
        uint32_t askedAt = 0;
        const int intervalQueries = FramesWith(sim, 'I');
        QTimer driver;
        driver.setInterval(10);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!frmSetup)
                return;
            if (!closeAsked && frmSetup->ExchangeRunning() && !frmSetup->Timer1->isActive()) {
                closeAsked = true;
                askedAt = platform::GetTickCount();
                main->close();
            } else if (closeAsked && frmSetup->isVisible() && frmSetup->Timer1->isActive() &&
                       !frmSetup->ExchangeRunning()) {
                if (declined && !DialogSeam::Shown().isEmpty() && !leftByHand) {
                    leftByHand = true;
                    DialogSeam::QueueAnswer(platform::mrYes);
                    frmSetup->BitBtn2->click();
                } else if (!leftByHand && !rescued && platform::GetTickCount() - askedAt > 4000) {
                    rescued = true;  // the dialog was not asked to close: leave it by hand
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
            EXPECT_TRUE(WaitUntil([this] { return !main->isVisible(); }, 2s)) << "the close was dropped";
        }
    }
}
