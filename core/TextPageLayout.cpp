/*
 * Pure arithmetic for placing text lines on pages, with no printer involved.
 */
#include "core/TextPageLayout.h"

#include <algorithm>

namespace printing {

int LinePitch(int textHeight) { return int(textHeight * 1.5); }

int LinesPerPage(int pageHeight, int pitch)
{
    if (pitch <= 0) return 1;
    const int fit = std::max(0, pageHeight) / pitch;
    const int tens = fit / 10 * 10;
    // 47 fitting lines become 40, 7 stay 7, and 0 becomes 1.
    return tens > 0 ? tens : std::max(1, fit);
}

int LinesPerPageBelowTopLine(int pageHeight, int pitch)
{
    return LinesPerPage(pageHeight - std::max(0, pitch), pitch);
}

QString LineText(const QStringList& cells)
{
    static const QString gap(6, QLatin1Char(' '));
    QString line;
    for (const QString& cell : cells) line += cell + gap;
    return line;
}

LinePlacement PlaceLine(int row, int linesPerPage, int pitch)
{
    const int l = std::max(1, linesPerPage);
    // With 40 lines per page and a pitch of 30, row 40 opens page 1 at y 30 and row 41 follows at
    // y 60.
    return {row / l, (row % l) * pitch + pitch, row % l == 0 && row > 0};
}

}  // namespace printing
