// The compare command: a graph file chosen in "Select Files To Compare" opens in the one
// "Data Compare" window.
#include "UMain.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <memory>

#include "UCompare.h"
#include "USelectFile.h"

void TfrmMain::DataCompare1Click()
{
    // The chooser goes whatever happens, also when the load below fails.
    std::unique_ptr<TfrmSelectFile> chooser(new TfrmSelectFile(nullptr));
    frmSelectFile = chooser.get();
    if (chooser->ShowModal() != TfrmSelectFile::mrOk)
        return;

    const QString path = chooser->Edit1->text();
    if (!CompareWindow)
        CompareWindow = new TfrmCompare(this);
    // A failed load leaves the chart as it was; the error reaches the error box.
    LoadGraphFile(CompareWindow->PESGraph1, path);
    if (QWidget* frame = CompareWindow->Frame())
        frame->showNormal();
    else
        CompareWindow->showNormal();
}
