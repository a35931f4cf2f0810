// The chart's own dialogs: customisation (titles, labels, colours, Y scales) and printing.
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ChartLineStyle.h"
#include "platform/ChartImpl.h"
#include "platform/Printer.h"

namespace {

// A swatch shows the colour itself: with a border of its own the button is drawn flat, where a
// background alone would be drawn under the style's light bevel and look paler than it is.
QString ColorStyle(uint32_t argb)
{
    // QColor::name() writes only #rrggbb, so the alpha byte is dropped: 0x80FF0000 gives #ff0000
    // and the swatch looks opaque.
    return QStringLiteral("background-color: %1; border: 1px solid palette(shadow); min-height: 18px")
        .arg(QColor::fromRgba(argb).name());
}

}  // namespace

// The widgets and the local colors vector hold the edits while the dialog is open; titles, labels,
// colours, styles and scales go into the state only after OK. Cancel returns with result 0 and
// asks for no redraw.
void PESGraph::Impl::RunCustomizeDialog()
{
    QDialog dlg(q);
    dlg.setWindowTitle(QStringLiteral("Customize Graph"));
    auto* outer = new QVBoxLayout(&dlg);

    auto* texts = new QGroupBox(QStringLiteral("Titles"), &dlg);
    auto* textForm = new QFormLayout(texts);
    auto* mainTitle = new QLineEdit(s.mainTitle, texts);
    auto* subTitle = new QLineEdit(s.subTitle, texts);
    auto* xLabel = new QLineEdit(s.xAxisLabel, texts);
    textForm->addRow(QStringLiteral("Main title"), mainTitle);
    textForm->addRow(QStringLiteral("Subtitle"), subTitle);
    textForm->addRow(QStringLiteral("X axis label"), xLabel);
    outer->addWidget(texts);

    auto* subsetBox = new QGroupBox(QStringLiteral("Subsets"), &dlg);
    auto* subsetForm = new QFormLayout(subsetBox);
    std::vector<QLineEdit*> labels;
    // Working copy of the subset colours, one entry per row. The click handlers hold it by
    // reference and index it by subset; a pointer to an element would dangle when push_back grows
    // the vector for the next row.
    std::vector<uint32_t> colors;
    for (int sub = 0; sub < s.subsets; ++sub) {
        auto* row = new QWidget(subsetBox);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLineEdit(q->SubsetLabels(sub), row);
        auto* color = new QPushButton(row);
        color->setObjectName(QStringLiteral("color%1").arg(sub));
        color->setFixedWidth(40);
        colors.push_back(q->SubsetColors(sub));
        color->setStyleSheet(ColorStyle(colors.back()));
        QObject::connect(color, &QPushButton::clicked, &dlg, [&colors, color, sub, &dlg] {
            const QColor c = QColorDialog::getColor(QColor::fromRgba(colors[size_t(sub)]), &dlg);
            // Cancelling the colour dialog returns an invalid colour, which leaves the entry as it
            // was, alpha included. A picked colour is stored fully opaque.
            if (c.isValid()) {
                colors[size_t(sub)] = PEargb(255, uint32_t(c.red()), uint32_t(c.green()), uint32_t(c.blue()));
                color->setStyleSheet(ColorStyle(colors[size_t(sub)]));
            }
        });
        h->addWidget(label);
        h->addWidget(color);
        labels.push_back(label);
        // Users count from 1, the state and the object names from 0: subset 0 is shown as "Subset
        // 1" and its button is named color0.
        subsetForm->addRow(QStringLiteral("Subset %1").arg(sub + 1), row);
    }
    outer->addWidget(subsetBox);

    // Line and grid styles. A subset's line type keeps its own code while the user leaves
    // the style it shows as it is.
    auto* styleBox = new QGroupBox(QStringLiteral("Lines and grid"), &dlg);
    auto* styleForm = new QFormLayout(styleBox);
    // The order matters: the position in this list is what LineStyleIndex selects and what is
    // stored as the line type when the user picks another style. "Dot" is stored as 2.
    const QStringList lineStyles = {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                                    QStringLiteral("Dash dot"), QStringLiteral("Dash dot dot")};
    std::vector<QComboBox*> lineCombos;
    for (int sub = 0; sub < s.subsets; ++sub) {
        auto* combo = new QComboBox(styleBox);
        combo->setObjectName(QStringLiteral("lineStyle%1").arg(sub));
        combo->addItems(lineStyles);
        combo->setCurrentIndex(chart::LineStyleIndex(q->SubsetLineTypes(sub)));
        lineCombos.push_back(combo);
        styleForm->addRow(QStringLiteral("Line of subset %1").arg(sub + 1), combo);
    }
    auto* gridCombo = new QComboBox(styleBox);
    gridCombo->setObjectName(QStringLiteral("gridStyle"));
    gridCombo->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot")});
    // The combo has entries 0 to 2 only, so any other code shows as Solid: 5 selects index 0, and
    // OK then stores 0.
    gridCombo->setCurrentIndex(s.gridStyle >= 0 && s.gridStyle <= 2 ? s.gridStyle : 0);
    styleForm->addRow(QStringLiteral("Grid"), gridCombo);
    outer->addWidget(styleBox);

    struct AxisRow {
        QCheckBox* manual;
        QDoubleSpinBox* min;
        QDoubleSpinBox* max;
    };
    std::vector<AxisRow> axes;
    auto* axisBox = new QGroupBox(QStringLiteral("Y axes"), &dlg);
    auto* axisForm = new QFormLayout(axisBox);
    // The loop indexes s.yAxes up to AxisCount() - 1 and holds references into it, so the entries
    // have to exist before it starts.
    EnsureAxes(size_t(s.AxisCount()));
    for (int k = 0; k < s.AxisCount(); ++k) {
        const chart::AxisScale& a = s.yAxes[size_t(k)];
        auto* row = new QWidget(axisBox);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        AxisRow r{new QCheckBox(QStringLiteral("Manual"), row), new QDoubleSpinBox(row), new QDoubleSpinBox(row)};
        for (QDoubleSpinBox* sb : {r.min, r.max}) {
            // The range has to be set before setValue: a new spin box accepts only about 0 to 100,
            // so a limit of -20 would be clamped to 0.
            sb->setRange(-1e9, 1e9);
            sb->setDecimals(1);
        }
        r.manual->setChecked(a.control == chart::sgManualMinAndMax);
        r.min->setValue(a.min);
        r.max->setValue(a.max);
        h->addWidget(r.manual);
        h->addWidget(r.min);
        h->addWidget(r.max);
        axes.push_back(r);
        axisForm->addRow(QStringLiteral("Axis %1").arg(k + 1), row);
    }
    outer->addWidget(axisBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    outer->addWidget(buttons);

    if (dlg.exec() != QDialog::Accepted) {
        q->m_dialogResult = 0;
        return;
    }
    s.mainTitle = mainTitle->text();
    s.subTitle = subTitle->text();
    s.xAxisLabel = xLabel->text();
    // Runs over the rows built above, not over s.subsets, so the index fits labels, colors and
    // lineCombos alike.
    for (int sub = 0; sub < int(labels.size()); ++sub) {
        q->SetSubsetLabels(sub, labels[size_t(sub)]->text());
        q->SetSubsetColors(sub, colors[size_t(sub)]);
        const int chosen = lineCombos[size_t(sub)]->currentIndex();
        if (chosen != chart::LineStyleIndex(q->SubsetLineTypes(sub)))
            q->SetSubsetLineTypes(sub, chosen);
    }
    s.gridStyle = gridCombo->currentIndex();
    for (size_t k = 0; k < axes.size(); ++k) {
        chart::AxisScale& a = s.yAxes[k];
        // The check box has two states, so an unticked axis is stored as automatic whatever its
        // control was before. Its two numbers are stored in either case.
        a.control = axes[k].manual->isChecked() ? chart::sgManualMinAndMax : chart::sgAutoScale;
        a.min = axes[k].min->value();
        a.max = axes[k].max->value();
    }
    q->m_dialogResult = 1;
    q->Redraw();
}

// Prints from the same plot and state the screen uses. For monochrome printing their colours are
// changed in place, painted, then put back, so every path from the first change to the end has to
// reach the restoring code; an early return in between would leave the chart black on screen.
void PESGraph::Impl::RunPrintDialog()
{
    QPrinter printer;   // screen resolution: fonts keep their size with toPainter
    platform::ApplyPrinterSetup(printer);
    // Set after the printer setup so that landscape wins over an orientation from there, and
    // before the dialog, which thus starts from it.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!platform::ExecutePrintDialog(q, printer))
        return;

    // Monochrome printing: every subset in black, told apart by its dash pattern.
    std::vector<QPen> pens;
    // Holds exactly the axis properties the monochrome branch overwrites; one more property
    // changed there needs a field here and a line in the restoring loop.
    struct AxisLook {
        QCPAxis* axis;
        QColor tickLabel, label;
        QPen base, tick, subTick;
    };
    std::vector<AxisLook> axisLooks;
    // Copied whole before any colour changes, and assigned back after painting in colour printing
    // too, where it changes nothing.
    const std::vector<chart::VertLine> vertLines = s.vertLines;
    const std::vector<chart::GraphAnnotation> annotations = s.graphAnnotations;
    if (s.printStyleControl == chart::sgPrintDefaultMono) {
        for (chart::VertLine& v : s.vertLines)
            v.color = PEargb(255, 0, 0, 0);
        for (chart::GraphAnnotation& g : s.graphAnnotations)
            g.color = PEargb(255, 0, 0, 0);
        const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
        // pens[i] keeps the old pen of graphs[i]. The dash patterns repeat after four: graph 5
        // takes styles[1], the same dashes as graph 1.
        for (size_t i = 0; i < graphs.size(); ++i) {
            pens.push_back(graphs[i]->pen());
            graphs[i]->setPen(QPen(Qt::black, 1, styles[i % 4]));
        }
        // Axes that carry one subset wear its colour on screen; on paper they are black too.
        for (QCPAxis* a : plot->axisRect()->axes()) {
            axisLooks.push_back({a, a->tickLabelColor(), a->labelColor(), a->basePen(), a->tickPen(), a->subTickPen()});
            a->setTickLabelColor(Qt::black);
            a->setLabelColor(Qt::black);
            a->setBasePen(QPen(Qt::black, 1));
            a->setTickPen(QPen(Qt::black, 1));
            a->setSubTickPen(QPen(Qt::black, 1));
        }
    }
    QCPPainter painter(&printer);
    // The printable area inside the margins, in printer pixels. Only its size is passed on, since
    // a painter on a QPrinter already has its origin at that area's corner unless full-page mode
    // is set.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    PaintAt(&painter, page.width(), page.height());
    // Ends the print job; the colours can be restored now because nothing more is painted on the
    // page.
    painter.end();
    // Bounded by pens, not graphs: it is empty unless the monochrome branch ran, and then the
    // graphs keep the pens they have.
    for (size_t i = 0; i < pens.size(); ++i)
        graphs[i]->setPen(pens[i]);
    s.vertLines = vertLines;
    s.graphAnnotations = annotations;
    for (const AxisLook& look : axisLooks) {
        look.axis->setTickLabelColor(look.tickLabel);
        look.axis->setLabelColor(look.label);
        look.axis->setBasePen(look.base);
        look.axis->setTickPen(look.tick);
        look.axis->setSubTickPen(look.subTick);
    }
}
