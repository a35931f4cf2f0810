// The port box on the toolbar and the hidden Baudrate and COM Port menus, against loggers
// on pseudo-terminals.
#include "LoggerPeer.h"
#include "MainFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "EnvGuard.h"
#include "platform/ComPort.h"

namespace {

const QByteArray Poll("\xEF\x41\xFE", 3);

class PortMenusTest : public MainFixture {
protected:
    // The window linked to the first peer as at the end of the start-up, timer stopped.
    TfrmMain& Linked(const QStringList& ports)
    {
        TfrmMain& w = MakeMain(ports);
        w.StartLiveLink();
        EXPECT_TRUE(w.Comm1->Active());
        return w;
    }

    // Types the last character of the name only: the names on the way to a terminal's
    // path may be other terminals of this machine, which a test must not reconfigure.
    void Type(TfrmMain& w, const QString& text)
    {
        QLineEdit* edit = w.ComboBoxDeviceName->lineEdit();
        edit->setText(text.chopped(1));
        QTest::keyClicks(edit, text.right(1));
    }

    // Sends one poll tick and reports which peer received the poll.
    static void Tick(TfrmMain& w, LoggerPeer& a, LoggerPeer& b)
    {
        a.Drain();
        b.Drain();
        a.received.clear();
        b.received.clear();
        w.MainTimerTimer();
        a.Drain();
        b.Drain();
    }

    LoggerPeer first;
    LoggerPeer second;
};

}  // namespace

TEST_F(PortMenusTest, PickingAnotherPortMovesThePollAndLeavesTheStatusToTheLink)
{
    first.answerPoll = second.answerPoll = false;
    TfrmMain& w = Linked({first.path, second.path});
    LoggerConnected = 1;
    w.SetStatusPanel(0, first.path);
    w.SetStatusPanel(1, QStringLiteral("On Connection"));

    w.ComboBoxDeviceName->setCurrentIndex(1);
    emit w.ComboBoxDeviceName->activated(1);

    EXPECT_TRUE(w.Comm1->Active());
    EXPECT_EQ(w.Comm1->DeviceName(), second.path);
    EXPECT_TRUE(w.Comm1->HasRxHandler());
    EXPECT_EQ(PortIndex, 1);
    EXPECT_EQ(LoggerConnected, 1);
    EXPECT_EQ(w.StatusPanelText(0), first.path);
    EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("On Connection"));

    Tick(w, first, second);
    EXPECT_TRUE(first.received.isEmpty());
    EXPECT_EQ(second.received, Poll);

    // The index goes into the settings file at the end of the run.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ReadSettings(), QByteArray("[COM PORT]\r\n1\r\n[AutoScale]\r\n1\r\n"));
}

// A typed name opens a port of the list, or one the system or the virtual-port folder
// knows (by any name that leads to it); a terminal that is no port stays closed, as does a
// name that leads nowhere.
TEST_F(PortMenusTest, TypedNames)
{
    // A port registered after the list was made, as by a simulator started later.
    QTemporaryDir runtime;
    const EnvGuard runtimeEnv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString folder = TComPort::VirtualPortFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    LoggerPeer registered;
    const QString link = folder + QStringLiteral("/mx718-sim");
    ASSERT_TRUE(QFile::link(registered.path, link));
    LoggerPeer terminal;   // a terminal of this machine that is no serial port

    struct Case {
        const char* what;
        QString name;
        LoggerPeer* target;
        bool open;
        int portIndex;
    };
    const Case cases[] = {
        {"registered port", link, &registered, true, -1},
        {"the registered port's device", registered.path, &registered, true, -1},
        {"a terminal that is no port", terminal.path, &terminal, false, -1},
        {"no device", first.path + QStringLiteral("-gone"), &terminal, false, -1},
        {"listed entry", second.path, &second, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        first.answerPoll = second.answerPoll = registered.answerPoll = terminal.answerPoll = false;
        TfrmMain& w = Linked({first.path, second.path});
        w.SetStatusPanel(0, first.path);
        Type(w, c.name);

        EXPECT_EQ(w.Comm1->DeviceName(), c.name);
        EXPECT_EQ(w.Comm1->Active(), c.open);
        EXPECT_EQ(PortIndex, c.portIndex);
        EXPECT_EQ(w.StatusPanelText(0), first.path);
        EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());

        Tick(w, first, *c.target);
        EXPECT_TRUE(first.received.isEmpty());
        EXPECT_EQ(c.target->received.endsWith(Poll), c.open);

        // Without a port the third quiet tick reports the typed name as off.
        w.MainTimerTimer();
        w.MainTimerTimer();
        EXPECT_EQ(w.StatusPanelText(0), c.name);
        EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("Off Connection"));
        window.reset();
        frmMain = nullptr;
        InitializeMainGlobals();
    }
}

TEST_F(PortMenusTest, ChangeDuringThePollWaitsForItsEnd)
{
    first.answerPoll = second.answerPoll = false;
    TfrmMain& w = Linked({first.path, second.path});

    // Inside the poll's own pause the change cannot wait for the poll: it runs afterwards.
    PollBusy = 1;
    w.ComboBoxDeviceName->setCurrentIndex(1);
    emit w.ComboBoxDeviceName->activated(1);
    Type(w, second.path);  // more changes in the same pause come together
    EXPECT_EQ(w.Comm1->DeviceName(), first.path);
    platform::WaitMilliseconds(50);
    EXPECT_EQ(w.Comm1->DeviceName(), first.path);

    PollBusy = 0;
    ASSERT_TRUE(WaitUntil([&] { return w.Comm1->DeviceName() == second.path; }));
    EXPECT_TRUE(w.Comm1->Active());
    EXPECT_EQ(PortIndex, 1);
}

TEST_F(PortMenusTest, BaudrateEntries)
{
    struct Case {
        const char* what;
        QAction* TfrmMain::*entry;
        void (TfrmMain::*click)();
        int rate;
    };
    const Case cases[] = {
        {"9600", &TfrmMain::N96001, &TfrmMain::N96001Click, 9600},
        {"38400", &TfrmMain::N384001, &TfrmMain::N384001Click, 38400},
        {"57600", &TfrmMain::N576001, &TfrmMain::N576001Click, 57600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmMain& w = Linked({first.path});
        w.MainTimer->start();
        (w.*c.entry)->trigger();
        EXPECT_TRUE(w.Comm1->Active());
        EXPECT_EQ(w.Comm1->BaudRate(), c.rate);
        EXPECT_TRUE((w.*c.entry)->isChecked());
        EXPECT_FALSE(w.N192001->isChecked());
        EXPECT_TRUE(w.MainTimer->isActive());

        // Back to 19200, then on a port that cannot open: the command ends silently,
        // and the mark stays on the rate in force.
        w.N192001->trigger();
        EXPECT_TRUE(w.N192001->isChecked());
        w.Comm1->SetActive(false);
        w.Comm1->SetDeviceName(first.path + QStringLiteral("-gone"));
        (w.*c.entry)->trigger();
        EXPECT_FALSE(w.Comm1->Active());
        EXPECT_TRUE(w.N192001->isChecked());
        EXPECT_FALSE((w.*c.entry)->isChecked());
        EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
        window.reset();
        frmMain = nullptr;
    }
}

TEST_F(PortMenusTest, BaudrateWaitsForTheReceiveHandler)
{
    TfrmMain& w = Linked({first.path});
    ReceiveBusy = 1;
    w.N96001->trigger();
    EXPECT_EQ(w.Comm1->BaudRate(), 19200);
    EXPECT_TRUE(w.N192001->isChecked());
    ReceiveBusy = 0;
    ASSERT_TRUE(WaitUntil([&] { return w.N96001->isChecked(); }));
    EXPECT_EQ(w.Comm1->BaudRate(), 9600);
    EXPECT_TRUE(w.Comm1->Active());
}

TEST_F(PortMenusTest, ComPortEntries)
{
    first.answerPoll = false;
    second.answerPoll = false;
    TfrmMain& w = Linked({first.path, second.path});
    w.Comm1->SetOnRxChar({});
    LoggerConnected = 1;

    // Entry 2 stands for the second port of the list.
    w.Com21Click();
    EXPECT_TRUE(w.ComItems[1]->isChecked());
    EXPECT_EQ(w.Comm1->DeviceName(), second.path);
    EXPECT_TRUE(w.Comm1->Active());
    EXPECT_TRUE(w.Comm1->HasRxHandler());
    EXPECT_EQ(w.ComboBoxDeviceName->currentIndex(), 1);
    EXPECT_EQ(PortIndex, 1);
    EXPECT_TRUE(w.MainTimer->isActive());
    EXPECT_EQ(w.StatusPanelText(0), second.path);
    EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("On Connection"));

    // The port it already has: nothing happens, and the mark that the menu moved on the
    // click goes back.
    w.MainTimer->stop();
    w.Comm1->SetDeviceName(first.path);
    PortIndex = 7;
    w.ComItems[0]->setChecked(true);
    w.Com11Click();
    EXPECT_EQ(PortIndex, 7);
    EXPECT_FALSE(w.MainTimer->isActive());
    EXPECT_FALSE(w.ComItems[0]->isChecked());
    EXPECT_TRUE(w.ComItems[1]->isChecked());

    // Beyond the list the port stays; the index and the status change.
    LoggerConnected = 0;
    w.Com51Click();
    EXPECT_TRUE(w.ComItems[4]->isChecked());
    EXPECT_EQ(PortIndex, 4);
    EXPECT_EQ(w.Comm1->DeviceName(), first.path);
    EXPECT_TRUE(w.Comm1->Active());
    EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("Off Connection"));
}

TEST_F(PortMenusTest, HiddenMenusAreWired)
{
    TfrmMain& w = MakeMain({first.path, second.path});
    EXPECT_FALSE(w.COMPort1->menuAction()->isVisible());
    EXPECT_FALSE(w.Baudrate1->menuAction()->isVisible());
    for (QAction* a : w.ComItems)
        EXPECT_FALSE(a->isEnabled());
    // The entries are disabled, so the wiring shows only once they are enabled.
    w.ComItems[1]->setEnabled(true);
    w.COMPort1->menuAction()->setEnabled(true);
    w.ComItems[1]->trigger();
    EXPECT_EQ(PortIndex, 1);
    EXPECT_EQ(w.Comm1->DeviceName(), second.path);
}
