// "Download" against the simulated logger: the whole road from the button to the data-set
// store, the temporary copy and the link given back to the poll.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>

#include "MemoryImageBuilder.h"
#include "Simulator.h"
#include "SimSupport.h"
#include "UErr.h"
#include "UGraph.h"
#include "UAbout.h"
#include "UMain.h"
#include "UOpenSave.h"
#include "UScope.h"
#include "platform/Chart.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Folders.h"
#include "platform/StringGrid.h"
#include "platform/Tick.h"
#include "EnvGuard.h"

using namespace std::chrono_literals;
using platform::DialogSeam;

namespace {

QByteArray ThreeSetMemory() {
    loggersim::ImageSpec spec;
    for (int points : {40, 60, 70}) {
        loggersim::SetSpec s;
        s.points = points;
        s.intervalSeconds = 300;
        s.pattern = loggersim::ValuePattern::Ramp;
        spec.sets.push_back(s);
    }
    return loggersim::buildImage(spec);  // ends at 1000
}

// What the PC keeps: the memory padded with zeros to whole packets.
QByteArray Padded(const QByteArray& memory) {
    return memory + QByteArray((64 - memory.size() % 64) % 64, '\0');
}


}  // namespace

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtimeDir.isValid() && home.isValid());
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
        sim.setPacing(false);
        sim.setMemoryImage(ThreeSetMemory());
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();

        platform::SetDocumentsFolderForTests(home.path());
        platform::SetProgramFolderForTests(home.path() + QStringLiteral("/program/"));
        QDir().mkpath(home.path() + QStringLiteral("/program"));   // a program's folder exists
        DialogSeam::StartRecording();
        DialogSeam::Clear();
        InitializeMainGlobals();
        TfrmMain::PortListForTests = QStringList{sim.devicePath()};
        frmMain = new TfrmMain();
        frmMain->show();
        ASSERT_TRUE(WaitFor([] { return LoggerConnected == 1; }, kEventually)) << "the logger was not found";
        sim.clearLog();
        // A dialog nobody expected must not block the test.
        TfrmErr::AnswerForTests = [this](TfrmErr& dlg) {
            unexpectedErrors << dlg.Label1->text();
            return int(platform::mrCancel);
        };
    }

    void TearDown() override {
        TfrmErr::AnswerForTests = {};
        delete frmMain;
        frmMain = nullptr;
        sim.stop();
        DialogSeam::StopRecording();
        TfrmMain::PortListForTests.reset();
        platform::ResetFolderOverrides();
        FinalizeMainGlobals();
    }

    void Download() { frmMain->Run(&TfrmMain::btnDataLoggerClick); }

    QByteArray TempCopy() const {
        QFile f(TempImageFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The end of every command: progress window and error dialog gone, Comm2 closed,
    // Comm1 open again and the poll running, its first 'A' reaching the logger.
    void ExpectLinkGivenBack() {
        EXPECT_TRUE(unexpectedErrors.isEmpty()) << unexpectedErrors.join(" | ").toStdString();
        EXPECT_EQ(frmScope, nullptr);
        EXPECT_EQ(frmErr, nullptr);
        EXPECT_FALSE(frmMain->Comm2->Active());
        EXPECT_TRUE(frmMain->Comm1->Active());
        EXPECT_TRUE(frmMain->MainTimer->isActive());
        EXPECT_FALSE(frmMain->DownloadRunning());
        EXPECT_TRUE(frmMain->btnDataLogger->isEnabled());
        EXPECT_TRUE(frmMain->btnSetup->isEnabled());
        const int polls = FramesWith(sim, 'A');
        EXPECT_TRUE(WaitFor([&] { return FramesWith(sim, 'A') > polls; }, kEventually)) << "the poll did not come back";
    }

    QStringList unexpectedErrors;
    const EnvGuard runtimeEnv{"XDG_RUNTIME_DIR"};
    QTemporaryDir runtimeDir;
    QTemporaryDir home;
    loggersim::Simulator sim;
};

TEST_F(DownloadTest, ThreeSetsDownloadOnAPacedLineIntoTheStoreAndTheTemporaryCopy) {
    sim.setPacing(true);
    Download();

    EXPECT_TRUE(DialogSeam::Shown().isEmpty()) << DialogSeam::Shown().join(" | ").toStdString();
    EXPECT_EQ(DataUnsaved, 1);
    EXPECT_EQ(DataSets.SetPointCounts, (std::vector<int>{40, 60, 70}));
    EXPECT_EQ(DataSets.SampleValues.size(), size_t(2 * 170));
    EXPECT_EQ(DataSetCount, 3);
    EXPECT_EQ(ImageSize, 1024);
    EXPECT_TRUE(ImageBytes.empty());
    EXPECT_EQ(TempCopy(), Padded(ThreeSetMemory()));
    EXPECT_EQ(FramesWith(sim, 'D'), 1);
    EXPECT_EQ(FramesWith(sim, 'y'), 16);
    EXPECT_EQ(FramesWith(sim, 'n'), 0);
    ExpectLinkGivenBack();

    // The set list: one row per set, row 1 selected.
    ASSERT_NE(LoggerGraph, nullptr);
    TStringGrid* sets = LoggerGraph->Grid2;
    EXPECT_EQ(sets->RowCount(), 4);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(sets->Cells(0, row), QString::number(row));
        EXPECT_EQ(sets->Cells(3, row), "05:00");
        EXPECT_EQ(sets->Cells(6, row), "C");
        EXPECT_FALSE(sets->Cells(1, row).isEmpty());
    }
    EXPECT_EQ(sets->Cells(4, 2), "60");
    EXPECT_EQ(sets->Selection().Top, 1);
    EXPECT_EQ(sets->Selection().Bottom, 1);

    // Set 1 in the chart with its point list, row 1 selected and the cursor on point 0.
    PESGraph* chart = LoggerGraph->PESGraph1;
    ASSERT_EQ(chart->Points(), 40);
    for (int i : {0, 17, 39}) {
        EXPECT_DOUBLE_EQ(chart->XDataII(0, i), SampleTimes[size_t(2 * i)]);
        EXPECT_FLOAT_EQ(chart->YData(0, i), SampleValues[size_t(2 * i)]);
        EXPECT_FLOAT_EQ(chart->YData(1, i), SampleValues[size_t(2 * i + 1)]);
    }
    EXPECT_EQ(LoggerGraph->Grid3->RowCount(), 41);
    EXPECT_EQ(LoggerGraph->Grid3->Selection().Top, 1);
    EXPECT_DOUBLE_EQ(chart->VertLineAnnotation(0), chart->XDataII(0, 0));
    EXPECT_EQ(LoggerGraph->txtDataNo->text(), "40");
    EXPECT_EQ(LoggerGraph->txtSamplingRate->currentText(), "05:00");

    // A click on row 3 shows set 3: the values after all points of sets 1 and 2.
    sets->SetSelection({0, 3, sets->ColCount() - 1, 3});
    LoggerGraph->Grid2Click();
    ASSERT_EQ(chart->Points(), 70);
    EXPECT_FLOAT_EQ(chart->YData(0, 0), SampleValues[2 * 100]);
    EXPECT_FLOAT_EQ(chart->YData(1, 69), SampleValues[2 * 169 + 1]);
    EXPECT_DOUBLE_EQ(chart->XDataII(1, 0), SetStartTimes[2]);
    EXPECT_EQ(LoggerGraph->Grid3->RowCount(), 71);
    EXPECT_DOUBLE_EQ(chart->VertLineAnnotation(0), chart->XDataII(0, 0));
    EXPECT_EQ(LoggerGraph->txtDataNo->text(), "70");
}

// Help > About opened in the middle of a paced download and left open 5 s: the logger waits
// with its next packet meanwhile, and the time in the box is not its silence. Closing it, the
// download goes on to its end with every byte.
TEST_F(DownloadTest, ADialogHeldOpenDuringTheDownloadCostsNothing) {
    sim.setPacing(true);
    bool opened = false;
    int keptAtOpen = -1, keptAtClose = -1, yesAtClose = -1;
    std::chrono::steady_clock::time_point openedAt, closedAt;
    const auto kept = [] { return frmScope ? frmScope->lblBytesReceived->text().toInt() : -1; };
    QTimer opener;
    opener.setInterval(2);
    QObject::connect(&opener, &QTimer::timeout, [&] {
        if (opened || !frmScope || kept() < 512) return;
        opened = true;
        opener.stop();
        keptAtOpen = kept();
        openedAt = std::chrono::steady_clock::now();  // before the timer that closes the box starts
        QTimer::singleShot(5000, Qt::PreciseTimer, [&] {
            closedAt = std::chrono::steady_clock::now();
            keptAtClose = kept();
            yesAtClose = FramesWith(sim, 'y');
            if (AboutBox) AboutBox->accept();
        });
        frmMain->AboutMX7161->trigger();
    });
    opener.start();
    Download();

    ASSERT_TRUE(opened) << "the box was never opened during the download";
    EXPECT_GE(closedAt - openedAt, 5s);  // longer than the 3 s the transfer takes for silence
    EXPECT_LT(keptAtOpen, 1024);
    // The program's own count, and what the logger heard: a 'y' sent just before the box
    // may reach the logger while it is open, but none for a packet taken under it.
    EXPECT_EQ(keptAtClose, keptAtOpen) << "the transfer went on under the box";
    EXPECT_LE(yesAtClose, keptAtOpen / 64) << "a packet was answered under the box";
    EXPECT_TRUE(DialogSeam::Shown().isEmpty()) << DialogSeam::Shown().join(" | ").toStdString();
    EXPECT_EQ(DataUnsaved, 1);
    EXPECT_EQ(DataSets.SetPointCounts, (std::vector<int>{40, 60, 70}));
    EXPECT_EQ(DataSets.SampleValues.size(), size_t(2 * 170));
    EXPECT_EQ(TempCopy(), Padded(ThreeSetMemory()));
    EXPECT_EQ(FramesWith(sim, 'y'), 16);
    EXPECT_EQ(FramesWith(sim, 'n'), 0);
    ExpectLinkGivenBack();
}

// A download over one not yet saved asks first, as closing its window does: Cancel sends
// nothing to the logger and keeps the download and its temporary copy; No downloads anew;
// Yes saves the first before the second replaces it.
TEST_F(DownloadTest, ADownloadOverAnUnsavedOneAsksFirst) {
    loggersim::ImageSpec spec;
    loggersim::SetSpec one;
    one.points = 25;
    spec.sets.push_back(one);
    const QByteArray second = loggersim::buildImage(spec);
    const struct {
        const char* what;
        platform::TModalResult answer;
        bool saves;
        bool replaced;
    } cases[] = {
        {"Cancel", platform::mrCancel, false, false},
        {"No", platform::mrNo, false, true},
        {"Yes", platform::mrYes, true, true},
    };
    platform::FileDialogSeam::StartRecording();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.setMemoryImage(ThreeSetMemory());
        DataUnsaved = 0;
        Download();
        ASSERT_EQ(DataUnsaved, 1);
        const int downloads = FramesWith(sim, 'D');

        sim.setMemoryImage(second);
        const QString saved = DataFolder + "first.718";
        QFile::remove(saved);
        platform::FileDialogSeam::Clear();
        platform::FileDialogSeam::QueueFileName(saved);
        TfrmOpenSave::ShowModalHook = [](TfrmOpenSave&) { return int(platform::mrOk); };
        DialogSeam::Clear();
        DialogSeam::QueueAnswer(c.answer);
        Download();
        TfrmOpenSave::ShowModalHook = nullptr;

        EXPECT_EQ(DialogSeam::Shown(), QStringList{"Save DataLogger Data ?"});
        EXPECT_EQ(FramesWith(sim, 'D'), downloads + (c.replaced ? 1 : 0));
        const std::vector<int> counts = c.replaced ? std::vector<int>{25} : std::vector<int>{40, 60, 70};
        EXPECT_EQ(DataSets.SetPointCounts, counts);
        EXPECT_EQ(TempCopy(), c.replaced ? Padded(second) : Padded(ThreeSetMemory()));
        EXPECT_EQ(QFile::exists(saved), c.saves);
        if (c.saves) {
            QFile f(saved);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), Padded(ThreeSetMemory()));
        }
        EXPECT_EQ(DataUnsaved, 1);
        ExpectLinkGivenBack();
    }
    platform::FileDialogSeam::StopRecording();
    platform::FileDialogSeam::Clear();
}

TEST_F(DownloadTest, PacketsWithAWrongSumAreRefusedAndTakenAgain) {
    loggersim::Faults faults;
    faults.badSumBlocks = {0, 4, 15};
    sim.setFaults(faults);
    Download();

    EXPECT_TRUE(DialogSeam::Shown().isEmpty());
    EXPECT_EQ(FramesWith(sim, 'n'), 3);
    EXPECT_EQ(FramesWith(sim, 'y'), 16);
    EXPECT_EQ(TempCopy(), Padded(ThreeSetMemory()));
    EXPECT_EQ(DataSets.SetPointCounts, (std::vector<int>{40, 60, 70}));
    ExpectLinkGivenBack();
}

TEST_F(DownloadTest, APartialPacketIsDroppedAfterOneAndAHalfSeconds) {
    loggersim::Faults faults;
    faults.cutBlock = 5;
    faults.cutLength = 30;
    sim.setFaults(faults);
    Download();

    EXPECT_TRUE(DialogSeam::Shown().isEmpty());
    EXPECT_EQ(TempCopy(), Padded(ThreeSetMemory()));
    // The cut piece is refused once, right after the 'y' of the packet before it, and the
    // same block then comes whole. When the refusal comes (1.5 s of a piece standing still)
    // is the transfer's rule, counted on its injected clock in the core tests.
    QByteArray commands;
    for (const auto& f : sim.receivedFrames())
        if (f.kind == loggersim::ReceivedFrame::Kind::Command && (f.letter == 'y' || f.letter == 'n'))
            commands += f.letter;
    EXPECT_TRUE(commands.startsWith("yyyyyny")) << commands.constData();
    EXPECT_EQ(FramesWith(sim, 'n'), 1);
    ExpectLinkGivenBack();
}

TEST_F(DownloadTest, TwentyOneRefusalsAreAReadErrorAndTryAgainSucceeds) {
    loggersim::Faults faults;
    faults.badSumBlocks = {2};
    faults.badSumEveryTime = true;
    sim.setFaults(faults);
    QStringList texts;
    std::vector<bool> fixButton;
    TfrmErr::AnswerForTests = [&](TfrmErr& dlg) {
        texts << dlg.Label1->text();
        fixButton.push_back(dlg.Button1->isVisibleTo(&dlg));
        EXPECT_EQ(frmScope, nullptr) << "the progress window closes with the transfer";
        sim.setFaults({});
        return int(platform::mrRetry);
    };
    Download();

    EXPECT_TRUE(DialogSeam::Shown().isEmpty());
    EXPECT_EQ(texts, QStringList{"There was error when reading data from meter"});
    EXPECT_EQ(fixButton, std::vector<bool>{false});
    EXPECT_EQ(FramesWith(sim, 'n'), 21);
    EXPECT_EQ(FramesWith(sim, 'D'), 2);
    EXPECT_EQ(DataUnsaved, 1);
    EXPECT_EQ(TempCopy(), Padded(ThreeSetMemory()));
    ExpectLinkGivenBack();
}

TEST_F(DownloadTest, EmptyMemoryAndADataErrorShowTheirMessagesAndKeepTheStore) {
    // An empty directory: a message box, nothing parsed.
    sim.setMemoryImage(loggersim::buildImage({}));
    ImageSize = 4242;
    Download();
    EXPECT_EQ(DialogSeam::Shown(), QStringList{"There is not any recorded data in memory!"});
    EXPECT_EQ(ImageSize, 4242);
    EXPECT_EQ(DataSets.SetCount(), 0);
    EXPECT_EQ(DataUnsaved, 0);
    ExpectLinkGivenBack();

    // Set 2 ends beyond the image: the error dialog with its fix button; "Fixed the error "
    // ends the command like Cancel and changes nothing.
    loggersim::ImageSpec spec;
    for (int points : {10, 10, 10}) {
        loggersim::SetSpec s;
        s.points = points;
        spec.sets.push_back(s);
    }
    spec.badEndSet = 1;
    sim.setMemoryImage(loggersim::buildImage(spec));
    DialogSeam::Clear();
    QStringList texts;
    TfrmErr::AnswerForTests = [&](TfrmErr& dlg) {
        texts << dlg.Label1->text();
        EXPECT_TRUE(dlg.Button1->isVisibleTo(&dlg));
        return int(platform::mrOk);
    };
    Download();
    EXPECT_EQ(texts, QStringList{"Data error ! Choose Try Again to reload or Fix Error to delete the error data set."});
    EXPECT_TRUE(DialogSeam::Shown().isEmpty());
    EXPECT_EQ(DataSets.SetCount(), 0);
    ASSERT_NE(LoggerGraph, nullptr);
    EXPECT_TRUE(LoggerGraph->Grid2->Cells(1, 1).isEmpty());
    EXPECT_FALSE(QFile::exists(TempImageFile()));
    EXPECT_EQ(DataUnsaved, 0);
    ExpectLinkGivenBack();
}

TEST_F(DownloadTest, NoConnectionOrARecordingLoggerOnlyShowTheirMessage) {
    LoggerRecording = 1;
    Download();
    LoggerRecording = 0;
    LoggerConnected = 0;
    Download();
    EXPECT_EQ(DialogSeam::Shown(),
              (QStringList{"The Logger is recording data, please stop recording before loading data.",
                           "There is no connection with Logger !"}));
    EXPECT_EQ(FramesWith(sim, 'D'), 0);
    EXPECT_TRUE(frmMain->Comm1->Active());
    EXPECT_TRUE(frmMain->MainTimer->isActive());
}

TEST_F(DownloadTest, WhileATransferRunsTheCommandsThatNeedThePortAreRefused) {
    sim.setPacing(true);
    bool checked = false;
    // Looks once a packet has been taken: the transfer lets events run after each one.
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (checked || !frmScope || frmScope->lblBytesReceived->text() == "0") return;
        checked = true;
        EXPECT_TRUE(frmMain->DownloadRunning());
        EXPECT_EQ(frmScope->windowTitle(), "Data Retriving Progress");
        EXPECT_FALSE(frmMain->btnDataLogger->isEnabled());
        EXPECT_FALSE(frmMain->DataLogger1->isEnabled());
        EXPECT_FALSE(frmMain->btnSetup->isEnabled());
        EXPECT_FALSE(frmMain->Option1->isEnabled());
        EXPECT_FALSE(frmMain->ComboBoxDeviceName->isEnabled());
        // A second download started anyway does nothing, and the window it fills stays.
        frmMain->btnDataLoggerClick();
        EXPECT_FALSE(LoggerGraphWidget()->close());
        EXPECT_FALSE(LoggerGraph->close());
    });
    probe.start();
    Download();
    EXPECT_TRUE(checked);
    EXPECT_EQ(FramesWith(sim, 'D'), 1);
    EXPECT_EQ(TempCopy(), Padded(ThreeSetMemory()));
    ExpectLinkGivenBack();
    ASSERT_NE(LoggerGraph, nullptr);
    EXPECT_EQ(LoggerGraph->PESGraph1->Points(), 40);
}

TEST_F(DownloadTest, AClosedDataLoggerWindowIsMadeAnewAndAMinimisedOneRestored) {
    ASSERT_TRUE(WaitFor([] { return LoggerGraph != nullptr; }, kEventually));
    LoggerGraphWidget()->showMinimized();
    Download();
    ASSERT_NE(LoggerGraph, nullptr);
    EXPECT_FALSE(LoggerGraphWidget()->isMinimized());
    EXPECT_EQ(LoggerGraph->Grid2->RowCount(), 4);

    DataUnsaved = 0;  // nothing to ask before closing
    LoggerGraphWidget()->close();
    ASSERT_TRUE(WaitFor([] { return LoggerGraph == nullptr; }, kEventually));
    Download();
    ASSERT_NE(LoggerGraph, nullptr);
    EXPECT_EQ(LoggerGraph->Grid2->RowCount(), 4);
    EXPECT_EQ(LoggerGraph->PESGraph1->Points(), 40);
    ExpectLinkGivenBack();
}

TEST_F(DownloadTest, AVanishingPortIsAReadErrorAndTheLinkIsGivenBack) {
    loggersim::Faults faults;
    faults.vanishAfterPackets = 6;
    sim.setFaults(faults);
    QStringList texts;
    TfrmErr::AnswerForTests = [&](TfrmErr& dlg) {
        texts << dlg.Label1->text();
        EXPECT_EQ(frmScope, nullptr) << "the progress window closes with the transfer";
        return int(platform::mrCancel);
    };
    Download();
    EXPECT_EQ(texts, QStringList{"There was error when reading data from meter"});
    EXPECT_TRUE(DialogSeam::Shown().isEmpty());
    EXPECT_EQ(frmScope, nullptr);
    EXPECT_EQ(frmErr, nullptr);
    EXPECT_FALSE(frmMain->Comm2->Active());
    EXPECT_TRUE(frmMain->MainTimer->isActive());
    EXPECT_FALSE(frmMain->DownloadRunning());
    EXPECT_TRUE(frmMain->btnDataLogger->isEnabled() || !LoggerConnected);
}

TEST_F(DownloadTest, ATemporaryFolderThatCannotBeMadeIsReportedAndTheDownloadIsKept) {
    // A file where the folder should be.
    QDir().mkpath(DataFolder);
    QFile blocker(DataFolder + "temp");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Download();
    ASSERT_EQ(DialogSeam::Shown().size(), 1);
    EXPECT_EQ(DialogSeam::Shown()[0],
              QStringLiteral("Could not save the temporary copy \"%1\": \"%2\" is not a folder.")
                  .arg(QDir::toNativeSeparators(TempImageFile()),
                       QDir::toNativeSeparators(QDir::cleanPath(TempImageFolder()))));
    ExpectLinkGivenBack();

    // The copy is only a copy: the sets are shown, unsaved, and saved from the download itself.
    EXPECT_EQ(DataUnsaved, 1);
    EXPECT_EQ(DataSets.SetPointCounts, (std::vector<int>{40, 60, 70}));
    ASSERT_NE(LoggerGraph, nullptr);
    EXPECT_EQ(LoggerGraph->txtDataNo->text(), QStringLiteral("40"));
    const QString target = DataFolder + "kept.718";
    platform::FileDialogSeam::StartRecording();
    platform::FileDialogSeam::QueueFileName(target);
    frmMain->SaveDataSetCollection();
    platform::FileDialogSeam::StopRecording();
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), Padded(ThreeSetMemory()));
    EXPECT_EQ(DataUnsaved, 0);
}
