// The program's own pictures: the LCD digits and symbols, the toolbar glyphs and the
// window icons. They are painted once at start-up instead of being shipped as files.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QColor>

namespace artwork {

// The finest device pixel ratio among the screens: pictures are painted at it, so that they
// stay sharp on a scaled or high-density screen and are only ever scaled down.
qreal PixelRatio();

// An empty picture of w x h logical pixels at PixelRatio(), filled with `fill`. A painter on
// it draws in logical pixels.
QPixmap Canvas(int w, int h, const QColor& fill = Qt::transparent);

// Colour of the LCD panel and of the lit segments.
QColor LcdPanelColour();
QColor LcdSegmentColour();

// Digit picture "LCD0" .. "LCD15" (34 x 62): 0-9 the digits, 10 a minus bar, 13 the
// letter L, the other codes blank. The background is transparent.
QPixmap LcdDigit(int code);

// A symbol of the LCD window by kind: "MCell", "MEM", "Minus", "INTV", "REC", "Point",
// "C", "F", "BATEmpty", "BCell", "RS232", "RH". Unknown kinds give an empty picture.
QPixmap LcdSymbol(const QString& kind);

// Toolbar glyph: "open", "save", "print", "download", "setup", "help".
QPixmap ToolbarGlyph(const QString& name);

QIcon ApplicationIcon();
QIcon AboutIcon();
QIcon LcdIcon();

}  // namespace artwork
