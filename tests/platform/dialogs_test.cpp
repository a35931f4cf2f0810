// Message boxes through the test seam, and the folders' overrides.
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Checks message boxes in two ways: with DialogSeam recording, where no box appears and answers
// come from a queue or a default, and with real modal boxes that a timer finds and answers.
// Recording and the folder overrides are state shared by the whole program, so the tests that
// change them put them back. For a real box the answer has to be arranged before the call, because
// MessageDlg does not return until the box is closed.
class DialogSeamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogSeam::Clear();
        DialogSeam::StartRecording();
    }
    void TearDown() override
    {
        // Left on, recording would keep the later tests from showing real boxes, and their timers
        // would find nothing to answer.
        DialogSeam::StopRecording();
        DialogSeam::Clear();
    }
};

TEST_F(DialogSeamTest, RecordsTextsAndAnswersFromTheQueueInOrder)
{
    ShowMessage(QStringLiteral("invalid integer"));
    // Queued only after ShowMessage, so these two are there for the questions: mrNo answers the
    // first and mrCancel the second.
    DialogSeam::QueueAnswer(mrNo);
    DialogSeam::QueueAnswer(mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("Save DataLogger Data ?"), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel), mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("Continue ?"), TMsgDlgType::mtConfirmation, mbYes | mbCancel), mrCancel);
    EXPECT_EQ(DialogSeam::Shown(),
              (QStringList{QStringLiteral("invalid integer"), QStringLiteral("Save DataLogger Data ?"), QStringLiteral("Continue ?")}));
    const auto boxes = DialogSeam::ShownBoxes();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[1].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(boxes[1].buttons, unsigned(mbYes | mbNo | mbCancel));
}

// The buttons are bits in a mask and carry no order of their own, so the first is decided by a
// fixed order: Abort comes before Retry and Ignore, Yes before No, No before Cancel. An empty mask
// counts as OK.
TEST_F(DialogSeamTest, WithoutAQueuedAnswerTheFirstOfferedButtonIsTaken)
{
    const struct { unsigned buttons; TModalResult result; } cases[] = {
        {mbYes | mbNo | mbCancel, mrYes}, {mbOK | mbCancel, mrOk}, {mbNo | mbCancel, mrNo},
        {mbAbort | mbRetry | mbIgnore, mrAbort}, {0, mrOk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageDlg(QStringLiteral("?"), TMsgDlgType::mtWarning, c.buttons), c.result) << c.buttons;
}

// A full stop is added only where the text lacks one, and an empty text stays empty.
TEST_F(DialogSeamTest, ExceptionBoxShowsTheTextEndedLikeASentence)
{
    ShowException(std::runtime_error("Cannot create /x/ini/ directory."));
    ShowException(std::runtime_error("/home/u/Documents/MX718/temp"));
    ShowExceptionText(QString());
    EXPECT_EQ(DialogSeam::Shown(), (QStringList{QStringLiteral("Cannot create /x/ini/ directory."),
                                                QStringLiteral("/home/u/Documents/MX718/temp."), QString()}));
    EXPECT_EQ(DialogSeam::ShownBoxes()[0].type, TMsgDlgType::mtError);
}

// CallGuarded must let neither exception out. EAbort leaves no trace, while any other error
// becomes a box with its text.
TEST_F(DialogSeamTest, GuardedHandlersEndSilentlyOnAbortAndShowOtherErrors)
{
    bool after = false;
    CallGuarded([&] {
        throw EAbort();
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_TRUE(DialogSeam::Shown().isEmpty());

    CallGuarded([] { throw EComError("Write error on /dev/ttyUSB0: Input/output error"); });
    EXPECT_EQ(DialogSeam::Shown(), QStringList{QStringLiteral("Write error on /dev/ttyUSB0: Input/output error.")});
}

TEST(FoldersTest, ProgramFolderIsTheExecutablesWithASlashAndBothCanBeOverridden)
{
    // Drops overrides an earlier test may have left, so the real folders are seen first.
    ResetFolderOverrides();
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    const auto docs = DocumentsFolder();
    // A machine may have no documents folder, so its form is checked only when there is one.
    if (docs) {
        EXPECT_FALSE(docs->endsWith(QLatin1Char('/')));
    }

    SetProgramFolderForTests(QStringLiteral("/opt/korvane"));
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/opt/korvane/"));
    // An override of nullopt means that there is no documents folder, which is different from
    // having no override.
    SetDocumentsFolderForTests(std::nullopt);
    EXPECT_FALSE(DocumentsFolder().has_value());
    SetDocumentsFolderForTests(QStringLiteral("/home/u/Documents"));
    EXPECT_EQ(DocumentsFolder(), QStringLiteral("/home/u/Documents"));
    ResetFolderOverrides();
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

}  // namespace

namespace {

// The real boxes, answered from a timer while they run modally.
void answerBox(std::function<void(QMessageBox*)> answer)
{
    // On the heap because this function returns before the box exists. A box must follow: until
    // one is visible the timer keeps ticking, and it would answer a box meant for something else.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) {
                timer->stop();
                // The timer is still inside its own timeout signal here, so it may only be deleted
                // later.
                timer->deleteLater();
                answer(box);
                // Answering may close the box, so the list of windows is not walked any further.
                return;
            }
        }
    });
    timer->start();
}

TEST(MessageBoxShown, OffersTheAskedButtonsAndReturnsTheOneClicked)
{
    const struct {
        unsigned buttons;
        QMessageBox::StandardButton click;
        TModalResult result;
    } cases[] = {
        {mbYes | mbNo | mbCancel, QMessageBox::No, mrNo},
        {mbYes | mbNo | mbCancel, QMessageBox::Cancel, mrCancel},
        {mbYes | mbCancel, QMessageBox::Yes, mrYes},
        {mbAbort | mbRetry | mbIgnore, QMessageBox::Retry, mrRetry},
    };
    for (const auto& c : cases) {
        QString text, title;
        int buttonCount = 0;
        // The locals can be captured by reference because MessageDlg returns only after the answer
        // has run, while they still exist.
        answerBox([&](QMessageBox* box) {
            text = box->text();
            title = box->windowTitle();
            buttonCount = int(box->buttons().size());
            // The click ends the modal loop and decides what MessageDlg returns.
            box->button(c.click)->click();
        });
        EXPECT_EQ(MessageDlg(QStringLiteral("Save DataLogger Data ?"), TMsgDlgType::mtConfirmation, c.buttons), c.result);
        EXPECT_EQ(text, QStringLiteral("Save DataLogger Data ?"));
        EXPECT_EQ(title, QStringLiteral("Confirmation"));
        // Each button is one bit, so Yes, No and Cancel make 3 and Yes with Cancel makes 2.
        EXPECT_EQ(buttonCount, __builtin_popcount(c.buttons));
    }

    QString shown;
    answerBox([&](QMessageBox* box) {
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    ShowException(std::runtime_error("Cannot open the file"));
    EXPECT_EQ(shown, QStringLiteral("Cannot open the file."));
}

// Enter in a box presses its default button: the asked one when it is offered, else OK, else
// Yes, else the first. The seam reports the same button for the box it did not show.
TEST(MessageBoxShown, EnterPressesTheDefaultButton)
{
    const struct {
        unsigned buttons;
        TMsgDlgBtn asked;
        TModalResult enter;
    } cases[] = {
        {mbYes | mbCancel, TMsgDlgBtn(0), mrYes},
        {mbYes | mbCancel, mbCancel, mrCancel},
        {mbYes | mbNo | mbCancel, mbNo, mrNo},
        {mbOK | mbCancel, TMsgDlgBtn(0), mrOk},
        {mbNo | mbCancel, TMsgDlgBtn(0), mrNo},
        {mbYes | mbNo, mbCancel, mrYes},  // not offered: the usual default
    };
    for (const auto& c : cases) {
        answerBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        EXPECT_EQ(MessageDlg(QStringLiteral("Continue ?"), TMsgDlgType::mtConfirmation, c.buttons, c.asked), c.enter)
            << c.buttons << " " << c.asked;

        // The same question again, this time only recorded: no box appears, so no timer is needed.
        DialogSeam::StartRecording();
        DialogSeam::Clear();
        MessageDlg(QStringLiteral("Continue ?"), TMsgDlgType::mtConfirmation, c.buttons, c.asked);
        const QList<ShownBox> boxes = DialogSeam::ShownBoxes();
        // Recording ends before the ASSERT below, which could otherwise leave the test with it
        // still on.
        DialogSeam::StopRecording();
        DialogSeam::Clear();
        ASSERT_EQ(boxes.size(), 1);
        // Translates the button into the result it would give. Anything but Yes, No and Cancel
        // counts as OK, which is enough for the cases above.
        const TModalResult recorded = boxes[0].defaultButton == mbYes      ? mrYes
                                      : boxes[0].defaultButton == mbNo     ? mrNo
                                      : boxes[0].defaultButton == mbCancel ? mrCancel
                                                                           : mrOk;
        EXPECT_EQ(recorded, c.enter) << c.buttons << " " << c.asked;
    }
}

}  // namespace
