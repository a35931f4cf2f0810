// Files whose opening runs long on work after the reading (the statistics, the point list, the
// first drawing of millions of points), for korvane_open_target --make.
#pragma once

#include <QString>

// Writes the file of the kind to path and returns 0, or 1 when it cannot be written; -1 for a
// kind that is not one of these:
//   long-recording  a text file of 10,000,000 data lines "dd/mm/yyyy hh:mm:ss<TAB>hh.h<TAB>tt.t",
//                   a minute apart, as the writer writes them in the C.UTF-8 locale
int MakeLongOpenFile(const QString& kind, const QString& path);
