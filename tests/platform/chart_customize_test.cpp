// The chart's own customisation dialog: line and grid styles chosen there reach the chart
// only when the dialog is accepted, and the dialog result says which it was.
#include "platform/Chart.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the dialog, lets `edit` change its controls, then accepts or cancels it.
void RunCustomize(PESGraph& chart, const std::function<void(QDialog&)>& edit, bool accept)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        edit(*dlg);
        if (accept)
            dlg->accept();
        else
            dlg->reject();
    });
    chart.PEactions(chart::sgCustomize);
    EXPECT_TRUE(seen);
}

TEST(ChartCustomize, LineAndGridStylesAreTakenOnlyWhenAccepted)
{
    PESGraph chart;
    chart.SetSubsets(2);
    chart.SetSubsetLineTypes(0, 9);
    chart.SetSubsetLineTypes(1, 9);
    chart.SetGridStyle(2);
    int events = 0;
    chart.OnCustomizeDlg = [&] { ++events; };

    auto choose = [](QDialog& dlg) {
        dlg.findChild<QComboBox*>(QStringLiteral("lineStyle0"))->setCurrentIndex(1);   // dash
        dlg.findChild<QComboBox*>(QStringLiteral("gridStyle"))->setCurrentIndex(0);    // solid
    };
    RunCustomize(chart, choose, false);
    EXPECT_EQ(chart.DialogResult(), 0);
    EXPECT_EQ(chart.SubsetLineTypes(0), 9);
    EXPECT_EQ(chart.State().gridStyle, 2);

    RunCustomize(chart, [](QDialog& dlg) {
        // The dialog shows what the chart holds: type 9 draws solid, the grid dotted.
        EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("lineStyle0"))->currentIndex(), 0);
        EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("gridStyle"))->currentIndex(), 2);
    }, false);

    RunCustomize(chart, choose, true);
    EXPECT_EQ(chart.DialogResult(), 1);
    EXPECT_EQ(chart.SubsetLineTypes(0), 1);
    EXPECT_EQ(chart.SubsetLineTypes(1), 9);   // left as it showed: its own code stays
    EXPECT_EQ(chart.State().gridStyle, 0);
    EXPECT_EQ(events, 3);
}

// The swatches beside the subset names show each colour as the chart draws it, not paled.
TEST(ChartCustomize, ColourSwatchesShowTheSubsetColoursAsTheyAre)
{
    PESGraph chart;
    const uint32_t colours[] = {PEargb(255, 255, 0, 0), PEargb(255, 0, 0, 255), PEargb(255, 30, 140, 60)};
    chart.SetSubsets(3);
    for (int sub = 0; sub < 3; ++sub)
        chart.SetSubsetColors(sub, colours[sub]);
    RunCustomize(chart, [&](QDialog& dlg) {
        for (int sub = 0; sub < 3; ++sub) {
            auto* swatch = dlg.findChild<QPushButton*>(QStringLiteral("color%1").arg(sub));
            ASSERT_NE(swatch, nullptr) << sub;
            const QImage shown = swatch->grab().toImage();
            const QColor expected = QColor::fromRgba(colours[sub]);
            // The middle of the swatch, away from its border.
            for (QPoint at : {shown.rect().center(), shown.rect().center() + QPoint(-shown.width() / 4, -shown.height() / 4)})
                EXPECT_EQ(shown.pixelColor(at).rgb(), expected.rgb())
                    << "subset " << sub << ": " << shown.pixelColor(at).name().toStdString() << " shown for "
                    << expected.name().toStdString();
        }
    }, false);
}

}  // namespace
