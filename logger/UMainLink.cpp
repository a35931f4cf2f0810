// The live link to the logger: the port search at start-up, the 500 ms poll with its
// supervision of the link, and the receive handler that cuts the live frames.
#include "UMain.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QAction>

#include "UAbout.h"
#include "ULCD.h"
#include "core/LiveFrame.h"
#include "platform/ComPort.h"

namespace {

// Holds a busy flag for the time a handler runs, also when a port error ends it early. A run
// nested in another one's pause leaves the flag set: the outer run is not over.
class BusyFlag {
public:
    explicit BusyFlag(uint8_t& flag) : m_flag(flag), m_before(flag) { m_flag = 1; }
    ~BusyFlag() { m_flag = m_before; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    uint8_t& m_flag;
    uint8_t m_before;
};

void ShowConnectionSymbol(bool shown)
{
    if (LcdWindow)
        LcdWindow->imgRS232->setVisible(shown);
}

// Closes a port where a failure of the close does not matter.
void CloseQuietly(TComPort& port)
{
    try {
        port.SetActive(false);
    } catch (const EAbort&) {
    }
}

}  // namespace

void TfrmMain::Comm1Error(TComErrorAction& action)
{
    action = TComErrorAction::caAbort;
}

void TfrmMain::Comm2Error(TComErrorAction& action)
{
    action = TComErrorAction::caAbort;
}

void TfrmMain::SendFramedCommand(TComPort& port, const uint8_t* frame, int count)
{
    const QByteArray framed = liveframe::FramedCommand(QByteArrayView(frame, count));
    if (!framed.isEmpty())
        port.WriteString(framed);
}

void TfrmMain::SearchLoggerPort()
{
    const int count = ComboBoxDeviceName->count();
    int i = -1;
    bool found = false;
    for (int pass = 0; pass < count && !found; ++pass) {
        ++i;
        ComboBoxDeviceName->setCurrentIndex(i);
        Comm1->SetDeviceName(ComboBoxDeviceName->currentText());
        Comm1->SetOnRxChar({});
        if (frmAbout) {
            frmAbout->Label4->setText(QStringLiteral("Search Logger On ") + Comm1->DeviceName());
            frmAbout->repaint();
        }

        bool opened = false;
        try {
            Comm1->SetActive(true);
            opened = Comm1->Active();
            if (opened)
                Comm1->ClearInputBuffer();
        } catch (const EAbort&) {
            opened = false;
        }
        if (!opened) {
            // A port that cannot be opened leaves the list; the next one moves into its place.
            CloseQuietly(*Comm1);
            const int gone = i;
            --i;
            ComboBoxDeviceName->removeItem(gone);
            continue;
        }

        // An error after the port opened counts as a port that did not answer.
        try {
            Comm1->WriteString(liveframe::CommandFrame('M'));
            WaitMilliseconds(500);
            if (Comm1->Active() && Comm1->PendingInputBytes() >= liveframe::ModelReplyLength) {
                char reply[liveframe::ModelReplyLength];
                const int got = Comm1->ReadBytes(reply, liveframe::ModelReplyLength);
                if (got == liveframe::ModelReplyLength && liveframe::ModelReplyFound(QByteArrayView(reply, got))) {
                    LoggerConnected = 1;
                    PortIndex = i;
                    found = true;
                    break;
                }
            }
        } catch (const EAbort&) {
        }
        CloseQuietly(*Comm1);
    }

    if (found) {
        ShowConnectionSymbol(true);
        SetStatusPanel(0, Comm1->DeviceName());
        SetStatusPanel(1, QStringLiteral("On Connection"));
        return;
    }
    if (PortIndex >= ComboBoxDeviceName->count())
        PortIndex = 0;
    // A negative index selects no port, so the link stays closed until the user picks one.
    if (PortIndex < ComboBoxDeviceName->count())
        ComboBoxDeviceName->setCurrentIndex(PortIndex < 0 ? -1 : PortIndex);
    Comm1->SetDeviceName(ComboBoxDeviceName->currentText());
    ShowConnectionSymbol(false);
    SetStatusPanel(0, Comm1->DeviceName());
    SetStatusPanel(1, QStringLiteral("Off Connection"));
}

void TfrmMain::StartLiveLink()
{
    CloseQuietly(*Comm1);
    Comm1->SetOnRxChar([this] { Run(&TfrmMain::Comm1RxChar); });
    WaitMilliseconds(500);
    try {
        Comm1->SetActive(true);
    } catch (const EAbort&) {
    }
    WaitMilliseconds(200);
    try {
        Comm1->ClearInputBuffer();
    } catch (const EAbort&) {
    }
    WaitMilliseconds(200);
    if (Comm1->Active()) {
        const QByteArray poll = liveframe::CommandFrame('A');
        try {
            SendFramedCommand(*Comm1, reinterpret_cast<const uint8_t*>(poll.constData()), int(poll.size()));
        } catch (const EAbort&) {
        }
    }
}

void TfrmMain::MainTimerTimer()
{
    BusyFlag busy(PollBusy);
    if (DataReceived) {
        DataReceived = 0;
        SilentTicks = 0;
    } else if (++SilentTicks >= 3) {
        // The third tick in a row without a byte: the link is lost.
        DataLogger1->setEnabled(false);
        SetStatusPanel(0, Comm1->DeviceName());
        SetStatusPanel(1, QStringLiteral("Off Connection"));
        ShowConnectionSymbol(false);
        if (LoggerConnected)
            LiveFrameBuffer.clear();
        LoggerConnected = 0;
        SilentTicks = 0;
    }
    if (Comm1->Active()) {
        if (!LoggerConnected) {
            // A sleeping logger wakes on a byte before it answers the poll.
            const char wake = 0;
            Comm1->WriteBytes(&wake, 1);
            WaitMilliseconds(200);
        }
        Comm1->WriteString(liveframe::CommandFrame('A'));
    }
}

void TfrmMain::Comm1RxChar()
{
    BusyFlag busy(ReceiveBusy);
    WaitMilliseconds(10);
    if (Comm1->Active()) {
        const int n = std::min(Comm1->PendingInputBytes(), 256);
        if (n > 0) {
            DataReceived = 1;
            char bytes[256];
            const int got = Comm1->ReadBytes(bytes, n);
            if (got > 0)
                LiveFrameBuffer.append(bytes, got);
        }
    }
    while (const auto payload = liveframe::TakeLiveFrame(LiveFrameBuffer)) {
        DataReceived = 1;
        if (!LoggerConnected) {
            btnDataLogger->setEnabled(true);
            DataLogger1->setEnabled(true);
            SetStatusPanel(0, Comm1->DeviceName());
            SetStatusPanel(1, QStringLiteral("On Connection"));
            ShowConnectionSymbol(true);
            LoggerConnected = 1;
        }
        DecodeLiveFrame(payload->data());
        if (LcdWindow)
            RefreshLcd();
    }
}
