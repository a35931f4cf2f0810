// The view options and marks driven by the mouse on the chart itself: a click in cross
// mode, a double click on the mark, a dragged zoom and Undo Zoom.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "GraphFixture.h"

namespace {

class GraphMouseTest : public GraphFixture {
protected:
    // The widget the chart takes its mouse from, and a point of the chart in its pixels.
    QWidget* Surface() const { return graph->PESGraph1->childAt(graph->PESGraph1->GraphRect().center()); }
    QPoint OnSurface(QPoint chartPixel) const { return Surface()->mapFrom(graph->PESGraph1, chartPixel); }
};

TEST_F(GraphMouseTest, AClickInCrossModeMarksTheChartAndADoubleClickRemovesTheMark)
{
    PESGraph* c = graph->PESGraph1;
    ASSERT_NE(Surface(), nullptr);
    const QPoint mouse = c->GraphRect().center() - QPoint(60, 40);

    graph->ToolButton5->setEnabled(true);
    graph->ToolButton5->click();
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, OnSurface(mouse));
    ASSERT_EQ(AnnotationIndex, 4);
    EXPECT_EQ(c->GraphAnnotationType(4), chart::gaCross);
    const QPoint mark = c->DataToPixel(0, c->GraphAnnotationX(4), c->GraphAnnotationY(4));
    EXPECT_LE((mark - (mouse + QPoint(15, 15))).manhattanLength(), 2);

    graph->ToolButton4->click();   // back to normal, so the clicks only hit the mark
    ASSERT_TRUE(c->AllowGraphAnnotHotSpots());
    ASSERT_EQ(c->GraphAnnotationAt(mark), 4);
    QTest::mouseDClick(Surface(), Qt::LeftButton, {}, OnSurface(mark));
    EXPECT_EQ(c->GraphAnnotationType(4), chart::gaText);
    EXPECT_TRUE(c->GraphAnnotationText(4).isEmpty());
    EXPECT_EQ(AnnotationIndex, 4);
}

TEST_F(GraphMouseTest, ADraggedZoomEnablesUndoZoomWhichTakesItBack)
{
    PESGraph* c = graph->PESGraph1;
    ASSERT_NE(Surface(), nullptr);
    const QRect r = c->GraphRect();
    double minBefore = 0, maxBefore = 0;
    c->DisplayedRangeX(minBefore, maxBefore);

    const QPoint from = r.center() - QPoint(r.width() / 4, r.height() / 4);
    const QPoint to = r.center() + QPoint(r.width() / 8, r.height() / 8);
    QTest::mousePress(Surface(), Qt::LeftButton, {}, OnSurface(from));
    QTest::mouseMove(Surface(), OnSurface(from + QPoint(10, 10)));
    QTest::mouseMove(Surface(), OnSurface(to));
    QTest::mouseRelease(Surface(), Qt::LeftButton, {}, OnSurface(to));

    ASSERT_TRUE(c->Zoomed());
    EXPECT_TRUE(graph->UndoZoom->isEnabled());
    // The whole chart must be drawn again at once, not only at the next unrelated repaint.
    QSignalSpy replots(Surface(), SIGNAL(afterReplot()));
    ASSERT_TRUE(replots.isValid());
    graph->UndoZoom->click();
    QCoreApplication::processEvents();
    EXPECT_GE(replots.count(), 1);
    EXPECT_FALSE(c->Zoomed());
    EXPECT_FALSE(graph->UndoZoom->isEnabled());
    double minAfter = 0, maxAfter = 0;
    c->DisplayedRangeX(minAfter, maxAfter);
    EXPECT_DOUBLE_EQ(minAfter, minBefore);
    EXPECT_DOUBLE_EQ(maxAfter, maxBefore);
}

TEST_F(GraphMouseTest, UndoZoomShowsTheWholeRecordingAtOnce)
{
    PESGraph* c = graph->PESGraph1;
    ASSERT_NE(Surface(), nullptr);
    const QRect r = c->GraphRect();
    const QPoint from = r.center() - QPoint(r.width() / 4, r.height() / 4);
    const QPoint to = r.center() + QPoint(r.width() / 8, r.height() / 8);
    QTest::mousePress(Surface(), Qt::LeftButton, {}, OnSurface(from));
    QTest::mouseMove(Surface(), OnSurface(from + QPoint(10, 10)));
    QTest::mouseMove(Surface(), OnSurface(to));
    QTest::mouseRelease(Surface(), Qt::LeftButton, {}, OnSurface(to));
    ASSERT_TRUE(c->Zoomed());
    const QImage zoomed = Surface()->grab().toImage();

    // What the user sees right after the click, before anything else repaints the chart.
    graph->UndoZoom->click();
    const QImage shown = Surface()->grab().toImage();
    c->Redraw();
    const QImage whole = Surface()->grab().toImage();
    EXPECT_FALSE(whole == zoomed);
    EXPECT_TRUE(shown == whole) << "the chart still shows the zoomed picture";
}

}  // namespace
