// The set-up dialog end to end: the main window finds the simulated logger, "Logger Setup"
// hands the port to the dialog, the dialog reads and sets the logger, and afterwards the
// live link is back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "MemoryImageBuilder.h"
#include "Simulator.h"
#include "SimSupport.h"
#include "UMain.h"
#include "UErr.h"
#include "UOpenSave.h"
#include "USetup.h"
#include "core/Conversions.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/Tick.h"

using platform::DialogSeam;

namespace {

bool WaitUntil(const std::function<bool()>& done, uint32_t limitMs = kEventuallyMs)
{
    const uint32_t start = platform::GetTickCount();
    while (!done()) {
        if (platform::GetTickCount() - start > limitMs)
            return false;
        platform::WaitMilliseconds(10);
    }
    return true;
}


QString DateText(const QDateTime& t)
{
    return conv::DateToStr(conv::EncodeDateTime(t.date().year(), t.date().month(), t.date().day(), 0, 0, 0));
}

QString TimeText(const QDateTime& t)
{
    return conv::TimeToStr(conv::EncodeDateTime(2000, 1, 1, t.time().hour(), t.time().minute(), t.time().second()));
}

const QDateTime kFirstStart(QDate(2026, 3, 4), QTime(5, 6, 7));
const QDateTime kSecondStart(QDate(2026, 11, 30), QTime(23, 59, 58));

class SetupDialogE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeMainGlobals();
        InitializeSetupGlobals();
        DialogSeam::StartRecording();
        DialogSeam::Clear();
        conv::SetFormatLocale(QLocale::c());

        loggersim::MemoryLayout layout;
        loggersim::SetLayout first;
        first.points = 170;
        first.start = kFirstStart;
        loggersim::SetLayout second;
        second.points = 25;
        second.intervalSeconds = 2;
        second.start = kSecondStart;
        layout.sets = {first, second};
        sim.setMemoryImage(loggersim::buildImage(layout));
        sim.setClock(QDateTime(QDate(2025, 7, 8), QTime(9, 10, 11)));
        sim.setIntervalIndex(5);
        QString error;
        ASSERT_TRUE(ports.isValid());
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();

        TfrmMain::PortListForTests = QStringList{sim.linkPath()};
        main = std::make_unique<TfrmMain>();
        frmMain = main.get();
        main->show();
        ASSERT_TRUE(WaitUntil([this] { return LoggerConnected == 1 && main->MainTimer->isActive(); }));
        ASSERT_TRUE(WaitUntil([] { return (LiveUnit & 1) == 1; }));
    }

    void TearDown() override
    {
        main.reset();
        frmMain = nullptr;
        sim.stop();
        TfrmMain::PortListForTests.reset();
        DialogSeam::StopRecording();
        DialogSeam::Clear();
        conv::ResetFormatLocale();
    }

    // Clicks "Logger Setup" and runs the script once the dialog is up and its clock query
    // runs; then leaves the dialog through "Exit " (answering Yes should it ask).
    void RunSetup(const std::function<void(TfrmSetup&)>& script)
    {
        bool ran = false;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (ran || !frmSetup || !frmSetup->isVisible() || !frmSetup->Timer1->isActive())
                return;
            ran = true;
            driver.stop();
            script(*frmSetup);
            DialogSeam::QueueAnswer(platform::mrYes);
            frmSetup->BitBtn2->click();
        });
        driver.start();
        main->btnSetup->click();
        EXPECT_TRUE(ran);
        EXPECT_EQ(frmSetup, nullptr);  // freed as it closed
    }

    void ExpectLiveLinkBack()
    {
        EXPECT_TRUE(main->Comm1->Active());
        EXPECT_TRUE(main->MainTimer->isActive());
        sim.clearLog();
        EXPECT_TRUE(WaitUntil([this] { return FramesWith(sim, 'A') >= 2; }, kEventuallyMs));
        platform::WaitMilliseconds(600);
        EXPECT_EQ(LoggerConnected, 1);
        EXPECT_EQ(main->StatusPanelText(1), "On Connection");
    }

    const OwnPortFolder ports;
    loggersim::Simulator sim;
    std::unique_ptr<TfrmMain> main;
};

}  // namespace

TEST_F(SetupDialogE2E, ReadsAndSetsTheLoggersClockIntervalAndUnitThenGivesTheLinkBack)
{
    RunSetup([this](TfrmSetup& d) {
        // The listing: both sets with their starts and sample counts.
        EXPECT_EQ(d.Cell(3, 1), "170");
        EXPECT_EQ(d.Cell(1, 1), DateText(kFirstStart));
        EXPECT_EQ(d.Cell(2, 1), TimeText(kFirstStart));
        EXPECT_EQ(d.Cell(3, 2), "25");
        EXPECT_EQ(d.Cell(1, 2), DateText(kSecondStart));
        EXPECT_EQ(d.Cell(2, 2), TimeText(kSecondStart));
        EXPECT_EQ(d.Cell(1, 3), "empty");

        // The logger's interval is preselected; the unit follows the display.
        EXPECT_EQ(d.cmbInterval->currentText(), "00:20");
        EXPECT_TRUE(d.RadioC->isChecked());

        // Both clocks are shown and tick.
        const QString loggerDay = conv::DateToStr(conv::EncodeDateTime(2025, 7, 8, 0, 0, 0));
        EXPECT_TRUE(WaitUntil([&] { return d.lblLoggerTime->text().startsWith(loggerDay); }))
            << d.lblLoggerTime->text().toStdString();
        const QString loggerShown = d.lblLoggerTime->text();
        const QString pcShown = d.lblPCTime->text();
        EXPECT_TRUE(WaitUntil([&] { return d.lblLoggerTime->text() != loggerShown; }));
        EXPECT_TRUE(WaitUntil([&] { return d.lblPCTime->text() != pcShown; }));

        // "Adjust to PC time": the logger's clock follows the PC's.
        d.btnAdjustTime->click();
        EXPECT_LE(std::abs(sim.clock().secsTo(QDateTime::currentDateTime())), 3);
        const QString today = conv::DateToStr(conv::Now());
        EXPECT_TRUE(WaitUntil([&] { return d.lblLoggerTime->text().startsWith(today); }))
            << d.lblLoggerTime->text().toStdString();

        // The interval's and the unit's OK.
        d.cmbInterval->setCurrentIndex(9);
        d.Button2->click();
        EXPECT_EQ(sim.intervalIndex(), 9);
        d.RadioF->setChecked(true);
        EXPECT_EQ(UnitChanged, 1);
        d.btnSetUnit->click();
        EXPECT_EQ(sim.unit(), 1);
        EXPECT_EQ(UnitChanged, 0);
        EXPECT_TRUE(DialogSeam::Shown().isEmpty());
    });
    EXPECT_TRUE(DialogSeam::Shown().isEmpty());  // nothing left unsent: no question
    ExpectLiveLinkBack();
}

TEST_F(SetupDialogE2E, EraseAndDefaultSetupFollowTheLoggersAnswers)
{
    RunSetup([this](TfrmSetup& d) {
        ASSERT_EQ(d.Cell(3, 1), "170");

        loggersim::Faults refusing;
        refusing.yesByte = 'N';
        sim.setFaults(refusing);
        DialogSeam::QueueAnswer(platform::mrCancel);
        d.btnErase->click();  // asked first: Cancel sends nothing
        EXPECT_EQ(FramesWith(sim, 'e'), 0);
        DialogSeam::QueueAnswer(platform::mrYes);
        d.btnErase->click();
        EXPECT_EQ(FramesWith(sim, 'e'), 1);
        EXPECT_EQ(d.Cell(3, 1), "170");  // not confirmed: the listing stays

        sim.setFaults({});
        DialogSeam::QueueAnswer(platform::mrYes);
        d.btnErase->click();
        EXPECT_EQ(d.Cell(3, 1), "");
        EXPECT_EQ(d.Cell(1, 1), "empty");
        EXPECT_EQ(d.Cell(1, 2), "empty");
        EXPECT_EQ(DialogSeam::Shown(), QStringList(3, TfrmSetup::ContinueText));  // the only messages

        const struct {
            const char* name;
            loggersim::Faults faults;
            int loads;
            QString message;
        } cases[] = {
            {"loaded", {}, 1, TfrmSetup::DefaultSetupDoneText},
            {"another model", [] { loggersim::Faults f; f.modelDigits = "716"; return f; }(), 0,
             TfrmSetup::DefaultSetupFailedText},
            {"refused", refusing, 1, TfrmSetup::DefaultSetupFailedText},
        };
        for (const auto& c : cases) {
            sim.setFaults(c.faults);
            sim.clearLog();
            DialogSeam::Clear();
            DialogSeam::QueueAnswer(platform::mrYes);
            d.Button3->click();
            EXPECT_EQ(DialogSeam::Shown(), (QStringList{TfrmSetup::ContinueText, c.message})) << c.name;
            EXPECT_EQ(FramesWith(sim, 'M'), 1) << c.name;
            EXPECT_EQ(FramesWith(sim, 'F'), c.loads) << c.name;
            EXPECT_TRUE(d.Timer1->isActive()) << c.name;
        }
        sim.setFaults({});
        DialogSeam::Clear();
    });
    ExpectLiveLinkBack();
}

// A logger whose directory does not come through whole (every packet refused, junk, a flood,
// silence, a transfer that stops early) holds sets all the same: the dialog says that their
// list could not be read, no row calls a set empty, and an erase asks with that warning.
TEST_F(SetupDialogE2E, AnUnreadDirectoryIsSaidAndNoSetIsCalledEmpty)
{
    const auto faults = [](const std::function<void(loggersim::Faults&)>& set) {
        loggersim::Faults f;
        set(f);
        return f;
    };
    const struct {
        const char* name;
        loggersim::Faults faults;
    } cases[] = {
        {"every packet fails its sum", faults([](auto& f) { f.badSumBlocks = {0}; f.badSumEveryTime = true; })},
        {"two packets, then every one fails its sum",
         faults([](auto& f) { f.badSumBlocks = {2}; f.badSumEveryTime = true; })},
        {"junk before every reply", faults([](auto& f) { f.junkBeforeReply = QByteArray::fromHex("112233"); })},
        {"a flood in place of the packets", faults([](auto& f) { f.floodOnDump = QByteArray::fromHex("5a"); })},
        {"silence", faults([](auto& f) { f.cutBlock = 0; f.cutLength = 0; })},
        {"silence after three packets", faults([](auto& f) { f.cutBlock = 3; f.cutLength = 0; })},
    };
    const QByteArray held = sim.memoryImage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogSeam::Clear();
        sim.clearLog();
        sim.setFaults(c.faults);
        RunSetup([&](TfrmSetup& d) {
            EXPECT_EQ(DialogSeam::Shown(), QStringList{TfrmSetup::DirectoryUnreadText});
            for (int row = 1; row <= 15; ++row)
                for (int col = 1; col <= 3; ++col)
                    EXPECT_EQ(d.Cell(col, row), "") << "row " << row << " column " << col;
            EXPECT_FALSE(d.DirectoryKnown());

            DialogSeam::Clear();
            DialogSeam::QueueAnswer(platform::mrCancel);
            d.btnErase->click();
            EXPECT_EQ(DialogSeam::Shown(), QStringList{TfrmSetup::EraseUnreadText});
            EXPECT_EQ(FramesWith(sim, 'e'), 0);
            EXPECT_EQ(d.Cell(1, 1), "");
            DialogSeam::Clear();
        });
        EXPECT_GE(FramesWith(sim, 'd'), 1);
        EXPECT_EQ(sim.memoryImage(), held) << "the sets are still in the logger";
        sim.setFaults({});
        ExpectLiveLinkBack();
    }
}

// After the logger took its defaults the dialog shows them, read back from the logger, lists
// no data set (the default setup erases them), and has nothing left to send: an OK then would undo the reset, and Exit asks nothing. A load
// that failed leaves the dialog as it was.
TEST_F(SetupDialogE2E, DefaultSetupShowsWhatTheLoggerNowHolds)
{
    RunSetup([this](TfrmSetup& d) {
        const struct {
            const char* name;
            bool sent;      // the user's interval and unit went to the logger with their OKs
            bool loads;     // the logger takes its defaults
        } cases[] = {
            {"changed but not sent, another model", false, false},
            {"sent, then reset", true, true},
            {"changed but not sent, then reset", false, true},
        };
        for (const auto& c : cases) {
            sim.setFaults({});
            d.cmbInterval->setCurrentIndex(9);  // "05:00"
            d.cmbIntervalChange();
            d.RadioF->setChecked(true);
            if (c.sent) {
                d.Button2->click();
                d.btnSetUnit->click();
                ASSERT_EQ(sim.intervalIndex(), 9) << c.name;
                ASSERT_EQ(sim.unit(), 1) << c.name;
            }
            if (!c.loads) {
                loggersim::Faults other;
                other.modelDigits = "716";
                sim.setFaults(other);
            }
            sim.clearLog();
            DialogSeam::Clear();
            DialogSeam::QueueAnswer(platform::mrYes);
            d.Button3->click();
            ASSERT_EQ(DialogSeam::Shown().size(), 2) << c.name;
            EXPECT_EQ(DialogSeam::Shown()[1],
                      c.loads ? TfrmSetup::DefaultSetupDoneText : TfrmSetup::DefaultSetupFailedText) << c.name;
            if (c.loads) {
                EXPECT_EQ(sim.intervalIndex(), 1) << c.name;
                EXPECT_EQ(sim.unit(), 0) << c.name;
                EXPECT_EQ(d.cmbInterval->currentText(), "00:02") << c.name;
                EXPECT_TRUE(d.RadioC->isChecked()) << c.name;
                EXPECT_EQ(IntervalChanged, 0) << c.name;
                EXPECT_EQ(UnitChanged, 0) << c.name;
                EXPECT_EQ(FramesWith(sim, 'I'), 1) << c.name;
                EXPECT_EQ(FramesWith(sim, 'A'), 1) << c.name;
                // The default setup erased the logger's sets: none of them is listed any more.
                for (int row = 1; row <= 2; ++row) {
                    EXPECT_EQ(d.Cell(1, row), "empty") << c.name << " row " << row;
                    EXPECT_EQ(d.Cell(3, row), "") << c.name << " row " << row;
                }
            } else {
                EXPECT_EQ(d.cmbInterval->currentText(), "05:00") << c.name;
                EXPECT_TRUE(d.RadioF->isChecked()) << c.name;
                EXPECT_EQ(IntervalChanged, 1) << c.name;
                EXPECT_EQ(UnitChanged, 1) << c.name;
                EXPECT_EQ(FramesWith(sim, 'I'), 0) << c.name;
                EXPECT_EQ(d.Cell(3, 1), "170") << c.name;  // nothing erased: the sets stay listed
                // Undo the edits, so that the next case and the Exit below start clean.
                d.cmbInterval->setCurrentIndex(1);
                d.RadioC->setChecked(true);
                IntervalChanged = 0;
                UnitChanged = 0;
            }
            EXPECT_TRUE(d.Timer1->isActive()) << c.name;
        }
        sim.setFaults({});
        DialogSeam::Clear();
    });
    // Exit asked nothing: no unsent change was left.
    EXPECT_FALSE(DialogSeam::Shown().contains(TfrmSetup::UnsavedChangesText));
    ExpectLiveLinkBack();
}

// The dialog takes the port in its show event, before it is modal, and its pauses let
// events through. Until it is gone and the port is back, the main window takes no command:
// a second "Logger Setup" from the button or the menu starts no second dialog. (A close of
// the program then waits for the dialog: see WaitsTest.)
TEST_F(SetupDialogE2E, TheMainWindowTakesNoCommandWhileTheDialogOpens)
{
    struct Seen {
        bool tried = false;
        bool buttonsEnabled = true;
        bool menuEnabled = true;
        int readyDialogs = 0;
    } seen;
    const int downloadsBefore = FramesWith(sim, 'D');
    // Should a click get through, what it opens must not keep the test waiting either.
    TfrmOpenSave::ShowModalHook = [](TfrmOpenSave&) { return int(platform::mrCancel); };
    TfrmErr::AnswerForTests = [](TfrmErr&) { return int(platform::mrCancel); };
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Any dialog that has finished opening is left again, so a second dialog that
        // should not exist cannot keep the test waiting.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<TfrmSetup*>(w);
            if (!d || !d->isVisible())
                continue;
            if (d->ExchangeRunning() && !seen.tried) {
                seen.tried = true;
                seen.buttonsEnabled = main->btnSetup->isEnabled() || main->btnDataLogger->isEnabled();
                seen.menuEnabled = main->menuBar()->isEnabled();
                // From a call of its own, so that this driver goes on ticking should a
                // click start a command that waits.
                QTimer::singleShot(0, main.get(), [&] {
                    QTest::mouseClick(main->btnSetup, Qt::LeftButton);
                    QTest::mouseClick(main->menuBar(), Qt::LeftButton, {},
                                      main->menuBar()->actionGeometry(main->Option1).center());
                    QTest::mouseClick(main->btnDataLogger, Qt::LeftButton);
                    main->Run(&TfrmMain::btnSetupClick);  // a command that gets through all the same
                });
            } else if (d->Timer1->isActive() && !d->ExchangeRunning()) {
                ++seen.readyDialogs;
                DialogSeam::QueueAnswer(platform::mrYes);
                d->BitBtn2->click();
            }
        }
    });
    driver.start();
    main->btnSetup->click();
    driver.stop();
    TfrmOpenSave::ShowModalHook = nullptr;
    TfrmErr::AnswerForTests = nullptr;

    EXPECT_TRUE(seen.tried) << "the opening was not caught";
    EXPECT_FALSE(seen.buttonsEnabled);
    EXPECT_FALSE(seen.menuEnabled);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(seen.readyDialogs, 1);
    EXPECT_EQ(FramesWith(sim, 'I'), 1) << "one interval query per dialog";
    EXPECT_EQ(FramesWith(sim, 'D'), downloadsBefore) << "no download started";
    EXPECT_EQ(frmSetup, nullptr);
    // Once the port is back, the commands are too.
    EXPECT_TRUE(main->btnSetup->isEnabled());
    EXPECT_TRUE(main->menuBar()->isEnabled());
    EXPECT_TRUE(main->MdiArea->isEnabled());
    ExpectLiveLinkBack();
}

TEST(SetupCommandRefusal, NeedsAConnectedLoggerThatIsNotRecording)
{
    InitializeMainGlobals();
    DialogSeam::StartRecording();
    TfrmMain::PortListForTests = QStringList{};
    const struct {
        uint8_t connected;
        uint8_t recording;
        QString message;
    } cases[] = {
        {0, 1, "There is no connection with Logger !"},
        {0, 0, "There is no connection with Logger !"},
        {1, 1, "The Logger is recording , please stop recording before setup."},
    };
    {
        TfrmMain main;
        main.MainTimer->start();
        for (const auto& c : cases) {
            DialogSeam::Clear();
            LoggerConnected = c.connected;
            LoggerRecording = c.recording;
            main.btnSetup->click();
            EXPECT_EQ(DialogSeam::Shown(), QStringList{c.message});
            EXPECT_TRUE(main.MainTimer->isActive());
            EXPECT_EQ(frmSetup, nullptr);
        }
    }
    TfrmMain::PortListForTests.reset();
    DialogSeam::StopRecording();
    DialogSeam::Clear();
    InitializeMainGlobals();
}
