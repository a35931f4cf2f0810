// The "Setup" window: its markers, what they draw over the window picture, and the artwork.
#include "Unit1.h"
#include "TImage.h"
#include "LauncherArtwork.h"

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

    // The window picture: as large as the client area, dark markers under the marker controls,
    // drawn buttons under the real ones, light elsewhere.
    const QImage picture = form.Image1->Picture().toImage();
    ASSERT_EQ(form.Image1->Picture().deviceIndependentSize().toSize(), form.size());
    const auto at = [&](QPoint p) {
        return picture.pixel(p.x() * picture.width() / form.width(), p.y() * picture.height() / form.height());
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

// On a screen of twice the density the pictures have twice the pixels, painted rather than
// scaled up: the tick stays pure red on pure white, and the window picture shows the same
// things in the same places.
TEST(LauncherForm, ArtworkIsPaintedAtTheScreensDensity)
{
    const QPixmap tick = launcherart::TickPicture(2.0);
    EXPECT_EQ(tick.size(), QSize(64, 64));
    EXPECT_EQ(tick.deviceIndependentSize().toSize(), QSize(32, 32));
    const QImage sharp = tick.toImage();
    const QImage plain = launcherart::TickPicture(1.0).toImage();
    int red = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb c = sharp.pixel(x, y);
            ASSERT_TRUE(IsRed(c) || c == qRgb(255, 255, 255)) << x << "," << y;
            red += IsRed(c);
            // Where the 1x tick is solid red all round, the 2x one is too.
            const int px = x / 2, py = y / 2;
            if (px > 0 && py > 0 && px < 31 && py < 31 && IsRed(plain.pixel(px, py)) && IsRed(plain.pixel(px - 1, py)) &&
                IsRed(plain.pixel(px + 1, py)) && IsRed(plain.pixel(px, py - 1)) && IsRed(plain.pixel(px, py + 1))) {
                EXPECT_TRUE(IsRed(c)) << x << "," << y;
            }
        }
    EXPECT_GT(red, 4 * 60);

    const QSize area(537, 278);
    const QImage one = launcherart::WindowPicture(area, 1.0).toImage();
    const QImage two = launcherart::WindowPicture(area, 2.0).toImage();
    ASSERT_EQ(two.size(), area * 2);
    // The markers' middles, the page, a drawn button's face and a row's letters.
    for (QPoint p : {QPoint(72, 67), QPoint(73, 123), QPoint(20, 20), QPoint(250, 220), QPoint(320, 230)})
        EXPECT_LE(std::abs(qGray(one.pixel(p)) - qGray(two.pixel(p * 2))), 24) << p.x() << "," << p.y();
    // Finer: at 2x the letters' outlines have edges a pixel apart that 1x blends into one.
    int sharpEdges = 0;
    for (int x = 200; x < 800; ++x)
        sharpEdges += std::abs(qGray(two.pixel(x, 2 * 67)) - qGray(two.pixel(x + 1, 2 * 67))) > 120;
    EXPECT_GT(sharpEdges, 20);
}

}  // namespace
