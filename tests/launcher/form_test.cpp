// The "Setup" window: its markers, what they draw over the window picture, and the artwork.
#include "Unit1.h"
#include "TImage.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

int RedPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += IsRed(image.pixel(x, y));
    return n;
}

std::unique_ptr<TForm1> ShownForm()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    return form;
}

TEST(LauncherForm, IsTheSetupWindowWithBothRowsTicked)
{
    auto form = ShownForm();
    EXPECT_EQ(form->windowTitle(), "Setup");
    EXPECT_EQ(form->size(), QSize(537, 278));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->Button1->text(), "Install");
    EXPECT_EQ(form->Button2->text(), "Cancel");
    for (QCheckBox* box : {form->CheckBox1, form->CheckBox2}) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(form->rect().intersects(box->geometry())) << "the selection must stay out of sight";
    }
    EXPECT_EQ(form->Image2->Picture().toImage(), form->TickBitmap.toImage());
    EXPECT_EQ(form->Image3->Picture().toImage(), form->TickBitmap.toImage());
}

TEST(LauncherForm, AMarkerClickTogglesOnlyItsRowAndASecondClickRestoresIt)
{
    auto form = ShownForm();
    struct Row {
        TImage* marker;
        QCheckBox* box;
        QCheckBox* other;
    };
    for (const Row& row : {Row{form->Image2, form->CheckBox1, form->CheckBox2},
                           Row{form->Image3, form->CheckBox2, form->CheckBox1}}) {
        QTest::mouseClick(row.marker, Qt::LeftButton);
        EXPECT_FALSE(row.box->isChecked());
        EXPECT_TRUE(row.other->isChecked());
        EXPECT_EQ(row.marker->Picture().toImage(), form->BlankBitmap.toImage());
        QTest::mouseClick(row.marker, Qt::LeftButton);
        EXPECT_TRUE(row.box->isChecked());
        EXPECT_EQ(row.marker->Picture().toImage(), form->TickBitmap.toImage());
    }
    // The row texts are part of the picture: clicking them changes nothing.
    QTest::mouseClick(form->Image1, Qt::LeftButton, {}, QPoint(200, 67));
    QTest::mouseClick(form->Image1, Qt::LeftButton, {}, QPoint(200, 123));
    EXPECT_TRUE(form->CheckBox1->isChecked());
    EXPECT_TRUE(form->CheckBox2->isChecked());
}

TEST(LauncherForm, ATickedMarkerShowsTheRedTickOverTheDarkMarkerAndAnUntickedOneOnlyTheMarker)
{
    auto form = ShownForm();
    QTest::mouseClick(form->Image3, Qt::LeftButton);
    const QImage shown = form->grab().toImage();

    const QRect ticked = form->Image2->geometry();
    const QRect unticked = form->Image3->geometry();
    EXPECT_GT(RedPixels(shown, ticked), 60);
    EXPECT_EQ(RedPixels(shown, unticked), 0);
    // Only the tick is drawn: the white of the bitmap leaves the picture's marker visible.
    for (const QRect& marker : {ticked, unticked}) {
        EXPECT_LT(qGray(shown.pixel(marker.center() + QPoint(-7, 7))), 110);
        EXPECT_LT(qGray(shown.pixel(marker.center() + QPoint(7, 7))), 110);
    }
}

TEST(LauncherForm, ArtworkFitsTheControlsThatLieOverIt)
{
    TForm1 form;
    const QImage tick = form.TickBitmap.toImage();
    const QImage blank = form.BlankBitmap.toImage();
    ASSERT_EQ(tick.size(), QSize(32, 32));
    ASSERT_EQ(blank.size(), QSize(32, 32));

    QRect red;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb c = tick.pixel(x, y);
            EXPECT_TRUE(IsRed(c) || c == qRgb(255, 255, 255)) << x << "," << y;
            if (IsRed(c))
                red |= QRect(x, y, 1, 1);
            EXPECT_EQ(blank.pixel(x, y), qRgb(255, 255, 255));
        }
    // The tick must not be cut by either marker control, which centre the bitmap and clip it.
    for (const TImage* marker : {form.Image2, form.Image3}) {
        const QRect visible(QPoint(-(marker->width() - 32) / 2, -(marker->height() - 32) / 2), marker->size());
        EXPECT_TRUE(visible.contains(red)) << "tick " << red.x() << "," << red.y() << " " << red.width() << "x"
                                           << red.height();
    }

    // The window picture: 540 x 280, dark markers under the marker controls, drawn buttons
    // under the real ones, light elsewhere.
    const QImage picture = form.Image1->Picture().toImage();
    ASSERT_EQ(picture.size(), QSize(540, 280));
    const auto at = [&](QPoint p) {
        return picture.pixel(p.x() * 540 / form.width(), p.y() * 280 / form.height());
    };
    for (const TImage* marker : {form.Image2, form.Image3})
        EXPECT_LT(qGray(at(marker->geometry().center())), 110);
    EXPECT_GT(qGray(at(QPoint(20, 20))), 200);
    EXPECT_GT(qGray(at(QPoint(250, 220))), 200);
    // The drawn captions lie under the real buttons and nowhere beside them.
    const auto darkPixels = [&](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(at(QPoint(x, y))) < 100;
        return n;
    };
    for (const QPushButton* button : {form.Button1, form.Button2})
        EXPECT_GT(darkPixels(button->geometry().adjusted(4, 4, -4, -4)), 40);
    EXPECT_EQ(darkPixels(form.Button1->geometry().translated(-100, 0)), 0);
    EXPECT_EQ(darkPixels(form.Button1->geometry().translated(0, -60)), 0);
}

}  // namespace
