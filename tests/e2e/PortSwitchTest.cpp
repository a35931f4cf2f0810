// Two simulated loggers on two terminals: the user picks the other one in the port box
// while the live link runs on the first.
#include "logger/MainFixture.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>

#include "Simulator.h"
#include "platform/ComPort.h"
#include "EnvGuard.h"

namespace {

class PortSwitchTest : public MainFixture {
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        ASSERT_TRUE(runtimeDir.isValid());
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
        QString error;
        for (auto* s : {&first, &second}) {
            s->setPacing(false);
            s->setLinkName(s == &first ? QStringLiteral("mx718-first") : QStringLiteral("mx718-second"));
            ASSERT_TRUE(s->start(&error)) << error.toStdString();
        }
    }

    void TearDown() override
    {
        window.reset();
        first.stop();
        second.stop();
        MainFixture::TearDown();
    }

    static int Polls(const loggersim::Simulator& s)
    {
        int n = 0;
        for (const auto& f : s.receivedFrames())
            n += f.kind == loggersim::ReceivedFrame::Kind::Command && f.letter == 'A';
        return n;
    }

    const EnvGuard runtimeEnv{"XDG_RUNTIME_DIR"};
    QTemporaryDir runtimeDir;
    loggersim::Simulator first;
    loggersim::Simulator second;

private:
};

}  // namespace

TEST_F(PortSwitchTest, PollMovesToThePickedPortAndTheStatusFollowsTheLink)
{
    struct Case {
        const char* what;
        bool secondAnswers;
    };
    for (const Case c : {Case{"silent second logger", false}, Case{"answering second logger", true}}) {
        SCOPED_TRACE(c.what);
        second.setSwitchedOff(!c.secondAnswers);
        TfrmMain& w = MakeMain({first.linkPath(), second.linkPath()});
        w.CreateLcdWindow();
        w.SearchLoggerPort();
        ASSERT_EQ(LoggerConnected, 1);
        ASSERT_EQ(w.Comm1->DeviceName(), first.linkPath());
        w.StartLiveLink();
        w.MainTimer->start();
        ASSERT_TRUE(WaitUntil([&] { return Polls(first) >= 1; }));

        w.ComboBoxDeviceName->setCurrentIndex(1);
        emit w.ComboBoxDeviceName->activated(1);
        first.clearLog();
        EXPECT_EQ(w.Comm1->DeviceName(), second.linkPath());
        EXPECT_EQ(PortIndex, 1);

        ASSERT_TRUE(WaitUntil([&] { return Polls(second) >= 2; }));
        if (!c.secondAnswers) {
            ASSERT_TRUE(WaitUntil([&] { return LoggerConnected == 0; }));
            EXPECT_EQ(w.StatusPanelText(0), second.linkPath());
            EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("Off Connection"));
        } else {
            // More than three ticks: the link never counted as lost, so the status was
            // never written again.
            ASSERT_TRUE(WaitUntil([&] { return Polls(second) >= 6; }));
            EXPECT_EQ(LoggerConnected, 1);
            EXPECT_EQ(w.StatusPanelText(0), first.linkPath());
            EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("On Connection"));
        }
        // A poll written just before the change may reach the first logger only after it,
        // however long after on a busy machine; the ticks since went to the second.
        EXPECT_LE(Polls(first), 1);
        EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());

        w.MainTimer->stop();
        EXPECT_TRUE(w.close());
        EXPECT_EQ(ReadSettings(), QByteArray("[COM PORT]\r\n1\r\n[AutoScale]\r\n1\r\n"));
        window.reset();
        frmMain = nullptr;
        InitializeMainGlobals();
    }
}

TEST_F(PortSwitchTest, PickingTheSamePortAgainReopensALoggerThatCameBack)
{
    TfrmMain& w = MakeMain({first.linkPath(), second.linkPath()});
    w.CreateLcdWindow();
    w.SearchLoggerPort();
    ASSERT_EQ(LoggerConnected, 1);
    w.StartLiveLink();
    w.MainTimer->start();
    ASSERT_TRUE(WaitUntil([&] { return Polls(first) >= 1; }));

    // Unplugged: the link is lost.
    first.vanishNow();
    ASSERT_TRUE(WaitUntil([] { return LoggerConnected == 0; }, kEventuallyMs));
    // Plugged in again under the same name, and picked again in the port box.
    QString error;
    ASSERT_TRUE(first.start(&error)) << error.toStdString();
    first.clearLog();
    emit w.ComboBoxDeviceName->activated(0);
    EXPECT_TRUE(w.Comm1->Active());
    EXPECT_TRUE(WaitUntil([] { return LoggerConnected == 1; }, kEventuallyMs));
}
