// The mouse modes of the graph windows and the marks the user puts on a chart: text and
// cross annotations, removed again by a double click.
#include <QLineEdit>
#include <memory>

#include "UAnnoEdit.h"
#include "UGraph.h"
#include "platform/Chart.h"

namespace {

constexpr int32_t kNormalMode = -99;
constexpr int32_t kTextMode = 0;
constexpr int32_t kCrossMode = 2;

// The chart's mouse cursors: 1 arrow, 2 text beam. The program carries no cursor picture
// of its own for the cross mode, so the chart gets 0 there (its default for "none").
constexpr int kArrowCursor = 1;
constexpr int kTextCursor = 2;
constexpr int kNoCursorResource = 0;

const uint32_t kBlack = PEargb(255, 0, 0, 0);

}  // namespace

void TfrmGraph::FormShow()
{
    PESGraph1->SetArrowCursor(kArrowCursor);
    CursorMode = kNormalMode;
}

void TfrmGraph::ToolButton4Click()
{
    PESGraph1->SetArrowCursor(kArrowCursor);
    CursorMode = kNormalMode;
}

void TfrmGraph::ToolButton5Click()
{
    PESGraph1->SetArrowCursor(kNoCursorResource);
    CursorMode = kCrossMode;
}

void TfrmGraph::ToolButton9Click()
{
    PESGraph1->SetArrowCursor(kTextCursor);
    CursorMode = kTextMode;
}

void TfrmGraph::PESGraph1Click()
{
    if (CursorMode == kNormalMode)
        return;
    // Where the mark lands relative to the mouse's hot spot.
    const bool text = CursorMode == kTextMode;
    const int dx = text ? 1 : 15;
    const int dy = text ? 7 : 15;
    double x = 0.0, y = 0.0;
    if (!MousePositionInData(x, y, dx, dy))
        return;

    PESGraph* g = PESGraph1;
    if (text) {
        std::unique_ptr<TfrmAnnoEdit> dialog(new TfrmAnnoEdit(nullptr));
        frmAnnoEdit = dialog.get();
        if (dialog->ShowModal() == TfrmAnnoEdit::mrOk) {
            const int32_t index = ++AnnotationIndex;
            g->SetGraphAnnotationType(index, chart::gaText);
            g->SetGraphAnnotationX(index, x);
            g->SetGraphAnnotationY(index, y);
            g->SetGraphAnnotationText(index, dialog->Edit1->text());
            g->SetGraphAnnotationColor(index, kBlack);
        }
    } else {
        const int32_t index = ++AnnotationIndex;
        g->SetGraphAnnotationType(index, chart::gaCross);
        g->SetGraphAnnotationX(index, x);
        g->SetGraphAnnotationY(index, y);
        g->SetGraphAnnotationColor(index, kBlack);
        g->SetGraphAnnotationText(index, QString());
    }
    g->Redraw();
}

void TfrmGraph::PESGraph1GraphAnnotHotSpot(bool dblClick, int nIndex)
{
    if (!dblClick)
        return;
    // A removed mark keeps its place and colour; as an empty text it no longer shows.
    PESGraph1->SetGraphAnnotationType(nIndex, chart::gaText);
    PESGraph1->SetGraphAnnotationText(nIndex, QString());
    PESGraph1->Redraw();
}

void TfrmGraph::PESGraph1GraphHotSpot(bool, int, double, double)
{
    PESGraph1->setToolTip(QStringLiteral("Double click to delete."));
}
