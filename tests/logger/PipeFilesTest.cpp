// Names that are named pipes, sockets or devices where the program expects a file: a save the
// user names there is refused before anything is asked for or written, and the program's own
// files (settings, style template, temporary copy, tag list) count as files that cannot be
// read. Nothing ever waits on such a name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "FilesFixture.h"
#include "PipeInPlace.h"
#include "UGraph.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString Refused(const QString& path)
{
    return QStringLiteral("Could not save \"%1\": it is not a data file.").arg(Native(path));
}

bool IsPipe(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

class PipeFilesTest : public FilesFixture {
protected:
    void OpenAsDownload(TfrmMain& main)
    {
        ChooseFile(WriteFile(QStringLiteral("in.718"), Image({{6, 10}, {3, 60}})));
        main.OpenDataSetCollection();
        DataUnsaved = 1;
    }
};

TEST_F(PipeFilesTest, ASaveOntoAPipeASocketOrADeviceIsRefusedByNameBeforeTheRangeIsAsked)
{
    TfrmMain& main = MakeMain();
    OpenAsDownload(main);
    ASSERT_NE(LoggerGraph, nullptr);
    platform::DialogSeam::Clear();
    int rangeAsked = 0;
    TfrmScope::AnswerForTests = [&](TfrmScope&) {
        ++rangeAsked;
        return int(platform::mrOk);
    };
    auto chart = MakeChart(50);

    SocketInPlace socket(DataDir() + QStringLiteral("socket.txt"));
    ASSERT_TRUE(socket.Made());
    // A device that never waits, but keeps nothing: no place for data either.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), DataDir() + QStringLiteral("zero.txt")));

    const struct {
        const char* name;  // a pipe of that name in the data folder, or a path of its own
        bool collection;   // "Save all data sets" rather than the single set
    } cases[] = {
        {"x.txt", false}, {"x.csv", false}, {"x.ghf", false}, {"x.718", true},
        {"zero.txt", false}, {"socket.txt", false},
    };
    for (const auto& c : cases) {
        const QString path = DataDir() + c.name;
        // A socket or a device stands there already; a pipe is made for the others (and a
        // spare one that nothing uses for the watch).
        const bool makePipe = !QFileInfo::exists(path);
        PipeInPlace pipe(makePipe ? path : DataDir() + QStringLiteral("spare-") + QFileInfo(path).fileName());
        ASSERT_TRUE(pipe.Made()) << c.name;
        platform::DialogSeam::Clear();
        rangeAsked = 0;
        ChooseFile(path);
        TfrmMain::SaveOutcome outcome = TfrmMain::SaveOutcome::Written;
        const bool waited = pipe.Waited(PipeInPlace::Code::Writes, [&] {
            platform::CallGuarded([&] {
                outcome = c.collection ? main.SaveDataSetCollection() : main.SaveSingleDataSet(chart.get());
            });
        });
        EXPECT_FALSE(waited) << c.name;
        EXPECT_EQ(outcome, TfrmMain::SaveOutcome::Failed) << c.name;
        EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{Refused(path)}) << c.name;
        EXPECT_EQ(rangeAsked, 0) << c.name;
        EXPECT_EQ(frmScope, nullptr) << c.name;
        EXPECT_FALSE(main.FileOperationRunning()) << c.name;
        if (makePipe) {
            EXPECT_TRUE(IsPipe(path)) << c.name;
        }
    }
    // The download that could not be saved is still unsaved.
    EXPECT_EQ(DataUnsaved, 1);
    // Nothing was left beside the names.
    EXPECT_EQ(QDir(DataDir()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".x.")), QStringList());
}

TEST_F(PipeFilesTest, TheProgramsOwnFilesAsPipesCountAsFilesThatCannotBeReadAndNothingWaits)
{
    // The template's and the copy's folders exist; the names in them are pipes.
    QDir().mkpath(TfrmMain::TemplateGraphFolder());
    QDir(ProgramFolder()).mkpath(QStringLiteral("ini"));
    const QString templ = TfrmMain::TemplateGraphFile();
    const QString tags = WorkFolder() + QStringLiteral("lcdtag.txt");

    struct Case {
        const char* what;
        std::function<QString()> path;  // asked once the main window exists where it depends on it
        PipeInPlace::Code code;
        std::function<void(TfrmMain&)> act;
        std::function<QStringList()> shown;
        bool replaced;  // the program's file takes the pipe's place
    };
    const Case cases[] = {
        {"the settings at start-up and at close", [&] { return SettingsPath(); }, PipeInPlace::Code::Reads,
         [&](TfrmMain& main) {
             EXPECT_EQ(PortIndex, 0);
             EXPECT_EQ(AutoScale, 1);
             EXPECT_TRUE(main.close());
         },
         [&] { return QStringList{Refused(SettingsPath())}; }, false},
        {"the style template of the chart of an opened collection", [&] { return templ; },
         PipeInPlace::Code::Reads,
         [&](TfrmMain& main) {
             main.CreateLoggerGraphWindow();
             OpenAsDownload(main);
             ASSERT_NE(LoggerGraph, nullptr);
             EXPECT_EQ(LoggerGraph->PESGraph1->Points(), 6);
             EXPECT_EQ(LoggerGraph->PESGraph1->XDataII(0, 5), SampleTimes[10]);
         },
         [&] {
             return QStringList{QStringLiteral("The chart style template \"%1\" could not be read: Cannot open \"%1\": "
                                               "it is not a data file. Charts are drawn in the built-in style.")
                                    .arg(Native(templ))};
         },
         false},
        {"the temporary copy of an opened collection", [] { return TempImageFile(); }, PipeInPlace::Code::Writes,
         [&](TfrmMain& main) {
             OpenAsDownload(main);
             ASSERT_NE(LoggerGraph, nullptr);
             EXPECT_EQ(LoggerGraph->PESGraph1->Points(), 6);
         },
         [] {
             return QStringList{QStringLiteral("Could not save the temporary copy \"%1\": it is not a data file.")
                                    .arg(Native(TempImageFile()))};
         },
         false},
        {"the tag list of the display", [&] { return tags; }, PipeInPlace::Code::Writes,
         [](TfrmMain& main) { main.CreateLcdWindow(); }, [] { return QStringList(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary copy's name depends on the data folder, which the main window knows.
        QDir().mkpath(QFileInfo(TempImageFile()).path());
        const QString path = c.path();
        QFile::remove(path);
        PipeInPlace pipe(path);
        ASSERT_TRUE(pipe.Made());
        platform::DialogSeam::Clear();
        const bool waited = pipe.Waited(c.code, [&] {
            TfrmMain& main = MakeMain();
            c.act(main);
        });
        EXPECT_FALSE(waited);
        EXPECT_EQ(platform::DialogSeam::Shown(), c.shown());
        EXPECT_EQ(IsPipe(path), !c.replaced);
        if (c.replaced) {
            // (A pipe left there is not read: that would wait.)
            EXPECT_TRUE(!IsPipe(path) && ReadFile(path).startsWith("0\timgMCell0\r\n"));
        }
        window.reset();
        frmMain = nullptr;
        LoggerGraph = nullptr;
        QFile::remove(path);
        InitializeMainGlobals();
    }
}
