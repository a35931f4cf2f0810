// A main window in a sandbox: its own program and documents folders, the working folder
// in a temporary place (lcdtag.txt lands there), a fixed port list and recorded message
// boxes. Every case starts from the program's initial globals.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

#include "Eventually.h"
#include "UMain.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Tick.h"

// Prepares the surroundings a main window reads while it is being built, and takes them down in
// reverse dependence. SetUp sets folders, message recording, globals and test hooks, but makes no
// window, so a test can still write settings or change globals before calling MakeMain. TearDown
// destroys the window first, while the hooks and globals it may use still exist, and finalizes the
// globals last.
class MainFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        QDir(m_dir.path()).mkpath(QStringLiteral("prog"));
        QDir(m_dir.path()).mkpath(QStringLiteral("docs"));
        QDir(m_dir.path()).mkpath(QStringLiteral("work"));
        QDir::setCurrent(m_dir.filePath(QStringLiteral("work")));
        platform::SetProgramFolderForTests(ProgramFolder());
        platform::SetDocumentsFolderForTests(m_dir.filePath(QStringLiteral("docs")));
        platform::DialogSeam::StartRecording();
        platform::DialogSeam::Clear();
        InitializeMainGlobals();
        // An empty list means a machine without ports. TearDown's reset removes the override
        // altogether.
        TfrmMain::PortListForTests = QStringList();
        // Ending the program fails a test unless it installs its own hook.
        TfrmMain::TerminateForTests = [] { ADD_FAILURE() << "the program would end here"; };
    }

    void TearDown() override
    {
        window.reset();
        frmMain = nullptr;
        // Delivers pending deletions before the globals go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        TfrmMain::PortListForTests.reset();
        TfrmMain::OpenDocumentForTests = nullptr;
        TfrmMain::TerminateForTests = nullptr;
        platform::DialogSeam::StopRecording();
        platform::DialogSeam::Clear();
        platform::ResetFolderOverrides();
        // Leaves the temporary folder before m_dir removes it.
        QDir::setCurrent(m_oldCwd);
        FinalizeMainGlobals();
    }

    QString ProgramFolder() const { return m_dir.filePath(QStringLiteral("prog")) + QLatin1Char('/'); }
    QString WorkFolder() const { return m_dir.filePath(QStringLiteral("work")) + QLatin1Char('/'); }
    QString SettingsPath() const { return ProgramFolder() + QStringLiteral("ini/MX718.ini"); }

    void WriteSettings(const QByteArray& bytes)
    {
        QDir(ProgramFolder()).mkpath(QStringLiteral("ini"));
        QFile f(SettingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QByteArray ReadSettings() const
    {
        QFile f(SettingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TfrmMain& MakeMain(const QStringList& ports = {})
    {
        // Must be set before construction, which fills the port box. The new window is built
        // before an older one held in window is destroyed, so tests making several reset it first.
        TfrmMain::PortListForTests = ports;
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        return *window;
    }

    // Runs events until the condition holds or the limit passes.
    template <typename C>
    static bool WaitUntil(C cond, uint32_t limitMs = kEventuallyMs)
    {
        const uint32_t start = platform::GetTickCount();
        // A condition that already holds returns without running any events.
        while (!cond()) {
            if (platform::GetTickCount() - start > limitMs)
                return false;
            platform::WaitMilliseconds(2);
        }
        return true;
    }

    std::unique_ptr<TfrmMain> window;

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
};
