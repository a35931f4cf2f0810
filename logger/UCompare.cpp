#include "UCompare.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "UGraph.h"
#include "UMain.h"
#include "platform/Chart.h"

TfrmCompare* frmCompare = nullptr;

TfrmCompare::TfrmCompare(QWidget* owner) : QWidget(nullptr)
{
    setObjectName(QStringLiteral("frmCompare"));
    setWindowTitle(QStringLiteral("Data Compare"));

    // The chart takes its axis texts from its window: in the graph windows' font a chart
    // looks here as it did where it was saved.
    setFont(GraphFormFont());
    // A fixed place and size: the chart does not follow a resize of the window.
    PESGraph1 = new PESGraph(this);
    PESGraph1->setObjectName(QStringLiteral("PESGraph1"));
    PESGraph1->setGeometry(0, 8, 569, 401);

    auto* main = qobject_cast<TfrmMain*>(owner);
    if (main && main->MdiArea) {
        QMdiSubWindow* sub = main->MdiArea->addSubWindow(this);
        // The main window closes without asking this one: it only ever minimises.
        sub->setProperty("MinimizeOnClose", true);
        sub->resize(573, 444);
        sub->show();
        main->MdiArea->setActiveSubWindow(sub);
    } else {
        setParent(owner, Qt::Window);
        resize(569, 417);
        show();
    }
}

TfrmCompare::~TfrmCompare()
{
    if (CompareWindow == this)
        CompareWindow = nullptr;
}

QWidget* TfrmCompare::Frame() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void TfrmCompare::closeEvent(QCloseEvent* e)
{
    e->ignore();
    if (QWidget* frame = Frame())
        frame->showMinimized();
    else
        showMinimized();
}
