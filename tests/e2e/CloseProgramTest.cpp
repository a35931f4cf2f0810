// Closing the program with a download that was not saved, against the simulated logger:
// the "DataLogger" window asks whatever other windows were opened before it, and a Cancel
// there keeps every window and the download.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "MemoryImageBuilder.h"
#include "Simulator.h"
#include "SimSupport.h"
#include "UErr.h"
#include "UGraph.h"
#include "UMain.h"
#include "UOpenSave.h"
#include "UScope.h"
#include "core/Conversions.h"
#include "platform/Chart.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Folders.h"
#include "EnvGuard.h"

using namespace std::chrono_literals;
using platform::DialogSeam;

namespace {

QMdiSubWindow* FrameOf(QWidget* w) { return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr; }

class CloseProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtimeDir.isValid() && home.isValid());
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
        sim.setPacing(false);
        loggersim::ImageSpec memory;
        loggersim::SetSpec set;
        set.points = 30;
        memory.sets.push_back(set);
        sim.setMemoryImage(loggersim::buildImage(memory));
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();

        platform::SetDocumentsFolderForTests(home.path());
        platform::SetProgramFolderForTests(home.path() + QStringLiteral("/program/"));
        QDir().mkpath(home.path() + QStringLiteral("/program"));
        DialogSeam::StartRecording();
        DialogSeam::Clear();
        platform::FileDialogSeam::StartRecording();
        platform::FileDialogSeam::Clear();
        TfrmErr::AnswerForTests = [](TfrmErr& dlg) {
            ADD_FAILURE() << "download error: " << dlg.Label1->text().toStdString();
            return int(platform::mrCancel);
        };
    }

    void TearDown() override
    {
        delete frmMain;
        frmMain = nullptr;
        TfrmErr::AnswerForTests = {};
        TfrmMain::TerminateForTests = nullptr;
        TfrmOpenSave::ShowModalHook = nullptr;
        TfrmScope::AnswerForTests = nullptr;
        sim.stop();
        platform::FileDialogSeam::StopRecording();
        platform::FileDialogSeam::Clear();
        DialogSeam::StopRecording();
        DialogSeam::Clear();
        TfrmMain::PortListForTests.reset();
        platform::ResetFolderOverrides();
        FinalizeMainGlobals();
    }

    void StartProgram()
    {
        InitializeMainGlobals();
        TfrmMain::PortListForTests = QStringList{sim.devicePath()};
        frmMain = new TfrmMain();
        frmMain->resize(1200, 900);
        frmMain->show();
        ASSERT_TRUE(WaitFor([] { return LoggerConnected == 1 && LoggerGraph != nullptr; }, kEventually))
            << "the logger was not found";
    }

    // A data file of one recording, written by the program's own save command.
    QString WriteDataFile(const QString& name)
    {
        PESGraph chart;
        chart.SetSubsets(2);
        chart.SetPoints(5);
        for (int i = 0; i < 5; ++i) {
            const TDateTime x = conv::EncodeDateTime(2026, 4, 1, 8, i, 0);
            chart.SetXDataII(0, i, x);
            chart.SetXDataII(1, i, x);
            chart.SetYData(0, i, 40.0f + float(i));
            chart.SetYData(1, i, 20.0f + float(i));
        }
        const QString path = home.path() + QLatin1Char('/') + name;
        platform::FileDialogSeam::QueueFileName(path);
        TfrmScope::AnswerForTests = [](TfrmScope&) { return int(platform::mrOk); };  // every point
        frmMain->SaveSingleDataSet(&chart);
        TfrmScope::AnswerForTests = nullptr;
        EXPECT_TRUE(QFile::exists(path)) << name.toStdString();
        return path;
    }

    // "Open", "Open single data file", then the file.
    TfrmGraph* OpenThroughTheToolbar(const QString& path)
    {
        TfrmOpenSave::ShowModalHook = [](TfrmOpenSave&) { return int(platform::mrNo); };
        platform::FileDialogSeam::QueueFileName(path);
        frmMain->btnOpen->click();
        EXPECT_TRUE(WaitFor([] { return !frmMain->FileOperationRunning(); }, kEventually));
        return frmGraph;
    }

    // The answers to "Save DataLogger Data ?" when the program is closed over a download that
    // was not saved: through the close box, File > Exit, or a close put off until the download
    // that it came during is over.
    struct AnswerCase {
        const char* what;
        platform::TModalResult answer;
        int chooser;       // 0: not shown; OK: all data sets; No: the shown set
        const char* file;  // chosen in the save dialog; null: the dialog is cancelled
        bool closes;
    };
    enum class How { CloseBox, Exit, DuringTheDownload };

    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void CloseOverADownload(const AnswerCase& c, How how)
    {
        static const char* const ways[] = {"close box", "File > Exit", "during the download"};
        SCOPED_TRACE(testing::Message() << ways[int(how)] << ": " << c.what);
        StartProgram();
        QFile::remove(TempImageFile());
        int terminations = 0;
        TfrmMain::TerminateForTests = [&] { ++terminations; };
        int chooserShown = 0;
        TfrmOpenSave::ShowModalHook = [&](TfrmOpenSave&) { return ++chooserShown, c.chooser; };
        DialogSeam::Clear();
        platform::FileDialogSeam::Clear();
        DialogSeam::QueueAnswer(c.answer);
        const QString file = c.file ? home.path() + QLatin1Char('/') + QLatin1String(c.file) : QString();
        if (c.file)
            platform::FileDialogSeam::QueueFileName(file);
        else if (c.chooser == platform::mrOk || c.chooser == platform::mrNo)
            platform::FileDialogSeam::QueueCancel();

        bool putOff = false;
        QTimer poke;
        poke.setInterval(0);
        QObject::connect(&poke, &QTimer::timeout, [&] {
            if (!frmMain->DownloadRunning())
                return;
            poke.stop();
            putOff = !frmMain->close();
        });
        if (how == How::DuringTheDownload)
            poke.start();
        frmMain->btnDataLogger->click();
        ASSERT_NE(LoggerGraph, nullptr);
        QPointer<TfrmGraph> logger(LoggerGraph);
        const QByteArray copy = ReadAll(TempImageFile());
        ASSERT_FALSE(copy.isEmpty());

        bool closed = false;
        switch (how) {
        case How::CloseBox:
            ASSERT_EQ(DataUnsaved, 1);
            closed = frmMain->close();
            break;
        case How::Exit:
            ASSERT_EQ(DataUnsaved, 1);
            frmMain->Exit1->trigger();
            closed = terminations == 1;
            break;
        case How::DuringTheDownload:
            ASSERT_TRUE(putOff);
            EXPECT_TRUE(WaitFor([] { return !DialogSeam::Shown().isEmpty(); }, kEventually)) << "the close was dropped";
            QCoreApplication::processEvents();
            closed = !frmMain->isVisible();
            break;
        }
        EXPECT_EQ(DialogSeam::Shown(), QStringList{"Save DataLogger Data ?"});
        EXPECT_EQ(chooserShown, c.chooser ? 1 : 0);
        EXPECT_EQ(closed, c.closes);
        if (c.file) {
            EXPECT_TRUE(QFileInfo(file).isFile());
        }
        // The temporary copy is the download's until a later one replaces it.
        EXPECT_EQ(ReadAll(TempImageFile()), copy);
        if (!c.closes) {
            EXPECT_TRUE(frmMain->isVisible());
            EXPECT_EQ(terminations, 0);
            ASSERT_TRUE(logger);
            EXPECT_EQ(LoggerGraph, logger.data());
            EXPECT_TRUE(FrameOf(logger)->isVisible());
            EXPECT_EQ(logger->PESGraph1->Points(), 30);
            EXPECT_EQ(DataUnsaved, 1);
            EXPECT_TRUE(frmMain->Comm1->Active());
            // Asked again, No lets the program end.
            DialogSeam::Clear();
            DialogSeam::QueueAnswer(platform::mrNo);
            EXPECT_TRUE(frmMain->close());
            EXPECT_EQ(DialogSeam::Shown(), QStringList{"Save DataLogger Data ?"});
        }

        delete frmMain;
        frmMain = nullptr;
        TfrmMain::TerminateForTests = nullptr;
        TfrmOpenSave::ShowModalHook = nullptr;
        DialogSeam::Clear();
        platform::FileDialogSeam::Clear();
        FinalizeMainGlobals();
        if (c.file)
            QFile::remove(file);
    }

    const EnvGuard runtimeEnv{"XDG_RUNTIME_DIR"};
    QTemporaryDir runtimeDir;
    QTemporaryDir home;
    loggersim::Simulator sim;
};

}  // namespace

// The file's window comes before the new "DataLogger" window; it must neither close first
// nor let the download go without the question.
TEST_F(CloseProgramTest, AFilesWindowBeforeTheDataLoggerWindowKeepsTheQuestion)
{
    for (const char* name : {"earlier.txt", "earlier.ghf"}) {
        SCOPED_TRACE(name);
        StartProgram();
        const QString path = WriteDataFile(QString::fromLatin1(name));

        QPointer<QMdiSubWindow> first(FrameOf(LoggerGraph));
        ASSERT_TRUE(first);
        first->close();  // nothing downloaded yet, so nothing is asked
        ASSERT_TRUE(WaitFor([&] { return LoggerGraph == nullptr; }, kEventually));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(first.isNull());

        QPointer<TfrmGraph> file(OpenThroughTheToolbar(path));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->windowTitle(), path);

        frmMain->btnDataLogger->click();
        ASSERT_NE(LoggerGraph, nullptr);
        QPointer<TfrmGraph> logger(LoggerGraph);
        ASSERT_EQ(DataUnsaved, 1);
        ASSERT_EQ(frmMain->MdiArea->subWindowList(QMdiArea::CreationOrder),
                  (QList<QMdiSubWindow*>{FrameOf(file), FrameOf(logger)}));
        EXPECT_TRUE(DialogSeam::Shown().isEmpty()) << DialogSeam::Shown().join(" | ").toStdString();

        // Cancel: the program and every window stay, and so does the download.
        DialogSeam::QueueAnswer(platform::mrCancel);
        EXPECT_FALSE(frmMain->close());
        EXPECT_EQ(DialogSeam::Shown(), QStringList{"Save DataLogger Data ?"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(file && logger);
        EXPECT_TRUE(FrameOf(file)->isVisible());
        EXPECT_TRUE(FrameOf(logger)->isVisible());
        EXPECT_EQ(LoggerGraph, logger.data());
        EXPECT_EQ(DataUnsaved, 1);
        EXPECT_TRUE(frmMain->isVisible());
        EXPECT_TRUE(frmMain->Comm1->Active());
        EXPECT_TRUE(frmMain->MainTimer->isActive());

        // Asked again, No lets the program end.
        DialogSeam::QueueAnswer(platform::mrNo);
        EXPECT_TRUE(frmMain->close());
        EXPECT_EQ(DialogSeam::Shown(), (QStringList{"Save DataLogger Data ?", "Save DataLogger Data ?"}));
        EXPECT_FALSE(frmMain->Comm1->Active());

        delete frmMain;
        frmMain = nullptr;
        DialogSeam::Clear();
        FinalizeMainGlobals();
    }
}

// Only No, or a save that was written, lets the program end; a save stepped back from in the
// chooser or the save dialog saved nothing, so the program stays with the download and its
// temporary copy, as it does after Cancel.
TEST_F(CloseProgramTest, TheAnswersAtTheCloseKeepTheDownloadUnlessItWasSavedOrLetGo)
{
    const AnswerCase cases[] = {
        {"No", platform::mrNo, 0, nullptr, true},
        {"Yes, all data sets", platform::mrYes, platform::mrOk, "kept.718", true},
        {"Yes, the shown set", platform::mrYes, platform::mrNo, "kept.ghf", true},
        {"Yes, then Cancel in the chooser", platform::mrYes, platform::mrCancel, nullptr, false},
        {"Yes, all data sets, then Cancel in the save dialog", platform::mrYes, platform::mrOk, nullptr, false},
        {"Yes, the shown set, then Cancel in the save dialog", platform::mrYes, platform::mrNo, nullptr, false},
        {"Cancel", platform::mrCancel, 0, nullptr, false},
    };
    for (const AnswerCase& c : cases)
        CloseOverADownload(c, How::CloseBox);
}

// File > Exit, and a close that came during the download and is carried out once it is over,
// follow the same rule.
TEST_F(CloseProgramTest, ExitAndAPutOffCloseKeepTheDownloadWhenItsSaveIsCancelled)
{
    const AnswerCase cases[] = {
        {"Yes, all data sets", platform::mrYes, platform::mrOk, "kept.718", true},
        {"Yes, then Cancel in the chooser", platform::mrYes, platform::mrCancel, nullptr, false},
        {"Yes, the shown set, then Cancel in the save dialog", platform::mrYes, platform::mrNo, nullptr, false},
    };
    for (const How how : {How::Exit, How::DuringTheDownload})
        for (const AnswerCase& c : cases)
            CloseOverADownload(c, how);
}

// The start-up pauses while it looks for the logger; a Download clicked as soon as the
// logger is found makes the "DataLogger" window. The start-up then keeps that window with
// the download in it, and makes no second, empty one that the download's question would
// not guard.
TEST_F(CloseProgramTest, ADownloadWhileTheProgramStartsKeepsTheOneDataLoggerWindow)
{
    InitializeMainGlobals();
    TfrmMain::PortListForTests = QStringList{sim.devicePath()};
    frmMain = new TfrmMain();
    frmMain->resize(1200, 900);
    bool clickedDuringStartUp = false;
    QTimer poke;
    poke.setInterval(5);
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (LoggerConnected != 1)
            return;
        poke.stop();
        clickedDuringStartUp = !frmMain->MainTimer->isActive() && !LoggerGraph;
        frmMain->btnDataLogger->click();
    });
    poke.start();
    frmMain->show();
    ASSERT_TRUE(WaitFor([] { return frmMain->MainTimer->isActive() && LoggerGraph != nullptr; }, kEventually));
    ASSERT_TRUE(clickedDuringStartUp);

    QList<QWidget*> graphs;
    for (QMdiSubWindow* sub : frmMain->MdiArea->subWindowList())
        if (qobject_cast<TfrmGraph*>(sub->widget()))
            graphs << sub->widget();
    EXPECT_EQ(graphs, QList<QWidget*>{LoggerGraph});
    EXPECT_EQ(LoggerGraph->PESGraph1->Points(), 30);
    EXPECT_EQ(DataUnsaved, 1);

    DialogSeam::QueueAnswer(platform::mrCancel);
    EXPECT_FALSE(frmMain->close());
    EXPECT_EQ(DialogSeam::Shown(), QStringList{"Save DataLogger Data ?"});
    DialogSeam::QueueAnswer(platform::mrNo);
    EXPECT_TRUE(frmMain->close());
}
