// The nine 16 x 16 glyphs of the graph window's toolbar, drawn by the program itself.
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "Artwork.h"
#include "UGraph.h"

std::vector<QPixmap> TfrmGraph::DrawToolbarGlyphs()
{
    std::vector<QPixmap> glyphs;
    auto make = [&glyphs](const std::function<void(QPainter&)>& draw) {
        QPixmap pm = artwork::Canvas(16, 16);
        QPainter p(&pm);
        draw(p);
        glyphs.push_back(pm);
    };
    const QColor dark(64, 64, 64);
    // 0: a panel of small and wide fields (statistics strip 1)
    make([&](QPainter& p) {
        p.setPen(dark);
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(0, 3, 15, 9);
        p.setBrush(Qt::white);
        p.drawRect(2, 6, 3, 3);
        p.drawRect(7, 6, 7, 3);
    });
    // 1: a list of fields with bullets (statistics strip 2)
    make([&](QPainter& p) {
        for (int i = 0; i < 3; ++i) {
            p.fillRect(1, 2 + i * 5, 3, 3, QColor(0, 0, 160));
            p.setPen(dark);
            p.setBrush(Qt::white);
            p.drawRect(6, 1 + i * 5, 9, 4);
        }
    });
    // 2: a red arrow pointer
    make([&](QPainter& p) {
        QPainterPath arrow;
        arrow.moveTo(3, 1);
        arrow.lineTo(3, 13);
        arrow.lineTo(6, 10);
        arrow.lineTo(9, 15);
        arrow.lineTo(11, 14);
        arrow.lineTo(8, 9);
        arrow.lineTo(12, 9);
        arrow.closeSubpath();
        p.setPen(QColor(128, 0, 0));
        p.setBrush(QColor(230, 0, 0));
        p.drawPath(arrow);
    });
    // 3: a pencil drawing a black cross
    make([&](QPainter& p) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(1, 9, 7, 15);
        p.drawLine(1, 15, 7, 9);
        p.setPen(QPen(QColor(200, 150, 0), 3));
        p.drawLine(8, 8, 14, 2);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(6, 10, 8, 8);
    });
    // 4: a chart with a red and a blue line
    make([&](QPainter& p) {
        p.setPen(dark);
        p.drawLine(1, 1, 1, 14);
        p.drawLine(1, 14, 15, 14);
        p.setPen(QColor(230, 0, 0));
        p.drawPolyline(QPolygon({QPoint(2, 10), QPoint(6, 4), QPoint(10, 8), QPoint(14, 2)}));
        p.setPen(QColor(0, 0, 230));
        p.drawPolyline(QPolygon({QPoint(2, 12), QPoint(6, 9), QPoint(10, 12), QPoint(14, 7)}));
    });
    // 5: a black-and-white chart
    make([&](QPainter& p) {
        p.fillRect(0, 0, 16, 16, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(0, 0, 15, 15);
        p.drawPolyline(QPolygon({QPoint(2, 12), QPoint(6, 5), QPoint(9, 9), QPoint(13, 3)}));
    });
    // 6: a bold letter T
    make([&](QPainter& p) {
        p.fillRect(2, 2, 12, 3, Qt::black);
        p.fillRect(6, 2, 4, 12, Qt::black);
    });
    // 7: a printer with a page
    make([&](QPainter& p) {
        p.setPen(dark);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 6);
        p.setBrush(QColor(180, 180, 180));
        p.drawRect(1, 6, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 8, 5);
    });
    // 8: a blank page with a yellow sparkle
    make([&](QPainter& p) {
        p.setPen(dark);
        p.setBrush(Qt::white);
        p.drawRect(2, 1, 10, 14);
        p.setPen(QPen(QColor(240, 200, 0), 2));
        p.drawLine(12, 1, 12, 7);
        p.drawLine(9, 4, 15, 4);
    });
    return glyphs;
}
