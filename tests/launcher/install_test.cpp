// "Install" and "Cancel" against stand-in installers in a folder that plays the launcher's own.
#include "Unit1.h"
#include "TImage.h"
#include "launcher_test_util.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

const QString Driver = QLatin1String(DriverInstallerName);
const QString Program = QLatin1String(ProgramInstallerName);

// Holds one shown form plus the process-wide test hooks it depends on: the program folder and the
// dialog recorder. Each test declares its InstallerFolder first, so the folder is destroyed after
// the launcher that points into it.
class Launcher {
public:
    explicit Launcher(const InstallerFolder& folder)
    {
        platform::SetProgramFolderForTests(folder.Path());
        platform::DialogSeam::StartRecording();
        // Recorded messages are shared by the whole process; clearing them here lets each case
        // count only its own.
        platform::DialogSeam::Clear();
        form = std::make_unique<TForm1>();
        form->show();
    }
    // The form is a member, so it is destroyed after this body has already reset the folder and
    // the recorder.
    ~Launcher()
    {
        platform::DialogSeam::StopRecording();
        platform::DialogSeam::Clear();
        platform::ResetFolderOverrides();
    }
    // Clicks a picture only where its box differs from the wanted state, so the result does not
    // depend on the starting ticks. On a new form, where both are ticked, Tick(true, false) clicks
    // Image3 alone.
    void Tick(bool driver, bool program)
    {
        if (form->CheckBox1->isChecked() != driver)
            QTest::mouseClick(form->Image2, Qt::LeftButton);
        if (form->CheckBox2->isChecked() != program)
            QTest::mouseClick(form->Image3, Qt::LeftButton);
    }
    // The click is handled before this returns, so callers can read the log and the form's state
    // straight afterwards.
    void Install() { QTest::mouseClick(form->Button1, Qt::LeftButton); }
    bool Ended() const { return !form->isVisible(); }

    std::unique_ptr<TForm1> form;
};

// Ran({Driver, Program}) gives driver start, driver end, program start, program end. Overlapping
// runs would put the second start before the first end and fail the comparison.
QStringList Ran(std::initializer_list<QString> names)
{
    QStringList lines;
    for (const QString& name : names)
        lines << name + QStringLiteral(" start") << name + QStringLiteral(" end");
    return lines;
}

TEST(LauncherInstall, StartsTheTickedInstallersOneAfterTheOtherAndEnds)
{
    struct Case {
        bool driver, program;
        QStringList log;
    };
    const Case cases[] = {
        {true, true, Ran({Driver, Program})},
        {false, true, Ran({Program})},
        {true, false, Ran({Driver})},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "driver " << c.driver << ", program " << c.program);
        // A new folder for each case means log.txt starts out absent.
        InstallerFolder folder;
        folder.AddStandIn(Driver);
        folder.AddStandIn(Program);
        Launcher launcher(folder);
        launcher.Tick(c.driver, c.program);
        launcher.Install();
        // Each installer has ended before the next one starts; exit codes do not matter.
        EXPECT_EQ(folder.Log(), c.log);
        EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
        EXPECT_TRUE(launcher.Ended());
    }
}

TEST(LauncherInstall, InstallerRunsInTheCurrentFolderWithoutArgumentsBehindAMinimisedIdleWindow)
{
    InstallerFolder folder;
    // The log is named by its full path because the script runs in a different current folder.
    folder.AddStandIn(Driver, QStringLiteral("echo \"args $#\" >> \"%1log.txt\"; echo \"cwd $(pwd)\" >> \"%1log.txt\"")
                                  .arg(folder.Path()));
    QTemporaryDir current;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));

    Launcher launcher(folder);
    launcher.Tick(true, false);
    // Each flag starts at the opposite of what is expected below, so the test also fails if the
    // timer callback never runs.
    bool minimised = false, enabled = true, visibleAfterClose = false, ticked = false;
    // Runs inside the wait, while the stand-in is still running.
    QTimer::singleShot(0, [&] {
        TForm1& form = *launcher.form;
        minimised = form.isMinimized();
        enabled = form.isEnabled();
        // Neither click may have an effect during the wait: the tick must stay, and a second run
        // would add lines to the log.
        QTest::mouseClick(form.Image2, Qt::LeftButton);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        form.close();
        visibleAfterClose = form.isVisible();
        ticked = form.CheckBox1->isChecked();
    });
    launcher.Install();
    // Restored before the checks and before the temporary folder is removed, as the setting
    // belongs to the whole process.
    QDir::setCurrent(previous);

    EXPECT_TRUE(minimised);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(ticked);
    // The canonical path has symbolic links resolved, to match the folder the shell reports.
    const QStringList expected = {Driver + " start", "args 0", "cwd " + QDir(current.path()).canonicalPath(),
                                  Driver + " end"};
    EXPECT_EQ(folder.Log(), expected);
    EXPECT_TRUE(launcher.Ended());
}

TEST(LauncherInstall, AFailedStartShowsTheMessageAndKeepsTheLauncherOpen)
{
    struct Case {
        const char* name;
        std::function<void(InstallerFolder&)> prepare;
        QStringList log;
        bool minimised;
    };
    // The last field expects the window to be minimised only where the driver installer ran before
    // the failure.
    const Case cases[] = {
        {"driver installer missing", [](InstallerFolder& f) { f.AddStandIn(Program); }, {}, false},
        {"driver installer not executable",
         [](InstallerFolder& f) {
             f.AddNotExecutable(Driver);
             f.AddStandIn(Program);
         },
         {}, false},
        {"program installer missing after the driver ran", [](InstallerFolder& f) { f.AddStandIn(Driver); },
         Ran({Driver}), true},
        {"program installer not executable",
         [](InstallerFolder& f) {
             f.AddStandIn(Driver);
             f.AddNotExecutable(Program);
         },
         Ran({Driver}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerFolder folder;
        c.prepare(folder);
        Launcher launcher(folder);
        launcher.Install();
        EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{"Could not create process"});
        // In the first two cases a working program installer is present, so the empty log shows
        // that a failed driver start stops the sequence.
        EXPECT_EQ(folder.Log(), c.log);
        EXPECT_FALSE(launcher.Ended());
        EXPECT_EQ(launcher.form->isMinimized(), c.minimised);
        EXPECT_TRUE(launcher.form->isEnabled());
        EXPECT_TRUE(launcher.form->CheckBox1->isChecked());
        EXPECT_TRUE(launcher.form->CheckBox2->isChecked());
    }
}

TEST(LauncherInstall, InstallAgainAfterAFailureStartsFromTheFirstRow)
{
    InstallerFolder folder;
    folder.AddStandIn(Driver);
    Launcher launcher(folder);
    launcher.Install();
    ASSERT_EQ(platform::DialogSeam::Shown().size(), 1);

    folder.AddStandIn(Program);
    launcher.Install();
    // The log keeps growing across both attempts: two lines from the first, then four from the
    // second, because the driver runs again.
    EXPECT_EQ(folder.Log(), Ran({Driver}) + Ran({Driver, Program}));
    // Still the one message from the first attempt; the second adds none.
    EXPECT_EQ(platform::DialogSeam::Shown().size(), 1);
    EXPECT_TRUE(launcher.Ended());
}

TEST(LauncherInstall, CancelAndTheCloseBoxEndTheLauncherWithoutStartingAnything)
{
    const std::pair<const char*, std::function<void(TForm1&)>> ways[] = {
        {"Cancel", [](TForm1& form) { QTest::mouseClick(form.Button2, Qt::LeftButton); }},
        {"close box", [](TForm1& form) { form.close(); }},
    };
    for (const auto& [name, end] : ways) {
        SCOPED_TRACE(name);
        InstallerFolder folder;
        // Both installers could run here, so an empty log cannot come from a failed start.
        folder.AddStandIn(Driver);
        folder.AddStandIn(Program);
        Launcher launcher(folder);
        end(*launcher.form);
        EXPECT_TRUE(launcher.Ended());
        EXPECT_TRUE(folder.Log().isEmpty());
        EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
    }
}

}  // namespace
