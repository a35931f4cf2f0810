// The print chooser, the Y range dialog and the annotation text dialog: their buttons
// close them with the right modal results, and tests can answer them without a loop.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "UAnnoEdit.h"
#include "UPrintOption.h"
#include "UScope.h"
#include "USetupScale.h"

namespace {

// Clicks `button` once the dialog's own loop runs, and returns what ShowModal gave.
template <typename Form>
int ClickInLoop(Form& form, QPushButton* button)
{
    QTimer::singleShot(0, button, &QPushButton::click);
    return form.ShowModal();
}

TEST(PrintOption, EachButtonClosesWithItsResult)
{
    const struct {
        QPushButton* TfrmPrintOption::*button;
        const char* caption;
        int result;
    } cases[] = {
        {&TfrmPrintOption::Button1, "Print Graph", 1},
        {&TfrmPrintOption::Button2, "Print Text", 3},
        {&TfrmPrintOption::Button3, "Cancel", 2},
    };
    for (const auto& c : cases) {
        TfrmPrintOption form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Print Option"));
        EXPECT_EQ((form.*c.button)->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(ClickInLoop(form, form.*c.button), c.result) << c.caption;
    }
}

TEST(PrintOption, ClosingTheWindowIsCancelAndThePicturesAreDrawn)
{
    TfrmPrintOption form;
    QTimer::singleShot(0, &form, &QDialog::reject);
    EXPECT_EQ(form.ShowModal(), TfrmPrintOption::mrCancel);
    ASSERT_FALSE(form.Image1->pixmap().isNull());
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(144, 79));
    EXPECT_EQ(form.Image2->pixmap().size(), QSize(121, 73));
    // Not blank: the chart picture carries its red line.
    const QImage chart = form.Image1->pixmap().toImage();
    bool red = false;
    for (int y = 0; y < chart.height() && !red; ++y)
        for (int x = 0; x < chart.width() && !red; ++x)
            red = qRed(chart.pixel(x, y)) > 200 && qGreen(chart.pixel(x, y)) < 80 && qBlue(chart.pixel(x, y)) < 80;
    EXPECT_TRUE(red);
}

TEST(SetupScale, LayoutAndButtons)
{
    TfrmSetupScale form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Y Axis Maximum And Minimum Scale Setup"));
    // The designed size, widened where the title bar needs it and taller where the boxes need
    // it; the heading keeps even margins, the two axis boxes line up under each other, and OK
    // and Cancel stand in the middle.
    EXPECT_GE(form.height(), 215);
    EXPECT_GE(form.width(), 309);
    const QRect heading = form.GroupBox1->geometry();
    EXPECT_GE(heading.left(), 6);
    EXPECT_EQ(heading.left(), form.width() - 1 - heading.right());
    const QRect humidity = form.GroupBox2->geometry(), temperature = form.GroupBox3->geometry();
    EXPECT_EQ(humidity.left(), temperature.left());
    EXPECT_EQ(humidity.width(), temperature.width());
    EXPECT_EQ(humidity.left(), heading.width() - 1 - humidity.right());
    EXPECT_EQ(form.edtT1Min->geometry(), form.edtT2Min->geometry());
    EXPECT_EQ(form.edtT1Max->geometry(), form.edtT2Max->geometry());
    const int pairLeft = form.BitBtn1->geometry().left(), pairRight = form.BitBtn2->geometry().right();
    EXPECT_LE(std::abs(pairLeft - (form.width() - 1 - pairRight)), 1);
    EXPECT_TRUE(form.chkSave->isChecked());
    EXPECT_EQ(form.chkSave->text(), QStringLiteral("Save this setting "));
    EXPECT_EQ(form.edtT1Min->parentWidget()->objectName(), QStringLiteral("GroupBox2"));
    EXPECT_EQ(form.edtT2Max->parentWidget()->objectName(), QStringLiteral("GroupBox3"));
    EXPECT_EQ(ClickInLoop(form, form.BitBtn1), TfrmSetupScale::mrOk);
    EXPECT_EQ(ClickInLoop(form, form.BitBtn2), TfrmSetupScale::mrCancel);
    QTimer::singleShot(0, &form, &QDialog::reject);
    EXPECT_EQ(form.ShowModal(), TfrmSetupScale::mrCancel);
}

// The progress and range window serves two uses: each ends a margin below the lowest control
// it shows, and the progress bar keeps the captions' margin at both sides.
TEST(Scope, EachUseEndsBelowItsControlsWithEvenMargins)
{
    const auto lowest = [](const TfrmScope& form) {
        int bottom = 0;
        for (const QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden())
                bottom = std::max(bottom, w->geometry().bottom());
        return bottom;
    };
    {
        TfrmScope progress;
        for (QWidget* w : std::initializer_list<QWidget*>{progress.Progress1, progress.lblTotalBytes,
                                                          progress.lblBytesReceived, progress.SText1, progress.SText2})
            w->setVisible(true);
        progress.show();
        const int margin = progress.height() - 1 - lowest(progress);
        EXPECT_GE(margin, 6);
        EXPECT_LE(margin, 16);
        const QRect bar = progress.Progress1->geometry();
        EXPECT_EQ(bar.left(), progress.SText2->x());
        EXPECT_EQ(bar.left(), progress.width() - 1 - bar.right());
        EXPECT_EQ(progress.SText1->x(), progress.SText2->x());
        EXPECT_EQ(progress.lblBytesReceived->x(), progress.lblTotalBytes->x());
    }
    {
        TfrmScope range;
        for (QWidget* w : std::initializer_list<QWidget*>{range.GroupBox1, range.BitBtn1, range.BitBtn2})
            w->setVisible(true);
        range.show();
        const int margin = range.height() - 1 - lowest(range);
        EXPECT_GE(margin, 6);
        EXPECT_LE(margin, 16);
        EXPECT_EQ(range.GroupBox1->x(), range.width() - 1 - range.BitBtn1->geometry().right());
    }
}

TEST(AnnoEdit, TextAndButtons)
{
    TfrmAnnoEdit form;
    EXPECT_TRUE(form.windowTitle().isEmpty());
    EXPECT_TRUE(form.Edit1->text().isEmpty());
    QTimer::singleShot(0, form.Edit1, [&form] { form.Edit1->setText(QStringLiteral("door open")); });
    EXPECT_EQ(ClickInLoop(form, form.BitBtn1), TfrmAnnoEdit::mrOk);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("door open"));
    EXPECT_EQ(ClickInLoop(form, form.BitBtn2), TfrmAnnoEdit::mrCancel);
}

TEST(SmallDialogs, TheTestSeamAnswersWithoutShowing)
{
    TfrmAnnoEdit::AnswerForTests = [](TfrmAnnoEdit& f) {
        f.Edit1->setText(QStringLiteral("peak"));
        return TfrmAnnoEdit::mrOk;
    };
    TfrmAnnoEdit form;
    EXPECT_EQ(form.ShowModal(), TfrmAnnoEdit::mrOk);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("peak"));
    EXPECT_FALSE(form.isVisible());
    TfrmAnnoEdit::AnswerForTests = nullptr;
}

}  // namespace
