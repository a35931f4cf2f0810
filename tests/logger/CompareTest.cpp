// The compare command: the chooser "Select Files To Compare" and the one "Data Compare"
// window that shows the chart of the first row's graph file.
#include "MainFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "UCompare.h"
#include "UGraph.h"
#include "USelectFile.h"
#include "platform/Chart.h"
#include "platform/FileDialogs.h"

namespace {

// Each test scripts the chooser through AnswerForTests, triggers DataCompare1 and then reads the
// outcome from CompareWindow, frmSelectFile and the recorded dialogs. GraphFile puts loadable
// files on disk whose titles tell which one ended up in the chart, and ConfirmRows stands for a
// user who fills rows and presses OK. Frame() reads through CompareWindow, so a test must know
// that the window exists before calling it.
class CompareTest : public MainFixture {
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        platform::FileDialogSeam::StartRecording();
        platform::FileDialogSeam::Clear();
    }

    void TearDown() override
    {
        // The hook is static and outlives the test, while several answers capture locals of the
        // test by reference, so it must be emptied here.
        TfrmSelectFile::AnswerForTests = nullptr;
        platform::FileDialogSeam::StopRecording();
        platform::FileDialogSeam::Clear();
        MainFixture::TearDown();
    }

    // A graph file whose chart carries the title.
    QString GraphFile(const QString& name, const QString& title)
    {
        PESGraph g;
        g.SetMainTitle(title);
        const QByteArray block = g.ExportState();
        const QString path = WorkFolder() + name;
        // The file is closed when f goes out of scope on return, so the bytes are on disk before a
        // caller uses the path.
        QFile f(path);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const uint32_t n = uint32_t(block.size());
        // The block is preceded by its length as four bytes, lowest byte first: a block of 300
        // bytes (0x12C) starts with 2C 01 00 00.
        const char head[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
        f.write(head, 4);
        f.write(block);
        return path;
    }

    // Answers the chooser: fills the rows and presses OK.
    static void ConfirmRows(const QStringList& rows)
    {
        // The rows are captured by value because the hook runs later, when the caller's temporary
        // list is gone. Rows beyond the list keep their text, and the list may not be longer than
        // FileEditList, which has eight entries.
        TfrmSelectFile::AnswerForTests = [rows](TfrmSelectFile& f) {
            for (int k = 0; k < rows.size(); ++k)
                FileEditList[k]->setText(rows[k]);
            f.BitBtn1->click();
            return f.result();
        };
    }

    static QMdiSubWindow* Frame() { return qobject_cast<QMdiSubWindow*>(CompareWindow->Frame()); }
};

}  // namespace

// Both ways out of the chooser must leave no compare window, no chooser and no subwindow. The last
// part cancels once more with a window already there.
TEST_F(CompareTest, CancelEndsTheCommand)
{
    TfrmMain& w = MakeMain();
    const QString first = GraphFile(QStringLiteral("first.ghf"), QStringLiteral("First"));
    struct Case {
        const char* what;
        std::function<int(TfrmSelectFile&)> answer;
    };
    const Case cases[] = {
        {"Cancel button", [&](TfrmSelectFile& f) {
             // The row names a file that would load, so only the cancelling can explain that no
             // window appears.
             f.Edit1->setText(first);
             f.BitBtn2->click();
             return f.result();
         }},
        {"close box", [&](TfrmSelectFile& f) {
             f.Edit1->setText(first);
             f.reject();
             return f.result();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmSelectFile::AnswerForTests = c.answer;
        w.DataCompare1->trigger();
        EXPECT_EQ(CompareWindow, nullptr);
        EXPECT_EQ(frmSelectFile, nullptr);
        EXPECT_TRUE(w.MdiArea->subWindowList().isEmpty());
    }

    // An existing window keeps its chart and stays minimised.
    ConfirmRows({first});
    w.DataCompare1->trigger();
    ASSERT_NE(CompareWindow, nullptr);
    // Closing only minimises, so CompareWindow stays valid for the checks below.
    CompareWindow->close();
    TfrmSelectFile::AnswerForTests = cases[0].answer;
    w.DataCompare1->trigger();
    EXPECT_TRUE(Frame()->isMinimized());
    EXPECT_EQ(CompareWindow->PESGraph1->MainTitle(), QStringLiteral("First"));
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
}

// The window is made before the file is read, so a failed load still leaves it visible and active,
// with the default chart title and exactly one error box.
TEST_F(CompareTest, FirstRowThatCannotBeLoadedIsReportedAfterTheWindowIsMade)
{
    const QString second = GraphFile(QStringLiteral("second.ghf"), QStringLiteral("Second"));
    struct Case {
        const char* what;
        QStringList rows;
    };
    const Case cases[] = {
        {"empty first row", {QString()}},
        {"paths only in the later rows", {QString(), second, second, second, second, second, second, second}},
        {"no such file", {WorkFolder() + QStringLiteral("missing.ghf"), second}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmMain& w = MakeMain();
        ConfirmRows(c.rows);
        w.DataCompare1->trigger();
        ASSERT_NE(CompareWindow, nullptr);
        EXPECT_FALSE(Frame()->isHidden());
        EXPECT_EQ(w.MdiArea->activeSubWindow(), Frame());
        EXPECT_EQ(CompareWindow->windowTitle(), QStringLiteral("Data Compare"));
        EXPECT_EQ(CompareWindow->PESGraph1->MainTitle(), QStringLiteral("Main Title"));
        ASSERT_EQ(platform::DialogSeam::ShownBoxes().size(), 1);
        EXPECT_EQ(platform::DialogSeam::ShownBoxes()[0].type, platform::TMsgDlgType::mtError);
        EXPECT_EQ(frmSelectFile, nullptr);
        // The box count of one is meant per case, so the recorded box is dropped before the next
        // round.
        platform::DialogSeam::Clear();
        // CompareWindow goes away with the main window, so the next case again has to create its
        // own.
        window.reset();
        frmMain = nullptr;
        EXPECT_EQ(CompareWindow, nullptr);
    }
}

TEST_F(CompareTest, OneWindowReusedRestoredAndOnlyMinimisedByClosing)
{
    TfrmMain& w = MakeMain();
    const QString first = GraphFile(QStringLiteral("first.ghf"), QStringLiteral("First"));
    const QString second = GraphFile(QStringLiteral("second.ghf"), QStringLiteral("Second"));

    ConfirmRows({first});
    w.DataCompare1->trigger();
    ASSERT_NE(CompareWindow, nullptr);
    // The pointer is kept to prove later that the same window is reused and not replaced by a new
    // one.
    TfrmCompare* const made = CompareWindow;
    EXPECT_EQ(made->PESGraph1->MainTitle(), QStringLiteral("First"));
    EXPECT_EQ(Frame()->size(), QSize(573, 444));
    EXPECT_EQ(made->PESGraph1->geometry(), QRect(0, 8, 569, 401));

    // close() returns false because the frame refuses the close and minimises itself instead.
    EXPECT_FALSE(Frame()->close());
    EXPECT_TRUE(Frame()->isMinimized());
    EXPECT_EQ(CompareWindow, made);

    // A file that cannot be loaded leaves the chart and the minimised window as they were.
    ConfirmRows({WorkFolder() + QStringLiteral("missing.ghf")});
    w.DataCompare1->trigger();
    EXPECT_EQ(platform::DialogSeam::Shown().size(), 1);
    EXPECT_TRUE(Frame()->isMinimized());
    EXPECT_EQ(made->PESGraph1->MainTitle(), QStringLiteral("First"));

    // Only a load that succeeds restores the minimised window and replaces its chart.
    ConfirmRows({second});
    w.DataCompare1->trigger();
    EXPECT_EQ(CompareWindow, made);
    EXPECT_FALSE(Frame()->isMinimized());
    EXPECT_EQ(made->PESGraph1->MainTitle(), QStringLiteral("Second"));
    EXPECT_EQ(w.MdiArea->subWindowList().size(), 1);

    // The main window does not wait for it: it goes with the main window.
    EXPECT_TRUE(w.close());
}

TEST_F(CompareTest, BrowseStartsInTheDataFolderWithAnEmptyName)
{
    struct Case {
        const char* what;
        QString dataFolder;
    };
    const Case cases[] = {
        {"data folder", WorkFolder()},
        {"no data folder", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmMain& w = MakeMain();
        DataFolder = c.dataFolder;
        // Without a data folder the dialog is expected to open in the program folder.
        const QString expectedDir = c.dataFolder.isEmpty() ? ProgramFolder() : c.dataFolder;
        const QString chosen = WorkFolder() + QStringLiteral("picked.ghf");
        // Requests of the previous case are removed, so the count of two below belongs to this
        // run.
        platform::FileDialogSeam::Clear();
        // The queued answers are used in order: the first browse click receives the path, the
        // second a cancel.
        platform::FileDialogSeam::QueueFileName(chosen);
        platform::FileDialogSeam::QueueCancel();
        TfrmSelectFile::AnswerForTests = [&](TfrmSelectFile& f) {
            // Text already in the row must not reach the dialog as a file name, and the chosen
            // path must replace it.
            f.Edit3->setText(QStringLiteral("typed.ghf"));
            f.Button3->click();   // chosen
            f.Button5->click();   // cancelled
            EXPECT_EQ(f.Edit3->text(), chosen);
            EXPECT_TRUE(f.Edit5->text().isEmpty());
            // The six untouched rows are checked too, which would show a button that writes into
            // another row.
            for (QLineEdit* e : {f.Edit1, f.Edit2, f.Edit4, f.Edit6, f.Edit7, f.Edit8})
                EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
            return int(TfrmSelectFile::mrCancel);
        };
        w.DataCompare1->trigger();
        const auto requests = platform::FileDialogSeam::Requests();
        ASSERT_EQ(requests.size(), 2);
        for (const auto& r : requests) {
            EXPECT_EQ(r.kind, platform::TFileDialog::Kind::Open);
            EXPECT_EQ(r.initialDir, expectedDir);
            EXPECT_EQ(r.filter, QStringLiteral("Graph file(*.ghf)|*.GHF"));
            EXPECT_TRUE(r.fileName.isEmpty());
        }
    }
}

TEST_F(CompareTest, RowsStartEmptyOnEveryRun)
{
    TfrmMain& w = MakeMain();
    QList<QLineEdit*> shown;
    // The answer runs in both commands. It fills every row on the first, so text carried over
    // would fail the empty check on the second.
    TfrmSelectFile::AnswerForTests = [&](TfrmSelectFile& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Select Files To Compare"));
        EXPECT_EQ(FileEditList, (QList<QLineEdit*>{f.Edit1, f.Edit2, f.Edit3, f.Edit4, f.Edit5, f.Edit6, f.Edit7,
                                                   f.Edit8}));
        for (int k = 0; k < 8; ++k) {
            EXPECT_TRUE(FileEditList[k]->text().isEmpty()) << k;
            FileEditList[k]->setText(QStringLiteral("row %1").arg(k));
        }
        // FileEditList is empty once the command has ended, so a copy is kept. Only its size is
        // used afterwards, since its pointers belong to a chooser that has finished.
        shown = FileEditList;
        return int(TfrmSelectFile::mrCancel);
    };
    w.DataCompare1->trigger();
    EXPECT_TRUE(FileEditList.isEmpty());
    w.DataCompare1->trigger();
    EXPECT_EQ(shown.size(), 8);
}

TEST_F(CompareTest, ShowsTheChartOfAGraphFileSavedByTheProgramAsItWasSaved)
{
    TfrmMain& w = MakeMain();
    w.CreateLoggerGraphWindow();
    ASSERT_NE(LoggerGraph, nullptr);
    PESGraph* chart = LoggerGraph->PESGraph1;
    chart->SetMainTitle(QStringLiteral("Cellar"));
    // The points are spread evenly from ManualMinX, the last lying one step before ManualMaxX: 100
    // points over a range of 1 give a step of 0.01 and end at 0.99.
    const double from = chart->ManualMinX(), step = (chart->ManualMaxX() - from) / chart->Points();
    for (int p = 0; p < chart->Points(); ++p) {
        for (int sub = 0; sub < 2; ++sub)
            chart->SetXDataII(sub, p, from + p * step);
        // Two different sawtooth lines: the first climbs from 0 to 39 and restarts at p = 40, the
        // second falls from 90 to 61 and restarts at p = 30.
        chart->SetYData(0, p, float(p % 40));
        chart->SetYData(1, p, float(90 - p % 30));
    }
    const QString path = WorkFolder() + QStringLiteral("cellar.ghf");
    w.SaveGraphFile(chart, path);

    ConfirmRows({path});
    w.DataCompare1->trigger();
    ASSERT_NE(CompareWindow, nullptr);
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
    // The whole state and nothing else: no style template, no set-up of its own.
    PESGraph* shown = CompareWindow->PESGraph1;
    EXPECT_EQ(shown->ExportState(), chart->ExportState());
    EXPECT_EQ(w.MdiArea->activeSubWindow(), Frame());
    // And the chart is drawn from it, titles, scales and lines, without a redraw asked for.
    EXPECT_EQ(shown->ResetCount(), 0);
    EXPECT_EQ(shown->InvalidateCount(), 0);
    // Drawn once the events have run: the load lets events through on its way, so on a busy
    // machine the drawing may already have come in one of its own rounds.
    QApplication::processEvents();
    EXPECT_GT(shown->FullReplotCount(), 0);
    // The picture is the source chart's.
    chart->Redraw();
    const QSize size = shown->size();
    EXPECT_TRUE(shown->Grab(size) == chart->Grab(size));
    // A default chart must look different, otherwise the match above could come from two blank
    // pictures.
    EXPECT_FALSE(shown->Grab(size) == PESGraph().Grab(size));
}
