// The settings file and the choice of the data folder.
#include "core/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "PipeInPlace.h"

using namespace settings;

TEST(SettingsFile, ReadsTheFourLines)
{
    const QByteArray longLine(100, 'x');
    const struct {
        const char* name;
        QByteArray text;
        int port, scale;
    } cases[] = {
        {"normal", "[COM PORT]\r\n2\r\n[AutoScale]\r\n0\r\n", 2, 0},
        {"letters and an empty line", "[COM PORT]\r\nabc\r\n[AutoScale]\r\n\r\n", 0, 1},
        {"only two lines", "[COM PORT]\r\n3\r\n", 3, 7},
        {"two lines, no last line end", "[COM PORT]\r\n3", 3, 7},
        {"headers not checked", "x\r\n4\r\ny\r\n0\r\n", 4, 0},
        {"plain LF line ends", "[COM PORT]\n5\n[AutoScale]\n0\n", 5, 0},
        {"negative index", "[COM PORT]\r\n-1\r\n[AutoScale]\r\n1\r\n", -1, 1},
        {"first line too long", longLine + "\r\n2\r\n[AutoScale]\r\n0\r\n", 0, 1},
        {"79 characters still fit", QByteArray(79, 'h') + "\r\n2\r\n[AutoScale]\r\n0\r\n", 2, 0},
        {"80 characters do not", QByteArray(80, 'h') + "\r\n2\r\n[AutoScale]\r\n0\r\n", 0, 1},
        {"value line too long", "[COM PORT]\r\n" + QByteArray(85, '1') + "\r\n[AutoScale]\r\n0\r\n", 0, 1},
        {"empty file", "", 9, 7},
    };
    for (const auto& c : cases) {
        // No case text holds 9 or 7 as a value, so either of them in the result shows a field that
        // was left alone.
        const Values v = ParseSettings(c.text, {9, 7});
        EXPECT_EQ(v.PortIndex, c.port) << c.name;
        EXPECT_EQ(v.AutoScale, c.scale) << c.name;
    }
}

TEST(SettingsFile, WritesFourLinesWithCrLfAndReadsThemBack)
{
    EXPECT_EQ(FormatSettings({-2, 0}), QByteArray("[COM PORT]\r\n-2\r\n[AutoScale]\r\n0\r\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MX718.ini"));
    ASSERT_TRUE(WriteSettingsFile(path, {3, 0}));
    QFile f(path);
    // Opened without QIODevice::Text, so the CR LF pairs are compared as bytes.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[COM PORT]\r\n3\r\n[AutoScale]\r\n0\r\n"));
    const Values v = ReadSettingsFile(path, {});
    EXPECT_EQ(v.PortIndex, 3);
    EXPECT_EQ(v.AutoScale, 0);
    // Written again over a longer file: truncated, not patched.
    ASSERT_TRUE(WriteSettingsFile(path, {1, 1}));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().size(), FormatSettings({1, 1}).size());
}

TEST(SettingsFile, MissingFileKeepsTheValues)
{
    QTemporaryDir dir;
    const Values v = ReadSettingsFile(dir.filePath(QStringLiteral("none.ini")), {4, 0});
    EXPECT_EQ(v.PortIndex, 4);
    EXPECT_EQ(v.AutoScale, 0);
    // The writer makes no missing folders; it reports false.
    EXPECT_FALSE(WriteSettingsFile(dir.filePath(QStringLiteral("no/such/folder/MX718.ini")), {}));
}

TEST(SettingsFile, APipeInItsPlaceIsAFileThatCannotBeReadAndNothingWaitsOnIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MX718.ini"));
    // Declared after dir, so it is destroyed first, while the folder still exists.
    PipeInPlace pipe(path);
    // Without the pipe the read would meet a missing file, which also gives back {4, 0}, and the
    // test would pass without having tried a pipe.
    ASSERT_TRUE(pipe.Made());
    Values v;
    EXPECT_FALSE(pipe.Waited(PipeInPlace::Code::Reads, [&] { v = ReadSettingsFile(path, {4, 0}); }));
    EXPECT_EQ(v.PortIndex, 4);
    EXPECT_EQ(v.AutoScale, 0);
}

TEST(DataFolder, DocumentsSubfolderOrFallbacks)
{
    // No documents folder gives an empty text, without a slash.
    EXPECT_EQ(DetermineDataFolder(std::nullopt), QString());

    QTemporaryDir docs;
    const QString d = docs.path();
    EXPECT_EQ(DetermineDataFolder(d), d + QStringLiteral("/MX718/"));
    EXPECT_TRUE(QDir(d + QStringLiteral("/MX718")).exists());
    EXPECT_EQ(DetermineDataFolder(d), d + QStringLiteral("/MX718/"));  // already there

    // MX718 cannot be made (a file of that name is in the way): the documents folder serves.
    QTemporaryDir other;
    // Opening for writing creates the file; its name is all that is needed, so it stays empty.
    QFile blocker(other.filePath(QStringLiteral("MX718")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(DetermineDataFolder(other.path()), other.path() + QStringLiteral("/"));
    // Only one level is created.
    EXPECT_EQ(DetermineDataFolder(d + QStringLiteral("/a/b")), d + QStringLiteral("/a/b/"));
}
