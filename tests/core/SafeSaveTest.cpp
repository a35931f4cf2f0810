// Saving files whole or not at all: a failure at any point leaves the old file as it was
// and no stray temporary file beside it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../FileSizeLimit.h"
#include "../PipeInPlace.h"
#include "../ProcessLocale.h"
#include "core/SafeSave.h"

using namespace safesave;

namespace {

// A file that cannot be opened reads as "<missing>", so that it is not mistaken for an empty one.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. That ends Put alone;
// the calling test goes on.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each test gets a folder of its own, removed with the fixture, so a leftover file can come from
// that test alone.
class SafeSaveTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // What lies in the folder besides the given names: leftovers of a failed save.
    QStringList Strays(const QStringList& expected) const
    {
        // Hidden is needed because the temporary files have names starting with a dot, and System
        // because pipes, sockets and broken links are not listed otherwise.
        QStringList all = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        for (const QString& e : expected)
            all.removeAll(e);
        return all;
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(SafeSaveTest, ANewFileOrAReplacedOneHoldsExactlyTheNewBytesAndKeepsItsMode)
{
    const QString path = Path("a.txt");
    QString error;
    ASSERT_TRUE(WriteFile(path, "first", &error)) << error.toStdString();
    EXPECT_EQ(Read(path), "first");
    // Set between the two saves, so that the second one has to carry the mode over to the new file
    // and not fall back on a default.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(WriteFile(path, "second, longer", &error)) << error.toStdString();
    EXPECT_EQ(Read(path), "second, longer");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Saving no bytes is a valid save that leaves an empty file, not an error.
    ASSERT_TRUE(WriteFile(path, QByteArray(), &error));
    EXPECT_EQ(Read(path), QByteArray());
    EXPECT_EQ(Strays({"a.txt"}), QStringList());
}

TEST_F(SafeSaveTest, FailedWritesKeepTheOldFileAndSayWhy)
{
    const QString old = Path("keep.ghf");
    Put(old, "the good old file");
    // A plain file and a folder for the cases that use them in the wrong role: the file as a
    // parent folder, the folder as the file to write.
    Put(Path("plain"), "x");
    QDir(dir.path()).mkdir("folder");
    struct Case {
        const char* what;
        QString path;
        QByteArray bytes;
        // The first case writes 256 KiB under a limit of 64 KiB, so the write fails after it has
        // begun, when there is already a temporary file to clean up.
        rlim_t limit;  // 0: none
        QString reason;
    } cases[] = {
        {"the disk fills up halfway", old, QByteArray(256 * 1024, 'n'), 64 * 1024, "File too large"},
        {"the folder is a file", Path("plain/x.txt"), "new", 0, "Not a directory"},
        {"the folder is missing", Path("none/x.txt"), "new", 0, "No such file or directory"},
        {"the name is a folder", Path("folder"), "new", 0, "Is a directory"},
        {"a device that is full", "/dev/full", "new", 0, "No space left on device"},
    };
    // The program's messages are English whatever the desktop's language: the reason too.
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        ProcessLocale in(locale);
        for (const Case& c : cases) {
            // This reason comes from Qt's file device, which speaks the language the program
            // sets at start-up; the others are the save's own.
            if (c.limit && std::string(locale) != "C.UTF-8")
                continue;
            QString error;
            bool ok = false;
            {
                // Made just for the cases with a limit, and gone before the checks, so that it
                // covers the save and nothing else.
                std::optional<FileSizeLimit> full;
                if (c.limit)
                    full.emplace(c.limit);
                ok = WriteFile(c.path, c.bytes, &error);
            }
            EXPECT_FALSE(ok) << c.what << " in " << locale;
            EXPECT_TRUE(error.contains(c.reason)) << c.what << " in " << locale << ": " << error.toStdString();
            // Checked after every case, also those that aim at another path: no failure may touch
            // the old file or leave a new name in the folder.
            EXPECT_EQ(Read(old), "the good old file") << c.what;
            EXPECT_EQ(Strays({"keep.ghf", "plain", "folder"}), QStringList()) << c.what;
        }
    }
    // Writing to /dev/null succeeds, as a device there is written to and not refused for being no
    // ordinary file.
    EXPECT_TRUE(WriteFile("/dev/null", "gone"));
}

TEST_F(SafeSaveTest, AFileMadeReadOnlyIsNotReplacedWhereTheUserMayNotWriteIt)
{
    // Root may write despite mode 0444, so the refusal expected below would not come.
    if (::geteuid() == 0)
        GTEST_SKIP() << "every file is writable for root";
    const QString path = Path("locked.txt");
    Put(path, "locked");
    // Just the file is locked. The folder stays writable, so renaming a new file over this one
    // would work; the refusal has to come from the file's own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    QString error;
    EXPECT_FALSE(WriteFile(path, "new", &error));
    EXPECT_TRUE(error.contains("Permission denied")) << error.toStdString();
    EXPECT_EQ(Read(path), "locked");
}

TEST_F(SafeSaveTest, UntilCommittedTheOldFileStaysWholeAndAnAbandonedSaveLeavesNoTrace)
{
    const QString path = Path("data.txt");
    Put(path, "old");
    {
        // Goes out of scope without Commit, which must drop the new bytes and the temporary file.
        SafeSaveFile f(path);
        ASSERT_TRUE(f.Open());
        f.Device().write(QByteArray(100000, 'z'));
        f.Device().waitForBytesWritten(0);
        // A process killed here leaves the old file as it was.
        EXPECT_EQ(Read(path), "old");
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Strays({"data.txt"}), QStringList());

    // The same steps with Commit: this is the call that puts the new bytes in the place of the old
    // file.
    SafeSaveFile f(path);
    ASSERT_TRUE(f.Open());
    f.Device().write("new");
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(Read(path), "new");
}

TEST_F(SafeSaveTest, ALinkIsFollowedForChosenNamesAndReplacedForFixedOnes)
{
    const QString target = Path("target.txt");
    const QString link = Path("link.txt");
    Put(target, "precious");
    ASSERT_TRUE(QFile::link(target, link));

    // With Follow the bytes go to the file the link points to, and the link stays a link.
    ASSERT_TRUE(WriteFile(link, "through the link", nullptr, Links::Follow));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Read(target), "through the link");

    // Put back so that the next save can be seen to leave the target alone.
    Put(target, "precious");
    // With Replace the link itself gives way to an ordinary file, and what it pointed to keeps its
    // content.
    ASSERT_TRUE(WriteFile(link, "the link itself", nullptr, Links::Replace));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Read(link), "the link itself");
    EXPECT_EQ(Read(target), "precious");

    // A link that points nowhere yet: followed, the file appears where it points.
    const QString dangling = Path("dangling.txt");
    ASSERT_TRUE(QFile::link(Path("later.txt"), dangling));
    ASSERT_TRUE(WriteFile(dangling, "later", nullptr, Links::Follow));
    EXPECT_EQ(Read(Path("later.txt")), "later");
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}

TEST_F(SafeSaveTest, TheFailureNamesTheFileAndTheReasonAndMentionsAnEarlierFileOnlyWhenThereIsOne)
{
    const QString kept = Path("x.txt");
    Put(kept, "old");
    // The reason is passed without a full stop; the text adds it. The second sentence depends on
    // whether a file of that name exists at the time of the call, so the same reason gives a
    // shorter text for new.txt.
    EXPECT_EQ(FailureText(kept, "No space left on device"),
              QStringLiteral("Could not save \"%1\": No space left on device. "
                             "An earlier file of that name is left as it was.")
                  .arg(kept));
    EXPECT_EQ(FailureText(Path("new.txt"), "No space left on device"),
              QStringLiteral("Could not save \"%1\": No space left on device.").arg(Path("new.txt")));
}

TEST_F(SafeSaveTest, ASaveRemovesTheTemporaryFilesThatKilledSavesOfTheSameNameLeft)
{
    const QString path = Path("data.txt");
    Put(path, "old");
    // A save of that name that is still running keeps its temporary file.
    SafeSaveFile running(path);
    // Stays open across the other save below, as a second program saving to the same name would.
    ASSERT_TRUE(running.Open());
    // Has to hold before the first element is taken on the next line.
    ASSERT_EQ(Strays({"data.txt"}).size(), 1);
    const QString runningTemporary = Strays({"data.txt"})[0];

    // Left by saves that were killed mid-write, and files that only look alike.
    Put(Path(".data.txt.Ab3xYz"), "half");
    Put(Path(".data.txt.000000"), "half");
    Put(Path(".data.txt.short"), "not ours");
    Put(Path(".other.txt.Ab3xYz"), "another file's");
    Put(Path("data.txt.Ab3xYz"), "not hidden");
    // Folder and Linked have six letters, so these two names fit the pattern. They must survive
    // because they are a folder and a link, not ordinary files.
    ASSERT_TRUE(QDir(dir.path()).mkdir(".data.txt.Folder"));
    ASSERT_TRUE(QFile::link(Path("data.txt"), Path(".data.txt.Linked")));
    const QStringList others = {"data.txt", ".data.txt.short", ".other.txt.Ab3xYz", "data.txt.Ab3xYz",
                                ".data.txt.Folder", ".data.txt.Linked"};

    QString error;
    ASSERT_TRUE(WriteFile(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(Read(path), "new");
    // Both leftovers are gone, but the temporary file of the open save remains although its name
    // has the same form.
    EXPECT_EQ(Strays(others), QStringList{runningTemporary});
    // The first save can still finish after the second, and the one committed last decides the
    // content.
    running.Device().write("newer");
    ASSERT_TRUE(running.Commit());
    EXPECT_EQ(Read(path), "newer");
    EXPECT_EQ(Strays(others), QStringList());
}

TEST_F(SafeSaveTest, APipeASocketOrADeviceInTheTargetsPlaceIsRefusedBeforeAnythingWaitsOrIsWritten)
{
    const QString pipePath = Path("pipe.txt");
    // Opening a named pipe for writing normally blocks until someone reads from it, so a save that
    // simply opened its target could hang here.
    PipeInPlace pipe(pipePath);
    ASSERT_TRUE(pipe.Made());
    // The check has to look at what a link leads to, not at the link.
    ASSERT_TRUE(QFile::link(pipePath, Path("link.718")));
    const QString socketPath = Path("socket.ghf");
    SocketInPlace socket(socketPath);
    ASSERT_TRUE(socket.Made());

    const struct {
        const char* what;
        QString path;
    } refused[] = {
        {"a named pipe", pipePath},
        {"a link to a named pipe", Path("link.718")},
        {"a socket", socketPath},
        {"a device other than /dev/null and /dev/full", "/dev/zero"},
    };
    for (const auto& c : refused) {
        // Asked directly first, then through WriteFile, which must give the same reason.
        EXPECT_EQ(TargetRefusal(c.path), "it is not a data file") << c.what;
        QString error;
        // Starts as true, so the check for false below also fails if the save was not run at all.
        bool ok = true;
        EXPECT_FALSE(pipe.Waited(PipeInPlace::Code::Writes, [&] { ok = WriteFile(c.path, "new", &error); }))
            << c.what;
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(error, "it is not a data file") << c.what;
        EXPECT_EQ(FailureText(c.path, error),
                  QStringLiteral("Could not save \"%1\": it is not a data file.").arg(QDir::toNativeSeparators(c.path)))
            << c.what;
    }
    // The pipe, the link and the socket are still there, and no temporary file was made beside
    // them.
    EXPECT_EQ(Strays({"pipe.txt", "link.718", "socket.ghf"}), QStringList());

    // Names a save may take: a file, a new name, the two devices that never wait.
    for (const QString& path : {Path("plain.txt"), Path("new.txt"), QString("/dev/null"), QString("/dev/full")})
        EXPECT_EQ(TargetRefusal(path), QString()) << path.toStdString();
}

TEST_F(SafeSaveTest, AFixedNameOfTheProgramsOwnTakesItsPlaceBackFromAPipe)
{
    // The same obstacle as in the test above, but saved with Links::Replace: the pipe is swapped
    // for an ordinary file without being opened, so the save neither waits nor refuses.
    const QString path = Path("lcdtag.txt");
    PipeInPlace pipe(path);
    ASSERT_TRUE(pipe.Made());
    bool ok = false;
    EXPECT_FALSE(pipe.Waited(PipeInPlace::Code::Writes, [&] { ok = WriteFile(path, "tags", nullptr, Links::Replace); }));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(Read(path), "tags");
}

// A folder for the program's own files: made with the folders above it, and when that is
// impossible the reason names the level in the way and what is wrong with it.
TEST_F(SafeSaveTest, MakingAFolderSaysWhichLevelStandsInTheWayAndWhy)
{
    // The obstacles come first: a file, a pipe and a link that leads nowhere, then a real folder
    // with a link to it, which must work as a parent.
    Put(Path("file"), "x");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Path("nowhere"), Path("dangling")));
    ASSERT_TRUE(QDir().mkpath(Path("there")));
    ASSERT_TRUE(QFile::link(Path("there"), Path("link")));
    // A slash at the end makes no difference. For file/below the reason names file, the level in
    // the way, and not the folder asked for.
    const struct {
        const char* folder;
        QString reason;  // empty: made, or there already
    } cases[] = {
        {"new/deeper/", {}},
        {"there", {}},
        {"link/inside", {}},
        {"file", QStringLiteral("\"%1\" is not a folder").arg(Path("file"))},
        {"pipe/", QStringLiteral("\"%1\" is not a folder").arg(Path("pipe"))},
        {"file/below", QStringLiteral("\"%1\" is not a folder").arg(Path("file"))},
        {"dangling", QStringLiteral("\"%1\" is not a folder").arg(Path("dangling"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Filled beforehand, so a failure that sets no reason shows up in the comparison; after a
        // success the text is not compared.
        QString reason = QStringLiteral("untouched");
        const bool made = MakeFolder(Path(c.folder), &reason);
        EXPECT_EQ(made, c.reason.isEmpty());
        if (made)
            EXPECT_TRUE(QFileInfo(Path(c.folder)).isDir());
        else
            EXPECT_EQ(reason, c.reason);
    }
    EXPECT_FALSE(QFileInfo::exists(Path("nowhere"))) << "a link that leads nowhere is not followed to make a folder";

    // Root can make folders despite the mode set here, so the case makes sense for other users
    // alone.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QDir().mkpath(Path("locked")));
        // 0500 lets the user enter and list the folder but not add to it, so the new level fails
        // for lack of permission. The mode is set back to 0700 at the end so that the temporary
        // folder can be cleared away.
        ASSERT_EQ(::chmod(QFile::encodeName(Path("locked")).constData(), 0500), 0);
        QString reason;
        EXPECT_FALSE(MakeFolder(Path("locked/inner"), &reason));
        EXPECT_EQ(reason, QStringLiteral("the folder \"%1\" could not be made (Permission denied)").arg(Path("locked/inner")));
        ::chmod(QFile::encodeName(Path("locked")).constData(), 0700);
    }
}
