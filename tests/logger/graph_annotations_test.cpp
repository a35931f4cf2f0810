// Cursor modes and the marks the user puts on a chart: placed at the shifted mouse
// position, counted across windows, removed by a double click.
#include <QLineEdit>
#include <QToolButton>

#include "GraphFixture.h"
#include "UAnnoEdit.h"

namespace {

// Checks how a mark gets onto a chart and off it again by calling the window's handlers directly,
// without real mouse events. A test picks a cursor mode with a tool button, ClickAt feeds in a
// mouse position, and the result is read back from the chart and from AnnotationIndex and
// CursorMode, which all graph windows share. DataAt turns the expected pixel into chart
// coordinates for comparison. Text marks would open a dialog, so AnswerText has to be called
// before the first click in text mode.
class AnnotationTest : public GraphFixture {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        chartOf = graph->PESGraph1;
        rect = chartOf->GraphRect();
        // The tests click at the centre and up to 15 pixels off it or the edges, so a tiny chart
        // would give meaningless results. A fatal failure in SetUp makes GoogleTest skip the test
        // body.
        ASSERT_GT(rect.width(), 100);
        ASSERT_GT(rect.height(), 100);
    }
    void TearDown() override
    {
        // The hook is static and captures this, so it must be cleared before the fixture goes
        // away, or a later dialog would call into a dead object.
        TfrmAnnoEdit::AnswerForTests = nullptr;
        GraphFixture::TearDown();
    }

    void AnswerText(int result, const QString& text)
    {
        TfrmAnnoEdit::AnswerForTests = [this, result, text](TfrmAnnoEdit& d) {
            // While the dialog is being answered, the global pointer must refer to it; the tests
            // check that it is null again afterwards.
            EXPECT_EQ(frmAnnoEdit, &d);
            ++dialogs;
            d.Edit1->setText(text);
            return result;
        };
    }

    // Clicks the chart with the mouse at p.
    void ClickAt(TfrmGraph* g, QPoint p)
    {
        // The click handler takes no position, so the position has to be stored on the chart
        // first.
        g->PESGraph1->SetLastMousePosition(p);
        g->PESGraph1Click();
    }

    QPointF DataAt(QPoint p) const
    {
        double x = 0, y = 0;
        chartOf->PixelToData(0, p.x(), p.y(), x, y);
        return {x, y};
    }

    PESGraph* chartOf = nullptr;
    // Measured once in SetUp and not updated if the chart is resized later.
    QRect rect;
    int dialogs = 0;
};

TEST_F(AnnotationTest, NormalModePlacesNothingAndDoesNotRedraw)
{
    EXPECT_EQ(CursorMode, -99);
    const int resets = chartOf->ResetCount();
    const int count = chartOf->GraphAnnotationCount();
    ClickAt(graph, rect.center());
    EXPECT_EQ(chartOf->ResetCount(), resets);
    EXPECT_EQ(chartOf->GraphAnnotationCount(), count);
    // With a fresh fixture the index stands at 3, so the first mark a test places gets 4.
    EXPECT_EQ(AnnotationIndex, 3);
}

TEST_F(AnnotationTest, CrossAndTextMarksLandAtTheirOffsetsWithTheNextIndexes)
{
    const QPoint mouse = rect.center();

    graph->ToolButton5Click();
    EXPECT_EQ(CursorMode, 2);
    EXPECT_EQ(chartOf->ArrowCursor(), 0);
    ClickAt(graph, mouse);
    ASSERT_EQ(AnnotationIndex, 4);
    // A cross lands 15 pixels right of and below the mouse. The conversion runs after the click,
    // so the near-exact comparison also relies on the new mark leaving the axis scales unchanged.
    const QPointF cross = DataAt(mouse + QPoint(15, 15));
    EXPECT_EQ(chartOf->GraphAnnotationType(4), chart::gaCross);
    EXPECT_DOUBLE_EQ(chartOf->GraphAnnotationX(4), cross.x());
    EXPECT_DOUBLE_EQ(chartOf->GraphAnnotationY(4), cross.y());
    EXPECT_TRUE(chartOf->GraphAnnotationText(4).isEmpty());
    EXPECT_EQ(chartOf->GraphAnnotationColor(4), PEargb(255, 0, 0, 0));

    graph->ToolButton9Click();
    EXPECT_EQ(CursorMode, 0);
    EXPECT_EQ(chartOf->ArrowCursor(), 2);
    AnswerText(TfrmAnnoEdit::mrOk, QStringLiteral("door open"));
    ClickAt(graph, mouse);
    ASSERT_EQ(AnnotationIndex, 5);
    // A text mark has its own smaller offset, 1 pixel right and 7 down.
    const QPointF text = DataAt(mouse + QPoint(1, 7));
    EXPECT_EQ(chartOf->GraphAnnotationType(5), chart::gaText);
    EXPECT_DOUBLE_EQ(chartOf->GraphAnnotationX(5), text.x());
    EXPECT_DOUBLE_EQ(chartOf->GraphAnnotationY(5), text.y());
    EXPECT_EQ(chartOf->GraphAnnotationText(5), QStringLiteral("door open"));
    EXPECT_EQ(chartOf->GraphAnnotationColor(5), PEargb(255, 0, 0, 0));

    // An empty text still takes an index; the mode lasts until changed.
    AnswerText(TfrmAnnoEdit::mrOk, QString());
    ClickAt(graph, mouse);
    EXPECT_EQ(AnnotationIndex, 6);
    EXPECT_EQ(chartOf->GraphAnnotationType(6), chart::gaText);
    EXPECT_TRUE(chartOf->GraphAnnotationText(6).isEmpty());
    EXPECT_EQ(frmAnnoEdit, nullptr);
}

TEST_F(AnnotationTest, CancelledTextPlacesNothingButRedraws)
{
    graph->ToolButton9Click();
    AnswerText(TfrmAnnoEdit::mrCancel, QStringLiteral("never"));
    const int resets = chartOf->ResetCount();
    const int count = chartOf->GraphAnnotationCount();
    ClickAt(graph, rect.center());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(AnnotationIndex, 3);
    EXPECT_EQ(chartOf->GraphAnnotationCount(), count);
    // A cancelled dialog still ends in a redraw, unlike a click in normal mode or outside the
    // graph, which leaves ResetCount alone.
    EXPECT_GT(chartOf->ResetCount(), resets);
    EXPECT_EQ(frmAnnoEdit, nullptr);
}

// The rectangle's edges count as inside; the test is made on the shifted position.
TEST_F(AnnotationTest, OnlyAShiftedPositionInsideTheGraphPlacesAMark)
{
    AnswerText(TfrmAnnoEdit::mrOk, QStringLiteral("t"));
    // QRect's right() and bottom() are the last pixels inside. For a cross, right - 15 shifts to
    // right and counts, while right - 14 shifts to right + 1 and does not; left - 15 starts
    // outside but lands on the corner. For a text, bottom - 7 shifts to bottom and bottom - 6
    // falls one pixel below.
    const struct {
        bool cross;
        QPoint mouse;
        bool placed;
    } cases[] = {
        {true, QPoint(rect.right() - 15, rect.center().y()), true},
        {true, QPoint(rect.right() - 14, rect.center().y()), false},
        {true, QPoint(rect.center().x(), rect.bottom() - 14), false},
        {true, QPoint(rect.left() - 15, rect.top() - 15), true},
        {false, QPoint(rect.right() - 1, rect.center().y()), true},
        {false, QPoint(rect.right(), rect.center().y()), false},
        {false, QPoint(rect.center().x(), rect.bottom() - 7), true},
        {false, QPoint(rect.center().x(), rect.bottom() - 6), false},
    };
    for (const auto& c : cases) {
        if (c.cross)
            graph->ToolButton5Click();
        else
            graph->ToolButton9Click();
        // Read afresh for each case, because marks placed by earlier cases have already moved the
        // index on.
        const int32_t before = AnnotationIndex;
        const int resets = chartOf->ResetCount();
        ClickAt(graph, c.mouse);
        EXPECT_EQ(AnnotationIndex, before + (c.placed ? 1 : 0)) << c.cross << " " << c.mouse.x() << "," << c.mouse.y();
        if (!c.placed) {
            EXPECT_EQ(chartOf->ResetCount(), resets);   // no redraw either
        }
    }
    // Of the four text cases, two land inside.
    EXPECT_EQ(dialogs, 2);   // the text dialog only opens for a position inside
}

TEST_F(AnnotationTest, IndexesRunOnAcrossWindowsAndANewWindowEndsTheMode)
{
    graph->ToolButton5Click();
    ClickAt(graph, rect.center());
    EXPECT_EQ(AnnotationIndex, 4);

    TfrmGraph* other = AddGraphWindow();   // showing it puts every window back to normal
    EXPECT_EQ(CursorMode, -99);
    ClickAt(graph, rect.center());
    EXPECT_EQ(AnnotationIndex, 4);

    other->ToolButton5Click();
    ClickAt(other, other->PESGraph1->GraphRect().center());
    // The second chart's first mark gets 5, not 4, because the numbering does not restart per
    // window.
    EXPECT_EQ(AnnotationIndex, 5);
    EXPECT_EQ(other->PESGraph1->GraphAnnotationType(5), chart::gaCross);
    // The mode is shared: a click on the first window's chart places a mark there too.
    ClickAt(graph, rect.center());
    EXPECT_EQ(AnnotationIndex, 6);
    EXPECT_EQ(chartOf->GraphAnnotationType(6), chart::gaCross);

    // Leaving the mode through the first window ends it for the other one too, so the next click
    // there places nothing.
    graph->ToolButton4Click();
    EXPECT_EQ(CursorMode, -99);
    EXPECT_EQ(chartOf->ArrowCursor(), 1);
    ClickAt(other, other->PESGraph1->GraphRect().center());
    EXPECT_EQ(AnnotationIndex, 6);
}

// Minimising and restoring a window hides and shows its contents again: that is no new
// window, so the chosen mode goes on, also after the window was maximised in between.
TEST_F(AnnotationTest, RestoringAMinimisedWindowKeepsTheMode)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(graph->parentWidget());
    ASSERT_NE(frame, nullptr);
    for (const bool cross : {true, false}) {
        if (cross)
            graph->ToolButton5Click();
        else
            graph->ToolButton9Click();
        const int chosen = CursorMode;
        // Without this check the comparison at the end of the loop could pass just because no mode
        // had been chosen.
        ASSERT_NE(chosen, -99);
        frame->showMinimized();
        // Lets the pending show, hide and resize events run, so that each state change takes
        // effect before the next.
        QApplication::processEvents();
        ASSERT_FALSE(graph->isVisible());
        frame->showMaximized();
        QApplication::processEvents();
        frame->showNormal();
        QApplication::processEvents();
        ASSERT_TRUE(graph->isVisible());
        EXPECT_EQ(CursorMode, chosen);
    }
    // The counterpart: a window that really is new must still reset the mode, so keeping it above
    // cannot come from the reset being gone altogether.
    AddGraphWindow();
    EXPECT_EQ(CursorMode, -99);
}

TEST_F(AnnotationTest, ADoubleClickRemovesAMarkASinglePressDoesNot)
{
    graph->ToolButton5Click();
    ClickAt(graph, rect.center());
    ASSERT_EQ(AnnotationIndex, 4);
    const double x = chartOf->GraphAnnotationX(4), y = chartOf->GraphAnnotationY(4);

    const int resets = chartOf->ResetCount();
    // The first argument tells a double click from a single press.
    graph->PESGraph1GraphAnnotHotSpot(false, 4);
    EXPECT_EQ(chartOf->GraphAnnotationType(4), chart::gaCross);
    EXPECT_EQ(chartOf->ResetCount(), resets);

    // Removing does not free the slot: the cross becomes a text mark with no text, which keeps its
    // index, position and colour. That is why the coordinates are saved beforehand.
    graph->PESGraph1GraphAnnotHotSpot(true, 4);
    EXPECT_EQ(chartOf->GraphAnnotationType(4), chart::gaText);
    EXPECT_TRUE(chartOf->GraphAnnotationText(4).isEmpty());
    EXPECT_EQ(chartOf->GraphAnnotationX(4), x);
    EXPECT_EQ(chartOf->GraphAnnotationY(4), y);
    EXPECT_EQ(chartOf->GraphAnnotationColor(4), PEargb(255, 0, 0, 0));
    EXPECT_GT(chartOf->ResetCount(), resets);

    // The next mark takes a fresh index.
    ClickAt(graph, rect.center());
    EXPECT_EQ(AnnotationIndex, 5);
}

TEST_F(AnnotationTest, AGraphHotSpotSetsTheHint)
{
    // The hint is expected without a double click, so false is passed.
    graph->PESGraph1GraphHotSpot(false, 0, 1.0, 2.0);
    EXPECT_EQ(chartOf->toolTip(), QStringLiteral("Double click to delete."));
}

}  // namespace
