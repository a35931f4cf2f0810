// Starting a program and waiting for its end, the way the launcher starts its installers.
#include "launcher_test_util.h"
#include "platform/Shell.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ShellExecuteOpenAndWait, StartsOnlyExecutableFilesByTheirPath)
{
    InstallerFolder folder;
    folder.AddStandIn(QStringLiteral("fails.exe"), QStringLiteral("exit 7"));
    folder.AddStandIn(QStringLiteral("ends-at-once.exe"),
                      QStringLiteral("echo 'ends-at-once.exe end' >> '%1log.txt'; exit 0").arg(folder.Path()));
    folder.AddNotExecutable(QStringLiteral("plain.txt"));
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("folder.exe")));

    struct Case {
        QString file;
        bool started;
    };
    const Case cases[] = {
        {folder.Path() + "fails.exe", true},  // the exit code is not read
        {folder.Path() + "ends-at-once.exe", true},
        {folder.Path() + "missing.exe", false},
        {folder.Path() + "plain.txt", false},
        {folder.Path() + "folder.exe", false},
        // A bare name means a file in the current folder, never one found on the search path.
        {QStringLiteral("sh"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        int calls = 0;
        EXPECT_EQ(platform::ShellExecuteOpenAndWait(c.file, [&] { ++calls; }), c.started);
        EXPECT_EQ(calls, c.started ? 1 : 0);
    }
    const QStringList expected = {"fails.exe start", "ends-at-once.exe start", "ends-at-once.exe end"};
    EXPECT_EQ(folder.Log(), expected);
}

}  // namespace
