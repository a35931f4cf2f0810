// Starting a program and waiting for its end, the way the launcher starts its installers.
#include "launcher_test_util.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <optional>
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

TEST(OpenDocument, SaysSoWhenNoProgramShowsTheDocument)
{
    // A stand-in for the desktop's opener, found on the search path as the real one is.
    InstallerFolder folder;
    const QString page = folder.Path() + QStringLiteral("page.htm");
    QFile(page).open(QIODevice::WriteOnly);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder.Path()) + ":" + oldPath);
    struct Case {
        const char* script;  // the opener's body; none: there is no opener
        std::optional<QString> reason;
    } cases[] = {
        {"echo \"$1\" > \"$(dirname \"$0\")/opened\"; exit 0", std::nullopt},
        {"exit 3", QStringLiteral("no program to show it was found")},  // xdg-open: no tool found
        {"exit 4", QStringLiteral("the program that opens it reported error 4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        QFile opener(folder.Path() + QStringLiteral("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(folder.Path() + QStringLiteral("opened"));

        std::optional<QString> reason;
        platform::OpenDocument(page, [&](const QString& r) { reason = r; });
        // The opener ends on its own; the answer comes through the event loop.
        const QDeadlineTimer deadline(5000);
        while (!reason && !deadline.hasExpired() && QFileInfo(folder.Path() + "opened").size() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(reason, c.reason);
        if (!c.reason) {
            QFile opened(folder.Path() + QStringLiteral("opened"));
            ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
            EXPECT_EQ(opened.readAll().trimmed(), QUrl::fromLocalFile(page).toString().toUtf8());
        }
    }
    qputenv("PATH", oldPath);
}

}  // namespace
