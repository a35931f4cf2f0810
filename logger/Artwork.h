// The program's own pictures: the LCD digits and symbols, the toolbar glyphs and the
// window icons. They are painted once at start-up instead of being shipped as files.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace artwork {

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
