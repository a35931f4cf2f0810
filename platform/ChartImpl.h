// Inside of the chart widget, shared by the Chart*.cpp files. Only these include QCustomPlot.
#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QRubberBand>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "platform/Chart.h"

class AnnotationOverlay;

struct PESGraph::Impl {
    explicit Impl(PESGraph* owner);

    PESGraph* q;
    chart::ChartState s;
    QCustomPlot* plot = nullptr;
    QCPLayer* annotationLayer = nullptr;
    AnnotationOverlay* overlay = nullptr;
    QCPTextElement* title = nullptr;
    std::vector<QCPGraph*> graphs;
    // Per subset: every cell as the plot takes it, and for a subset of millions of cells a
    // coarse copy (the first, lowest, highest and last cell of each run of a few dozen, the
    // gaps kept) that draws the same picture wherever a pixel spans many runs. A picture of a
    // whole long recording then draws in milliseconds instead of walking every cell.
    std::vector<QSharedPointer<QCPGraphDataContainer>> fullCells, coarseCells;
    // Gives each graph the coarse copy or every cell, by the cells in view against the pixels.
    void ChooseDetail(double pixels);
    std::vector<QCPAxis*> yAxes;   // axis k of the state: left for 0, right for the others

    bool dataDirty = true;
    // Span of each subset's drawn cells (null values left out), found when the data are rebuilt.
    struct Extent {
        double xMin, xMax, yMin, yMax;
    };
    std::vector<Extent> extents;
    bool stateImported = false;    // the plot is not yet built from an imported state
    bool fullReplotPending = true;
    bool replotScheduled = false;
    int fullReplots = 0;            // every full replot of the plot, whoever asked for it
    std::uint64_t dataGeneration = 0;
    QByteArray builtKey;            // what Rebuild last put into the plot, cells aside
    QByteArray drawnKey;            // what the last full replot drew
    bool zoomed = false;
    QPoint lastMouse;

    // Zoom by dragging a rectangle over the graph area.
    QRubberBand* band = nullptr;
    QPoint bandOrigin;
    bool banding = false;
    bool pressMoved = false;
    QPoint pressPos;
    bool overLine = false;   // the pointer shows that a cursor line can be grabbed

    // Value of a cell: key on the X axis (seconds since 1970 in date-time mode).
    double KeyOf(double x) const;
    double XOfKey(double key) const;
    QCPAxis* AxisFor(int axis) const;   // never null: falls back to the left axis

    void Rebuild();           // the plot from the state (sgResetImage)
    void EnsurePlottables();  // the Y axes and a graph per subset on its axis, unstyled
    // pace: see PESGraph::PrepareCells. A call from the events it lets through returns at once.
    void RebuildData(const chart::Pace& pace = {});
    bool rebuildingData = false;
    void ApplyRanges();       // manual or automatic scales, unless zoomed
    int FitXTickCount() const;  // X ticks whose texts do not run into each other
    void Invalidate();        // repaint (sgInvalidateImage)
    // Paints the plot at another size (a page, a picture); the screen keeps its own layout.
    void PaintAt(QCPPainter* painter, int width, int height);
    void ScheduleReplot();    // a full replot at the next turn of the event loop, unless one comes first
    QByteArray BuiltKey();    // the state without its cells and cursor lines
    QByteArray DrawnKey() const;
    void EnsureAxes(size_t count);
    chart::AxisScale& WorkingScale();

    // Mouse
    void MousePress(QMouseEvent* e, bool dbl);
    void MouseMove(QMouseEvent* e);
    void MouseRelease(QMouseEvent* e);

    // Dialogs (ChartDialogs.cpp)
    void RunCustomizeDialog();
    void RunPrintDialog();
};

// Draws the vertical line annotations and the graph annotations on a buffered layer of its own,
// so that moving a cursor line repaints only this layer.
class AnnotationOverlay : public QCPLayerable {
public:
    AnnotationOverlay(QCustomPlot* plot, PESGraph::Impl* d);
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;
    QRect clipRect() const override;

    // Geometry the hit tests share with the drawing.
    QRectF GraphAnnotationBox(const chart::GraphAnnotation& g, const QFontMetrics& fm) const;
    QFont LineFont() const;
    QFont AnnotationFont() const;

private:
    void DrawGraphAnnotation(QPainter* painter, const chart::GraphAnnotation& g) const;
    // A chart of many graph annotations draws them into a picture of their own, a slice at a
    // time between events (shaping a hundred thousand texts takes seconds); the layer shows
    // the picture as far as it is drawn.
    void DrawMarksCached(QCPPainter* painter, const QRect& area);
    void DrawMarksSlice();
    QByteArray MarksKey(const QRect& area, qreal ratio) const;

    PESGraph::Impl* d;
    QImage marks_;
    QRect marksArea_;
    QByteArray marksKey_;
    size_t marksDrawn_ = 0;
    QTimer marksTimer_;
};
