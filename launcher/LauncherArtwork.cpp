/*
 * Paints the launcher's pictures with QPainter instead of loading bitmaps. Each picture starts as
 * a filled pixmap from Canvas, which carries the pixel ratio, so the drawing code works in logical
 * units at any density. WindowPicture layers its parts from back to front: desk, markers, row
 * texts, then buttons. Nothing is cached, so each call paints afresh.
 */
#include "LauncherArtwork.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace launcherart {

namespace {

// WindowPicture's coordinates belong to this space. Its desk polygon repeats 540 and 280 as
// literals, so a change here must be made there too.
constexpr double kDesignWidth = 540;
constexpr double kDesignHeight = 280;
const QColor kInk(0x1c, 0x2a, 0x3a);

QPixmap Canvas(QSize size, qreal ratio, const QColor& fill)
{
    // Rounded up so a fractional ratio never cuts the last row or column: 32 at 1.1 gives 35.2,
    // hence 36 pixels.
    QPixmap pm(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    pm.setDevicePixelRatio(ratio);
    pm.fill(fill);
    return pm;
}

// A drawn button: a grey rim, a light face, a slightly darker lower half and the caption.
void DrawnButton(QPainter& p, const QRectF& r, const QString& caption)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x88, 0x94, 0xa3));
    p.drawRoundedRect(r, 5, 5);
    p.setBrush(QColor(0xf3, 0xf5, 0xf8));
    // Inset by 1 with the radius also 1 smaller, which leaves an even rim around the corners.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    p.setBrush(QColor(0xe2, 0xe7, 0xee));
    // For the 39 high button at 202 this runs from 221 to 237.5, short of the bottom edge at 241,
    // so its square corners stay inside the rounded face.
    p.drawRect(QRectF(r.left() + 2, r.top() + std::floor(r.height() / 2), r.width() - 4, r.height() / 2 - 3));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(17);
    p.setFont(f);
    p.setPen(QColor(0x11, 0x11, 0x11));
    p.drawText(r, Qt::AlignCenter, caption);
}

// A dark disc with a soft inner ring.
void Marker(QPainter& p, QPointF centre)
{
    p.setPen(Qt::NoPen);
    const struct {
        double radius;
        QColor colour;
    } rings[] = {{14, QColor(0x10, 0x1a, 0x24)}, {12, QColor(0x34, 0x48, 0x5c)}, {9, QColor(0x2a, 0x3b, 0x4d)}};
    // Largest first, since each disc covers the middle of the one before.
    for (const auto& ring : rings) {
        p.setBrush(ring.colour);
        p.drawEllipse(centre, ring.radius, ring.radius);
    }
}

// White bold letters with a dark outline; `baseline` is where the letters stand.
void RowText(QPainter& p, QPointF baseline, const QString& text)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(29);
    f.setBold(true);
    QPainterPath path;
    path.addText(baseline, f, text);
    // The pen is centred on the letter edge, so 2.5 units show outside; the white fill afterwards
    // covers the inner half.
    p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kInk);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(path);
}

}  // namespace

qreal PixelRatio()
{
    // Without a QGuiApplication there are no screens to ask, and the result stays 1.
    qreal ratio = 1.0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (const QScreen* s : QGuiApplication::screens())
            ratio = std::max(ratio, s->devicePixelRatio());
    return ratio;
}

QPixmap WindowPicture(QSize size, qreal ratio)
{
    QPixmap pm = Canvas(size, ratio, Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Drawn in the designed coordinates, fitted to the area it covers.
    p.scale(size.width() / kDesignWidth, size.height() / kDesignHeight);

    QLinearGradient desk(0, 0, 0, kDesignHeight);
    desk.setColorAt(0, QColor(0xfb, 0xfc, 0xfe));
    desk.setColorAt(1, QColor(0xdb, 0xe4, 0xef));
    p.fillRect(QRectF(0, 0, kDesignWidth, kDesignHeight), desk);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe9, 0xef, 0xf6));
    p.drawPolygon(QPolygonF({{0, 280}, {0, 200}, {540, 150}, {540, 280}}));
    p.setPen(QPen(QColor(0xb9, 0xc6, 0xd4), 1));
    p.drawLine(QPointF(24, 186.5), QPointF(516, 186.5));

    // Both baselines lie 10.5 below their marker's centre; move the two together.
    Marker(p, {72.5, 67.5});
    Marker(p, {73.5, 123.5});
    RowText(p, {102, 78}, QStringLiteral("USB Connector Driver"));
    RowText(p, {102, 134}, QStringLiteral("MX260 Program"));
    DrawnButton(p, QRectF(309, 202, 88, 39), QStringLiteral("Install"));
    DrawnButton(p, QRectF(404, 202, 88, 40), QStringLiteral("Cancel"));
    return pm;
}

QPixmap TickPicture(qreal ratio)
{
    QPixmap pm = Canvas(QSize(32, 32), ratio, Qt::white);
    QPainter p(&pm);
    // No smoothing: an edge of mixed colour would show as a pale rim over the dark marker.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawPolygon(QPolygonF({{6, 15}, {9, 12}, {13, 17}, {23, 6}, {26, 9}, {13, 24}}));
    return pm;
}

QPixmap BlankPicture(qreal ratio) { return Canvas(QSize(32, 32), ratio, Qt::white); }

}  // namespace launcherart
