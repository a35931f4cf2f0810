// The print command (the chart, or the point list as text lines) and the printer set-up.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

#include "TextPrintout.h"
#include "UGraph.h"
#include "UMain.h"
#include "UPrintOption.h"
#include "platform/Chart.h"
#include "platform/Printer.h"
#include "platform/StringGrid.h"

// The active child wins when it holds a chart. Otherwise the stacking list is walked from its
// first entry, the rearmost window, so of two charts the one further back is returned. Null means
// that no child holds a chart.
TfrmGraph* TfrmMain::PrintTarget() const
{
    if (QMdiSubWindow* active = MdiArea->activeSubWindow())
        if (auto* graph = qobject_cast<TfrmGraph*>(active->widget()))
            return graph;
    // The MDI children counted from the front window backwards, searched from the back.
    for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::StackingOrder))
        if (auto* graph = qobject_cast<TfrmGraph*>(sub->widget()))
            return graph;
    return nullptr;
}

void TfrmMain::btnPrintClick()
{
    // The target is fixed before the chooser opens, so both kinds of output come from the same
    // window.
    TfrmGraph* target = PrintTarget();
    if (!target)
        return;
    target->PESGraph1->SetPrintStyleControl(chart::sgPrintDefaultMono);

    int result = TfrmPrintOption::mrCancel;
    {
        std::unique_ptr<TfrmPrintOption> chooser(new TfrmPrintOption(nullptr));
        // The pointer is valid only inside this block: the chooser's destructor resets it.
        frmPrintOption = chooser.get();
        result = chooser->ShowModal();
    }

    // mrCancel matches neither branch, so nothing is printed.
    if (result == TfrmPrintOption::mrPrintGraph) {
        target->PESGraph1->PEactions(chart::sgPrintDialog);
    } else if (result == TfrmPrintOption::mrPrintText) {
        if (!platform::ExecutePrintDialog(this))
            return;
        const TStringGrid* grid = target->Grid3;
        QList<QStringList> rows;
        rows.reserve(grid->RowCount());
        // Row 0 is copied too: a grid of 5 rows and 3 columns gives 5 lists of 3 strings.
        for (int r = 0; r < grid->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->ColCount(); ++c)
                cells.append(grid->Cells(c, r));
            rows.append(cells);
        }
        PrintTextRows(platform::PrinterCanvas(), rows);
    }
}

void TfrmMain::PrinterSetup1Click()
{
    platform::ExecutePrinterSetupDialog(this);
}
