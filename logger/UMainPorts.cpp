// The port of the live link: the port box on the toolbar, and the hidden Baudrate and
// COM Port menus. None of these touch the connection state; the poll's supervision of the
// link finds out whether a logger answers on the new port.
#include "UMain.h"

#include <QAction>
#include <QComboBox>
#include <QThread>
#include <QTimer>

#include "platform/ComPort.h"
#include "platform/Tick.h"

namespace {

// Closes or opens the live port where the command goes on whatever the port says.
void SetActiveQuietly(TComPort& port, bool open)
{
    try {
        port.SetActive(open);
    } catch (const EAbort&) {
    } catch (const EComError&) {
    }
}

// The entry of the list whose text is the box's text: typing a name makes the choice,
// not the entry that was selected before.
int ChosenIndex(const QComboBox& box)
{
    const QString text = box.currentText();
    const int current = box.currentIndex();
    if (current >= 0 && box.itemText(current) == text)
        return current;
    return box.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

}  // namespace

// A command that must not run inside the handler that holds the flag is run again once
// that handler has returned. Waiting here instead would never end: the handler below us
// on the stack cannot finish while we wait.
bool TfrmMain::DeferWhileBusy(const uint8_t& flag, void (TfrmMain::*again)())
{
    if (!flag)
        return false;
    QTimer::singleShot(10, this, [this, again] { Run(again); });
    return true;
}

void TfrmMain::AttachLiveReceiver()
{
    Comm1->SetOnRxChar([this] { Run(&TfrmMain::Comm1RxChar); });
}

void TfrmMain::ComboBoxDeviceNameChange()
{
    if (PollBusy) {
        // Every keystroke during the poll would ask again; one late change takes the last text.
        if (!m_deviceChangeDeferred) {
            m_deviceChangeDeferred = true;
            QTimer::singleShot(10, this, [this] {
                m_deviceChangeDeferred = false;
                Run(&TfrmMain::ComboBoxDeviceNameChange);
            });
        }
        return;
    }
    const QString name = ComboBoxDeviceName->currentText();
    SetActiveQuietly(*Comm1, false);
    Comm1->SetDeviceName(name);
    PortIndex = ChosenIndex(*ComboBoxDeviceName);
    // A half-typed name or a port in use leaves the link closed; the poll then stays quiet.
    // Only an entry of the list or a port the system or the virtual-port folder knows is
    // opened: on the way to "ttyUSB0" the text names "tty", the program's own terminal.
    if (PortIndex >= 0 || TComPort::IsSerialPort(name))
        SetActiveQuietly(*Comm1, true);
}

// ---- Baudrate menu ----

// A port error ends the command silently, and the check mark then stays where it was.
void TfrmMain::ChangeBaudRate(QAction* entry, int rate, bool pause, void (TfrmMain::*again)())
{
    if (!m_baudChecked)
        m_baudChecked = N192001;
    // The menu moves the mark on the click; it belongs to the rate that is in force.
    m_baudChecked->setChecked(true);
    if (DeferWhileBusy(ReceiveBusy, again))
        return;
    Comm1->SetActive(false);
    Comm1->SetBaudRate(rate);
    if (pause)
        WaitMilliseconds(300);
    Comm1->SetActive(true);
    entry->setChecked(true);
    m_baudChecked = entry;
}

void TfrmMain::N96001Click() { ChangeBaudRate(N96001, 9600, true, &TfrmMain::N96001Click); }
void TfrmMain::N192001Click() { ChangeBaudRate(N192001, 19200, true, &TfrmMain::N192001Click); }
void TfrmMain::N384001Click() { ChangeBaudRate(N384001, 38400, false, &TfrmMain::N384001Click); }
void TfrmMain::N576001Click() { ChangeBaudRate(N576001, 57600, true, &TfrmMain::N576001Click); }

// ---- COM Port menu ----

// Entry n stands for the n-th port of the list; beyond the list it is compared by its caption.
void TfrmMain::ComEntryClick(int n)
{
    QAction* entry = ComItems[n - 1];
    // The menu moves the mark on the click; put it back until the entry takes over.
    for (QAction* a : ComItems)
        a->setChecked(a == m_comChecked);
    const QString device = n - 1 < ComboBoxDeviceName->count() ? ComboBoxDeviceName->itemText(n - 1) : entry->text();
    if (Comm1->DeviceName() == device)
        return;
    entry->setChecked(true);
    m_comChecked = entry;
    SwitchComPort(n - 1);
}

void TfrmMain::Com11Click() { ComEntryClick(1); }
void TfrmMain::Com21Click() { ComEntryClick(2); }
void TfrmMain::Com31Click() { ComEntryClick(3); }
void TfrmMain::Com41Click() { ComEntryClick(4); }
void TfrmMain::Com51Click() { ComEntryClick(5); }
void TfrmMain::Com61Click() { ComEntryClick(6); }
void TfrmMain::Com71Click() { ComEntryClick(7); }
void TfrmMain::Com81Click() { ComEntryClick(8); }

void TfrmMain::SwitchComPort(int32_t index)
{
    // A bounded wait without events: inside the poll's own pause it simply runs out.
    const uint32_t start = platform::GetTickCount();
    while (PollBusy && uint32_t(platform::GetTickCount() - start) < 3000)
        QThread::msleep(1);

    MainTimer->stop();

    try {
        Comm1->SetActive(false);
        WaitMilliseconds(100);
        PortIndex = index;
        // Beyond the list the port stays where it is; only the index changes.
        if (index >= 0 && index < ComboBoxDeviceName->count()) {
            ComboBoxDeviceName->setCurrentIndex(index);
            Comm1->SetDeviceName(ComboBoxDeviceName->itemText(index));
        }
        AttachLiveReceiver();
        WaitMilliseconds(100);
        Comm1->SetActive(true);
    } catch (const EAbort&) {
    } catch (const EComError&) {
    }

    // A port that vanished here must not leave the poll switched off for the rest of the run.
    try {
        Comm1->ClearInputBuffer();
    } catch (const EAbort&) {
    } catch (const EComError&) {
    }
    WaitMilliseconds(300);
    MainTimer->start();

    SetStatusPanel(0, Comm1->DeviceName());
    SetStatusPanel(1, LoggerConnected == 1 ? QStringLiteral("On Connection") : QStringLiteral("Off Connection"));
}
