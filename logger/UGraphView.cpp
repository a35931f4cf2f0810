// How a graph window shows its chart: the statistics strips, zoom, the chart's own
// customisation dialog, the Y ranges, one or two Y axes, automatic scaling, the point list
// and the statistics tab.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>
#include <stdexcept>

#include "UGraph.h"
#include "UMain.h"
#include "USetupScale.h"
#include "core/ScaleLimits.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"

namespace {

// Hidden or shown strips move the chart inside pnlGraph; lay it out now so the chart's
// corner is where it will be drawn.
void LayOutNow(QWidget* panel)
{
    if (QLayout* l = panel->layout())
        l->activate();
}

}  // namespace

void TfrmGraph::ToolButton1Click()
{
    pnlGraphStatistic->setVisible(ToolButton1->isChecked());
    LayOutNow(pnlGraph);
    Panel12->move(PESGraph1->pos());
}

void TfrmGraph::ToolButton2Click()
{
    pnlStatistic->setVisible(ToolButton2->isChecked());
}

void TfrmGraph::PESGraph1ZoomIn()
{
    UndoZoom->setEnabled(true);
}

void TfrmGraph::UndoZoomClick()
{
    PESGraph1->PEactions(chart::sgUndoZoom);
    PESGraph1->SetPEnarg1(0);
    PESGraph1->SetPEnarg2(0);
    PESGraph1->PEactions(chart::sgResetImage);
    // The reset alone leaves the zoomed picture on the screen until something else repaints
    // it, while the button is already disabled: the user would see nothing happen.
    PESGraph1->PEactions(chart::sgInvalidateImage);
    UndoZoom->setEnabled(false);
}

void TfrmGraph::Button1Click()
{
    PESGraph* g = PESGraph1;
    const double minX = g->ManualMinX();
    const double maxX = g->ManualMaxX();

    g->PEactions(chart::sgCustomize);

    // The dialog may have changed the X scale; the range in force before it comes back, manual.
    g->SetManualScaleControlX(chart::sgManualMinAndMax);
    g->SetManualMinX(minX);
    g->SetManualMaxX(maxX);

    const float minY = float(g->ManualMinY());
    const float maxY = float(g->ManualMaxY());
    if (AutoScale == 0) {
        g->SetManualScaleControlY(chart::sgManualMinAndMax);
        g->SetManualMinY(double(minY));
        g->SetManualMaxY(double(maxY));
    }
    g->SetWorkingAxis(0);
    g->PEactions(chart::sgUndoZoom);
    UndoZoom->setEnabled(false);
    g->Redraw();
}

void TfrmGraph::PESGraph1CustomizeDlg()
{
    // Raised from inside the chart's dialog: a failure is shown here and the caller goes on.
    platform::CallGuarded([this] {
        if (PESGraph1->DialogResult() == 0)
            return;
        const QString folder = TfrmMain::TemplateGraphFolder();
        if (!QDir(folder).exists() && !QDir().mkdir(folder))
            throw std::runtime_error(
                (QStringLiteral("Cannot create ") + folder + QStringLiteral(" directory.")).toStdString());
        frmMain->SaveGraphFile(PESGraph1, TfrmMain::TemplateGraphFile());
        PESGraph1->Redraw();
    });
}

void TfrmGraph::Button2Click()
{
    platform::CallGuarded([this] {
        PESGraph* g = PESGraph1;
        g->SetWorkingAxis(0);
        const int32_t t1Min = scale::TruncateLimit(g->ManualMinY());
        const int32_t t1Max = scale::TruncateLimit(g->ManualMaxY());
        g->SetWorkingAxis(1);
        const int32_t t2Min = scale::TruncateLimit(g->ManualMinY());
        const int32_t t2Max = scale::TruncateLimit(g->ManualMaxY());

        // Freed however the dialog ends, also when saving the template fails.
        std::unique_ptr<TfrmSetupScale> dialog(new TfrmSetupScale(nullptr));
        frmSetupScale = dialog.get();
        dialog->edtT1Min->setText(QString::number(t1Min));
        dialog->edtT1Max->setText(QString::number(t1Max));
        dialog->edtT2Min->setText(QString::number(t2Min));
        dialog->edtT2Max->setText(QString::number(t2Max));

        if (dialog->ShowModal() != TfrmSetupScale::mrOk)
            return;
        const scale::LimitsResult r = scale::ConvertLimits(
            {dialog->edtT1Min->text(), dialog->edtT1Max->text(), dialog->edtT2Min->text(), dialog->edtT2Max->text()});
        if (!r.limits) {
            platform::ShowMessage(r.message);
            return;
        }
        AutoScale = 0;
        g->SetManualScaleControlY(chart::sgManualMinAndMax);
        g->SetWorkingAxis(0);
        g->SetManualScaleControlY(chart::sgManualMinAndMax);
        g->SetManualMinY(r.limits->t1Min);
        g->SetManualMaxY(r.limits->t1Max);
        g->SetWorkingAxis(1);
        g->SetManualScaleControlY(chart::sgManualMinAndMax);
        g->SetManualMinY(r.limits->t2Min);
        g->SetManualMaxY(r.limits->t2Max);
        g->SetWorkingAxis(0);
        g->Redraw();
        // The template folder is not created here: a missing one is the file's error.
        if (dialog->chkSave->isChecked())
            frmMain->SaveGraphFile(g, TfrmMain::TemplateGraphFile());
    });
}

void TfrmGraph::chkSplitClick()
{
    PESGraph* g = PESGraph1;
    if (chkSplit->isChecked()) {
        g->SetMultiAxesSubsets(0, 1);
        g->SetMultiAxesSubsets(1, 1);
        g->SetMultiAxesProportions(0, 0.25);
        g->SetMultiAxesProportions(1, 0.25);
        g->SetArrowCursor(1);
        CursorMode = -99;
    } else {
        g->SetMultiAxesSubsets(-1, 0);
        g->SetMultiAxesProportions(0, 1.0);
        ToolButton5->setEnabled(true);
        ToolButton9->setEnabled(true);
    }
    g->Redraw();
    g->PEactions(chart::sgReinitAndReset);
}

void TfrmGraph::BitBtn1Click()
{
    AutoScale = 1;
    for (int axis : {0, 1, 0}) {
        PESGraph1->SetWorkingAxis(axis);
        PESGraph1->SetManualScaleControlY(chart::sgAutoScale);
    }
    PESGraph1->Redraw();
}

void TfrmGraph::chkTextListClick()
{
    const bool on = chkTextList->isChecked();
    if (this == LoggerGraph) {
        pnlDataList->setVisible(on);
        return;
    }
    // A single data file has no data-set list: its left panel is the point list alone.
    Grid3->setVisible(on);
    Grid2->setVisible(false);
    StaticText1->setVisible(false);
    Splitter3->setVisible(false);
    pnlDataSets->setVisible(on);
    pnlDataList->setVisible(on);
}

void TfrmGraph::TabControl1Change()
{
    UpdateStatistics();
    UpdateCursorStatistics();
}
