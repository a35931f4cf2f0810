// Escape on a text file's progress window, pressed as soon as the window is on the screen,
// does what its Cancel button does: the save ends and leaves the earlier file, the open ends
// with the points read so far. On a progress window without Cancel (the download's) Escape
// leaves the window showing.
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <thread>

#include "Eventually.h"
#include "FilesFixture.h"
#include "UGraph.h"

namespace {

// What the progress window was like when the key was pressed, and after it.
struct EscapeSeen {
    bool pressed = false;
    bool hadKeyboard = false;    // the window had the keyboard, on its Cancel button
    int resultAfter = 0;         // its ModalResult after the key
};

// On a real X server the window manager hands the keyboard over in its own time, which a busy
// machine can make long: there the key waits for the hand-over the window asked for, and each
// turn of the events until then is held a little, so that the reading or writing, which lets
// events through point by point, is still going on by then. Without a window manager (the
// offscreen platform) the window holds the keyboard as it shows.
bool KeyboardIsTheWindowManagers() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Presses Escape as a user's key goes, to the window that has the keyboard, as soon as the
// progress window of that caption is on the screen.
std::shared_ptr<EscapeSeen> EscapeWhenShown(QObject* context, const QString& caption)
{
    auto seen = std::make_shared<EscapeSeen>();
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, caption, seen] {
        if (!frmScope || !frmScope->isVisible() || frmScope->windowTitle() != caption ||
            !frmScope->windowHandle() || !frmScope->windowHandle()->isExposed())
            return;
        if (KeyboardIsTheWindowManagers() && QGuiApplication::focusWindow() != frmScope->windowHandle()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        timer->stop();
        timer->deleteLater();
        seen->pressed = true;
        seen->hadKeyboard = QGuiApplication::focusWindow() == frmScope->windowHandle() &&
                            QApplication::focusWidget() == frmScope->BitBtn2;
        if (QWindow* keyboard = QGuiApplication::focusWindow())
            QTest::keyClick(keyboard, Qt::Key_Escape);
        if (frmScope)
            seen->resultAfter = frmScope->ModalResult();
    });
    timer->start(0);
    return seen;
}

class ProgressKeysTest : public SingleFileFixture {
protected:
    // The main window shown and active, as when the user picks a command in it.
    TfrmMain& ShownMain()
    {
        TfrmMain& main = MakeMain();
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main, int(kEventuallyMs)));
        return main;
    }
};

TEST_F(ProgressKeysTest, EscapeAtOnceStopsASaveAndKeepsTheEarlierFile)
{
    TfrmMain& main = ShownMain();
    TfrmMain::FileEventIntervalMs = 0;
    auto chart = MakeChart(3000);
    for (const char* name : {"earlier.txt", "earlier.csv"}) {
        SCOPED_TRACE(name);
        const QString path = WriteFile(name, "the earlier file, whole\r\n");
        const char sep = path.endsWith(QLatin1String(".csv")) ? textfile::Comma : textfile::Tab;
        // The range window before it is the real one, confirmed with a click on OK.
        TfrmScope::AnswerForTests = nullptr;
        auto* ok = new QTimer(&main);
        QObject::connect(ok, &QTimer::timeout, ok, [ok] {
            if (frmScope && frmScope->isVisible() && frmScope->windowTitle() == QStringLiteral("Save File")) {
                ok->stop();
                ok->deleteLater();
                QTest::mouseClick(frmScope->BitBtn1, Qt::LeftButton);
            }
        });
        ok->start(0);
        const auto seen = EscapeWhenShown(&main, QStringLiteral("Saving Progress"));
        EXPECT_EQ(main.SaveTextFile(chart.get(), path, sep), TfrmMain::SaveOutcome::Failed);
        EXPECT_TRUE(seen->pressed);
        EXPECT_TRUE(seen->hadKeyboard);
        EXPECT_EQ(seen->resultAfter, int(platform::mrCancel));
        EXPECT_TRUE(ReadFile(path) == "the earlier file, whole\r\n") << "the earlier file was replaced";
        EXPECT_EQ(frmScope, nullptr);
        EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
    }
}

TEST_F(ProgressKeysTest, EscapeAtOnceStopsAnOpenWithThePointsReadSoFar)
{
    TfrmMain& main = ShownMain();
    TfrmMain::FileEventIntervalMs = 0;
    const int lines = 20000;
    auto chart = MakeChart(lines);
    const QString path = WriteFile("long.txt", ExpectedLines(*chart, 1, lines, textfile::Tab));

    const auto seen = EscapeWhenShown(&main, QStringLiteral("Open Progress"));
    TfrmGraph* opened = Open(main, path);
    EXPECT_TRUE(seen->pressed);
    EXPECT_TRUE(seen->hadKeyboard);
    EXPECT_EQ(seen->resultAfter, int(platform::mrCancel));
    ASSERT_NE(opened, nullptr);
    EXPECT_GT(opened->DataPoints(), 0);
    EXPECT_LT(opened->DataPoints(), lines);
    EXPECT_EQ(frmScope, nullptr);
}

// The download's progress window has no Cancel: the transfer cannot be stopped, and Escape
// must not take its progress out of sight.
TEST_F(ProgressKeysTest, EscapeLeavesAProgressWindowWithoutCancelShowing)
{
    TfrmMain& main = ShownMain();
    TfrmScope scope(&main);
    scope.Progress1->setVisible(true);
    scope.SText1->setVisible(true);
    scope.ShowProgress();
    // It takes the keyboard from the main window, as the text files' windows do.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == scope.windowHandle(); },
                                int(kEventuallyMs)));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    EXPECT_TRUE(scope.isVisible());
    EXPECT_EQ(scope.ModalResult(), 0);
}

}  // namespace
