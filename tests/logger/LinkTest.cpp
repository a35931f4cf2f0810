// The poll, the supervision of the link and the receive handler, against a logger on a
// pseudo-terminal.
#include "LoggerPeer.h"
#include "MainFixture.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "ULCD.h"
#include "platform/ComPort.h"

namespace {

// Runs the main window's polling and receiving code over a real pseudo-terminal, with LoggerPeer
// at the other end. Linked opens the port and starts the link; a test then calls MainTimerTimer
// itself or lets events run until a reply has been handled. Results are read from the shared
// globals, the status panels and the bytes the peer received. Setting answerPoll to false before
// Linked keeps the peer from replying.
class LinkTest : public MainFixture {
protected:
    // The window with its LCD, linked to the peer as at the end of the start-up.
    TfrmMain& Linked()
    {
        TfrmMain& w = MakeMain({peer.path});
        w.CreateLcdWindow();
        w.StartLiveLink();
        // A fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(w.Comm1->Active());
        return w;
    }

    // Made before SetUp and destroyed after TearDown, so the far side outlives the window and its
    // port.
    LoggerPeer peer;
};

const QByteArray Poll("\xEF\x41\xFE", 3);

}  // namespace

TEST_F(LinkTest, StartSendsTheFramedPollOnce)
{
    peer.answerPoll = false;
    Linked();
    peer.Drain();
    EXPECT_EQ(peer.received, QByteArray("\x02\x41\xC1\x03", 4));
}

TEST_F(LinkTest, PollSendsAWakeByteOnlyWhileNotConnected)
{
    peer.answerPoll = false;
    TfrmMain& w = Linked();
    peer.Drain();
    peer.received.clear();

    // The tick runs events during its pause, which lets the 50 ms timer see PollBusy set. If it
    // never fired, -1 would fail the check.
    int busyDuringPause = -1;
    QTimer::singleShot(50, [&] { busyDuringPause = PollBusy; });
    w.MainTimerTimer();
    EXPECT_EQ(busyDuringPause, 1);
    EXPECT_EQ(PollBusy, 0);
    peer.Drain();
    EXPECT_EQ(peer.received, QByteArray(1, '\0') + Poll);

    peer.received.clear();
    LoggerConnected = 1;
    w.MainTimerTimer();
    peer.Drain();
    EXPECT_EQ(peer.received, Poll);
}

TEST_F(LinkTest, ThirdSilentTickLosesTheLink)
{
    TfrmMain& w = MakeMain();  // no port open: the ticks send nothing
    w.CreateLcdWindow();
    LoggerConnected = 1;
    LcdWindow->imgRS232->setVisible(true);
    w.SetStatusPanel(1, QStringLiteral("On Connection"));
    // The start of an unfinished frame, which must be dropped when the link is lost.
    LiveFrameBuffer = "\xEF\x01\x02";

    // A byte in between starts the count again.
    w.MainTimerTimer();
    w.MainTimerTimer();
    DataReceived = 1;
    // This tick sees the received byte and sets the count back to 0. The next two raise it to 2,
    // and the one after them is the third silent tick, which ends the connection.
    w.MainTimerTimer();
    w.MainTimerTimer();
    w.MainTimerTimer();
    EXPECT_EQ(LoggerConnected, 1);
    EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("On Connection"));
    EXPECT_EQ(SilentTicks, 2);

    w.MainTimerTimer();
    EXPECT_EQ(LoggerConnected, 0);
    EXPECT_EQ(SilentTicks, 0);
    EXPECT_EQ(w.StatusPanelText(0), w.Comm1->DeviceName());
    EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("Off Connection"));
    EXPECT_FALSE(w.DataLogger1->isEnabled());
    EXPECT_TRUE(w.btnDataLogger->isEnabled());
    EXPECT_FALSE(LcdWindow->imgRS232->isVisibleTo(LcdWindow->Panel1));
    EXPECT_TRUE(LiveFrameBuffer.isEmpty());
}

TEST_F(LinkTest, FrameConnectsAndReachesTheDisplay)
{
    TfrmMain& w = Linked();
    w.DataLogger1->setEnabled(false);
    w.btnDataLogger->setEnabled(false);
    ASSERT_TRUE(WaitUntil([] { return LoggerConnected == 1; }));
    EXPECT_EQ(w.StatusPanelText(0), peer.path);
    EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("On Connection"));
    EXPECT_TRUE(w.DataLogger1->isEnabled());
    EXPECT_TRUE(w.btnDataLogger->isEnabled());
    EXPECT_TRUE(LcdWindow->imgRS232->isVisibleTo(LcdWindow->Panel1));
    EXPECT_TRUE(LcdWindow->imgC->isVisibleTo(LcdWindow->Panel1));
    EXPECT_EQ(DisplayDigits[4], 2);
    EXPECT_EQ(DisplayDigits[5], 3);
    EXPECT_EQ(DisplayDigits[6], 5);
    EXPECT_EQ(ReceiveBusy, 0);
    EXPECT_EQ(DataReceived, 1);
}

TEST_F(LinkTest, FrameSplitOverTwoEventsAndJunkBeforeIt)
{
    peer.answerPoll = false;
    TfrmMain& w = Linked();
    const QByteArray frame = LoggerPeer::LiveFrame({0x10, 0, 0, 0, 0, 0, 0x01, 0});
    // The ten-byte frame is cut after four, behind two stray bytes. The first part marks data as
    // received but must not connect; the value 0x10 is 16, shown as 1.6.
    peer.Send(QByteArray("\x12\x34", 2) + frame.left(4));
    ASSERT_TRUE(WaitUntil([] { return DataReceived == 1; }));
    EXPECT_EQ(LoggerConnected, 0);
    peer.Send(frame.mid(4));
    ASSERT_TRUE(WaitUntil([] { return LoggerConnected == 1; }));
    EXPECT_TRUE(LiveFrameBuffer.isEmpty());
    EXPECT_EQ(DisplayDigits[5], 1);
    EXPECT_EQ(DisplayDigits[6], 6);
    (void)w;
}

TEST_F(LinkTest, VanishingDeviceEndsTheHandlersQuietly)
{
    peer.answerPoll = false;
    TfrmMain& w = Linked();
    peer.Close();
    // The write fails: the tick ends at once with its silent abort.
    EXPECT_THROW(w.MainTimerTimer(), EAbort);
    EXPECT_EQ(PollBusy, 0);
    // Run takes the same abort without letting it out, and no message box may appear.
    w.Run(&TfrmMain::MainTimerTimer);
    platform::WaitMilliseconds(100);
    EXPECT_EQ(ReceiveBusy, 0);
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
}
