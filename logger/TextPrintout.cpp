#include "TextPrintout.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <stdexcept>

#include "core/TextPageLayout.h"

namespace {

// Size 8 at a fixed 400 pixels per inch, whatever the printer's resolution.
constexpr int kFontPoints = 8;
constexpr int kFontPixelsPerInch = 400;

}  // namespace

QFont TextPrintoutFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("FixedSys"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(kFontPoints * kFontPixelsPerInch / 72);
    return font;
}

TextPrintoutLayout MeasureTextPrintout(QPaintDevice& canvas, int rowCount)
{
    const QFontMetrics fm(TextPrintoutFont(), &canvas);
    TextPrintoutLayout layout;
    // The height of a line of text is the font's cell height, whatever the text.
    layout.pitch = printing::LinePitch(fm.height());
    layout.linesPerPage = printing::LinesPerPageBelowTopLine(canvas.height(), layout.pitch);
    layout.pages = rowCount <= 0 ? 1 : (rowCount - 1) / layout.linesPerPage + 1;
    return layout;
}

TextPrintoutLayout PrintTextRows(QPagedPaintDevice& canvas, const QList<QStringList>& rows)
{
    QPainter painter;
    if (!painter.begin(&canvas))
        throw std::runtime_error("The print job could not be started.");
    const QFont font = TextPrintoutFont();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const TextPrintoutLayout layout = MeasureTextPrintout(canvas, int(rows.size()));
    const int ascent = QFontMetrics(font, &canvas).ascent();
    for (int i = 0; i < rows.size(); ++i) {
        const printing::LinePlacement at = printing::PlaceLine(i, layout.linesPerPage, layout.pitch);
        if (at.newPageBefore)
            canvas.newPage();
        // The canvas places text by its top; QPainter by its baseline.
        painter.drawText(QPoint(1, at.y + ascent), printing::LineText(rows[i]));
    }
    painter.end();
    return layout;
}
