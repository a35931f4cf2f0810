// The set-up dialog against a scripted logger on a pseudo-terminal: what it lists and
// selects when it opens, the bytes of its commands, how it judges the replies, and the
// change markers with the close question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "Eventually.h"
#include "ScriptedLogger.h"
#include "USetup.h"
#include "core/Conversions.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/Tick.h"

using platform::DialogSeam;

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

struct SetEntry {
    uint32_t end;
    int year, month, day, hour, minute, second;
};

// The first 320 bytes of a logger memory with the given directory.
QByteArray Directory(const std::vector<SetEntry>& sets)
{
    QByteArray image(320, '\0');
    for (size_t k = 0; k < sets.size(); ++k) {
        char* e = image.data() + 16 + 16 * k;
        const SetEntry& s = sets[k];
        e[1] = 0;
        e[2] = 2;
        e[4] = char(s.year);
        e[5] = char(s.month);
        e[6] = char(s.day);
        e[7] = char(s.hour);
        e[8] = char(s.minute);
        e[9] = char(s.second);
        for (int i = 0; i < 4; ++i)
            e[12 + i] = char(s.end >> (8 * i));
    }
    return image;
}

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

ScriptedLogger::Script Answers(std::map<char, QByteArray> answers)
{
    return [answers](const QByteArray& frame) {
        const auto it = answers.find(frame[1]);
        return it == answers.end() ? QByteArray() : it->second;
    };
}

const QByteArray kYes = Bytes({0xEF, 'Y', 0xFE});
const QByteArray kNo = Bytes({0xEF, 'N', 0xFE});
const QByteArray kModel = QByteArray("\xEF" "718" "\xFE");

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeSetupGlobals();
        DialogSeam::StartRecording();
        DialogSeam::Clear();
        conv::SetFormatLocale(QLocale::c());
    }
    void TearDown() override
    {
        dialog.reset();
        DialogSeam::StopRecording();
        DialogSeam::Clear();
        conv::ResetFormatLocale();
    }

    // Shows the dialog non-modally on the given device; FormShow has run when this returns.
    TfrmSetup& Open(const QString& device, uint16_t liveUnit = 1)
    {
        mainPort = std::make_unique<TComPort>();
        mainPort->SetDeviceName(device);
        dialog = std::make_unique<TfrmSetup>();
        frmSetup = dialog.get();
        dialog->MainPort = mainPort.get();
        dialog->MainLiveUnit = liveUnit;
        dialog->show();
        return *dialog;
    }

    // A logger with an empty memory and the interval 00:02 that answers the other commands
    // by the script.
    static ScriptedLogger::Script EmptyMemoryAnd(ScriptedLogger::Script other)
    {
        return ScriptedLogger::MemoryServer(QByteArray(320, '\0'), {}, [other](const QByteArray& frame) {
            const QByteArray reply = other ? other(frame) : QByteArray();
            return reply.isEmpty() && frame[1] == 'I' ? Bytes({0xEF, 0x01, 0xFE}) : reply;
        });
    }

    void ExpectHandedBack(const char* what)
    {
        EXPECT_TRUE(dialog->Timer1->isActive()) << what;
        EXPECT_TRUE(dialog->Comm3->HasRxHandler()) << what;
        EXPECT_TRUE(dialog->Comm3->Active()) << what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << what;
        EXPECT_TRUE(dialog->btnErase->isEnabled() && dialog->Button3->isEnabled()) << what;
        EXPECT_FALSE(dialog->ExchangeRunning()) << what;
    }

    std::unique_ptr<TComPort> mainPort;
    std::unique_ptr<TfrmSetup> dialog;
};

}  // namespace

TEST_F(SetupDialogTest, LoadsWithItsControlsAndTexts)
{
    TfrmSetup d;
    EXPECT_EQ(d.windowTitle(), "LOGGER Setup");
    // The designed size, taller where the group boxes need more to hold their controls.
    EXPECT_EQ(d.width(), 574);
    EXPECT_GE(d.height(), 572);
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.Memo1->toPlainText().split('\n'),
              (QStringList{"To reset the internal memory data to default mode, press this ",
                           "button. This will cure the problem of memory corruption which ",
                           "cause by the power interruption during data recording process. All ",
                           "the internal data will be erased and set to the default condition.", "", ""}));
    // The explanation is read, not edited: typing into it leaves it as it was.
    const QString explanation = d.Memo1->toPlainText();
    d.Memo1->setFocus();
    QTest::keyClicks(d.Memo1, "typed");
    QTest::keyClick(d.Memo1, Qt::Key_Backspace);
    EXPECT_EQ(d.Memo1->toPlainText(), explanation);
    ASSERT_EQ(d.cmbInterval->count(), 14);
    EXPECT_EQ(d.cmbInterval->itemText(0), "00:01");
    EXPECT_EQ(d.cmbInterval->itemText(13), "60:00");
    EXPECT_EQ(d.cmbInterval->currentText(), "00:00");
    EXPECT_EQ(d.IntervalItemIndex(), -1);
    EXPECT_TRUE(d.RadioC->isChecked());
    EXPECT_FALSE(d.RadioF->isChecked());
    EXPECT_EQ(d.Image1->pixmap().size(), QSize(23, 19));
    EXPECT_EQ(d.Image2->pixmap().size(), QSize(22, 22));
    EXPECT_EQ(d.BitBtn2->text(), "Exit ");
    EXPECT_EQ(d.BitBtn2->toolTip(), "Exit without saving ");
    EXPECT_FALSE(d.GroupBox4->rect().intersects(d.Button1->geometry()));  // never seen
    EXPECT_FALSE(d.Timer1->isActive());
    EXPECT_EQ(d.Timer1->interval(), 500);
    EXPECT_FALSE(d.Comm3->Active());
    EXPECT_EQ(d.DataGrid1->rowCount(), 16);
    EXPECT_EQ(d.DataGrid1->columnCount(), 4);
}

TEST_F(SetupDialogTest, OpeningListsTheDirectoryAndSelectsTheLoggersInterval)
{
    ScriptedLogger logger;
    const QByteArray image =
        Directory({{1000, 26, 3, 4, 5, 6, 7}, {2000, 26, 0, 4, 5, 6, 7}, {2400, 26, 12, 31, 23, 59, 59}});
    // Block 2 first goes out damaged: refused, then taken again.
    logger.setScript(ScriptedLogger::MemoryServer(image, {2}, Answers({{'I', Bytes({0xEF, 0x05, 0xFE})}})));
    TfrmSetup& d = Open(logger.path());

    EXPECT_EQ(d.DirectoryBlock.size(), 320u);
    EXPECT_EQ(d.DirectoryBlock, std::vector<uint8_t>(image.begin(), image.end()));
    EXPECT_EQ(d.Cell(0, 0), "Set");
    EXPECT_EQ(d.Cell(3, 0), "Num.");
    EXPECT_EQ(d.Cell(0, 15), "15");
    const QStringList samples = {d.Cell(3, 1), d.Cell(3, 2), d.Cell(3, 3)};
    EXPECT_EQ(samples, (QStringList{"170", "250", "100"}));
    EXPECT_EQ(d.Cell(1, 1), conv::DateToStr(conv::EncodeDateTime(2026, 3, 4, 0, 0, 0)));
    EXPECT_EQ(d.Cell(2, 1), conv::TimeToStr(conv::EncodeDateTime(2026, 3, 4, 5, 6, 7)));
    EXPECT_EQ(d.Cell(1, 2), "empty");  // month 0: counted, not dated
    EXPECT_EQ(d.Cell(2, 2), "");
    EXPECT_EQ(d.Cell(2, 3), conv::TimeToStr(conv::EncodeDateTime(2026, 12, 31, 23, 59, 59)));
    EXPECT_EQ(d.Cell(1, 4), "empty");
    EXPECT_EQ(d.Cell(3, 4), "");

    EXPECT_EQ(d.cmbInterval->currentText(), "00:20");
    EXPECT_EQ(IntervalChanged, 0);
    EXPECT_EQ(UnitChanged, 0);
    EXPECT_TRUE(d.RadioC->isChecked());
    EXPECT_FALSE(mainPort->Active());
    ExpectHandedBack("after opening");

    // 'd', five packets accepted and one refused, then the interval query.
    QByteArray letters;
    for (const QByteArray& f : logger.frames())
        letters += f[1];
    EXPECT_TRUE(letters.startsWith("dyynyyyI")) << letters.constData();
}

// A fetch that ends without the header and all 15 entries leaves the logger's sets unknown:
// the dialog says so, no row claims a set is empty (a user could erase sets believing the
// logger holds none), and the erase question warns. An erase the logger confirms makes the
// rows "empty" again: then they are known to be.
TEST_F(SetupDialogTest, AnUnreadDirectoryIsSaidAndNoRowClaimsASetIsEmpty)
{
    const QByteArray image =
        Directory({{1000, 26, 3, 4, 5, 6, 7}, {2000, 26, 5, 4, 5, 6, 7}, {2400, 26, 12, 31, 23, 59, 59}});
    const auto onDump = [](QByteArray answer) {
        return [answer](const QByteArray& frame) {
            return frame[1] == 'd' || frame[1] == 'n' ? answer : QByteArray();
        };
    };
    const struct {
        const char* name;
        ScriptedLogger::Script dump;
    } cases[] = {
        {"every packet fails its sum", ScriptedLogger::MemoryServer(image, std::vector<int>(30, 0))},
        {"two packets, then every one fails its sum", ScriptedLogger::MemoryServer(image, std::vector<int>(30, 2))},
        {"junk in place of packets", onDump(QByteArray(80, 'A'))},
        {"a flood of bytes", onDump(QByteArray(4000, char(0x5A)))},
        {"silence", onDump({})},
        {"three packets, then silence", ScriptedLogger::MemoryServer(image.left(192))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLogger logger;
        const ScriptedLogger::Script others = Answers({{'I', Bytes({0xEF, 0x05, 0xFE})}, {'e', kYes}});
        logger.setScript([dump = c.dump, others](const QByteArray& frame) {
            const char letter = frame[1];
            return letter == 'd' || letter == 'y' || letter == 'n' ? dump(frame) : others(frame);
        });
        DialogSeam::Clear();
        TfrmSetup& d = Open(logger.path());
        EXPECT_EQ(DialogSeam::Shown(), QStringList{TfrmSetup::DirectoryUnreadText});
        EXPECT_FALSE(d.DirectoryKnown());
        for (int r = 1; r <= 15; ++r) {
            EXPECT_EQ(d.Cell(0, r), QString::number(r));
            for (int col = 1; col <= 3; ++col)
                EXPECT_EQ(d.Cell(col, r), "") << "row " << r << " column " << col;
        }
        // The rest of the opening went on as usual. A logger that floods the line may read
        // the interval query only after the dialog stopped waiting for its answer: it is
        // waited for, and for the logger to catch up, before the next command.
        EXPECT_TRUE(WaitUntil(
            [&] { return !logger.framesWith('I').empty() && logger.answered() == logger.frames().size(); }));
        EXPECT_EQ(logger.framesWith('I').size(), 1u);
        ExpectHandedBack(c.name);

        DialogSeam::Clear();
        DialogSeam::QueueAnswer(platform::mrYes);
        d.btnErase->click();
        ASSERT_EQ(DialogSeam::ShownBoxes().size(), 1);
        EXPECT_EQ(DialogSeam::ShownBoxes().front().text, TfrmSetup::EraseUnreadText);
        EXPECT_EQ(DialogSeam::ShownBoxes().front().defaultButton, unsigned(platform::mbCancel));
        EXPECT_EQ(logger.framesWith('e').size(), 1u);
        EXPECT_EQ(d.Cell(1, 1), "empty");
        EXPECT_EQ(d.Cell(1, 15), "empty");
        EXPECT_TRUE(d.DirectoryKnown());
        dialog.reset();
    }
}

// The header and the 15 entries are the whole directory: a fetch that stops after them lists it.
TEST_F(SetupDialogTest, FourPacketsListTheDirectoryWithoutAMessage)
{
    ScriptedLogger logger;
    const QByteArray image = Directory({{1000, 26, 3, 4, 5, 6, 7}});
    logger.setScript(ScriptedLogger::MemoryServer(image.left(256), {}, Answers({{'I', Bytes({0xEF, 0x05, 0xFE})}})));
    TfrmSetup& d = Open(logger.path());
    EXPECT_EQ(d.DirectoryBlock.size(), 256u);
    EXPECT_TRUE(DialogSeam::Shown().isEmpty());
    EXPECT_TRUE(d.DirectoryKnown());
    EXPECT_EQ(d.Cell(3, 1), "170");
    EXPECT_EQ(d.Cell(1, 2), "empty");
    EXPECT_EQ(d.Cell(1, 15), "empty");
    DialogSeam::QueueAnswer(platform::mrCancel);
    d.btnErase->click();
    EXPECT_EQ(DialogSeam::Shown(), QStringList{TfrmSetup::ContinueText});
}

// A date or time cut at the column's edge cannot be read: the grid has no scroll bars.
TEST_F(SetupDialogTest, ListedDatesAndTimesFitTheirColumnsInEveryLocale)
{
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        conv::SetFormatLocale(locale);
        ScriptedLogger logger;
        logger.setScript(ScriptedLogger::MemoryServer(
            Directory({{1000, 26, 9, 28, 23, 58, 58}, {2000, 26, 12, 14, 9, 30, 0}}), {}, Answers({})));
        TfrmSetup& d = Open(logger.path());
        ASSERT_EQ(d.Cell(3, 2), "250");

        // The view keeps a margin on both sides of a cell's text and elides what does not fit.
        const QFontMetrics fm(d.DataGrid1->font());
        const int margins = 2 * (d.DataGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        int total = 0;
        for (int c = 0; c < 4; ++c) {
            total += d.DataGrid1->columnWidth(c);
            for (int r = 0; r < 3; ++r)
                EXPECT_LE(fm.horizontalAdvance(d.Cell(c, r)) + margins, d.DataGrid1->columnWidth(c))
                    << "column " << c << " row " << r << ": " << d.Cell(c, r).toStdString();
        }
        EXPECT_LE(total, d.DataGrid1->viewport()->width());
        dialog.reset();
    }
}

TEST_F(SetupDialogTest, IntervalReplySelectsItsItemOrLeavesTheDefault)
{
    const struct {
        QByteArray reply;
        const char* shown;
    } cases[] = {
        {Bytes({0xEF, 0x0E, 0xFE}), "00:01"},  // beyond the list: the first item
        {Bytes({0xEF, 0x0D, 0xFE}), "60:00"},
        {Bytes({0x41, 0x42, 0x43}), "00:02"},
        {Bytes({0xEF, 0x05}), "00:02"},        // too short
    };
    for (const auto& c : cases) {
        ScriptedLogger logger;
        logger.setScript(EmptyMemoryAnd(Answers({{'I', c.reply}})));
        TfrmSetup& d = Open(logger.path());
        EXPECT_EQ(d.cmbInterval->currentText(), c.shown) << c.reply.toHex(' ').constData();
        EXPECT_EQ(d.Cell(1, 1), "empty");
        EXPECT_EQ(IntervalChanged, 0);
        dialog.reset();
    }
}

TEST_F(SetupDialogTest, FahrenheitOnTheDisplayPreselectsItAndAsksBeforeClosing)
{
    ScriptedLogger logger;
    logger.setScript(EmptyMemoryAnd(Answers({{'S', kYes}})));
    TfrmSetup& d = Open(logger.path(), 0);
    EXPECT_TRUE(d.RadioF->isChecked());
    EXPECT_EQ(UnitChanged, 1);

    DialogSeam::QueueAnswer(platform::mrNo);
    d.reject();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(DialogSeam::Shown(), QStringList{TfrmSetup::UnsavedChangesText});

    d.btnSetUnit->click();
    EXPECT_EQ(UnitChanged, 0);
    ASSERT_EQ(logger.framesWith('S').size(), 1u);
    EXPECT_EQ(logger.framesWith('S')[0], Bytes({0xEF, 'S', 1, 0xFE}));
    ExpectHandedBack("after the unit");

    DialogSeam::Clear();
    d.reject();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(DialogSeam::Shown().isEmpty());
}

TEST_F(SetupDialogTest, UserEditsMarkChangesAndTheQuestionDecides)
{
    ScriptedLogger logger;
    logger.setScript(EmptyMemoryAnd({}));
    TfrmSetup& d = Open(logger.path());
    d.reject();  // nothing changed: closes without a question
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(DialogSeam::Shown().isEmpty());

    d.show();
    QTest::keyClicks(d.cmbInterval->lineEdit(), "1");
    EXPECT_EQ(IntervalChanged, 1);
    EXPECT_EQ(UnitChanged, 0);
    QTest::mouseClick(d.Image1, Qt::LeftButton);  // the Celsius picture counts as a unit change
    EXPECT_EQ(UnitChanged, 1);
    EXPECT_TRUE(d.RadioC->isChecked());

    DialogSeam::QueueAnswer(platform::mrYes);
    d.reject();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(DialogSeam::Shown(), QStringList{TfrmSetup::UnsavedChangesText});
}

TEST_F(SetupDialogTest, CommandsSendTheirBytes)
{
    ScriptedLogger logger;
    logger.setScript(EmptyMemoryAnd(Answers({{'i', kYes}, {'S', kYes}, {'t', kYes}})));
    TfrmSetup& d = Open(logger.path());

    d.cmbInterval->setCurrentIndex(13);
    d.Button2->click();
    d.cmbInterval->setEditText("77:77");  // matches no item
    d.Button2->click();
    EXPECT_EQ(IntervalChanged, 0);
    const auto intervals = logger.framesWith('i');
    ASSERT_EQ(intervals.size(), 2u);
    EXPECT_EQ(intervals[0], Bytes({0xEF, 'i', 13, 0, 0xFE}));
    EXPECT_EQ(intervals[1], Bytes({0xEF, 'i', 0xFF, 0, 0xFE}));

    d.btnSetUnit->click();
    ASSERT_EQ(logger.framesWith('S').size(), 1u);
    EXPECT_EQ(logger.framesWith('S')[0], Bytes({0xEF, 'S', 0, 0xFE}));

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    d.btnAdjustTime->click();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_EQ(logger.framesWith('t').size(), 1u);
    const QByteArray t = logger.framesWith('t')[0];
    const QDateTime sent(QDate(2000 + uint8_t(t[2]), t[3], t[4]), QTime(t[5], t[6], t[7]));
    EXPECT_TRUE(sent >= before.addMSecs(-before.time().msec()) && sent <= after) << sent.toString().toStdString();
    ExpectHandedBack("after the commands");
}

// Erasing deletes every data set in the logger, so it asks first; only Yes sends 'e'.
TEST_F(SetupDialogTest, EraseAsksFirstAndResetsTheListingOnlyWhenTheLoggerSaysYes)
{
    const struct {
        const char* name;
        platform::TModalResult answer;
        QByteArray reply;
        int erases;
        bool reset;
    } cases[] = {
        {"confirmed", platform::mrYes, kYes, 1, true},
        {"refused by the logger", platform::mrYes, kNo, 1, false},
        {"cancelled", platform::mrCancel, kYes, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLogger logger;
        logger.setScript(ScriptedLogger::MemoryServer(Directory({{1000, 26, 3, 4, 5, 6, 7}}), {},
                                                      Answers({{'e', c.reply}, {'I', Bytes({0xEF, 1, 0xFE})}})));
        TfrmSetup& d = Open(logger.path());
        ASSERT_EQ(d.Cell(3, 1), "170");
        const QString dated = d.Cell(1, 1);
        DialogSeam::Clear();
        DialogSeam::QueueAnswer(c.answer);
        d.btnErase->click();
        EXPECT_EQ(DialogSeam::ShownBoxes().size(), 1);
        if (!DialogSeam::ShownBoxes().isEmpty()) {
            const platform::ShownBox box = DialogSeam::ShownBoxes().front();
            EXPECT_EQ(box.text, TfrmSetup::ContinueText);
            EXPECT_EQ(box.type, platform::TMsgDlgType::mtConfirmation);
            EXPECT_EQ(box.buttons, unsigned(platform::mbYes | platform::mbCancel));
            // Erasing cannot be undone: Enter must not do it.
            EXPECT_EQ(box.defaultButton, unsigned(platform::mbCancel));
        }
        platform::WaitMilliseconds(50);
        EXPECT_EQ(int(logger.framesWith('e').size()), c.erases);
        EXPECT_EQ(d.Cell(3, 1), c.reset ? "" : "170");
        EXPECT_EQ(d.Cell(1, 1), c.reset ? QStringLiteral("empty") : dated);
        EXPECT_EQ(d.Cell(0, 1), "1");
        ExpectHandedBack(c.name);
        dialog.reset();
    }
}

// The unit and the interval box stay usable during the 200 ms hand-over; what they show
// when the frame goes out is what is sent.
TEST_F(SetupDialogTest, TheUnitAndIntervalSentAreThoseShownWhenTheFrameGoesOut)
{
    ScriptedLogger logger;
    logger.setScript(EmptyMemoryAnd(Answers({{'S', kYes}, {'i', kYes}})));
    TfrmSetup& d = Open(logger.path());
    ASSERT_TRUE(d.RadioC->isChecked());
    QTimer::singleShot(60, &d, [&] { d.RadioF->setChecked(true); });
    d.btnSetUnit->click();
    ASSERT_EQ(logger.framesWith('S').size(), 1u);
    EXPECT_EQ(logger.framesWith('S')[0], Bytes({0xEF, 'S', 1, 0xFE}));

    d.cmbInterval->setCurrentIndex(3);
    QTimer::singleShot(60, &d, [&] { d.cmbInterval->setCurrentIndex(9); });
    d.Button2->click();
    ASSERT_EQ(logger.framesWith('i').size(), 1u);
    EXPECT_EQ(logger.framesWith('i')[0], Bytes({0xEF, 'i', 9, 0, 0xFE}));
    ExpectHandedBack("after both");
}

// The dialog answers while a command waits for the logger; a close asked for then (Esc,
// "Exit ", the close box) is carried out once the command has given the port back.
TEST_F(SetupDialogTest, ACloseWhileACommandWaitsClosesOnceItIsOver)
{
    ScriptedLogger logger;
    logger.setScript(EmptyMemoryAnd({}));  // 'S' is never answered: a 2 s wait
    TfrmSetup& d = Open(logger.path());
    bool visibleAfterClose = false;
    bool asked = false;
    QTimer::singleShot(600, &d, [&] {
        asked = true;
        QTest::keyClick(&d, Qt::Key_Escape);
        visibleAfterClose = d.isVisible();
    });
    d.btnSetUnit->click();
    EXPECT_TRUE(asked) << "no event got through during the wait";
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(d.Timer1->isActive());
    EXPECT_TRUE(d.Comm3->HasRxHandler());
    EXPECT_TRUE(WaitUntil([&] { return !d.isVisible(); }, kEventuallyMs));
    EXPECT_EQ(logger.framesWith('S').size(), 1u);
}

TEST_F(SetupDialogTest, LoadDefaultSetupChecksTheModelThenTheYes)
{
    const struct {
        const char* name;
        platform::TModalResult answer;
        QByteArray model;
        QByteArray yes;
        int modelQueries;
        int loads;
        QStringList shown;
    } cases[] = {
        {"cancelled", platform::mrCancel, kModel, kYes, 0, 0, {TfrmSetup::ContinueText}},
        {"loaded", platform::mrYes, kModel, kYes, 1, 1, {TfrmSetup::ContinueText, TfrmSetup::DefaultSetupDoneText}},
        {"other model", platform::mrYes, QByteArray("\xEF" "716" "\xFE"), kYes, 1, 0,
         {TfrmSetup::ContinueText, TfrmSetup::DefaultSetupFailedText}},
        {"refused", platform::mrYes, kModel, kNo, 1, 1, {TfrmSetup::ContinueText, TfrmSetup::DefaultSetupFailedText}},
        {"silent after the model", platform::mrYes, kModel, {}, 1, 1,
         {TfrmSetup::ContinueText, TfrmSetup::DefaultSetupFailedText}},
    };
    for (const auto& c : cases) {
        ScriptedLogger logger;
        logger.setScript(EmptyMemoryAnd(Answers({{'M', c.model}, {'F', c.yes}})));
        TfrmSetup& d = Open(logger.path());
        DialogSeam::Clear();
        DialogSeam::QueueAnswer(c.answer);
        d.Button3->click();
        EXPECT_EQ(int(logger.framesWith('M').size()), c.modelQueries) << c.name;
        EXPECT_EQ(int(logger.framesWith('F').size()), c.loads) << c.name;
        EXPECT_EQ(DialogSeam::Shown(), c.shown) << c.name;
        // Loading the defaults keeps the usual box, Yes under Enter.
        EXPECT_EQ(DialogSeam::ShownBoxes().value(0).defaultButton, unsigned(platform::mbYes)) << c.name;
        ExpectHandedBack(c.name);
        dialog.reset();
    }
}

// After a load the dialog asks the logger for its interval and its display, as it does on
// opening, and shows what they say; a display that tells no unit leaves the default unit.
TEST_F(SetupDialogTest, LoadDefaultSetupShowsTheIntervalAndUnitTheLoggerAnswers)
{
    const auto live = [](int flags) { return Bytes({0xEF, 235, 0, 200, 1, 5, 2, flags, 0, 0xFE}); };
    const struct {
        const char* name;
        QByteArray display;   // the answer to the display query
        bool celsius;
    } cases[] = {
        {"degrees Celsius shown", live(0x01), true},
        {"degrees Fahrenheit shown", live(0x02), false},
        {"no unit shown", live(0x00), true},
        {"junk", QByteArray("0123456789"), true},
        {"silent", {}, true},
    };
    for (const auto& c : cases) {
        ScriptedLogger logger;
        logger.setScript(
            EmptyMemoryAnd(Answers({{'M', kModel}, {'F', kYes}, {'I', Bytes({0xEF, 3, 0xFE})}, {'A', c.display}})));
        TfrmSetup& d = Open(logger.path());
        // The user's edits, not sent: the reset makes them moot.
        d.cmbInterval->setCurrentIndex(9);
        d.cmbIntervalChange();
        d.RadioF->setChecked(true);
        DialogSeam::Clear();
        DialogSeam::QueueAnswer(platform::mrYes);
        d.Button3->click();
        EXPECT_EQ(DialogSeam::Shown(), (QStringList{TfrmSetup::ContinueText, TfrmSetup::DefaultSetupDoneText})) << c.name;
        EXPECT_EQ(int(logger.framesWith('I').size()), 2) << c.name;  // on opening and after the load
        EXPECT_EQ(int(logger.framesWith('A').size()), 1) << c.name;
        EXPECT_EQ(d.cmbInterval->currentText(), "00:10") << c.name;
        EXPECT_EQ(d.RadioC->isChecked(), c.celsius) << c.name;
        EXPECT_EQ(d.RadioF->isChecked(), !c.celsius) << c.name;
        EXPECT_EQ(IntervalChanged, 0) << c.name;
        EXPECT_EQ(UnitChanged, 0) << c.name;
        ExpectHandedBack(c.name);
        // Nothing left unsent: the dialog closes without a question.
        DialogSeam::Clear();
        d.BitBtn2->click();
        EXPECT_TRUE(DialogSeam::Shown().isEmpty()) << c.name;
        EXPECT_FALSE(d.isVisible()) << c.name;
        dialog.reset();
    }
}

TEST_F(SetupDialogTest, ClockRepliesShowTheLoggersTimeBesideThePCs)
{
    ScriptedLogger logger;
    // Junk in front of each reply; invalid replies are taken in but not shown.
    std::atomic<int> queries{0};
    logger.setScript(EmptyMemoryAnd([&queries](const QByteArray& frame) -> QByteArray {
        if (frame[1] != 'T')
            return {};
        if (++queries <= 2)
            return Bytes({0x11, 0xEF, 26, 7, 8, 9, 10, 11, 0xFE});
        return Bytes({0xEF, 26, 13, 8, 9, 10, 11, 0xFE});  // month 13
    }));
    TfrmSetup& d = Open(logger.path());
    const QString expected = conv::DateTimeToStr(conv::EncodeDateTime(2026, 7, 8, 9, 10, 11));
    ASSERT_TRUE(WaitUntil([&] { return d.lblLoggerTime->text() == expected; }));
    EXPECT_NE(d.lblPCTime->text(), "yyyy/mm/dd hh:mm:ss");
    ASSERT_TRUE(WaitUntil([&] { return queries >= 4; }));
    platform::WaitMilliseconds(100);
    EXPECT_EQ(d.lblLoggerTime->text(), expected);
    EXPECT_TRUE(ClockReplyBuffer.size() < 8);
    for (const QByteArray& f : logger.framesWith('T'))
        EXPECT_EQ(f, Bytes({0xEF, 'T', 0xFE}));
}

// A command must not run inside another one's pauses: the buttons stay disabled meanwhile.
TEST_F(SetupDialogTest, CommandButtonsStayDisabledWhileAnExchangeRuns)
{
    ScriptedLogger logger;
    logger.setScript(EmptyMemoryAnd(Answers({{'S', kYes}, {'e', kYes}})));
    TfrmSetup& d = Open(logger.path());
    bool eraseEnabled = true;
    QTimer::singleShot(50, &d, [&] {
        eraseEnabled = d.btnErase->isEnabled();
        d.btnErase->click();
        d.Button3->click();
    });
    d.btnSetUnit->click();
    EXPECT_FALSE(eraseEnabled);
    EXPECT_EQ(logger.framesWith('S').size(), 1u);
    EXPECT_TRUE(logger.framesWith('e').empty());
    EXPECT_TRUE(DialogSeam::Shown().isEmpty());
    ExpectHandedBack("after the unit");
}

// Esc or the close box while the dialog opens (in its show event, before its modal loop
// runs): the dialog closes once the opening is over. Hidden earlier, it would leave its
// modal loop running with no window to end it, and the port would never come back.
TEST_F(SetupDialogTest, ACloseWhileItOpensClosesItOnceOpen)
{
    ScriptedLogger logger;
    logger.setScript(EmptyMemoryAnd({}));
    mainPort = std::make_unique<TComPort>();
    mainPort->SetDeviceName(logger.path());
    for (const char* how : {"Esc", "close box"}) {
        SCOPED_TRACE(how);
        dialog = std::make_unique<TfrmSetup>();
        TfrmSetup& d = *dialog;
        d.MainPort = mainPort.get();
        d.MainLiveUnit = 1;
        bool duringOpening = false;
        QTimer::singleShot(30, &d, [&] {
            duringOpening = d.ExchangeRunning() && !d.Timer1->isActive();
            if (QByteArray(how) == "Esc")
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.close();
        });
        bool rescued = false;
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, &d, [&] {
            rescued = true;
            d.show();  // only a visible dialog that hides ends its loop
            d.hide();
        });
        rescue.start(10000);
        const int result = d.ShowModal();
        rescue.stop();
        EXPECT_TRUE(duringOpening);
        EXPECT_FALSE(rescued) << "the dialog hung with no window";
        EXPECT_EQ(result, int(QDialog::Rejected));
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(logger.framesWith('I').size(), 1u) << "the opening ran to its end";
        logger.clearFrames();
    }
}

// A port error ends a command silently, but the clock query, the receive handler and the
// cursor come back.
TEST_F(SetupDialogTest, PortErrorEndsACommandButHandsThePortBack)
{
    TfrmSetup& d = Open(QStringLiteral("/nonexistent/korvane-no-such-port"));
    EXPECT_FALSE(d.Comm3->Active());
    // Nothing was read: the dialog says so, and no row claims a set is empty.
    EXPECT_EQ(d.Cell(1, 1), "");
    EXPECT_EQ(DialogSeam::Shown(), QStringList{TfrmSetup::DirectoryUnreadText});
    EXPECT_EQ(d.cmbInterval->currentText(), "00:02");
    EXPECT_TRUE(d.Timer1->isActive());
    EXPECT_TRUE(d.Comm3->HasRxHandler());

    DialogSeam::Clear();
    DialogSeam::QueueAnswer(platform::mrYes);
    d.Button3->click();  // writes the model query without asking whether the port is open
    d.btnSetUnit->click();
    EXPECT_EQ(DialogSeam::Shown(), QStringList{TfrmSetup::ContinueText});
    EXPECT_TRUE(d.Timer1->isActive());
    EXPECT_TRUE(d.Comm3->HasRxHandler());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(d.Button3->isEnabled());
    EXPECT_FALSE(d.ExchangeRunning());
}

// A logger that vanishes while the dialog is open must not stop the PC's clock: the clock
// query fails on the dead port every tick, and the PC's time is still shown.
TEST_F(SetupDialogTest, PCClockKeepsTickingWhenTheLoggerVanishes)
{
    auto logger = std::make_unique<ScriptedLogger>();
    logger->setScript(EmptyMemoryAnd({}));
    TfrmSetup& d = Open(logger->path());
    ASSERT_TRUE(d.Comm3->Active());
    logger.reset();

    for (int tick = 0; tick < 3; ++tick) {
        d.lblPCTime->setText(QStringLiteral("stale"));
        try {
            d.Timer1Timer();
        } catch (const EAbort&) {
        }
        EXPECT_NE(d.lblPCTime->text(), "stale") << "tick " << tick;
        EXPECT_EQ(ClockQueryBusy, 0);
    }
}

// The reply waits measure elapsed time, so a silent logger ends an exchange after its limit
// even when the clock wraps meanwhile (as the wall clock does at midnight).
TEST_F(SetupDialogTest, SilentLoggerEndsTheExchangeAcrossAClockWrap)
{
    ScriptedLogger logger;
    logger.setScript(EmptyMemoryAnd({}));
    TfrmSetup& d = Open(logger.path());
    platform::SetTickOffsetForTests(0);
    platform::SetTickOffsetForTests(uint32_t(0xFFFFFFFFu - platform::GetTickCount() - 300));
    const uint32_t before = platform::GetTickCount();
    d.btnSetUnit->click();
    const uint32_t after = platform::GetTickCount();
    platform::SetTickOffsetForTests(0);
    EXPECT_LT(after, before);  // the exchange ran across the wrap and came back
    EXPECT_EQ(logger.framesWith('S').size(), 1u);
    ExpectHandedBack("after the silent exchange");
}
