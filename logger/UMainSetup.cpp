// The main window's "Logger Setup" command: hands the logger's port to the set-up dialog
// for as long as it is shown, then takes it back and restarts the poll.
#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QTimer>
#include <memory>
#include <thread>

#include "UMain.h"
#include "USetup.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/Tick.h"

namespace {

// Waits while a flag of the link is set; gives up after limitMs. The flag can only be set
// when the command was started from inside a pause of the poll or the receive handler, and
// then the wait runs to its limit: the windows answer meanwhile (the main window's commands
// are disabled).
void WaitWhileSet(const uint8_t& flag, uint32_t limitMs)
{
    const uint32_t start = platform::GetTickCount();
    while (flag && uint32_t(platform::GetTickCount() - start) < limitMs) {
        platform::ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

void TfrmMain::btnSetupClick()
{
    if (m_setupRunning)
        return;
    if (LoggerConnected == 0) {
        platform::ShowMessage(QStringLiteral("There is no connection with Logger !"));
        return;
    }
    if (LoggerRecording != 0) {
        platform::ShowMessage(QStringLiteral("The Logger is recording , please stop recording before setup."));
        return;
    }
    // The dialog takes the port over in its show event, before it is modal, and its pauses
    // let events through: for a second or more the main window would take clicks, and a
    // second dialog started then finds the port taken. So from this click until the port
    // is back, the main window's menus, toolbar and child windows take no input, and the
    // main window does not close.
    class SetupScope {
    public:
        explicit SetupScope(TfrmMain& main) : m_main(main)
        {
            m_main.m_setupRunning = true;
            QList<QPointer<QWidget>> all{m_main.menuBar(), m_main.MdiArea};
            for (QToolBar* bar : m_main.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
                all << bar;
            for (const QPointer<QWidget>& w : std::as_const(all))
                if (w && w->isEnabled()) {
                    w->setEnabled(false);
                    m_blocked << w;
                }
        }
        ~SetupScope()
        {
            for (const QPointer<QWidget>& w : std::as_const(m_blocked))
                if (w)
                    w->setEnabled(true);
            m_main.m_setupRunning = false;
        }
        SetupScope(const SetupScope&) = delete;
        SetupScope& operator=(const SetupScope&) = delete;

    private:
        TfrmMain& m_main;
        QList<QPointer<QWidget>> m_blocked;
    } scope(*this);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    WaitWhileSet(PollBusy, 3000);
    MainTimer->stop();
    WaitWhileSet(ReceiveBusy, 3000);
    QApplication::restoreOverrideCursor();

    {
        std::unique_ptr<TfrmSetup> dialog(new TfrmSetup(nullptr));
        frmSetup = dialog.get();
        dialog->MainPort = Comm1;
        dialog->MainLiveUnit = LiveUnit;
        // The program's close asked the dialog to close first; kept open, it keeps the program.
        dialog->CloseDeclined = [this] { m_pendingClose = PendingClose::None; };
        dialog->ShowModal();
    }  // the dialog's port closes as it is freed

    WaitMilliseconds(300);
    try {
        Comm1->SetActive(true);
        Comm1->ClearInputBuffer();
    } catch (const std::exception&) {
        // A port that will not open stays closed; the poll settles the connection state.
    }
    WaitMilliseconds(200);
    MainTimer->start();
}
