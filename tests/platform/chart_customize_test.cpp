// The chart's own customisation dialog: line and grid styles chosen there reach the chart
// only when the dialog is accepted, and the dialog result says which it was.
#include "platform/Chart.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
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

}  // namespace
