// The point list printed as plain text lines on a paged canvas (a printer or a PDF file).
#pragma once

#include <QFont>
#include <QList>
#include <QStringList>

class QPagedPaintDevice;
class QPaintDevice;

struct TextPrintoutLayout {
    int pitch = 0;         // line pitch H in canvas pixels
    int linesPerPage = 0;  // L
    int pages = 0;
};

// The printout font: a fixed-pitch face of size 8 measured at 400 pixels per inch, in
// the canvas's own pixels.
QFont TextPrintoutFont();

// The pitch and lines per page the printout uses on `canvas`.
TextPrintoutLayout MeasureTextPrintout(QPaintDevice& canvas, int rowCount);

// Prints one line per row (header row included, once) and returns the layout it used.
// Throws std::runtime_error when the print job cannot be started.
TextPrintoutLayout PrintTextRows(QPagedPaintDevice& canvas, const QList<QStringList>& rows);
