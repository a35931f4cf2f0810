#include "TImage.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, Stretch);
    QPixmap shown = picture_;
    if (Transparent)
        shown.setMask(picture_.createMaskFromColor(Qt::white, Qt::MaskInColor));
    if (Stretch) {
        painter.drawPixmap(rect(), shown);
        return;
    }
    QPoint at(0, 0);
    // Integer halves truncated toward zero, so a picture larger than the control is
    // clipped evenly on both sides.
    // In the control's own units: a picture painted for a denser screen is as large as at 1x.
    const QSize logical = shown.deviceIndependentSize().toSize();
    if (Center)
        at = QPoint((width() - logical.width()) / 2, (height() - logical.height()) / 2);
    painter.drawPixmap(at, shown);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit OnClick();
}
