// The launcher's pictures, painted by the program at the screen's pixel density, so that they
// stay sharp on a scaled screen instead of being a bitmap scaled up.
#pragma once
#include <QPixmap>
#include <QSize>

namespace launcherart {

// The finest device pixel ratio among the screens: a picture painted at it is only ever
// scaled down.
qreal PixelRatio();

// The window picture for a client area of `size` logical pixels (designed for 540 x 280):
// a light desk, the two rows with their dark round markers and texts, and two drawn buttons
// where the real ones lie over it.
QPixmap WindowPicture(QSize size, qreal ratio = PixelRatio());

// 32 x 32 row markers: a red tick on white ("KK3") and white only ("KK2"). Only pure red and
// pure white, so the white can be left out exactly when the tick is laid over a marker.
QPixmap TickPicture(qreal ratio = PixelRatio());
QPixmap BlankPicture(qreal ratio = PixelRatio());

}  // namespace launcherart
