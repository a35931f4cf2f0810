// The set-up dialog's work on the logger's port: taking the port over when it opens, the
// directory fetch, the interval query, the command exchanges and the clock query.
//
// The waits for replies and the fixed pauses process events, so the dialog answers while the
// logger takes its time. While an exchange runs the command buttons are disabled, so no
// command can start inside another one's waits, a close is put off until it is over, and
// whatever way an exchange ends, the port, the clock query and the cursor are handed back.
#include "USetup.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QLabel>
#include <algorithm>
#include <thread>

#include "core/ClockReply.h"
#include "core/DirectoryListing.h"
#include "core/DumpTransfer.h"
#include "core/LcdDecode.h"
#include "core/LiveFrame.h"
#include "core/SetupCommands.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/Tick.h"

namespace {

void SetHourGlass(bool on)
{
    if (on) {
        if (QApplication::overrideCursor())
            QApplication::changeOverrideCursor(Qt::WaitCursor);
        else
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

void Pause(uint32_t ms) { platform::WaitMilliseconds(ms); }

uint32_t Elapsed(uint32_t since) { return platform::GetTickCount() - since; }

void Send(TComPort& port, const QByteArray& frame) { port.WriteBytes(frame.constData(), int(frame.size())); }

}  // namespace

// Marks the port as busy with one exchange: the command buttons stay disabled until the
// outermost exchange ends.
class TfrmSetup::ExchangeScope {
public:
    explicit ExchangeScope(TfrmSetup& form) : m_form(form)
    {
        if (m_form.m_exchangeDepth++ == 0)
            m_form.SetCommandsEnabled(false);
    }
    ~ExchangeScope()
    {
        if (--m_form.m_exchangeDepth == 0) {
            m_form.SetCommandsEnabled(true);
            m_form.CloseIfAsked();
        }
    }
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;

private:
    TfrmSetup& m_form;
};

void TfrmSetup::SetCommandsEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(btnAdjustTime), static_cast<QWidget*>(btnErase),
                       static_cast<QWidget*>(Button2), static_cast<QWidget*>(btnSetUnit),
                       static_cast<QWidget*>(Button3)})
        w->setEnabled(enabled);
}

void TfrmSetup::Comm3Error(TComErrorAction& Action) { Action = TComErrorAction::caAbort; }

// Opening and closing the port: a failure is dropped and the steps go on.
void TfrmSetup::SetPortOpen(TComPort* port, bool open)
{
    if (!port)
        return;
    try {
        port->SetActive(open);
    } catch (const std::exception&) {
    }
}

void TfrmSetup::FormShow()
{
    ExchangeScope busy(*this);
    SetHourGlass(true);
    SetCell(0, 0, QStringLiteral("Set"));
    SetCell(1, 0, QStringLiteral("Date"));
    SetCell(2, 0, QStringLiteral("Time"));
    SetCell(3, 0, QStringLiteral("Num."));
    for (int r = 1; r < DataGrid1->rowCount(); ++r)
        SetCell(0, r, QString::number(r));
    // Until the directory is read the rows claim nothing: an "empty" row for a set the
    // logger may well hold could lead the user to erase it.
    ClearListing();
    cmbInterval->setCurrentIndex(setup::DefaultIntervalIndex);

    SetPortOpen(MainPort, false);
    Comm3->SetOnRxChar({});
    if (MainPort)
        Comm3->SetDeviceName(MainPort->DeviceName());
    Pause(200);
    SetPortOpen(Comm3, true);
    try {
        Comm3->ClearInputBuffer();
    } catch (const std::exception&) {
    }
    if (MainLiveUnit & 1)
        RadioC->setChecked(true);
    else
        RadioF->setChecked(true);  // counts as a click: the unit is marked as changed
    Timer1->stop();

    int count = 0;
    try {
        count = DownloadDirectory();
    } catch (const std::exception&) {
        count = 0;
    }
    // The header and all 15 entries are what the listing reads; the bytes after them are
    // not needed to know which sets the logger holds.
    if (count >= setup::DirectoryBytesNeeded) {
        ResetListing();
        ShowDirectory();
        m_directoryKnown = true;
    }

    try {
        Pause(200);
        ReadLoggerInterval();
        Pause(200);
    } catch (const EAbort&) {
        // A port error ends the interval query; the clock query still gets its port back.
    }
    GiveBackPort(true);
    Pause(200);
    Timer1->start();
    SetHourGlass(false);
    // Said once the dialog is complete behind the box; the commands wait until it is closed.
    if (!m_directoryKnown)
        platform::ShowMessage(DirectoryUnreadText);
}

int TfrmSetup::DownloadDirectory()
{
    DirectoryBlock.clear();
    DumpTransferRules rules;
    rules.readsDirectory = false;
    rules.stopAfterBytes = setup::DirectoryFetchBytes;
    DumpTransfer transfer(rules, platform::GetTickCount());
    Send(*Comm3, setup::DirectoryQueryFrame());
    DumpTransferLine line;
    line.pending = [this] { return Comm3->PendingInputBytes(); };
    line.read = [this](uint8_t* into, int count) { return Comm3->ReadBytes(into, count); };
    line.send = [this](char reply) {
        const char frame[3] = {char(0xEF), reply, char(0xFE)};
        Comm3->WriteBytes(frame, 3);
    };
    line.waitForInput = [this](uint32_t ms) { Comm3->WaitForInput(int(ms)); };
    line.processEvents = [] { platform::ProcessMessages(); };
    line.now = [] { return platform::GetTickCount(); };
    RunDumpTransfer(transfer, line);
    DirectoryBlock = transfer.TakeKept();
    return int(DirectoryBlock.size());
}

// The unit is what the logger's display shows: the answer to the main window's poll tells
// it. A display that shows no unit just now leaves the choice as it was.
void TfrmSetup::ReadLoggerUnit()
{
    if (Comm3->Active())
        Send(*Comm3, liveframe::CommandFrame('A'));
    const int pending = WaitForBytes(liveframe::LiveFrameLength, setup::ReplyLimitMs);
    if (pending < liveframe::LiveFrameLength)
        return;
    QByteArray reply = ReadReply(pending);
    const auto payload = liveframe::TakeLiveFrame(reply);
    if (!payload)
        return;
    lcd::LiveDisplay display;
    display.LiveUnit = RadioC->isChecked() ? 1 : 0;
    lcd::DecodeLiveFrame(payload->data(), display);
    (display.LiveUnit & 1 ? RadioC : RadioF)->setChecked(true);
}

// After the logger took its defaults, the dialog shows them as the logger now holds them,
// read as on opening; nothing the dialog shows is left over to be sent back by an OK.
void TfrmSetup::ShowLoggerDefaults()
{
    // The default setup erases the logger's memory: a listing of its sets would now be stale.
    ResetListing();
    m_directoryKnown = true;
    cmbInterval->setCurrentIndex(setup::DefaultIntervalIndex);
    RadioC->setChecked(true);
    try {
        Pause(200);
        Comm3->ClearInputBuffer();
        ReadLoggerUnit();
        ReadLoggerInterval();
        Pause(200);
    } catch (const EAbort&) {
        // The load itself went through: its message still comes, over the defaults shown.
    }
    IntervalChanged = 0;
    UnitChanged = 0;
}

void TfrmSetup::ReadLoggerInterval()
{
    if (Comm3->Active())
        Send(*Comm3, setup::IntervalQueryFrame());
    const int pending = WaitForBytes(setup::ReplyLength, setup::ReplyLimitMs);
    if (pending < setup::ReplyLength)
        return;
    if (const auto index = setup::IntervalFromReply(ReadReply(pending)))
        cmbInterval->setCurrentIndex(*index);
}

int TfrmSetup::WaitForBytes(int count, uint32_t limitMs)
{
    const uint32_t start = platform::GetTickCount();
    int pending = Comm3->PendingInputBytes();
    while (pending < count) {
        const uint32_t elapsed = Elapsed(start);
        if (elapsed >= limitMs)
            break;
        // The dialog repaints and answers while the logger takes its time; its commands stay
        // disabled meanwhile. Between those turns, sleep on the line while it is quiet; a
        // reply coming in pieces is polled gently.
        platform::ProcessMessages();
        if (pending == 0)
            Comm3->WaitForInput(int(std::min<uint32_t>(limitMs - elapsed, DumpTransferEventIntervalMs)));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pending = Comm3->PendingInputBytes();
    }
    return pending;
}

QByteArray TfrmSetup::ReadReply(int pending)
{
    QByteArray reply(std::min(pending, setup::ReplyBufferSize), '\0');
    const int got = Comm3->ReadBytes(reply.data(), int(reply.size()));
    reply.truncate(std::max(got, 0));
    return reply;
}

void TfrmSetup::WaitWhileClockQueryBusy(uint32_t limitMs)
{
    const uint32_t start = platform::GetTickCount();
    while (ClockQueryBusy && Elapsed(start) < limitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TfrmSetup::TakePortForExchange()
{
    SetPortOpen(Comm3, false);
    Comm3->SetOnRxChar({});
    Pause(200);
    SetPortOpen(Comm3, true);
    Comm3->ClearInputBuffer();
}

void TfrmSetup::GiveBackPort(bool clearOutput)
{
    SetPortOpen(Comm3, false);
    Comm3->SetOnRxChar([this] {
        try {
            Comm3RxChar();
        } catch (const EAbort&) {
        }
    });
    Pause(200);
    SetPortOpen(Comm3, true);
    // Clearing a port that would not open does nothing; a port that fails here keeps the
    // rest of the hand-back from being skipped.
    try {
        Comm3->ClearInputBuffer();
        if (clearOutput)
            Comm3->ClearOutputBuffer();
    } catch (const std::exception&) {
    }
}

void TfrmSetup::SetupExchange(uint32_t limitMs, const std::function<QByteArray()>& frame, uint32_t pauseAfterSendMs,
                              const std::function<void(const QByteArray&)>& evaluate)
{
    ExchangeScope busy(*this);
    SetHourGlass(true);
    WaitWhileClockQueryBusy(limitMs);
    Timer1->stop();
    try {
        TakePortForExchange();
        if (Comm3->Active())
            Send(*Comm3, frame());
        if (pauseAfterSendMs)
            Pause(pauseAfterSendMs);
        const int pending = WaitForBytes(setup::ReplyLength, limitMs);
        if (pending >= setup::ReplyLength)
            evaluate(ReadReply(pending));
    } catch (const EAbort&) {
        // A port error ends the command silently; the hand-back below still runs.
    }
    GiveBackPort(false);
    Timer1->start();
    SetHourGlass(false);
}

void TfrmSetup::btnAdjustTimeClick()
{
    SetupExchange(
        setup::ReplyLimitMs,
        [] {
            const QDateTime now = QDateTime::currentDateTime();
            const QDate d = now.date();
            const QTime t = now.time();
            return setup::SetClockFrame(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
        },
        100, [](const QByteArray&) {});
}

// The unit and the interval are read when the frame is built, after the hand-over: the
// controls stay usable during it, and what they show then is what goes out.
void TfrmSetup::btnSetUnitClick()
{
    UnitChanged = 0;
    SetupExchange(setup::ReplyLimitMs, [this] { return setup::SetUnitFrame(RadioC->isChecked()); }, 0,
                  [](const QByteArray&) {});
}

void TfrmSetup::Button2Click()
{
    IntervalChanged = 0;
    SetupExchange(setup::ReplyLimitMs, [this] { return setup::SetIntervalFrame(IntervalItemIndex()); }, 0,
                  [](const QByteArray&) {});
}

// Erasing deletes every data set in the logger: asked first, as the default setup is, but
// with Cancel under Enter, since nothing brings the sets back. When the list could not be
// read the question says so: the grid then shows nothing of what would be lost.
void TfrmSetup::btnEraseClick()
{
    if (platform::MessageDlg(m_directoryKnown ? ContinueText : EraseUnreadText, platform::TMsgDlgType::mtConfirmation,
                             platform::mbYes | platform::mbCancel, platform::mbCancel) != platform::mrYes)
        return;
    SetupExchange(setup::EraseLimitMs, [] { return setup::EraseFrame(); }, 0, [this](const QByteArray& reply) {
        if (setup::EraseAccepted(reply)) {
            ResetListing();
            m_directoryKnown = true;  // the logger said its sets are gone
        }
    });
}

void TfrmSetup::Button3Click()
{
    if (platform::MessageDlg(ContinueText, platform::TMsgDlgType::mtConfirmation, platform::mbYes | platform::mbCancel) !=
        platform::mrYes)
        return;
    ExchangeScope busy(*this);
    SetHourGlass(true);
    WaitWhileClockQueryBusy(setup::DefaultSetupLimitMs);
    Timer1->stop();
    try {
        TakePortForExchange();
        bool loaded = false;
        Send(*Comm3, setup::ModelQueryFrame());
        int pending = WaitForBytes(setup::ModelReplyLength, setup::DefaultSetupLimitMs);
        if (pending >= setup::ModelReplyLength && setup::ExactModelReply(ReadReply(pending))) {
            Send(*Comm3, setup::LoadDefaultFrame());
            pending = WaitForBytes(setup::ReplyLength, setup::DefaultSetupLimitMs);
            loaded = pending >= setup::ReplyLength && setup::YesReply(ReadReply(pending));
        }
        if (loaded)
            ShowLoggerDefaults();
        SetHourGlass(false);
        platform::ShowMessage(loaded ? DefaultSetupDoneText : DefaultSetupFailedText);
    } catch (const EAbort&) {
        // Silent, as every port error; the port and the clock query come back below.
    }
    GiveBackPort(false);
    Timer1->start();
    SetHourGlass(false);
}

void TfrmSetup::Timer1Timer()
{
    ClockQueryBusy = 1;
    try {
        // The PC's time first: a logger that has vanished makes every query fail, and the
        // PC's clock must go on ticking all the same.
        lblPCTime->setText(conv::DateTimeToStr(conv::Now()));
        if (Comm3->Active())
            Send(*Comm3, setup::ClockQueryFrame());
    } catch (...) {
        ClockQueryBusy = 0;
        throw;
    }
    ClockQueryBusy = 0;
}

void TfrmSetup::Comm3RxChar()
{
    constexpr int MaxPerEvent = 32;
    const int pending = std::min(Comm3->PendingInputBytes(), MaxPerEvent);
    if (pending > 0) {
        char bytes[MaxPerEvent];
        const int got = Comm3->ReadBytes(bytes, pending);
        ClockReplyBuffer.append(bytes, std::max(got, 0));
    }
    for (const ClockReply& reply : CutClockReplies(ClockReplyBuffer))
        if (const auto moment = ClockReplyDateTime(reply))
            lblLoggerTime->setText(conv::DateTimeToStr(*moment));
}
