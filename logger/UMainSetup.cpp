// The main window's "Logger Setup" command: hands the logger's port to the set-up dialog
// for as long as it is shown, then takes it back and restarts the poll.
#include <QApplication>
#include <QTimer>
#include <memory>
#include <thread>

#include "UMain.h"
#include "USetup.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/Tick.h"

namespace {

// Waits, without processing events, while a flag of the link is set; gives up after limitMs.
void WaitWhileSet(const uint8_t& flag, uint32_t limitMs)
{
    const uint32_t start = platform::GetTickCount();
    while (flag && uint32_t(platform::GetTickCount() - start) < limitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

void TfrmMain::btnSetupClick()
{
    if (LoggerConnected == 0) {
        platform::ShowMessage(QStringLiteral("There is no connection with Logger !"));
        return;
    }
    if (LoggerRecording != 0) {
        platform::ShowMessage(QStringLiteral("The Logger is recording , please stop recording before setup."));
        return;
    }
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
