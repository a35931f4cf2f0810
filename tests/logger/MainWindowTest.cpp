// The main window's frame, its settings at start and close, and its small commands.
#include "MainFixture.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QLineEdit>
#include <QScreen>
#include <QPointer>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "UAbout.h"
#include "USetup.h"
#include "platform/ComPort.h"

namespace {

// Checks the main window's menus, toolbar, port box, settings file, closing, help page and child
// window layout, along with the about box and the timers of the setup form. Tests that need the
// window make it with MakeMain, act through actions, buttons or direct handler calls, and read
// back widgets, globals, files or recorded message boxes. Start conditions such as the port list
// and settings file must be in place before MakeMain, since creation reads them. Texts turns a
// menu into a list of captions, with a dash for a separator, so that its order can be compared at
// once.
QStringList Texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

}  // namespace

using MainWindowTest = MainFixture;

TEST_F(MainWindowTest, MenuInItsOrderWithHiddenAndDisabledItems)
{
    TfrmMain& w = MakeMain();
    const QList<QAction*> top = w.menuBar()->actions();
    // actions() also returns hidden entries, so this list holds menus the user does not see.
    // Visibility is checked separately below.
    EXPECT_EQ(Texts(top), (QStringList{"&File", "&DataLogger", "&Setup", "&COM Port", "&Baudrate", "&View", "&Window",
                                       "&Help", "Data Compare"}));
    const struct {
        const char* title;
        bool visible;
    } shown[] = {{"&COM Port", false}, {"&Baudrate", false}, {"Data Compare", false}, {"&DataLogger", true}, {"&View", true}};
    for (const auto& s : shown) {
        // A title that matched no action would check nothing here; the full comparison above
        // guarantees that each one is found.
        for (QAction* a : top) {
            if (a->text() == QLatin1String(s.title)) {
                EXPECT_EQ(a->isVisible(), s.visible) << s.title;
            }
        }
    }
    EXPECT_FALSE(w.COMPort1->menuAction()->isEnabled());

    EXPECT_EQ(Texts(w.File1->actions()),
              (QStringList{"&Open", "&Save", "-", "&Print", "&Printer Setup", "-", "E&xit"}));
    EXPECT_EQ(Texts(w.COMPort1->actions()),
              (QStringList{"Com1", "Com2", "Com3", "Com4", "Com5", "Com6", "Com7", "Com8"}));
    for (QAction* a : w.COMPort1->actions())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(Texts(w.Baudrate1->actions()), (QStringList{"9600", "19200", "38400", "57600"}));
    EXPECT_TRUE(w.N192001->isChecked());
    EXPECT_EQ(Texts(w.View1->actions()), (QStringList{"Real Time &Graph", "&LCD"}));
    // The graph entry stays in the menu's list but is hidden, leaving LCD as the visible one.
    EXPECT_FALSE(w.RealTimeGraph1->isVisible());
    EXPECT_TRUE(w.LCD1->isVisible());
    EXPECT_EQ(Texts(w.Window1->actions()), (QStringList{"&Cascade", "&Tile"}));
    EXPECT_EQ(Texts(w.Help1->actions()), (QStringList{"&Contents", "-", "&About MX718"}));
}

TEST_F(MainWindowTest, ToolbarStatusBarAndComponents)
{
    TfrmMain& w = MakeMain();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Korvane MX718"));
    EXPECT_EQ(w.MdiArea->frameWidth(), 0);
    EXPECT_EQ(w.Panel1->height(), 37);
    const struct {
        QToolButton* button;
        int left, width;
        const char* caption;
        const char* hint;
    } buttons[] = {
        {w.btnOpen, 6, 35, "", "Open File"},
        {w.btnSave, 41, 34, "", "Save To File"},
        {w.btnPrint, 75, 35, "", "Print"},
        {w.btnDataLogger, 110, 98, "Download", "Load Data"},
        {w.btnSetup, 212, 113, "Logger Setup", "Setup Meter"},
        {w.btnHelp, 332, 35, "", "Help"},
    };
    // The designed places and sizes; a caption wider in this font than in the design's widens
    // its button, and the controls after it keep their designed gaps.
    int shift = 0;
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->toolTip(), QLatin1String(b.hint));
        const QRect r = b.button->geometry();
        EXPECT_EQ(r.topLeft(), QPoint(b.left + shift, 3)) << b.hint;
        EXPECT_EQ(r.height(), 31) << b.hint;
        // A button with only an icon must keep its designed width exactly. One with a caption may
        // grow, but has to hold the text, the icon and 12 more pixels.
        if (*b.caption == '\0')
            EXPECT_EQ(r.width(), b.width) << b.hint;
        else
            EXPECT_GE(r.width(), std::max(b.width, b.button->fontMetrics().horizontalAdvance(QLatin1String(b.caption)) +
                                                       b.button->iconSize().width() + 12)) << b.hint;
        // Carries any extra width on to the controls that follow. If the Download button were 110
        // wide instead of 98, shift would become 12, and the setup button would be expected at 224
        // instead of 212.
        shift += r.width() - b.width;
        EXPECT_EQ(b.button->text(), QLatin1String(b.caption));
        EXPECT_FALSE(b.button->icon().isNull()) << b.hint;
        EXPECT_TRUE(b.button->autoRaise());
    }
    EXPECT_TRUE(w.ComboBoxDeviceName->isEditable());
    EXPECT_EQ(w.ComboBoxDeviceName->geometry().topLeft(), QPoint(404 + shift, 5));
    EXPECT_EQ(w.ComboBoxDeviceName->width(), 129);
    // No port on the machine: the box keeps its text, and the port is named after it.
    EXPECT_EQ(w.ComboBoxDeviceName->count(), 0);
    EXPECT_EQ(w.ComboBoxDeviceName->currentText(), QStringLiteral("ComPort"));
    EXPECT_EQ(w.Comm1->DeviceName(), QStringLiteral("ComPort"));

    EXPECT_EQ(w.MainTimer->interval(), 500);
    // Creation only prepares the link: the timer has its 500 ms period but is idle, and both ports
    // are closed.
    EXPECT_FALSE(w.MainTimer->isActive());
    EXPECT_FALSE(w.Comm1->Active());
    EXPECT_FALSE(w.Comm2->Active());
    EXPECT_EQ(w.Comm1->BaudRate(), 19200);
    EXPECT_TRUE(w.StatusPanels[0]->minimumWidth() >= 50 && w.StatusPanels[1]->minimumWidth() >= 50);
    w.SetStatusPanel(1, QStringLiteral("On Connection"));
    EXPECT_EQ(w.StatusPanelText(1), QStringLiteral("On Connection"));
    // Both arrays start with 11 in each entry, the code the LCD tests expect where a position
    // shows no digit.
    EXPECT_EQ(DisplayDigits, (std::array<uint8_t, 7>{11, 11, 11, 11, 11, 11, 11}));
    EXPECT_EQ(PreviousDigits, DisplayDigits);
}

TEST_F(MainWindowTest, PortListFillsTheBoxAndSelectsTheFirst)
{
    TfrmMain& w = MakeMain({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")});
    EXPECT_EQ(w.ComboBoxDeviceName->count(), 2);
    EXPECT_EQ(w.ComboBoxDeviceName->currentIndex(), 0);
    // Comm1 takes the name of the selected entry, in place of the text the box has when the list
    // is empty.
    EXPECT_EQ(w.Comm1->DeviceName(), QStringLiteral("/dev/ttyUSB0"));
}

// The box keeps its designed width whichever port is chosen or typed; its list shows whole
// names, and a name wider than the screen loses its middle there.
TEST_F(MainWindowTest, PortBoxKeepsItsWidthAndItsListShowsWholeNames)
{
    const QString link = QStringLiteral("/run/user/1000/korvane-ports/mx718-sim-second-logger");
    // At 415 characters this name would push the list past the width of an ordinary screen if
    // nothing limited it.
    const QString endless = QStringLiteral("/tmp/") + QString(400, QLatin1Char('d')) + QStringLiteral("/mx718-sim");
    // Not shown: the search at showing would drop these ports, which do not open here.
    TfrmMain& w = MakeMain({QStringLiteral("/dev/ttyUSB0"), link, endless});
    QComboBox* box = w.ComboBoxDeviceName;
    const int designed = box->width();
    EXPECT_EQ(designed, 129);
    // Entry 0 is already selected at the start, so beginning with 1 makes each step a real change.
    for (int i : {1, 2, 0}) {
        box->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_EQ(box->width(), designed) << box->currentText().toStdString();
    }
    // Typed text takes another path than a chosen entry, and must not widen the box either.
    box->lineEdit()->setText(link + link);
    QApplication::processEvents();
    EXPECT_EQ(box->width(), designed);

    // The list has to be open before its rows and its window can be measured.
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    const int screenWidth = box->screen()->availableGeometry().width();
    // Row 1 is the long link, which must fit with 4 pixels to spare. The endless name in row 2 is
    // the one that the screen's width cuts down.
    EXPECT_GE(list->visualRect(list->model()->index(1, 0)).width(), list->fontMetrics().horizontalAdvance(link) + 4);
    EXPECT_LE(list->window()->width(), screenWidth);
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    box->hidePopup();
}

TEST_F(MainWindowTest, SettingsAreReadAtCreation)
{
    // The second file has no AutoScale section, so the scale keeps its initial 1. The third begins
    // with 100 letters where the port heading belongs, and nothing after them is taken, not even
    // the well-formed AutoScale section: the port stays 0 and the scale 1.
    const struct {
        QByteArray file;
        int port, scale;
    } cases[] = {
        {"[COM PORT]\r\n2\r\n[AutoScale]\r\n0\r\n", 2, 0},
        {"[COM PORT]\r\n3\r\n", 3, 1},
        {QByteArray(100, 'x') + "\r\n2\r\n[AutoScale]\r\n0\r\n", 0, 1},
    };
    for (const auto& c : cases) {
        // Making a window does not reset the globals, so a value read in one case would otherwise
        // carry over into the next.
        InitializeMainGlobals();
        WriteSettings(c.file);
        MakeMain();
        EXPECT_EQ(PortIndex, c.port) << c.file.constData();
        EXPECT_EQ(AutoScale, c.scale) << c.file.constData();
        window.reset();
    }
    // Without a file the initial values stay.
    InitializeMainGlobals();
    QFile::remove(SettingsPath());
    // A value other than the initial 0, so that finding it afterwards shows that creation without
    // a file leaves the global alone.
    PortIndex = 4;
    MakeMain();
    EXPECT_EQ(PortIndex, 4);
    EXPECT_EQ(AutoScale, 1);
}

TEST_F(MainWindowTest, ClosingWritesTheSettingsAndExitDoesNot)
{
    TfrmMain& w = MakeMain();
    PortIndex = 3;
    AutoScale = 0;
    int terminated = 0;
    // Replaces the fixture's hook, which would fail the test. The hook returns instead of ending
    // the process, so the same window can still be closed below.
    TfrmMain::TerminateForTests = [&] { ++terminated; };
    w.Exit1->trigger();
    EXPECT_EQ(terminated, 1);
    // Checked before close(), which writes this very file.
    EXPECT_FALSE(QFile::exists(SettingsPath()));

    EXPECT_TRUE(w.close());
    // The same headings, order and CR LF line ends that the settings test feeds in.
    EXPECT_EQ(ReadSettings(), QByteArray("[COM PORT]\r\n3\r\n[AutoScale]\r\n0\r\n"));
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
}

TEST_F(MainWindowTest, ClosingWhenTheIniFolderCannotBeMadeTellsAndStillCloses)
{
    TfrmMain& w = MakeMain();
    QFile blocker(ProgramFolder() + QStringLiteral("ini"));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The message box is recorded instead of shown, so nothing waits for an answer, and failing to
    // save must not hold the window open.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(platform::DialogSeam::Shown(),
              QStringList{QStringLiteral("Cannot create ") + ProgramFolder() + QStringLiteral("ini/ directory.")});
}

TEST_F(MainWindowTest, AChildWindowThatRefusesKeepsTheProgramOpen)
{
    class Refusing : public QWidget {
    public:
        bool refuse = true;
        void closeEvent(QCloseEvent* e) override { refuse ? e->ignore() : e->accept(); }
    };
    TfrmMain& w = MakeMain();
    auto* child = new Refusing;
    // The area's subwindow takes ownership of the child, so the test does not delete it.
    w.MdiArea->addSubWindow(child);
    EXPECT_FALSE(w.close());
    // The children are asked before the settings are saved: a refused close leaves no file behind.
    EXPECT_FALSE(QFile::exists(SettingsPath()));
    // The same window can be closed again after a refusal, and this time the settings are written.
    child->refuse = false;
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(QFile::exists(SettingsPath()));
}

// A coarse timer may fire 5 % early or late, which moves the moment the link counts as
// lost; every timer that keeps a designed period must be a precise one.
TEST_F(MainWindowTest, TimersWithADesignedPeriodArePrecise)
{
    TfrmMain& w = MakeMain();
    TfrmSetup setup;
    const struct {
        QObject* form;
        QTimer* known;
    } forms[] = {{&w, w.MainTimer}, {&setup, setup.Timer1}};
    for (const auto& f : forms) {
        // The known timer is checked directly, so the test cannot pass merely because the search
        // below finds no timer with a period.
        EXPECT_EQ(f.known->timerType(), Qt::PreciseTimer) << f.form->objectName().toStdString();
        for (QTimer* t : f.form->findChildren<QTimer*>()) {
            // Single-shot timers and those with interval 0 have no repeating period to keep.
            if (!t->isSingleShot() && t->interval() > 0) {
                EXPECT_EQ(t->timerType(), Qt::PreciseTimer)
                    << f.form->objectName().toStdString() << " " << t->objectName().toStdString();
            }
        }
    }
}

TEST_F(MainWindowTest, AboutBoxIsMadeForEachShowingAndFreedAfter)
{
    TfrmMain& w = MakeMain();
    // The second round shows that a new box can be made after the first has been freed.
    for (int round = 0; round < 2; ++round) {
        QPointer<TfrmAbout> seen;
        bool okVisible = false;
        // A mark that differs from the expected empty text, so a callback that never ran is
        // noticed.
        QString status = QStringLiteral("?");
        // Queued before the box opens, because AboutMX7161Click returns only once the box is
        // closed. The callback runs inside the box's own event loop, looks at it and clicks the
        // button that ends it.
        QTimer::singleShot(0, [&] {
            seen = AboutBox;
            ASSERT_TRUE(seen);
            okVisible = seen->BitBtn1->isVisible();
            status = seen->Label4->text();
            seen->BitBtn1->click();
        });
        w.AboutMX7161Click();
        EXPECT_TRUE(okVisible);
        EXPECT_EQ(status, QString());
        EXPECT_EQ(AboutBox, nullptr);
        // The box is deleted by a posted event, so seen becomes null only after this delivery,
        // while AboutBox is null as soon as the click handler returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.isNull()) << "round " << round;
    }
}

TEST_F(MainWindowTest, AboutBoxContent)
{
    TfrmAbout box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Korvane for Temperature DataLogger"));
    // The designed size, widened for the title where the title bar needs it: the contents
    // keep their designed places in the middle of the wider box.
    EXPECT_EQ(box.height(), 117);
    EXPECT_GE(box.width(), 351);
    // Equal minimum and maximum sizes mean that the user cannot resize the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    // Half of the extra width goes to the left of the contents. A box 371 wide gives 10, placing
    // Label2 at 99 and the button at 256.
    const int shift = (box.width() - 351) / 2;
    EXPECT_EQ(box.Label3->text(), QStringLiteral("Korvane MX718"));
    EXPECT_EQ(box.Label1->text(), QStringLiteral("Version:"));
    EXPECT_EQ(box.Label2->pos(), QPoint(89 + shift, 90));  // its text is the version component's
    EXPECT_EQ(box.BitBtn1->geometry(), QRect(246 + shift, 79, 92, 31));
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindowTest, SplashClosesItselfAndClearsItsPointer)
{
    // Made with new and not deleted here: closing the splash posts its deletion and clears
    // frmAbout at once.
    frmAbout = new TfrmAbout(nullptr);
    QPointer<TfrmAbout> splash = frmAbout;
    splash->show();
    splash->close();
    EXPECT_EQ(frmAbout, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST_F(MainWindowTest, HelpOpensThePageBesideTheProgramOrSaysWhyItCannot)
{
    TfrmMain& w = MakeMain();
    const QString page = ProgramFolder() + "MX718HELP.htm";
    QStringList opened;
    bool taken = true;
    // The hook stands in for the desktop and captures taken by reference, so changing that
    // variable later changes its answer.
    TfrmMain::OpenDocumentForTests = [&](const QString& path) {
        opened << path;
        return taken;
    };
    // No page beside the program: said, naming where it was looked for.
    w.Contents1->trigger();
    // A missing page is noticed before the desktop is asked to open anything.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(platform::DialogSeam::Shown(),
              QStringList{QStringLiteral("The help page \"%1\" could not be shown: the file is missing.").arg(page)});

    // Drops the first message, so that the checks below see only what the later steps bring up.
    platform::DialogSeam::Clear();
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
    f.close();
    w.Contents1->trigger();
    w.btnHelp->click();
    // The menu entry and the toolbar button each open the same path once.
    EXPECT_EQ(opened, (QStringList{page, page}));
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());

    // A desktop with no program to show it.
    taken = false;
    // The page exists now, so the refusal comes from the hook and has a message of its own.
    w.btnHelp->click();
    EXPECT_EQ(platform::DialogSeam::Shown(),
              QStringList{QStringLiteral("The help page \"%1\" could not be shown: no program to show it was found.")
                              .arg(page)});
}

TEST_F(MainWindowTest, WindowMenuListsTheChildWindows)
{
    TfrmMain& w = MakeMain();
    auto* a = new QWidget;
    a->setWindowTitle(QStringLiteral("DataLogger"));
    auto* b = new QWidget;
    b->setWindowTitle(QStringLiteral("graph.ghf"));
    w.MdiArea->addSubWindow(a);
    w.MdiArea->addSubWindow(b);
    // The menu is never opened here, so the signal that makes it list the windows is sent by hand.
    emit w.Window1->aboutToShow();
    // Child windows follow a separator, numbered in the order they were added, with the number as
    // the shortcut key.
    EXPECT_EQ(Texts(w.Window1->actions()), (QStringList{"&Cascade", "&Tile", "-", "&1 DataLogger", "&2 graph.ghf"}));
    emit w.Window1->aboutToShow();  // rebuilt, not appended to
    // Two fixed entries, one separator and two windows. Appending on the second signal would give
    // more than five.
    EXPECT_EQ(w.Window1->actions().size(), 5);
}

// Tiling shares the visible client area among the child windows. Children larger than their
// tile overlap and are clipped by the area, as they are when the user moves them; they must
// not stretch the main window off the screen.
TEST_F(MainWindowTest, TilingSharesTheClientAreaAndKeepsTheMainWindowsSize)
{
    struct Case {
        int children;
        QSize minimum;
    };
    // The last case cannot fit: four children of at least 500 pixels in height need 2000, in a
    // main window of 600. It runs the size and position checks, while those for exact sharing
    // apply only where the minimum is 0 by 0.
    for (const Case& c : {Case{1, {0, 0}}, Case{3, {0, 0}}, Case{4, {0, 0}}, Case{5, {0, 0}}, Case{4, {700, 500}}}) {
        SCOPED_TRACE(testing::Message() << c.children << " children of at least " << c.minimum.width() << "x"
                                        << c.minimum.height());
        TfrmMain& w = MakeMain();
        w.showNormal();
        w.resize(800, 600);
        QApplication::processEvents();
        const QSize before = w.size();
        for (int i = 0; i < c.children; ++i) {
            auto* child = new QWidget;
            child->setMinimumSize(c.minimum);
            w.MdiArea->addSubWindow(child)->show();
        }
        // Starts with one child maximized, because tiling has to restore it before it can be given
        // a share.
        w.MdiArea->subWindowList().front()->showMaximized();
        QApplication::processEvents();

        w.Tile1Click();
        QApplication::processEvents();
        EXPECT_EQ(w.size(), before);
        EXPECT_FALSE(w.MdiArea->horizontalScrollBar()->isVisible());
        const QRect area = w.MdiArea->viewport()->rect();
        const QList<QMdiSubWindow*> subs = w.MdiArea->subWindowList();
        int covered = 0;
        for (int i = 0; i < subs.size(); ++i) {
            EXPECT_FALSE(subs[i]->isMaximized());
            // Only the top left corner must lie inside, since a child larger than its tile may
            // reach beyond the area.
            EXPECT_TRUE(area.contains(subs[i]->geometry().topLeft())) << i;
            // Tiled horizontally: each window spans the area's width, one below the other.
            EXPECT_EQ(subs[i]->x(), 0) << i;
            EXPECT_EQ(subs[i]->width(), area.width()) << i;
            if (i > 0 && c.minimum.isNull()) {
                // QRect::bottom() is the last row inside the rectangle: a window at 0 with height
                // 100 has bottom 99, and the next one starts at 100.
                EXPECT_EQ(subs[i]->y(), subs[i - 1]->geometry().bottom() + 1) << i;
            }
            covered += subs[i]->width() * subs[i]->height();
            for (int j = 0; j < i && c.minimum.isNull(); ++j)
                EXPECT_FALSE(subs[i]->geometry().intersects(subs[j]->geometry())) << i << " and " << j;
        }
        if (c.minimum.isNull()) {
            // The height may not divide evenly, as with 502 pixels for five children. The shares
            // must still add up to the whole area, so with no overlaps no strip is left bare.
            EXPECT_EQ(covered, area.width() * area.height());
        }

        w.Cascade1Click();
        QApplication::processEvents();
        // Cascading must leave the main window's size alone as well.
        EXPECT_EQ(w.size(), before);
        // Frees this window before the next case builds another, and clears the global that
        // pointed to it.
        window.reset();
        frmMain = nullptr;
    }
}

TEST_F(MainWindowTest, WaitMillisecondsRunsEventsWhileItWaits)
{
    TfrmMain& w = MakeMain();
    bool ran = false;
    // This fires only if events are run during the wait; a plain sleep would leave ran false.
    QTimer::singleShot(5, [&] { ran = true; });
    const uint32_t start = platform::GetTickCount();
    w.WaitMilliseconds(30);
    EXPECT_TRUE(ran);
    // The wait must last longer than the 30 ms asked for, not merely reach it.
    EXPECT_GT(platform::GetTickCount() - start, 30u);
}
