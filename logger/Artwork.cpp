/*
 * Paints the LCD digits and symbols, the toolbar glyphs and the icons with QPainter. LCD pictures
 * start from Canvas, which allocates at PixelRatio() and is then drawn on in logical pixels.
 * Glyphs and icons go through DrawnIcon, which gives a draw function a 24 x 24 grid and scales it
 * to the wanted size. An unknown code or name gives a blank or null picture, not an error. QPixmap
 * needs a running QGuiApplication, so the painting functions must be called after it is created.
 */
#include "Artwork.h"

#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <functional>

namespace artwork {

namespace {

// The forms name the font they were laid out in, which is not on this system: a narrow sans
// serif of similar metrics stands in, the same for every form whichever is made first.
const bool kFormFontStandIns = [] {
    // Runs during static initialisation; the bool exists just to trigger the call. The families
    // are tried in the order given.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
    return true;
}();

// Seven segments a..g as bits 0..6.
constexpr int SegA = 1, SegB = 2, SegC = 4, SegD = 8, SegE = 16, SegF = 32, SegG = 64;

int SegmentsOfCode(int code)
{
    // Indexed by the digit itself. For example, 1 lights b and c, 2 | 4 = 6, and 7 adds a to make
    // 7.
    static const int digits[10] = {
        SegA | SegB | SegC | SegD | SegE | SegF,         // 0
        SegB | SegC,                                     // 1
        SegA | SegB | SegD | SegE | SegG,                // 2
        SegA | SegB | SegC | SegD | SegG,                // 3
        SegB | SegC | SegF | SegG,                       // 4
        SegA | SegC | SegD | SegF | SegG,                // 5
        SegA | SegC | SegD | SegE | SegF | SegG,         // 6
        SegA | SegB | SegC,                              // 7
        SegA | SegB | SegC | SegD | SegE | SegF | SegG,  // 8
        SegA | SegB | SegC | SegD | SegF | SegG,         // 9
    };
    if (code >= 0 && code <= 9)
        return digits[code];
    if (code == 10)
        return SegG;
    // Left side and bottom bar: 8 | 16 | 32 = 56, which reads as an L.
    if (code == 13)
        return SegD | SegE | SegF;
    // No bits set means blank, and LcdDigit then skips painting.
    return 0;
}

// A segment with pointed ends, the way liquid-crystal segments are cut.
QPolygonF Horizontal(double x0, double x1, double yc, double t)
{
    // The tips lie on the centre line yc at x0 and x1, and the flat edges begin half a thickness
    // further in. The top bar of a digit runs from 7.2 to 26.3 with t = 5.5, so its flat edges
    // span 9.95 to 23.55. The length must be at least t, or the edges would cross.
    const double h = t / 2;
    return QPolygonF({{x0, yc}, {x0 + h, yc - h}, {x1 - h, yc - h}, {x1, yc}, {x1 - h, yc + h}, {x0 + h, yc + h}});
}

QPolygonF Vertical(double y0, double y1, double xc, double t)
{
    // The same shape turned upright, with the tips at y0 and y1 and the same minimum length.
    const double h = t / 2;
    return QPolygonF({{xc, y0}, {xc + h, y0 + h}, {xc + h, y1 - h}, {xc, y1}, {xc - h, y1 - h}, {xc - h, y0 + h}});
}

QPixmap Transparent(int w, int h) { return Canvas(w, h); }

QFont LcdFont(int pixelSize, bool bold = true)
{
    // Sized in pixels, not points, so the text keeps fitting its fixed box whatever the screen's
    // DPI.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void Text(QPainter& p, const QRectF& r, const QString& text, int pixelSize, int flags = Qt::AlignCenter)
{
    // The font and pen stay set on the painter after the call.
    p.setFont(LcdFont(pixelSize));
    p.setPen(LcdSegmentColour());
    p.drawText(r, flags, text);
}

QPixmap Filled(int w, int h) { return Canvas(w, h, LcdSegmentColour()); }

QPixmap DrawnIcon(int size, const std::function<void(QPainter&)>& draw, qreal ratio = 0)
{
    QPixmap pm = Transparent(size, size);
    // Without a ratio the picture uses PixelRatio(), as the toolbar glyphs do. A given ratio
    // replaces it: size 16 at 1.5 gives 24 device pixels that still count as 16 logical ones.
    if (ratio > 0) {
        pm = QPixmap(int(std::ceil(size * ratio)), int(std::ceil(size * ratio)));
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
    }
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The draw functions work in 24 units whatever the size: one unit is 2 logical pixels at size
    // 48, and about 0.92 at size 22.
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return pm;
}

// An icon carries its picture at 1x, 2x and the screen's own ratio, so the desktop and the
// window's title bar each find a sharp one.
void AddAtRatios(QIcon& icon, int size, const std::function<void(QPainter&)>& draw)
{
    QList<qreal> ratios = {1.0, 2.0};
    // Avoids a duplicate picture: a ratio of 2 leaves the list at two entries, while 1.5 makes it
    // three.
    if (!ratios.contains(PixelRatio()))
        ratios << PixelRatio();
    for (qreal r : ratios)
        icon.addPixmap(DrawnIcon(size, draw, r));
}

void LoggerBody(QPainter& p, const QRectF& r)
{
    // Pen and brush are left changed, so callers choose their own before drawing on. The screen is
    // inset by 2 units and takes 40% of the height: a 22-unit body gets one 8.8 units high.
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(235, 235, 225));
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(QColor(190, 205, 170));
    p.drawRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, r.height() * 0.4));
}

// A round blue badge with one white letter: the help glyph and the about box's icon.
void LetterBadge(QPainter& p, const QString& family, const QString& letter)
{
    // The circle and the letter share one rectangle, which centres the letter and leaves a margin
    // of 2 units in the 24-unit grid.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 200));
    p.drawEllipse(QRectF(2, 2, 20, 20));
    QFont f(family);
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, letter);
}

}  // namespace

qreal PixelRatio()
{
    // The cast gives null when there is no application object or it is not a GUI one; the ratio is
    // then 1. Ratios below 1 are raised to 1.
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? std::max<qreal>(1.0, app->devicePixelRatio()) : 1.0;
}

QPixmap Canvas(int w, int h, const QColor& fill)
{
    const qreal ratio = PixelRatio();
    // Rounded up so the bitmap covers the whole logical size: 34 wide at 1.25 is 42.5, so 43
    // pixels. The fill below is required, as a new pixmap's contents are undefined.
    QPixmap pm(int(std::ceil(w * ratio)), int(std::ceil(h * ratio)));
    pm.setDevicePixelRatio(ratio);
    pm.fill(fill);
    return pm;
}

QColor LcdPanelColour() { return QColor(228, 228, 228); }
QColor LcdSegmentColour() { return QColor(28, 30, 34); }

QPixmap LcdDigit(int code)
{
    QPixmap pm = Transparent(34, 62);
    const int segs = SegmentsOfCode(code);
    // A blank code still returns a full 34 x 62 picture, so it takes the same room as a digit.
    if (!segs)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(LcdSegmentColour());
    // A slight slant, as on the instrument's glass.
    p.setTransform(QTransform(1, 0, -0.09, 1, 2.8, 0));
    // Centre lines of the segments before the slant. The transform maps x to x - 0.09y + 2.8, so
    // the top bar at y = 4 moves 2.44 right and the bottom bar at y = 58 moves 2.42 left, which
    // keeps the figure inside the 34 pixels. The gap pulls the tips back from the corners: the
    // upper verticals end at 29.8 and the lower ones begin at 32.2, so lit neighbours stay apart.
    const double t = 5.5, xl = 6, xr = 27.5, yt = 4, ym = 31, yb = 58, gap = 1.2;
    if (segs & SegA) p.drawPolygon(Horizontal(xl + gap, xr - gap, yt, t));
    if (segs & SegG) p.drawPolygon(Horizontal(xl + gap, xr - gap, ym, t));
    if (segs & SegD) p.drawPolygon(Horizontal(xl + gap, xr - gap, yb, t));
    if (segs & SegF) p.drawPolygon(Vertical(yt + gap, ym - gap, xl, t));
    if (segs & SegB) p.drawPolygon(Vertical(yt + gap, ym - gap, xr, t));
    if (segs & SegE) p.drawPolygon(Vertical(ym + gap, yb - gap, xl, t));
    if (segs & SegC) p.drawPolygon(Vertical(ym + gap, yb - gap, xr, t));
    return pm;
}

QPixmap LcdSymbol(const QString& kind)
{
    if (kind == QLatin1String("MCell"))
        return Filled(16, 7);
    if (kind == QLatin1String("BCell"))
        return Filled(7, 9);
    if (kind == QLatin1String("MEM")) {
        // Opaque, in the panel colour, unlike the transparent symbols below.
        QPixmap pm = Canvas(15, 12, LcdPanelColour());
        QPainter p(&pm);
        p.setPen(QPen(LcdSegmentColour(), 1));
        // A one-pixel outline covers one pixel more than the size given, so 14 x 11 fills the 15 x
        // 12 picture. It is drawn before antialiasing goes on, which keeps the frame crisp.
        p.drawRect(0, 0, 14, 11);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(LcdSegmentColour(), 1.6));
        p.drawPolyline(QPolygonF({{3.5, 9.5}, {3.5, 2.5}, {7.5, 6.5}, {11.5, 2.5}, {11.5, 9.5}}));
        return pm;
    }
    // Stays null if no kind below matches. Each painter is local to its branch, so it has finished
    // before pm is returned.
    QPixmap pm;
    if (kind == QLatin1String("Minus")) {
        pm = Transparent(16, 9);
        QPainter p(&pm);
        p.fillRect(QRectF(1, 2.5, 14, 4.5), LcdSegmentColour());
    } else if (kind == QLatin1String("INTV")) {
        pm = Transparent(38, 17);
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        Text(p, QRectF(0, 0, 38, 17), QStringLiteral("INTV"), 12);
    } else if (kind == QLatin1String("REC")) {
        pm = Transparent(27, 15);
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        Text(p, QRectF(0, 0, 27, 15), QStringLiteral("REC"), 11);
    } else if (kind == QLatin1String("Point")) {
        pm = Transparent(10, 13);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(LcdSegmentColour());
        // Sits low in the 13-pixel height, from y = 6 to 12, like a decimal point on the baseline.
        p.drawEllipse(QRectF(2, 6, 6, 6));
    } else if (kind == QLatin1String("C") || kind == QLatin1String("F")) {
        const bool c = kind == QLatin1String("C");
        pm = c ? Transparent(17, 15) : Transparent(16, 16);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(LcdSegmentColour(), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(0.8, 0.8, 4, 4));
        // The logical size is needed here: at a ratio of 2, pm.size() would report 34 for the
        // 17-wide picture and push the letter off centre.
        const QSizeF size = pm.deviceIndependentSize();
        Text(p, QRectF(5, 0, size.width() - 5, size.height()), c ? QStringLiteral("C") : QStringLiteral("F"), 13);
    } else if (kind == QLatin1String("BATEmpty")) {
        pm = Transparent(55, 17);
        QPainter p(&pm);
        p.setPen(QPen(LcdSegmentColour(), 2));
        // The 2-pixel pen reaches one pixel past the rectangle, so the outline ends exactly at the
        // 55 x 17 edge.
        p.drawRect(QRectF(6, 1, 48, 15));
        p.fillRect(QRectF(1, 5, 5, 7), LcdSegmentColour());
    } else if (kind == QLatin1String("RS232")) {
        pm = Transparent(55, 16);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // A plug in front of the text.
        p.setPen(Qt::NoPen);
        p.setBrush(LcdSegmentColour());
        p.drawRect(QRectF(1, 5, 5, 6));
        p.drawRect(QRectF(6, 6.5, 3, 1));
        p.drawRect(QRectF(6, 8.5, 3, 1));
        Text(p, QRectF(10, 0, 45, 16), QStringLiteral("RS-232"), 10);
    } else if (kind == QLatin1String("RH")) {
        pm = Transparent(22, 27);
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Two stacked boxes, 13 and 14 high, fill the 27-pixel height.
        Text(p, QRectF(0, 0, 22, 13), QStringLiteral("%"), 12);
        Text(p, QRectF(0, 13, 22, 14), QStringLiteral("RH"), 11);
    }
    return pm;
}

QPixmap ToolbarGlyph(const QString& name)
{
    // DrawnIcon calls the lambda before it returns, so capturing name by reference is enough. An
    // unknown name leaves the glyph transparent.
    return DrawnIcon(22, [&](QPainter& p) {
        if (name == QLatin1String("open")) {
            p.setPen(QPen(QColor(120, 90, 20), 1));
            p.setBrush(QColor(230, 190, 80));
            p.drawRect(QRectF(2, 6, 18, 13));
            p.drawRect(QRectF(2, 4, 7, 3));
            p.setBrush(QColor(250, 215, 110));
            p.drawPolygon(QPolygonF({{4, 10}, {22, 10}, {20, 19}, {2, 19}}));
        } else if (name == QLatin1String("save")) {
            p.setPen(QPen(QColor(20, 40, 90), 1));
            p.setBrush(QColor(60, 100, 180));
            p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 3, 12, 7));
            p.setBrush(QColor(200, 200, 210));
            p.drawRect(QRectF(7, 14, 10, 7));
        } else if (name == QLatin1String("print")) {
            p.setPen(QPen(QColor(50, 50, 50), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 2, 12, 8));
            p.setBrush(QColor(150, 150, 155));
            p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 15, 12, 7));
            p.setBrush(QColor(60, 200, 60));
            p.drawEllipse(QRectF(17, 11, 2.5, 2.5));
        } else if (name == QLatin1String("download")) {
            LoggerBody(p, QRectF(2, 2, 11, 19));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 150, 60));
            p.drawPolygon(QPolygonF({{16, 3}, {20, 3}, {20, 12}, {23, 12}, {18, 19}, {13, 12}, {16, 12}}));
        } else if (name == QLatin1String("setup")) {
            LoggerBody(p, QRectF(2, 2, 11, 19));
            // Moves the origin to the gear's centre, so that rotate() turns the teeth about it.
            p.translate(17, 15);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 90, 100));
            // Eight steps of 45 degrees make a full turn. The teeth reach from 6.5 to 3.5 units
            // out, and the disc of radius 4.5 painted afterwards covers their inner ends, joining
            // them up.
            for (int i = 0; i < 8; ++i) {
                p.drawRect(QRectF(-1.3, -6.5, 2.6, 3));
                p.rotate(45);
            }
            p.drawEllipse(QRectF(-4.5, -4.5, 9, 9));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(-1.7, -1.7, 3.4, 3.4));
        } else if (name == QLatin1String("help")) {
            LetterBadge(p, QStringLiteral("DejaVu Sans"), QStringLiteral("?"));
        }
    });
}

QIcon ApplicationIcon()
{
    QIcon icon;
    // Each size gets two or three pictures from AddAtRatios, so the icon holds six or nine.
    for (int size : {16, 32, 48}) {
        AddAtRatios(icon, size, [](QPainter& p) {
            LoggerBody(p, QRectF(4, 1, 16, 22));
            p.setPen(QColor(20, 20, 20));
            QFont f(QStringLiteral("DejaVu Sans"));
            // In grid units, so it grows with the icon: 4 logical pixels at size 16 and 12 at size
            // 48.
            f.setPixelSize(6);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(6, 3, 12, 8), Qt::AlignCenter, QStringLiteral("718"));
            p.setBrush(QColor(200, 40, 40));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(7, 14, 4, 4));
            p.setBrush(QColor(40, 90, 200));
            p.drawEllipse(QRectF(13, 14, 4, 4));
        });
    }
    return icon;
}

QIcon AboutIcon()
{
    QIcon icon;
    AddAtRatios(icon, 32, [](QPainter& p) { LetterBadge(p, QStringLiteral("DejaVu Serif"), QStringLiteral("i")); });
    return icon;
}

QIcon LcdIcon()
{
    QIcon icon;
    AddAtRatios(icon, 32, [](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1));
        // The shared LCD colours keep this icon in step with the digits.
        p.setBrush(LcdPanelColour());
        p.drawRoundedRect(QRectF(1, 5, 22, 14), 2, 2);
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(LcdSegmentColour());
        p.drawText(QRectF(1, 5, 22, 14), Qt::AlignCenter, QStringLiteral("23.5"));
    });
    return icon;
}

}  // namespace artwork
