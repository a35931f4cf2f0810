// Saving onto a full disk, over links and from a stale temporary copy: every file the program
// writes is whole or not written, a failure names the file, and "Save all data sets" writes
// the image the "DataLogger" window lists.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

#include "FileSizeLimit.h"
#include "FilesFixture.h"
#include "PipeInPlace.h"
#include "UGraph.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

bool NamesTheFailedFile(const QString& text, const QString& path)
{
    return text.startsWith(QStringLiteral("Could not save \"") + Native(path) + QStringLiteral("\": "));
}

}  // namespace

class SaveFailuresTest : public FilesFixture {
protected:
    // Opens a collection file into the "DataLogger" window as if it were a fresh download.
    void OpenAsDownload(TfrmMain& main, const QByteArray& image, const QString& name = QStringLiteral("in.718"))
    {
        ChooseFile(WriteFile(name, image));
        main.OpenDataSetCollection();
        DataUnsaved = 1;
    }
};

// ---- "Save all data sets" ----

TEST_F(SaveFailuresTest, SavingAllSetsWritesTheShownImageWhateverTheTemporaryCopyHolds)
{
    TfrmMain& main = MakeMain();
    const QByteArray image = Image({{5000, 10}});  // 20,320 bytes
    ASSERT_EQ(image.size(), 20320);
    ChooseFile(WriteFile("in.718", image));
    {
        // The disk fills up while the temporary copy is written: said, naming the copy.
        FileSizeLimit full(16384);
        main.OpenDataSetCollection();
    }
    DataUnsaved = 1;
    ASSERT_EQ(SetPointCounts, std::vector<int>{5000});
    ASSERT_EQ(platform::DialogSeam::Shown().size(), 1);
    EXPECT_TRUE(platform::DialogSeam::Shown()[0].startsWith(QStringLiteral("Could not save the temporary copy \"") +
                                                             Native(TempImageFile()) + QStringLiteral("\": ")))
        << platform::DialogSeam::Shown()[0].toStdString();

    ChooseFile(DataDir() + "kept.718");
    main.SaveDataSetCollection();
    EXPECT_EQ(ReadFile(DataDir() + "kept.718"), image);
    EXPECT_EQ(DataUnsaved, 0);

    // Another copy of the program has written its own image into the shared copy since.
    WriteFile(TempImageFile(), Image({{3, 60}}));
    ChooseFile(DataDir() + "again.718");
    main.SaveDataSetCollection();
    EXPECT_EQ(ReadFile(DataDir() + "again.718"), image);
    EXPECT_EQ(platform::DialogSeam::Shown().size(), 1);

    // After a restart the window lists nothing: the copy left from the last run is not
    // saved as if it were shown.
    window.reset();
    LoggerGraph = nullptr;
    TfrmMain& next = MakeMain();
    next.CreateLoggerGraphWindow();
    DataUnsaved = 1;
    platform::FileDialogSeam::Clear();
    ChooseFile(DataDir() + "nothing.718");
    next.SaveDataSetCollection();
    // Nothing to save: the user is told so before being asked for a name.
    EXPECT_TRUE(platform::FileDialogSeam::Requests().isEmpty());
    platform::FileDialogSeam::Clear();
    EXPECT_FALSE(QFile::exists(DataDir() + "nothing.718"));
    EXPECT_EQ(DataUnsaved, 1);
    EXPECT_EQ(platform::DialogSeam::Shown().value(1), QStringLiteral("There are no downloaded data sets to save."));
}

// Something other than a folder where the temporary copy's folder belongs: opening a
// collection shows its sets all the same, and the message says that the temporary copy could
// not be saved, where, and why. Nothing waits on a pipe there.
TEST_F(SaveFailuresTest, ATemporaryFolderThatIsAPipeOrAFileIsNamedWithTheReason)
{
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a plain file");
        TfrmMain& main = MakeMain();
        const QString temp = QDir::cleanPath(TempImageFolder());
        QFile::remove(temp);
        QDir(temp).removeRecursively();
        std::unique_ptr<PipeInPlace> fifo;
        if (pipe) {
            fifo = std::make_unique<PipeInPlace>(temp);
            ASSERT_TRUE(fifo->Made());
        } else {
            WriteFile(temp, "not a folder");
        }
        platform::DialogSeam::Clear();
        const auto open = [&] { OpenAsDownload(main, Image({{6, 10}, {3, 60}})); };
        if (pipe)
            EXPECT_FALSE(fifo->Waited(PipeInPlace::Code::Reads, open));
        else
            open();
        EXPECT_EQ(platform::DialogSeam::Shown(),
                  QStringList{QStringLiteral("Could not save the temporary copy \"%1\": \"%2\" is not a folder.")
                                  .arg(Native(TempImageFile()), Native(temp))});
        EXPECT_EQ(SetPointCounts, (std::vector<int>{6, 3}));
        EXPECT_FALSE(QFileInfo(temp).isDir());
        window.reset();
        LoggerGraph = nullptr;
        QFile::remove(temp);
    }
}

TEST_F(SaveFailuresTest, ACollectionThatCannotBeWrittenKeepsTheOldFileAndTheDownloadUnsaved)
{
    TfrmMain& main = MakeMain();
    OpenAsDownload(main, Image({{5000, 10}}));
    const QByteArray old = Image({{2, 10}});
    const QString target = WriteFile("kept.718", old);
    platform::DialogSeam::Clear();
    platform::DialogSeam::QueueAnswer(platform::mrYes);  // replace it
    {
        FileSizeLimit full(4096);
        ChooseFile(target);
        main.SaveDataSetCollection();
    }
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(DataUnsaved, 1);
    ASSERT_EQ(platform::DialogSeam::Shown().size(), 2);
    EXPECT_EQ(platform::DialogSeam::Shown()[0], ReplaceQuestion(target));
    EXPECT_TRUE(NamesTheFailedFile(platform::DialogSeam::Shown()[1], target));
}

TEST_F(SaveFailuresTest, AfterASetWasSavedAsAGraphFileSavingAllOffersTheCollectionName)
{
    TfrmMain& main = MakeMain();
    const QByteArray image = Image({{6, 10}});
    OpenAsDownload(main, image);
    ChooseFile(DataDir() + "x.ghf");
    main.SaveSingleDataSet(LoggerGraph->PESGraph1);
    const QByteArray graphFile = ReadFile(DataDir() + "x.ghf");
    ASSERT_FALSE(graphFile.isEmpty());

    platform::FileDialogSeam::Clear();
    platform::FileDialogSeam::QueueCancel();
    main.SaveDataSetCollection();
    ASSERT_EQ(platform::FileDialogSeam::Requests().size(), 1);
    const QString offered = platform::FileDialogSeam::Requests()[0].fileName;
    EXPECT_EQ(offered, DataDir() + "x.718");

    ChooseFile(offered);  // Enter on the offered name
    main.SaveDataSetCollection();
    EXPECT_EQ(ReadFile(DataDir() + "x.718"), image);
    EXPECT_EQ(ReadFile(DataDir() + "x.ghf"), graphFile);
}

TEST_F(SaveFailuresTest, ADamagedStyleTemplateNeverKeepsAnOpenedCollectionFromTheChart)
{
    QDir().mkpath(TfrmMain::TemplateGraphFolder());
    const QString templ = WriteFile(TfrmMain::TemplateGraphFile(), QByteArray("\x40\x00\x00\x00cut", 7));
    TfrmMain& main = MakeMain();
    main.CreateLoggerGraphWindow();
    OpenAsDownload(main, Image({{6, 10}, {3, 60}}));
    ASSERT_NE(LoggerGraph, nullptr);
    PESGraph* chart = LoggerGraph->PESGraph1;
    EXPECT_EQ(chart->Points(), 6);
    EXPECT_EQ(chart->XDataII(0, 5), SampleTimes[10]);
    EXPECT_EQ(chart->YData(1, 5), SampleValues[11]);
    EXPECT_EQ(LoggerGraph->Grid2->RowCount(), 3);
    // Said once for the window and the set, naming the file, which is left as it was.
    ASSERT_EQ(platform::DialogSeam::Shown().size(), 1);
    EXPECT_TRUE(platform::DialogSeam::Shown()[0].contains(QLatin1Char('"') + Native(templ) + QLatin1Char('"')));
    EXPECT_EQ(ReadFile(templ).size(), 7);
}

// ---- single data sets ----

TEST_F(SaveFailuresTest, ASingleSetThatCannotBeWrittenKeepsTheOldFileAndNamesIt)
{
    TfrmMain& main = MakeMain();
    TfrmScope::AnswerForTests = [](TfrmScope&) { return int(platform::mrOk); };
    auto chart = MakeChart(3000);
    for (const char* name : {"old.txt", "old.csv", "old.ghf"}) {
        const QString path = WriteFile(name, "the old file, whole");
        platform::DialogSeam::Clear();
        platform::DialogSeam::QueueAnswer(platform::mrYes);  // replace it
        {
            FileSizeLimit full(8192);
            ChooseFile(path);
            platform::CallGuarded([&] { main.SaveSingleDataSet(chart.get()); });
        }
        EXPECT_EQ(ReadFile(path), "the old file, whole") << name;
        ASSERT_EQ(platform::DialogSeam::Shown().size(), 2) << name;
        EXPECT_EQ(platform::DialogSeam::Shown()[0], ReplaceQuestion(path)) << name;
        EXPECT_TRUE(NamesTheFailedFile(platform::DialogSeam::Shown()[1], path))
            << name << ": " << platform::DialogSeam::Shown()[1].toStdString();
        EXPECT_EQ(QDir(DataDir()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".old.")), QStringList())
            << name << ": a temporary file was left";
        EXPECT_FALSE(main.FileOperationRunning());

        // With room on the disk the same save replaces the file.
        platform::DialogSeam::QueueAnswer(platform::mrYes);
        ChooseFile(path);
        platform::CallGuarded([&] { main.SaveSingleDataSet(chart.get()); });
        EXPECT_GT(ReadFile(path).size(), 8192) << name;
    }
}

TEST_F(SaveFailuresTest, ATextFileInAFolderThatCannotHoldItIsReported)
{
    TfrmMain& main = MakeMain();
    TfrmScope::AnswerForTests = [](TfrmScope&) { return int(platform::mrOk); };
    auto chart = MakeChart(5);
    const QString path = WriteFile("plain", "x") + QStringLiteral("/data.txt");  // under a file
    main.SaveTextFile(chart.get(), path, '\t');
    ASSERT_EQ(platform::DialogSeam::Shown().size(), 1);
    EXPECT_TRUE(NamesTheFailedFile(platform::DialogSeam::Shown()[0], path));
    EXPECT_EQ(frmScope, nullptr);
}

TEST_F(SaveFailuresTest, AFileSizeLimitFailsTheSaveInWordsAndTheProgramRunsOn)
{
    // As a shell with "ulimit -f" starts it: the signal in its default action, which ends
    // the process. The program's main window sets its own.
    std::signal(SIGXFSZ, SIG_DFL);
    TfrmMain& main = MakeMain();
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &now), 0);
    ASSERT_EQ(now.sa_handler, SIG_IGN) << "a write beyond the limit would end the program";

    TfrmScope::AnswerForTests = [](TfrmScope&) { return int(platform::mrOk); };
    auto chart = MakeChart(3000);
    const QString old = WriteFile("old.ghf", "the old file, whole");
    const QString fresh = DataDir() + QStringLiteral("fresh.txt");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 8192;
    setrlimit(RLIMIT_FSIZE, &small);
    platform::DialogSeam::QueueAnswer(platform::mrYes);  // replace the old file
    for (const QString& path : {old, fresh}) {
        ChooseFile(path);
        platform::CallGuarded([&] { main.SaveSingleDataSet(chart.get()); });
    }
    setrlimit(RLIMIT_FSIZE, &saved);

    // The earlier file is mentioned where there was one.
    const QStringList shown = platform::DialogSeam::Shown();
    ASSERT_EQ(shown.size(), 3) << shown.join('|').toStdString();
    EXPECT_EQ(shown[0], ReplaceQuestion(old));
    EXPECT_EQ(shown[1].toStdString(), QStringLiteral("Could not save \"%1\": File too large. An earlier file of that name is left as it was.")
                            .arg(Native(old)).toStdString());
    EXPECT_EQ(shown[2].toStdString(), QStringLiteral("Could not save \"%1\": File too large.").arg(Native(fresh)).toStdString());
    EXPECT_EQ(ReadFile(old), "the old file, whole");
    EXPECT_FALSE(QFile::exists(fresh));
}

// ---- the settings file and the display's tag list ----

TEST_F(SaveFailuresTest, SettingsThatCannotBeWrittenKeepTheOldFileAndAreReportedOnClose)
{
    WriteSettings("[COM PORT]\r\n2\r\n[AutoScale]\r\n0\r\n");
    TfrmMain& main = MakeMain();
    PortIndex = 7;
    {
        FileSizeLimit full(8);
        EXPECT_TRUE(main.close());
    }
    EXPECT_EQ(ReadSettings(), QByteArray("[COM PORT]\r\n2\r\n[AutoScale]\r\n0\r\n"));
    ASSERT_EQ(platform::DialogSeam::Shown().size(), 1);
    EXPECT_TRUE(NamesTheFailedFile(platform::DialogSeam::Shown()[0], SettingsPath()));
}

TEST_F(SaveFailuresTest, TheTagListReplacesALinkInItsPlaceAndNeverWritesWhereItPoints)
{
    const QString precious = WriteFile("precious.txt", "not the program's");
    ASSERT_TRUE(QFile::link(precious, WorkFolder() + QStringLiteral("lcdtag.txt")));
    TfrmMain& main = MakeMain();
    main.CreateLcdWindow();
    EXPECT_EQ(ReadFile(precious), "not the program's");
    const QFileInfo tags(WorkFolder() + QStringLiteral("lcdtag.txt"));
    EXPECT_FALSE(tags.isSymLink());
    EXPECT_TRUE(ReadFile(tags.filePath()).startsWith("0\timgMCell0\r\n"));
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
}
