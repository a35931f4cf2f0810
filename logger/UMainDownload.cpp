// The memory download: the logger's whole memory over Comm2 into the data-set store, the
// temporary copy of the image, and set 1 shown in the "DataLogger" window.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "FileCommands.h"
#include "UErr.h"
#include "UGraph.h"
#include "UMain.h"
#include "UScope.h"
#include "core/DataSetList.h"
#include "core/DumpTransfer.h"
#include "core/LiveFrame.h"
#include "core/SafeSave.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Tick.h"

std::vector<uint8_t> ImageBytes;
int32_t ImageSize = 0;
int32_t DataSetCount = 0;
DataSetStore DataSets;
std::vector<float>& SampleValues = DataSets.SampleValues;
std::vector<double>& SampleTimes = DataSets.SampleTimes;
std::vector<TDateTime>& SetStartTimes = DataSets.SetStartTimes;
std::vector<int>& SetIntervals = DataSets.SetIntervals;
std::vector<int>& SetPointCounts = DataSets.SetPointCounts;
std::vector<uint8_t>& SetUnitFlags = DataSets.SetUnitFlags;
std::vector<int>& SetStartOffsets = DataSets.SetStartOffsets;

void ReleaseBytes(std::vector<uint8_t>& bytes) { std::vector<uint8_t>().swap(bytes); }

void ReleaseImageBytes() { ReleaseBytes(ImageBytes); }

void ClearDownloadGlobals() {
    ReleaseImageBytes();
    ImageSize = 0;
    DataSetCount = 0;
    DataSets.Clear();
}

QString TempImageFolder() {
    const QString base = DataFolder.isEmpty() ? platform::ProgramFolder() : DataFolder;
    return base + QStringLiteral("temp/");
}

QString TempImageFile() { return TempImageFolder() + QStringLiteral("DataSetsTemp.tmp"); }

QString WriteTempImageCopy(const QByteArray& bytes) {
    QString reason;
    if (safesave::MakeFolder(TempImageFolder(), &reason) && safesave::WriteFile(TempImageFile(), bytes, &reason))
        return {};
    return QStringLiteral("Could not save the temporary copy %1: %2.").arg(conv::QuotedPath(TempImageFile()), reason);
}

namespace {

// Waits while flag is set, at most ms. The flag can only be set when the download was started
// from inside a pause of the poll or the receive handler, and then the wait runs to its
// limit: the windows answer meanwhile (the commands that need the port are disabled).
void WaitWhileBusy(const uint8_t& flag, uint32_t ms) {
    const uint32_t start = platform::GetTickCount();
    while (flag && platform::GetTickCount() - start < ms) {
        platform::ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Send(TComPort& port, char letter) { port.WriteString(liveframe::CommandFrame(letter)); }

// Refuses to close the "DataLogger" window while a download needs it.
class KeepOpen : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Close) return false;
        e->ignore();
        return true;
    }
};

}  // namespace

// While a download runs it owns the port and the "DataLogger" window: the commands that
// would take them away are disabled, and the window refuses to close.
class DownloadGuard {
public:
    explicit DownloadGuard(TfrmMain* m) {
        m_controls = {m->btnDataLogger, m->btnSetup, m->ComboBoxDeviceName};
        m_actions = {m->DataLogger1, m->Option1, m->COMPort1 ? m->COMPort1->menuAction() : nullptr,
                     m->Baudrate1 ? m->Baudrate1->menuAction() : nullptr};
        for (QWidget* w : m_controls)
            if (w) m_controlStates.push_back(w->isEnabled()), w->setEnabled(false);
        for (QAction* a : m_actions)
            if (a) m_actionStates.push_back(a->isEnabled()), a->setEnabled(false);
        if (LoggerGraph) {
            m_graph = LoggerGraph;
            m_frame = LoggerGraphWidget();
            m_filter = new KeepOpen(m_graph);
            m_graph->installEventFilter(m_filter);
            if (m_frame != m_graph) m_frame->installEventFilter(m_filter);
        }
    }
    ~DownloadGuard() {
        size_t i = 0;
        for (QWidget* w : m_controls)
            if (w) w->setEnabled(m_controlStates[i++]);
        i = 0;
        for (QAction* a : m_actions)
            if (a) a->setEnabled(m_actionStates[i++]);
        if (m_filter) {
            if (m_graph) m_graph->removeEventFilter(m_filter);
            if (m_frame) m_frame->removeEventFilter(m_filter);
            delete m_filter.data();
        }
    }

private:
    std::vector<QWidget*> m_controls;
    std::vector<QAction*> m_actions;
    std::vector<bool> m_controlStates, m_actionStates;
    QPointer<QWidget> m_graph;
    QPointer<QWidget> m_frame;  // the MDI sub-window around it
    QPointer<QObject> m_filter;
};

void TfrmMain::btnDataLoggerClick() {
    if (!LoggerConnected) {
        platform::ShowMessage(QStringLiteral("There is no connection with Logger !"));
        return;
    }
    if (LoggerRecording) {
        platform::ShowMessage(
            QStringLiteral("The Logger is recording data, please stop recording before loading data."));
        return;
    }
    if (m_downloadRunning) return;
    // A successful download takes the place of the sets shown: an unsaved one is asked about
    // first, while it and its temporary copy are still there.
    if (!MayReplaceDownload() || m_downloadRunning) return;

    if (LoggerGraph)
        filecmd::ShowInFront(LoggerGraph);
    else
        CreateLoggerGraphWindow();

    m_downloadRunning = true;
    DownloadGuard guard(this);
    frmErr = new TfrmErr(this);
    try {
        for (;;) {
            int r = drReadError;
            try {
                r = DownloadDataSets();
            } catch (const EAbort&) {
                // The port failed under the transfer (the logger was unplugged, say): that is a
                // read error the user must hear of, and Try Again may find the logger back.
                ReleaseImageBytes();
            }
            if (r == drSuccess) {
                DataUnsaved = 1;
                break;
            }
            if (r == drBadSetCount) {
                platform::ShowMessage(QStringLiteral("Memory error!"));
                break;
            }
            if (r == drNoDataSets) {
                platform::ShowMessage(QStringLiteral("There is not any recorded data in memory!"));
                break;
            }
            if (r != drSetBeyondImage && r != drReadError) break;
            frmErr->Button1->setVisible(r == drSetBeyondImage);
            frmErr->Label1->setText(
                r == drSetBeyondImage
                    ? QStringLiteral(
                          "Data error ! Choose Try Again to reload or Fix Error to delete the error data set.")
                    : QStringLiteral("There was error when reading data from meter"));
            if (frmErr->ShowModal() != platform::mrRetry) break;
        }
    } catch (const EAbort&) {
        // A serial error ends the transfer silently; the link is still given back below.
    } catch (const std::exception& e) {
        // Whatever else went wrong: the message first, then the link is given back all the same.
        platform::ShowException(e);
    }
    EndDownload();
}

// Gives the port back to the live link, whatever ended the command.
void TfrmMain::EndDownload() {
    ReleaseImageBytes();
    delete frmScope;
    frmScope = nullptr;
    delete frmErr;
    frmErr = nullptr;
    try {
        if (Comm2->Active()) Comm2->SetActive(false);
    } catch (const EAbort&) {
    }
    WaitMilliseconds(300);
    try {
        Comm1->SetActive(true);
    } catch (const EAbort&) {
        // A port that will not open shows itself as "Off Connection" after three ticks.
    }
    m_downloadRunning = false;
    MainTimer->start();
}

int TfrmMain::DownloadDataSets() {
    ReleaseImageBytes();
    int r = ReceiveMemoryImage();
    if (r == drSuccess) r = ParseMemoryImage();
    // The sets are shown and kept for saving also when their temporary copy fails.
    if (r == drSuccess) KeepShownImage();
    ReleaseImageBytes();
    return r;
}

void TfrmMain::PrepareDownloadPort() {
    WaitWhileBusy(PollBusy, 3000);
    MainTimer->stop();
    WaitWhileBusy(ReceiveBusy, 3000);
    try {
        if (Comm1->Active()) Comm1->SetActive(false);
        if (Comm2->Active()) Comm2->SetActive(false);
    } catch (const EAbort&) {
    }
    WaitMilliseconds(200);
    Comm2->SetDeviceName(Comm1->DeviceName());
    Comm2->SetBaudRate(Comm1->BaudRate());
    WaitMilliseconds(300);
    try {
        Comm2->SetOnRxChar({});
        Comm2->SetActive(true);
        // A serial port opens with empty buffers; what the line still held (the reply to the
        // last poll, the tail of an earlier attempt) must not be taken as the first packet.
        if (Comm2->Active()) Comm2->ClearInputBuffer();
    } catch (const EAbort&) {
    }
}

void TfrmMain::ShowDownloadProgress(int max) {
    frmScope = new TfrmScope(this);
    frmScope->setWindowTitle(QStringLiteral("Data Retriving Progress"));
    frmScope->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    for (QWidget* w : std::initializer_list<QWidget*>{frmScope->Progress1, frmScope->lblTotalBytes,
                                                      frmScope->lblBytesReceived, frmScope->SText1, frmScope->SText2})
        w->setVisible(true);
    frmScope->Progress1->setRange(0, max);
    frmScope->Progress1->setValue(0);
    frmScope->lblTotalBytes->setText(QString::number(max));
    frmScope->lblBytesReceived->setText(QStringLiteral("0"));
    frmScope->ShowProgress();
    repaint();
}

int TfrmMain::ReceiveMemoryImage() {
    PrepareDownloadPort();
    Send(*Comm2, 'D');
    ShowDownloadProgress(0);

    // The progress window goes with the transfer, also when a serial error ends it.
    struct CloseProgress {
        ~CloseProgress() {
            delete frmScope;
            frmScope = nullptr;
        }
    } closeProgress;

    DumpTransfer transfer({.readsDirectory = true, .stopAfterBytes = 0}, platform::GetTickCount());
    // Events get through while the transfer waits and once per packet; the commands that
    // would take the port or the "DataLogger" window away are disabled meanwhile.
    DumpTransferLine line;
    line.pending = [this] { return Comm2->PendingInputBytes(); };
    line.read = [this](uint8_t* into, int count) { return Comm2->ReadBytes(into, count); };
    line.send = [this](char reply) { Send(*Comm2, reply); };
    line.waitForInput = [this](uint32_t ms) { Comm2->WaitForInput(int(ms)); };
    line.processEvents = [] { platform::ProcessMessages(); };
    line.now = [] { return platform::GetTickCount(); };
    line.eventsPerPacket = true;
    line.accepted = [&transfer](const DumpTransfer::Outcome& o) {
        if (o.directoryComplete) {
            DataSetCount = *transfer.DirectorySetCount();
            if (DataSetCount > 0) {
                ImageSize = *transfer.ExpectedSize();
                if (frmScope) {
                    frmScope->Progress1->setRange(0, ImageSize);
                    frmScope->Progress1->setValue(DumpTransfer::DirectoryBytes);
                    frmScope->lblTotalBytes->setText(QString::number(ImageSize));
                }
            }
        }
        if (frmScope) {
            frmScope->lblBytesReceived->setText(QString::number(transfer.Received()));
            frmScope->Progress1->setValue(std::min(transfer.Received(), frmScope->Progress1->maximum()));
        }
    };
    RunDumpTransfer(transfer, line);
    const bool shortOfImage = transfer.Short();
    // The image is held once, by the transfer, until it is over.
    ImageBytes = transfer.TakeKept();
    return shortOfImage ? drReadError : drSuccess;
}
