/*
 * Paints the two sample pictures of the print chooser and three dialog icons. The samples adapt to
 * the width and height passed in, while the icons are drawn on a fixed 32 x 32 canvas. Canvas
 * supplies the pixmap in each case, so the coordinates are logical pixels. Nothing is random: the
 * same size gives the same picture.
 */
#include "DialogArtwork.h"
#include "Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace artwork {

namespace {

QPainterPath Curve(const QRectF& area, double phase, double amplitude, double level)
{
    QPainterPath path;
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        // The level is a fraction of the area's height, counted from the bottom. Level 0.68 with
        // amplitude 0.18 stays within 0.42 to 0.94 once the 0.08 ripple is added, so the line
        // cannot leave the area.
        const double y = level + amplitude * std::sin(t * 6.2 + phase) + 0.08 * std::sin(t * 23 + phase);
        // Pixel rows count downwards, hence 1 - y.
        const QPointF p(area.left() + t * area.width(), area.top() + (1.0 - y) * area.height());
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

}  // namespace

QPixmap PrintChartPicture(int width, int height)
{
    QPixmap pm = Canvas(width, height);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The page with a light gradient desk, as the charts are drawn.
    QLinearGradient desk(0, 0, 0, height);
    desk.setColorAt(0, QColor(250, 250, 255));
    desk.setColorAt(1, QColor(215, 222, 238));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(desk);
    // The half-pixel offset puts the one-pixel outline on pixel centres; on whole coordinates
    // antialiasing would smear it over two rows.
    p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));

    // Leaves 22 on the left and 14 at the bottom for the tick strokes, and 8 on the other sides.
    // The picture must therefore be wider than 30 and higher than 22.
    const QRectF plot(22, 8, width - 30, height - 22);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawRect(plot);
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
    // Inner grid lines only, as the frame already draws the edges; the tick loop below runs from 0
    // to 4 to include them.
    for (int i = 1; i < 4; ++i) {
        const double y = plot.top() + plot.height() * i / 4;
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const double x = plot.left() + plot.width() * i / 4;
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    // Tick labels as short strokes.
    p.setPen(QPen(QColor(80, 80, 80), 1));
    for (int i = 0; i <= 4; ++i) {
        const double y = plot.top() + plot.height() * i / 4;
        p.drawLine(QPointF(6, y), QPointF(17, y));
        const double x = plot.left() + plot.width() * i / 4;
        p.drawLine(QPointF(x - 5, plot.bottom() + 7), QPointF(x + 5, plot.bottom() + 7));
    }
    const QRectF inner = plot.adjusted(1, 3, -1, -3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 0, 0), 1.4));
    p.drawPath(Curve(inner, 0.3, 0.18, 0.68));
    p.setPen(QPen(QColor(0, 0, 255), 1.4));
    p.drawPath(Curve(inner, 2.1, 0.14, 0.28));
    return pm;
}

QPixmap PrintTextPicture(int width, int height)
{
    QPixmap pm = Canvas(width, height);
    QPainter p(&pm);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));

    const int rowHeight = 8;
    const int left = 6;
    const int columns[] = {10, 22, 20, 16, 16};   // widths of the cell texts
    const int gap = 5;
    int y = 6;
    for (int row = 0; y + rowHeight <= height - 3; ++row, y += rowHeight) {
        int x = left;
        for (int c = 0; c < 5; ++c) {
            // Varies the cell widths by 0 to 4 pixels in a fixed pattern, so they look like real
            // text. Row 1 shortens column 0 by 7 % 5 = 2, to 8, and leaves column 1 at 22.
            const int w = row == 0 ? columns[c] : columns[c] - ((row * 7 + c * 3) % 5);
            // Cells that would pass the right margin are dropped. All five end at 6 + 84 + 20 =
            // 110, so they need a width of 114.
            if (x + w > width - 4)
                break;
            p.fillRect(QRect(x, y + 2, w, row == 0 ? 4 : 3), row == 0 ? QColor(30, 30, 30) : QColor(110, 110, 110));
            // Steps by the full column width, not the shortened one, to keep the columns aligned.
            x += columns[c] + gap;
        }
        if (row == 0) {
            p.setPen(QPen(QColor(150, 150, 150), 1));
            p.drawLine(left, y + rowHeight, width - 6, y + rowHeight);
        }
    }
    return pm;
}

QIcon PrintOptionIcon()
{
    QPixmap pm = Canvas(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(9, 3, 14, 11));                   // paper going in
    p.setBrush(QColor(120, 120, 130));
    // Painted over the lower end of the paper, and then partly covered by the printed page.
    p.drawRoundedRect(QRectF(3, 12, 26, 12), 3, 3);     // the printer body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 20, 16, 10));                  // the printed page
    p.setPen(QPen(QColor(0, 0, 255), 1.2));
    p.drawLine(QPointF(10, 27), QPointF(14, 23));
    p.drawLine(QPointF(14, 23), QPointF(22, 26));
    return QIcon(pm);
}

QIcon SetupScaleIcon()
{
    QPixmap pm = Canvas(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(8, 3, 8, 29);
    // Ticks at 5, 10, 15, 20 and 25.
    for (int y = 5; y <= 27; y += 5)
        p.drawLine(5, y, 12, y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawPolygon(QPolygonF({QPointF(22, 2), QPointF(28, 10), QPointF(16, 10)}));
    p.setBrush(QColor(0, 0, 255));
    p.drawPolygon(QPolygonF({QPointF(22, 30), QPointF(28, 22), QPointF(16, 22)}));
    p.setPen(QPen(Qt::black, 2));
    // Joins the bases of the two triangles into one double arrow.
    p.drawLine(22, 10, 22, 22);
    return QIcon(pm);
}

QIcon AnnoEditIcon()
{
    QPixmap pm = Canvas(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("T"));
    return QIcon(pm);
}

}  // namespace artwork
