// Pictures and window icons of the small dialogs (print chooser, Y range, annotation
// text), painted by the program itself.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace artwork {

// The print chooser's pictures: a small chart with a red and a blue line, and a small
// table of text rows.
QPixmap PrintChartPicture(int width, int height);
QPixmap PrintTextPicture(int width, int height);

QIcon PrintOptionIcon();
QIcon SetupScaleIcon();
QIcon AnnoEditIcon();

}  // namespace artwork
