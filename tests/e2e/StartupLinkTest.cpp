// The program's start-up and live link against the simulated logger: the real main window,
// splash and LCD window, the port search over several ports, the poll and its supervision.
#include "logger/LoggerPeer.h"
#include "logger/MainFixture.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "Simulator.h"
#include "UAbout.h"
#include "ULCD.h"
#include "platform/ComPort.h"
#include "EnvGuard.h"

namespace {

// Runs the real main window, splash and LCD window against the simulated logger on a serial port.
// Start() builds the splash and the window over a given port list and returns once MainTimer runs,
// which the tests take as the end of the start-up. From there a test changes the simulator and
// reads the effect back from the program's globals, the widgets, the settings file or the
// simulator's log of received frames. SetUp must have started the simulator before Start(),
// because the port list needs its device path.
class StartupLinkTest : public MainFixture {
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        ASSERT_TRUE(m_runtime.isValid());
        // Set before sim.start(), since the simulator puts its link in the folder this variable
        // names; started earlier, it would use the shared one.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        sim.setPacing(true);
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    }

    void TearDown() override
    {
        // The reverse of SetUp: the fixture is taken down while the simulator still runs, and the
        // simulator stops last.
        MainFixture::TearDown();
        sim.stop();
    }

    // Shows the main window with the splash in front, as the program starts, and waits for
    // the start-up to finish.
    TfrmMain& Start(const QStringList& ports)
    {
        // frmAbout is a plain global that the program sets to null after the start-up; the
        // QPointer keeps following the window itself and turns null when it is deleted.
        frmAbout = new TfrmAbout(nullptr);
        frmAbout->BitBtn1->hide();
        frmAbout->show();
        splash = frmAbout;
        // What the splash's status line says while the search runs.
        auto* watch = new QTimer(frmAbout);
        // Samples the label every 5 ms and keeps a text only when it differs from the last one
        // kept: readings A, A, B give the list A, B. The timer is a child of the splash and ends
        // with it; the null check covers the time when the global is cleared but the splash still
        // exists.
        QObject::connect(watch, &QTimer::timeout, [this] {
            if (frmAbout && (splashTexts.isEmpty() || splashTexts.back() != frmAbout->Label4->text()))
                splashTexts << frmAbout->Label4->text();
        });
        watch->start(5);
        TfrmMain& w = MakeMain(ports);
        w.show();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a timeout the test therefore goes on with the window as it is.
        EXPECT_TRUE(WaitUntil([&] { return w.MainTimer->isActive(); }, kEventuallyMs));
        return w;
    }

    // True when the digits 2, 3, 5 and the point imgMPoint4 show 23.5 with the Celsius sign and
    // the RS232 sign on. It returns false while the window or the bitmaps do not exist yet, so it
    // can be handed to WaitUntil.
    static bool LcdShows235Celsius()
    {
        if (!LcdWindow || !DigitBitmaps[2])
            return false;
        const auto is = [](int k, int code) {
            // Compares pixel contents, as QPixmap has no equality of its own.
            return LcdWindow->MainD[k]->pixmap().toImage() == DigitBitmaps[code]->toImage();
        };
        // isVisibleTo asks whether the sign would show if the panel did, so the result does not
        // depend on the LCD window being on the screen.
        const QWidget* p = LcdWindow->Panel1;
        return is(0, 11) && is(1, 2) && is(2, 3) && is(3, 5) && LcdWindow->imgC->isVisibleTo(p) &&
               !LcdWindow->imgF->isVisibleTo(p) && !LcdWindow->imgRH->isVisibleTo(p) &&
               LcdWindow->imgMPoint4->isVisibleTo(p) && LcdWindow->imgRS232->isVisibleTo(p);
    }

    // Counts frames of every kind with this letter. The poll 'A' can arrive as a Framed frame,
    // which a count of plain commands would miss.
    static int FramesWith(const loggersim::Simulator& s, char letter)
    {
        int n = 0;
        for (const auto& f : s.receivedFrames())
            n += f.letter == letter ? 1 : 0;
        return n;
    }

    loggersim::Simulator sim;
    QPointer<TfrmAbout> splash;
    QStringList splashTexts;

private:
    // Declared before m_runtime and so destroyed after it: the folder is removed first.
    const EnvGuard m_runtimeEnv{"XDG_RUNTIME_DIR"};
    QTemporaryDir m_runtime;
};

const QString Unopenable = QStringLiteral("/nonexistent/ttyKORVANE0");

}  // namespace

TEST_F(StartupLinkTest, FindsTheLoggerAmongSeveralPortsAndMirrorsItsDisplay)
{
    LoggerPeer silent;
    silent.answerModel = false;
    silent.answerPoll = false;
    TfrmMain& w = Start({Unopenable, silent.path, sim.devicePath()});

    // The port that cannot be opened left the list; the silent one was asked and let go.
    EXPECT_EQ(w.ComboBoxDeviceName->count(), 2);
    EXPECT_EQ(w.ComboBoxDeviceName->itemText(0), silent.path);
    silent.Drain();
    EXPECT_EQ(silent.modelQueries, 1);
    EXPECT_EQ(silent.polls + silent.framedPolls, 0);

    // The simulator was third in the list, index 2; with the unopenable port gone it is index 1.
    EXPECT_EQ(PortIndex, 1);
    EXPECT_EQ(w.ComboBoxDeviceName->currentIndex(), 1);
    EXPECT_EQ(w.Comm1->DeviceName(), sim.devicePath());
    EXPECT_TRUE(w.Comm1->Active());
    EXPECT_EQ(w.StatusPanelText(0), sim.devicePath());
    EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("On Connection"));
    EXPECT_TRUE(splash.isNull() || !splash->isVisible());
    EXPECT_EQ(frmAbout, nullptr);
    EXPECT_TRUE(splashTexts.contains(QStringLiteral("Search Logger On ") + silent.path)) << splashTexts.join('|').toStdString();
    EXPECT_TRUE(splashTexts.contains(QStringLiteral("Search Logger On ") + sim.devicePath()));

    // The first poll went out in the second framing, then the timer polls.
    ASSERT_TRUE(WaitUntil([&] { return FramesWith(sim, 'A') >= 3; }));
    // One copy of the log, so that begin, end and the found position belong to the same container.
    const auto frames = sim.receivedFrames();
    const auto firstPoll = std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.letter == 'A'; });
    ASSERT_NE(firstPoll, frames.end());
    EXPECT_EQ(firstPoll->kind, loggersim::ReceivedFrame::Kind::Framed);
    EXPECT_TRUE(firstPoll->checkOk);

    EXPECT_TRUE(WaitUntil(LcdShows235Celsius));
    // Bit 0 of LiveUnit is set for Celsius and clear for Fahrenheit.
    EXPECT_EQ(LiveUnit & 1, 1);
    EXPECT_EQ(LoggerRecording, 0);
}

TEST_F(StartupLinkTest, SilentLoggerIsLostAfterThreeTicksAndFoundOnItsNextFrame)
{
    TfrmMain& w = Start({sim.devicePath()});
    ASSERT_EQ(LoggerConnected, 1);
    // The full display is awaited first, so that the signs going out below can only come from the
    // loss.
    ASSERT_TRUE(WaitUntil(LcdShows235Celsius));

    sim.setSwitchedOff(true);
    ASSERT_TRUE(WaitUntil([&] { return w.StatusPanelText(1) == QLatin1String("Off Connection"); }));
    EXPECT_EQ(LoggerConnected, 0);
    EXPECT_FALSE(w.DataLogger1->isEnabled());
    EXPECT_TRUE(w.btnDataLogger->isEnabled());
    EXPECT_FALSE(LcdWindow->imgRS232->isVisibleTo(LcdWindow->Panel1));

    // While lost, each poll is preceded by the wake byte.
    sim.clearLog();
    ASSERT_TRUE(WaitUntil([&] { return FramesWith(sim, 'A') >= 2; }));
    int wakes = 0;
    for (const auto& f : sim.receivedFrames())
        wakes += f.kind == loggersim::ReceivedFrame::Kind::Wake ? 1 : 0;
    // Two polls but only one wake byte required: the log may have been cleared between a wake byte
    // and its poll.
    EXPECT_GE(wakes, 1);

    // Changed while the logger is off, so the minus sign at the end proves a new reading and not
    // the old 23.5.
    sim.setTemperature(-52);
    sim.setSwitchedOff(false);
    ASSERT_TRUE(WaitUntil([&] { return w.StatusPanelText(1) == QLatin1String("On Connection"); }));
    EXPECT_EQ(LoggerConnected, 1);
    EXPECT_TRUE(w.DataLogger1->isEnabled());
    EXPECT_TRUE(LcdWindow->imgRS232->isVisibleTo(LcdWindow->Panel1));
    EXPECT_TRUE(WaitUntil([] { return LcdWindow->imgT1Minus->isVisibleTo(LcdWindow->Panel1); }));
}

TEST_F(StartupLinkTest, SettingsWrittenOnCloseButNotOnExit)
{
    // The file names port 0 while the logger answers on port 1, so a rewritten file can be told
    // from an untouched one.
    WriteSettings("[COM PORT]\r\n0\r\n[AutoScale]\r\n0\r\n");
    LoggerPeer silent;
    silent.answerModel = false;
    silent.answerPoll = false;
    {
        TfrmMain& w = Start({silent.path, sim.devicePath()});
        ASSERT_EQ(PortIndex, 1);
        int terminated = 0;
        // Replaces the end of the process with a count, so the test can go on after Exit.
        TfrmMain::TerminateForTests = [&] { ++terminated; };
        w.Exit1->trigger();
        EXPECT_EQ(terminated, 1);
        window.reset();
        EXPECT_EQ(ReadSettings(), QByteArray("[COM PORT]\r\n0\r\n[AutoScale]\r\n0\r\n"));
    }
    // Puts the globals back to their initial state, so that the second start in this process takes
    // its values from the file.
    InitializeMainGlobals();
    TfrmMain& w = Start({silent.path, sim.devicePath()});
    EXPECT_EQ(AutoScale, 0);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.Comm1->Active());
    EXPECT_EQ(ReadSettings(), QByteArray("[COM PORT]\r\n1\r\n[AutoScale]\r\n0\r\n"));
}

TEST_F(StartupLinkTest, NoLoggerAnsweringTakesThePortFromTheSettings)
{
    sim.setSwitchedOff(true);
    const struct {
        const char* name;
        QByteArray file;
        int portIndex;     // after the start-up
        int selected;      // entry of the port box
        bool open;
    } cases[] = {
        {"index in range", "[COM PORT]\r\n1\r\n[AutoScale]\r\n1\r\n", 1, 1, true},
        {"index beyond the list", "[COM PORT]\r\n5\r\n[AutoScale]\r\n1\r\n", 0, 0, true},
        {"negative index", "[COM PORT]\r\n-1\r\n[AutoScale]\r\n1\r\n", -1, -1, false},
    };
    for (const auto& c : cases) {
        InitializeMainGlobals();
        WriteSettings(c.file);
        // The same path twice gives two entries with one simulator, so index 1 is in range and 5
        // is not: 5 falls back to 0, while -1 stays and leaves no port selected or open.
        TfrmMain& w = Start({sim.devicePath(), sim.devicePath()});
        EXPECT_EQ(PortIndex, c.portIndex) << c.name;
        EXPECT_EQ(w.ComboBoxDeviceName->currentIndex(), c.selected) << c.name;
        EXPECT_EQ(w.Comm1->Active(), c.open) << c.name;
        EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("Off Connection")) << c.name;
        EXPECT_EQ(LoggerConnected, 0) << c.name;
        if (c.selected < 0) {
            EXPECT_EQ(w.ComboBoxDeviceName->currentText(), QString()) << c.name;
            EXPECT_EQ(w.Comm1->DeviceName(), QString()) << c.name;
        }
        EXPECT_TRUE(w.close());
        // The file gets the index in use after the start-up, not the one read: 5 comes back as 0.
        EXPECT_EQ(ReadSettings(), QByteArray("[COM PORT]\r\n") + QByteArray::number(c.portIndex) +
                                      "\r\n[AutoScale]\r\n1\r\n")
            << c.name;
        // Destroys the closed window before the next round resets the globals and builds another.
        window.reset();
    }
}

TEST_F(StartupLinkTest, ClosingTheMainWindowEndsTheProgramWhileTheLcdWindowIsOpen)
{
    TfrmMain& w = Start({sim.devicePath()});
    ASSERT_TRUE(LcdWindow);
    EXPECT_EQ(DataFolder, platform::DocumentsFolder().value() + QStringLiteral("/MX718/"));
    bool closed = false;
    // Fires from inside exec() below, so the close happens in a running event loop as it would for
    // a user.
    QTimer::singleShot(300, [&] { closed = w.close(); });
    // Ends the loop only when nothing else does, so a hanging close fails instead of blocking.
    QTimer guard;
    guard.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    QApplication::exec();
    // Both are needed: the close was accepted, and the loop ended through it and not through the
    // guard.
    EXPECT_TRUE(closed);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(ReadSettings(), QByteArray("[COM PORT]\r\n0\r\n[AutoScale]\r\n1\r\n"));
}
