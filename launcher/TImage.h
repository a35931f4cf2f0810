// A picture control as the launcher's form uses it: shows a bitmap stretched to its area or
// centred in it (clipped when larger), optionally with its white pixels left out so that
// what lies beneath shows through; a left click is its OnClick.
#pragma once
#include <QPixmap>
#include <QWidget>

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);

    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture_; }

    bool Stretch = false;
    bool Center = false;
    bool Transparent = false;

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    bool pressed_ = false;
};
