// The chart's picture and mouse: QCustomPlot draws the subsets, the annotation overlay draws
// the cursor lines and marks on a buffered layer of its own, and the mouse handling turns
// presses into hot spots, drags into zooms and reports moves and releases to the form.
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <new>
#include <cmath>
#include <limits>

#include "core/ChartLineStyle.h"
#include "core/Conversions.h"
#include "core/Statistics.h"
#include "platform/ChartImpl.h"

namespace {

constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 as TDateTime
// A cursor line is one pixel wide; a user reaches it within a finger's breadth. The zone is in
// logical pixels, so it grows with the screen's scale.
constexpr int kLineHitPixels = 6;
constexpr int kPointHitPixels = 5;

QColor ToColor(uint32_t argb) { return QColor::fromRgba(argb); }

// Tick texts in the same locale forms as the point list and the statistics beside the chart.
// As many ticks as their texts have room for side by side, counted whenever ticks are made
// (a replot, a grab or a print at another size).
class LocaleDateTimeTicker : public QCPAxisTickerDateTime {
public:
    explicit LocaleDateTimeTicker(std::function<int()> fit) : m_fit(std::move(fit)) {}

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override
    {
        if (m_fit)
            setTickCount(m_fit());
        QCPAxisTickerDateTime::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
    }

protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        const TDateTime t = tick / 86400.0 + kUnixEpochDays;
        return conv::TimeToStr(t) + QLatin1Char('\n') + conv::DateToStr(t);
    }

private:
    std::function<int()> m_fit;
};

}  // namespace

// ---- construction ----

PESGraph::Impl::Impl(PESGraph* owner) : q(owner)
{
    // One X for every subset until some subset's X differs.
    s.ShareX();
    plot = new QCustomPlot(owner);
    plot->setMouseTracking(true);
    plot->setNoAntialiasingOnDrag(true);
    plot->setPlottingHint(QCP::phFastPolylines, true);
    plot->setAntialiasedElements(QCP::aeNone);
    plot->setNotAntialiasedElements(QCP::aePlottables);

    // Layout: the title row (only while there is a title), the graph, the legend below it.
    title = new QCPTextElement(plot, QString(), QFont(QStringLiteral("Sans"), 10, QFont::Bold));

    plot->addLayer(QStringLiteral("annotations"), plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    annotationLayer = plot->layer(QStringLiteral("annotations"));
    annotationLayer->setMode(QCPLayer::lmBuffered);
    overlay = new AnnotationOverlay(plot, this);

    yAxes.push_back(plot->yAxis);
    plot->legend->setVisible(true);
    plot->legend->setFont(QFont(QStringLiteral("Sans"), 8));
    plot->legend->setBorderPen(Qt::NoPen);
    plot->legend->setFillOrder(QCPLegend::foColumnsFirst);
    plot->axisRect()->insetLayout()->take(plot->legend);
    plot->plotLayout()->addElement(1, 0, plot->legend);
    plot->plotLayout()->setRowStretchFactor(1, 0.001);

    band = new QRubberBand(QRubberBand::Rectangle, plot);
    band->hide();

    // Whoever asks for it (a reset, a resize, a zoom), a full replot draws what the plot holds.
    QObject::connect(plot, &QCustomPlot::beforeReplot, plot, [this] {
        ChooseDetail(plot->width() * plot->devicePixelRatioF());
    });
    QObject::connect(plot, &QCustomPlot::afterReplot, plot, [this] {
        ++fullReplots;
        drawnKey = DrawnKey();
    });
}

// The date and time texts under each tick are wide: at most the five a wide chart shows, and
// fewer where they would run into each other (a narrow chart, a large screen scale, a long
// date form). The ticker may round its step down to a readable one and so give up to half as
// many ticks again: the count allows for that.
int PESGraph::Impl::FitXTickCount() const
{
    const QFontMetrics fm(plot->xAxis->tickLabelFont());
    const TDateTime t = plot->xAxis->range().center() / 86400.0 + kUnixEpochDays;
    const int label = std::max(fm.horizontalAdvance(conv::TimeToStr(t)), fm.horizontalAdvance(conv::DateToStr(t)));
    const QMargins m = plot->axisRect()->margins();
    const int room = plot->viewport().width() - m.left() - m.right();
    const int fits = room / (label + fm.horizontalAdvance(QLatin1Char('M')));
    return std::clamp(fits * 2 / 3, 1, 5);
}

PESGraph::PESGraph(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->plot);
    d->plot->installEventFilter(this);
    // The state the widget starts with: one subset of four points, as a fresh chart has.
    d->s.subsetColors = {PEargb(255, 0, 0, 255)};
    d->Rebuild();
}

double PESGraph::Impl::KeyOf(double x) const
{
    return s.dateTimeMode == 1 ? (x - kUnixEpochDays) * 86400.0 : x;
}

double PESGraph::Impl::XOfKey(double key) const
{
    return s.dateTimeMode == 1 ? key / 86400.0 + kUnixEpochDays : key;
}

QCPAxis* PESGraph::Impl::AxisFor(int axis) const
{
    if (axis >= 0 && size_t(axis) < yAxes.size())
        return yAxes[size_t(axis)];
    return plot->yAxis;
}

// ---- rebuilding from the state ----

void PESGraph::Impl::EnsurePlottables()
{
    const int axisCount = s.AxisCount();
    EnsureAxes(size_t(axisCount));

    // Y axes: axis 0 on the left, the others on the right.
    QCPAxisRect* rect = plot->axisRect();
    while (int(yAxes.size()) < axisCount) {
        QCPAxis* a = yAxes.size() == 1 ? plot->yAxis2 : rect->addAxis(QCPAxis::atRight);
        yAxes.push_back(a);
    }

    // A graph per subset, against its axis.
    while (int(graphs.size()) > s.subsets) {
        plot->removeGraph(graphs.back());
        graphs.pop_back();
    }
    for (int sub = 0; sub < s.subsets; ++sub) {
        QCPAxis* valueAxis = AxisFor(s.AxisOfSubset(sub));
        if (sub < int(graphs.size()) && graphs[size_t(sub)]->valueAxis() == valueAxis)
            continue;
        QCPGraph* g = plot->addGraph(plot->xAxis, valueAxis);
        g->setAdaptiveSampling(true);
        g->setAntialiased(false);
        if (sub < int(graphs.size())) {
            // Moved to another axis: the cells it holds go with it, shared, not built again.
            QCPGraph* old = graphs[size_t(sub)];
            g->setData(old->data());
            g->setScatterStyle(old->scatterStyle());
            plot->removeGraph(old);
            graphs[size_t(sub)] = g;
        } else {
            graphs.push_back(g);
            dataDirty = true;
        }
    }
}

void PESGraph::Impl::Rebuild()
{
    EnsurePlottables();
    const int axisCount = s.AxisCount();
    for (size_t k = 0; k < yAxes.size(); ++k) {
        QCPAxis* a = yAxes[k];
        const bool used = int(k) < axisCount;
        a->setVisible(used);
        a->setTickLabels(used);
        if (!used)
            continue;
        a->setLabel(s.yAxes[k].label);
        // An axis that carries a single subset takes that subset's colour.
        int only = -1, count = 0;
        for (int sub = 0; sub < s.subsets; ++sub)
            if (s.AxisOfSubset(sub) == int(k)) {
                only = sub;
                ++count;
            }
        const QColor c = count == 1 && only < int(s.subsetColors.size()) ? ToColor(s.subsetColors[size_t(only)])
                                                                          : QColor(Qt::black);
        a->setTickLabelColor(c);
        a->setLabelColor(c);
        a->setBasePen(QPen(c, 1));
        a->setTickPen(QPen(c, 1));
        a->setSubTickPen(QPen(c, 1));
    }

    // Subsets.
    for (int sub = 0; sub < s.subsets; ++sub) {
        QCPGraph* g = graphs[size_t(sub)];
        const uint32_t argb = sub < int(s.subsetColors.size()) ? s.subsetColors[size_t(sub)] : PEargb(255, 0, 0, 0);
        const int lineType = sub < int(s.subsetLineTypes.size()) ? s.subsetLineTypes[size_t(sub)] : 0;
        const Qt::PenStyle lineStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
        g->setPen(QPen(ToColor(argb), 1, lineStyles[chart::LineStyleIndex(lineType)]));
        g->setName(sub < int(s.subsetLabels.size()) ? s.subsetLabels[size_t(sub)] : QString());
    }
    plot->legend->setVisible(s.subsets > 0 && !s.subsetLabels.empty());

    // X axis.
    if (s.dateTimeMode == 1) {
        if (!plot->xAxis->ticker().dynamicCast<LocaleDateTimeTicker>()) {
            auto ticker = QSharedPointer<LocaleDateTimeTicker>::create([this] { return FitXTickCount(); });
            ticker->setDateTimeSpec(Qt::UTC);
            plot->xAxis->setTicker(ticker);
        }
    } else if (plot->xAxis->ticker().dynamicCast<LocaleDateTimeTicker>()) {
        plot->xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    plot->xAxis->setLabel(s.xAxisLabel);

    // Grid.
    const Qt::PenStyle gridStyle = s.gridStyle == 2 ? Qt::DotLine : s.gridStyle == 1 ? Qt::DashLine : Qt::SolidLine;
    for (QCPAxis* a : {plot->xAxis, plot->yAxis})
        a->grid()->setPen(QPen(QColor(160, 160, 160), 1, gridStyle));

    // Titles.
    QString titleText = s.mainTitle.trimmed();
    if (!s.subTitle.trimmed().isEmpty())
        titleText += (titleText.isEmpty() ? QString() : QStringLiteral("\n")) + s.subTitle.trimmed();
    title->setText(titleText);
    QCPLayoutGrid* layout = plot->plotLayout();
    const bool titleShown = layout->element(0, 0) == title;
    if (titleText.isEmpty() && titleShown) {
        layout->take(title);
        layout->simplify();
    } else if (!titleText.isEmpty() && !titleShown) {
        layout->insertRow(0);
        layout->addElement(0, 0, title);
        layout->setRowStretchFactor(0, 0.001);
    }

    if (dataDirty)
        RebuildData();
    ApplyRanges();
    q->SetArrowCursor(s.arrowCursor);
    builtKey = BuiltKey();
    fullReplotPending = true;
    stateImported = false;
}

namespace {

// Qt's containers do not report a failed allocation (the cells would be written to nowhere):
// room that cannot be had fails here as an allocation does, before anything is written. Only
// the room: the cells are appended where they are made, so that the memory is taken a step
// at a time, between the events the pace lets through.
QVector<QCPGraphData> CellVector(qsizetype n)
{
    QVector<QCPGraphData> cells;
    cells.reserve(n);
    if (cells.capacity() < n)
        throw std::bad_alloc();
    return cells;
}

}  // namespace

namespace {

// Cells from which a subset keeps a coarse copy, and the run of cells each coarse step sums up.
constexpr size_t kCoarseFrom = size_t(1) << 20;
constexpr qsizetype kCoarseRun = 64;

// Of each run of cells, in their order: the first, the lowest, the highest and the last, and
// the first and last gap (NaN), so that a line breaks where the cells break it. Empty when
// the pace's events took the chart away.
QSharedPointer<QCPGraphDataContainer> CoarseCells(const QVector<QCPGraphData>& cells, const chart::Pace& pace,
                                                  const QPointer<PESGraph>& alive)
{
    constexpr size_t kPaceRuns = chart::PaceBytes / sizeof(QCPGraphData) / size_t(kCoarseRun) * 4;
    QVector<QCPGraphData> out = CellVector((cells.size() / kCoarseRun + 1) * 6);
    qsizetype picked[6];
    size_t runs = 0;
    for (qsizetype from = 0; from < cells.size(); from += kCoarseRun) {
        if (pace && ++runs % kPaceRuns == 0) {
            pace();
            if (!alive)
                return {};
        }
        const qsizetype to = std::min(cells.size(), from + kCoarseRun);
        qsizetype lo = -1, hi = -1, firstGap = -1, lastGap = -1;
        for (qsizetype i = from; i < to; ++i) {
            const double v = cells[i].value;
            if (std::isnan(v)) {
                if (firstGap < 0)
                    firstGap = i;
                lastGap = i;
                continue;
            }
            if (lo < 0 || v < cells[lo].value)
                lo = i;
            if (hi < 0 || v > cells[hi].value)
                hi = i;
        }
        // At most six, in the order of the cells.
        int n = 0;
        for (qsizetype i : {from, lo, hi, firstGap, lastGap, to - 1}) {
            if (i < 0)
                continue;
            int at = n++;
            for (; at > 0 && picked[at - 1] > i; --at)
                picked[at] = picked[at - 1];
            picked[at] = i;
        }
        for (int k = 0; k < n; ++k)
            if (k == 0 || picked[k] != picked[k - 1])
                out.append(cells[picked[k]]);
    }
    auto coarse = QSharedPointer<QCPGraphDataContainer>::create();
    coarse->set(out, true);
    return coarse;
}

}  // namespace

void PESGraph::Impl::ChooseDetail(double pixels)
{
    const QCPRange range = plot->xAxis->range();
    for (size_t sub = 0; sub < graphs.size() && sub < fullCells.size(); ++sub) {
        const QSharedPointer<QCPGraphDataContainer>& full = fullCells[sub];
        const QSharedPointer<QCPGraphDataContainer>& coarse = coarseCells[sub];
        if (!full)
            continue;
        bool useCoarse = false;
        if (coarse) {
            // Two runs or more to a pixel: the coarse copy draws what the cells would.
            const double inView = double(full->findEnd(range.upper) - full->findBegin(range.lower));
            useCoarse = inView >= 2.0 * double(kCoarseRun) * std::max(pixels, 1.0);
        }
        const QSharedPointer<QCPGraphDataContainer>& wanted = useCoarse ? coarse : full;
        if (graphs[sub]->data() != wanted)
            graphs[sub]->setData(wanted);
    }
}

void PESGraph::Impl::RebuildData(const chart::Pace& pace)
{
    if (rebuildingData)
        return;
    rebuildingData = true;
    // The events a pace lets through may take the chart away: then nothing of it is touched
    // again, whether the pace returns or throws.
    struct Done {
        QPointer<PESGraph> alive;
        bool& flag;
        ~Done()
        {
            if (alive)
                flag = false;
        }
    } done{q, rebuildingData};
    // Steps of the same work as a state block's pace steps.
    constexpr size_t kPaceCells = chart::PaceBytes / sizeof(QCPGraphData);
    // The cells go straight into the graphs the reset will draw, not into ones it replaces.
    EnsurePlottables();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const float nullY = float(s.nullDataValueY);
    extents.assign(size_t(std::max(0, s.subsets)), Extent{inf, -inf, inf, -inf});
    fullCells.resize(graphs.size());
    coarseCells.resize(graphs.size());
    for (int sub = 0; sub < s.subsets; ++sub) {
        const auto xs = s.XOf(sub);
        const auto ys = s.YOf(sub);
        Extent& e = extents[size_t(sub)];
        // A subset without a single value to draw (a chart just prepared for a file) draws
        // as nothing at all: its graph holds no cells instead of a million gaps.
        const bool anyDrawn = std::any_of(ys.begin(), ys.end(), [nullY](float y) { return y != nullY && std::isfinite(y); });
        if (!anyDrawn) {
            if (sub < int(graphs.size())) {
                // Not clear(): that keeps the old cells' room.
                graphs[size_t(sub)]->setData(QSharedPointer<QCPGraphDataContainer>::create());
                fullCells[size_t(sub)] = graphs[size_t(sub)]->data();
                coarseCells[size_t(sub)].reset();
                graphs[size_t(sub)]->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
            }
            continue;
        }
        // A vector of its own per subset: the graph shares it, so nothing is copied again.
        QVector<QCPGraphData> cells = CellVector(qsizetype(xs.size()));
        const bool dateTime = s.dateTimeMode == 1;
        bool sorted = true;
        double prev = -inf;
        size_t drawnCount = 0;
        for (size_t i = 0; i < xs.size(); ++i) {
            if (pace && i % kPaceCells == kPaceCells - 1) {
                pace();
                if (!done.alive)
                    return;
            }
            const double x = xs[i];
            const double key = dateTime ? (x - kUnixEpochDays) * 86400.0 : x;
            sorted = sorted && key >= prev;
            prev = key;
            const float y = ys[i];
            // The null value is not drawn: a NaN breaks the line there.
            const bool drawn = y != nullY && std::isfinite(y) && std::isfinite(x);
            cells.append(QCPGraphData(key, drawn ? double(y) : nan));
            if (drawn) {
                ++drawnCount;
                e.xMin = std::min(e.xMin, x);
                e.xMax = std::max(e.xMax, x);
                e.yMin = std::min(e.yMin, double(y));
                e.yMax = std::max(e.yMax, double(y));
            }
        }
        if (sub < int(graphs.size())) {
            QSharedPointer<QCPGraphDataContainer> coarse;
            if (sorted && size_t(cells.size()) >= kCoarseFrom) {
                coarse = CoarseCells(cells, pace, done.alive);
                if (!done.alive)
                    return;
            }
            auto full = QSharedPointer<QCPGraphDataContainer>::create();
            full->set(cells, sorted);
            graphs[size_t(sub)]->setData(full);
            fullCells[size_t(sub)] = full;
            coarseCells[size_t(sub)] = coarse;
            // A lone value has no line to draw: it shows as a dot, so a one-point recording
            // is not a blank chart.
            graphs[size_t(sub)]->setScatterStyle(drawnCount == 1 ? QCPScatterStyle(QCPScatterStyle::ssDisc, 5)
                                                                 : QCPScatterStyle(QCPScatterStyle::ssNone));
        }
    }
    ++dataGeneration;
    dataDirty = false;
}

void PESGraph::Impl::ApplyRanges()
{
    if (zoomed)
        return;
    if (dataDirty || extents.size() != size_t(std::max(0, s.subsets)))
        RebuildData();

    // X: manual limits, or the span of the drawn points.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const Extent& e : extents) {
        lo = std::min(lo, e.xMin);
        hi = std::max(hi, e.xMax);
    }
    if (!(lo <= hi)) {
        lo = 0.0;
        hi = 1.0;
    }
    if (s.manualScaleControlX == chart::sgManualMin || s.manualScaleControlX == chart::sgManualMinAndMax)
        lo = s.manualMinX;
    if (s.manualScaleControlX == chart::sgManualMax || s.manualScaleControlX == chart::sgManualMinAndMax)
        hi = s.manualMaxX;
    if (lo == hi) {
        // One moment only: an hour around it, so its point stands inside the graph.
        lo -= 1.0 / 48.0;
        hi += 1.0 / 48.0;
    }
    plot->xAxis->setRange(KeyOf(lo), KeyOf(hi));

    // Y: per axis, manual limits or the span of its subsets' drawn values with a margin.
    EnsureAxes(size_t(s.AxisCount()));
    for (int k = 0; k < s.AxisCount(); ++k) {
        const chart::AxisScale& a = s.yAxes[size_t(k)];
        double ylo = std::numeric_limits<double>::infinity(), yhi = -ylo;
        for (int sub = 0; sub < s.subsets; ++sub) {
            if (s.AxisOfSubset(sub) != k)
                continue;
            ylo = std::min(ylo, extents[size_t(sub)].yMin);
            yhi = std::max(yhi, extents[size_t(sub)].yMax);
        }
        if (!(ylo <= yhi)) {
            ylo = 0.0;
            yhi = 100.0;
        }
        const double margin = (yhi - ylo) * 0.05;
        ylo -= margin;
        yhi += margin;
        if (a.control == chart::sgManualMin || a.control == chart::sgManualMinAndMax)
            ylo = a.min;
        if (a.control == chart::sgManualMax || a.control == chart::sgManualMinAndMax)
            yhi = a.max;
        if (ylo == yhi) {
            ylo -= 1.0;
            yhi += 1.0;
        }
        AxisFor(k)->setRange(ylo, yhi);
    }
}

void PESGraph::Impl::Invalidate()
{
    // A full replot draws a million cells; when nothing it draws has changed since the last
    // one, the picture stays and only the cursor lines' layer is drawn again.
    if (fullReplotPending) {
        fullReplotPending = false;
        if (DrawnKey() != drawnKey) {
            plot->replot();
            return;
        }
    }
    annotationLayer->replot();
}

void PESGraph::Impl::PaintAt(QCPPainter* painter, int width, int height)
{
    // A page or a picture may have many more pixels than the screen.
    ChooseDetail(4.0 * std::max(width, height));
    plot->toPainter(painter, width, height);
    // toPainter lays the plot out at the size it paints and leaves it so. Laid out for the
    // screen again, the axes, the hit tests and the cursor lines' layer are where the screen
    // shows them, also when the next redraw finds nothing changed and keeps the picture.
    QCPLayoutGrid* layout = plot->plotLayout();
    layout->update(QCPLayoutElement::upPreparation);
    layout->update(QCPLayoutElement::upMargins);
    layout->update(QCPLayoutElement::upLayout);
}

void PESGraph::Impl::ScheduleReplot()
{
    if (replotScheduled)
        return;
    replotScheduled = true;
    // Dropped with the plot; a replot that came first leaves nothing to do here.
    QMetaObject::invokeMethod(
        plot,
        [this] {
            replotScheduled = false;
            if (fullReplotPending)
                Invalidate();
        },
        Qt::QueuedConnection);
}

QByteArray PESGraph::Impl::BuiltKey()
{
    // The state's own block without the cells and without the annotations, which their
    // layer draws: a few hundred bytes.
    std::vector<double> x;
    std::vector<float> y;
    std::vector<chart::VertLine> lines;
    std::vector<chart::GraphAnnotation> marks;
    s.x.swap(x);
    s.y.swap(y);
    s.vertLines.swap(lines);
    s.graphAnnotations.swap(marks);
    QByteArray key = chart::WriteChartState(s);
    s.x.swap(x);
    s.y.swap(y);
    s.vertLines.swap(lines);
    s.graphAnnotations.swap(marks);
    return key;
}

QByteArray PESGraph::Impl::DrawnKey() const
{
    // What Rebuild put into the plot, and what may have changed there since: the cells (an
    // undo of a zoom takes new ones too), the ranges and the size.
    QByteArray key = builtKey;
    key.append(reinterpret_cast<const char*>(&dataGeneration), sizeof dataGeneration);
    const auto add = [&](double v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add(plot->width());
    add(plot->height());
    add(plot->devicePixelRatioF());
    for (QCPAxis* a : plot->axisRect()->axes()) {
        add(a->range().lower);
        add(a->range().upper);
        add(a->visible() ? 1.0 : 0.0);
    }
    return key;
}

int PESGraph::FullReplotCount() const { return d->fullReplots; }

void PESGraph::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    d->fullReplotPending = true;
}

QImage PESGraph::Grab(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderTo(painter, QRect(QPoint(0, 0), size));
    return image;
}

void PESGraph::RenderTo(QPainter& painter, const QRect& target)
{
    // toPainter needs a painter of its own; a picture carries its drawing to the caller's device.
    QPicture picture;
    {
        QCPPainter p(&picture);
        d->PaintAt(&p, target.width(), target.height());
    }
    painter.save();
    painter.translate(target.topLeft());
    picture.play(&painter);
    painter.restore();
}

// ---- annotation overlay ----

AnnotationOverlay::AnnotationOverlay(QCustomPlot* plot, PESGraph::Impl* impl)
    : QCPLayerable(plot, QStringLiteral("annotations")), d(impl)
{
    marksTimer_.setSingleShot(true);
    QObject::connect(&marksTimer_, &QTimer::timeout, this, [this] { DrawMarksSlice(); });
}

void AnnotationOverlay::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    painter->setAntialiasing(false);
}

QRect AnnotationOverlay::clipRect() const { return d->plot->axisRect()->rect(); }

QFont AnnotationOverlay::LineFont() const
{
    QFont f(QStringLiteral("Sans"));
    f.setPointSizeF(std::clamp(8.0 * d->s.lineAnnotationTextSize / 100.0, 4.0, 48.0));
    return f;
}

QFont AnnotationOverlay::AnnotationFont() const
{
    QFont f(QStringLiteral("Sans"));
    f.setPointSizeF(std::clamp(9.0 * d->s.graphAnnotationTextSize / 100.0, 4.0, 48.0));
    return f;
}

QRectF AnnotationOverlay::GraphAnnotationBox(const chart::GraphAnnotation& g, const QFontMetrics& fm) const
{
    const double px = d->plot->xAxis->coordToPixel(d->KeyOf(g.x));
    const double py = d->AxisFor(0)->coordToPixel(g.y);
    QRectF box;
    if (g.type == chart::gaCross)
        box = QRectF(px - 6, py - 6, 12, 12);
    if (!g.text.isEmpty()) {
        const QRectF textBox(px, py - fm.ascent(), fm.horizontalAdvance(g.text), fm.height());
        box = box.isNull() ? textBox : box.united(textBox);
    }
    return box;
}

void AnnotationOverlay::DrawGraphAnnotation(QPainter* painter, const chart::GraphAnnotation& g) const
{
    // Neither a cross nor a text: nothing to draw.
    if (g.type != chart::gaCross && g.text.isEmpty())
        return;
    const double px = d->plot->xAxis->coordToPixel(d->KeyOf(g.x));
    const double py = d->AxisFor(0)->coordToPixel(g.y);
    painter->setPen(QPen(ToColor(g.color), 1));
    if (g.type == chart::gaCross) {
        painter->drawLine(QPointF(px - 5, py - 5), QPointF(px + 5, py + 5));
        painter->drawLine(QPointF(px - 5, py + 5), QPointF(px + 5, py - 5));
    }
    if (!g.text.isEmpty())
        painter->drawText(QPointF(px, py), g.text);
}

namespace {

// Up to this many graph annotations are drawn with the chart, all at once; more are drawn a
// slice at a time (a text takes some ten microseconds).
constexpr size_t kMarksAtOnce = 2000;
constexpr qint64 kMarksSliceMs = 30;

}  // namespace

QByteArray AnnotationOverlay::MarksKey(const QRect& area, qreal ratio) const
{
    // Everything the picture depends on: where the annotations land and what they are.
    const chart::ChartState& s = d->s;
    const QCPRange xr = d->plot->xAxis->range();
    const QCPRange yr = d->AxisFor(0)->range();
    size_t h = qHashMulti(0, area.x(), area.y(), area.width(), area.height(), ratio, xr.lower, xr.upper, yr.lower,
                          yr.upper, s.dateTimeMode, s.graphAnnotationTextSize, s.graphAnnotations.size());
    for (const chart::GraphAnnotation& g : s.graphAnnotations)
        h = qHashMulti(h, g.x, g.y, g.type, g.color, g.text);
    return QByteArray::number(qulonglong(h));
}

void AnnotationOverlay::DrawMarksCached(QCPPainter* painter, const QRect& area)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QByteArray key = MarksKey(area, ratio);
    if (key != marksKey_) {
        marksKey_ = key;
        marksArea_ = area;
        marks_ = QImage(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        marks_.setDevicePixelRatio(ratio);
        marks_.fill(Qt::transparent);
        marksDrawn_ = 0;
    }
    if (marksDrawn_ < d->s.graphAnnotations.size() && !marksTimer_.isActive())
        marksTimer_.start(0);
    painter->drawImage(area.topLeft(), marks_);
}

void AnnotationOverlay::DrawMarksSlice()
{
    const auto& marks = d->s.graphAnnotations;
    if (marks_.isNull() || marksDrawn_ >= marks.size())
        return;
    {
        QPainter painter(&marks_);
        painter.translate(-marksArea_.topLeft());
        painter.setFont(AnnotationFont());
        QElapsedTimer slice;
        slice.start();
        while (marksDrawn_ < marks.size()) {
            DrawGraphAnnotation(&painter, marks[marksDrawn_++]);
            if (marksDrawn_ % 64 == 0 && slice.elapsed() >= kMarksSliceMs)
                break;
        }
    }
    // The layer shows the picture as it stands, and asks for the next slice.
    d->annotationLayer->replot();
}

void AnnotationOverlay::draw(QCPPainter* painter)
{
    const chart::ChartState& s = d->s;
    const QRect area = d->plot->axisRect()->rect();
    painter->setClipRect(area);

    if (s.showGraphAnnotations) {
        painter->setFont(AnnotationFont());
        // A print or an exported picture has them all.
        const bool exporting = painter->modes().testFlag(QCPPainter::pmVectorized) ||
                               painter->modes().testFlag(QCPPainter::pmNoCaching);
        if (s.graphAnnotations.size() > kMarksAtOnce && !exporting) {
            DrawMarksCached(painter, area);
        } else {
            for (const chart::GraphAnnotation& g : s.graphAnnotations)
                DrawGraphAnnotation(painter, g);
        }
    }

    if (s.showVertLineAnnotations) {
        painter->setFont(LineFont());
        const QFontMetrics fm(painter->font());
        for (size_t index = 0; index < s.vertLines.size(); ++index) {
            const chart::VertLine& v = s.vertLines[index];
            const double px = std::round(d->plot->xAxis->coordToPixel(d->KeyOf(v.x)));
            if (px < area.left() || px > area.right())
                continue;
            QPen pen(ToColor(v.color), 1, v.type == 0 ? Qt::SolidLine : Qt::DashLine);
            painter->setPen(pen);
            painter->drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
            if (!v.text.isEmpty()) {
                const int w = fm.horizontalAdvance(v.text);
                // Beside its line, clear of the Y axis lines and the ticks they draw into the plot:
                // near either side the text stays inside, over the data.
                const auto inward = [&](QCPAxis::AxisType side) {
                    int ticks = 0;
                    for (const QCPAxis* axis : d->plot->axisRect()->axes(side))
                        if (axis->visible())
                            ticks = std::max({ticks, axis->tickLengthIn(), axis->subTickLengthIn()});
                    return ticks + 3;
                };
                const double clearLeft = area.left() + inward(QCPAxis::atLeft);
                const double clearRight = area.right() - inward(QCPAxis::atRight);
                double tx = px + 3;
                if (tx + w > clearRight)
                    tx = px - 3 - w;
                tx = std::clamp(tx, clearLeft, std::max(clearLeft, clearRight - w));
                // Each line's text on a row of its own, so neighbouring lines do not overwrite each other.
                const double ty = area.top() + fm.ascent() + 2 + double(index % 3) * fm.height();
                painter->drawText(QPointF(tx, ty), v.text);
            }
        }
    }
}

// ---- hit tests ----

int PESGraph::VertLineAt(QPoint p) const
{
    const QRect area = GraphRect();
    if (!d->s.showVertLineAnnotations || !area.contains(p))
        return -1;
    int best = -1;
    double bestDist = kLineHitPixels + 0.5;
    // Later lines are drawn on top, so they win a tie.
    for (int i = int(d->s.vertLines.size()) - 1; i >= 0; --i) {
        const double px = std::round(d->plot->xAxis->coordToPixel(d->KeyOf(d->s.vertLines[size_t(i)].x)));
        const double dist = std::abs(px - p.x());
        if (dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    return best;
}

std::vector<std::pair<double, QString>> PESGraph::XAxisTicks() const
{
    const QVector<double> ticks = d->plot->xAxis->tickVector();
    const QVector<QString> texts = d->plot->xAxis->tickVectorLabels();
    std::vector<std::pair<double, QString>> out;
    for (qsizetype i = 0; i < std::min(ticks.size(), texts.size()); ++i)
        out.emplace_back(d->XOfKey(ticks[i]), texts[i]);
    return out;
}

int PESGraph::GraphAnnotationAt(QPoint p) const
{
    if (!d->s.showGraphAnnotations || !GraphRect().contains(p))
        return -1;
    const QFontMetrics fm(d->overlay->AnnotationFont());
    // Boxes lie right of their point and about its height: one far from the mouse is passed
    // over before its text is measured (a hundred thousand texts take a second).
    const double reach = std::max<double>(8, fm.height() + 2);
    for (int i = int(d->s.graphAnnotations.size()) - 1; i >= 0; --i) {
        const chart::GraphAnnotation& g = d->s.graphAnnotations[size_t(i)];
        const double px = d->plot->xAxis->coordToPixel(d->KeyOf(g.x));
        const double py = d->AxisFor(0)->coordToPixel(g.y);
        if (p.x() < px - 8 || std::abs(p.y() - py) > reach)
            continue;
        const QRectF box = d->overlay->GraphAnnotationBox(g, fm);
        if (!box.isNull() && box.adjusted(-2, -2, 2, 2).contains(p))
            return i;
    }
    return -1;
}

bool PESGraph::DataPointAt(QPoint p, int& subset, int& point) const
{
    if (!GraphRect().contains(p))
        return false;
    const float nullY = float(d->s.nullDataValueY);
    const double mouseX = d->XOfKey(d->plot->xAxis->pixelToCoord(p.x()));
    double bestDist = kPointHitPixels + 0.5;
    bool found = false;
    for (int sub = 0; sub < d->s.subsets; ++sub) {
        const auto xs = d->s.XOf(sub);
        const auto ys = d->s.YOf(sub);
        const int near = stats::NearestPointIndex(xs, mouseX);
        if (near < 0)
            continue;
        QCPAxis* axis = d->AxisFor(d->s.AxisOfSubset(sub));
        for (int i = std::max(0, near - 2); i <= std::min(int(xs.size()) - 1, near + 2); ++i) {
            if (ys[size_t(i)] == nullY)
                continue;
            const double dx = d->plot->xAxis->coordToPixel(d->KeyOf(xs[size_t(i)])) - p.x();
            const double dy = axis->coordToPixel(ys[size_t(i)]) - p.y();
            const double dist = std::hypot(dx, dy);
            if (dist < bestDist) {
                bestDist = dist;
                subset = sub;
                point = i;
                found = true;
            }
        }
    }
    return found;
}

// ---- mouse ----

bool PESGraph::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->plot) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            d->MousePress(static_cast<QMouseEvent*>(event), false);
            return true;
        case QEvent::MouseButtonDblClick:
            d->MousePress(static_cast<QMouseEvent*>(event), true);
            return true;
        case QEvent::MouseMove:
            d->MouseMove(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            d->MouseRelease(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::Wheel:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PESGraph::Impl::MousePress(QMouseEvent* e, bool dbl)
{
    const QPoint p = e->position().toPoint();
    lastMouse = p;
    pressPos = p;
    pressMoved = false;
    if (e->button() != Qt::LeftButton)
        return;

    if (s.allowVertLineAnnotHotSpots) {
        const int line = q->VertLineAt(p);
        if (line >= 0) {
            if (q->OnVertLineAnnotHotSpot)
                q->OnVertLineAnnotHotSpot(dbl, line);
            return;
        }
    }
    if (s.allowGraphAnnotHotSpots) {
        const int annotation = q->GraphAnnotationAt(p);
        if (annotation >= 0) {
            if (q->OnGraphAnnotHotSpot)
                q->OnGraphAnnotHotSpot(dbl, annotation);
            return;
        }
    }
    int subset = -1, point = -1;
    if (s.allowDataHotSpots && q->DataPointAt(p, subset, point)) {
        if (q->OnDataHotSpot)
            q->OnDataHotSpot(dbl, subset, point);
        return;
    }
    if (!plot->axisRect()->rect().contains(p))
        return;
    if (s.allowGraphHotSpots && q->OnGraphHotSpot) {
        double x = 0, y = 0;
        q->PixelToData(0, p.x(), p.y(), x, y);
        q->OnGraphHotSpot(dbl, 0, x, y);
    }
    if (s.allowZooming != 0 && !dbl) {
        banding = true;
        bandOrigin = p;
        band->setGeometry(QRect(p, QSize()));
        band->show();
    }
}

void PESGraph::Impl::MouseMove(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    lastMouse = p;
    if ((p - pressPos).manhattanLength() > 3)
        pressMoved = true;
    // The pointer tells that a cursor line can be grabbed here, and keeps saying so while
    // a line is pulled with the button held.
    const bool dragging = overLine && (e->buttons() & Qt::LeftButton);
    const bool over = dragging || (!banding && s.allowVertLineAnnotHotSpots && q->VertLineAt(p) >= 0);
    if (over != overLine) {
        overLine = over;
        if (over)
            plot->setCursor(Qt::SizeHorCursor);
        else
            q->SetArrowCursor(s.arrowCursor);
    }
    if (banding) {
        QRect r = QRect(bandOrigin, p).normalized();
        const QRect area = plot->axisRect()->rect();
        if (s.allowZooming == 1)
            r = QRect(r.left(), area.top(), r.width(), area.height());
        else if (s.allowZooming == 2)
            r = QRect(area.left(), r.top(), area.width(), r.height());
        band->setGeometry(r.intersected(area));
    }
    if (q->OnMouseMove)
        q->OnMouseMove(e->modifiers(), p.x(), p.y());
}

void PESGraph::Impl::MouseRelease(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    lastMouse = p;
    bool zoomedNow = false;
    if (banding) {
        banding = false;
        band->hide();
        const QRect r = band->geometry();
        if (r.width() > 4 && r.height() > 4) {
            if (s.allowZooming != 2)
                plot->xAxis->setRange(plot->xAxis->pixelToCoord(r.left()), plot->xAxis->pixelToCoord(r.right()));
            if (s.allowZooming != 1)
                for (int k = 0; k < s.AxisCount(); ++k)
                    AxisFor(k)->setRange(AxisFor(k)->pixelToCoord(r.bottom()), AxisFor(k)->pixelToCoord(r.top()));
            zoomed = true;
            zoomedNow = true;
            plot->replot();
        }
    }
    if (!pressMoved && q->OnClick)
        q->OnClick();
    if (q->OnMouseUp)
        q->OnMouseUp(e->button(), e->modifiers(), p.x(), p.y());
    if (zoomedNow && q->OnZoomIn)
        q->OnZoomIn();
}
