// Page layout of the point list printout: fixed line pitch, whole tens of lines per page,
// each cell followed by six blanks, the header printed once on the first page.
#pragma once

#include <QString>
#include <QStringList>

namespace printing {

// Line pitch in printer pixels from the measured height of a sample line.
int LinePitch(int textHeight);

// Lines that fit a page, rounded down to a multiple of ten. When fewer than ten fit,
// as many as fit, and never less than one, so every row is still printed.
int LinesPerPage(int pageHeight, int pitch);

// Lines per page when the first line sits one pitch below the top: the last line of a
// page must end on the page, so the line that would start at the bottom edge is left out.
int LinesPerPageBelowTopLine(int pageHeight, int pitch);

// The printed text of one grid row.
QString LineText(const QStringList& cells);

struct LinePlacement {
    int page = 0;               // counted from 0
    int y = 0;                  // top of the line on its page
    bool newPageBefore = false; // a page break comes before this line
};

LinePlacement PlaceLine(int row, int linesPerPage, int pitch);

}  // namespace printing
