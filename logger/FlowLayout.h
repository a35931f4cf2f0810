// A layout that places its items left to right and starts a new row when the next item
// would run past the right edge, so that fixed-width fields never overlap in a narrow window.
#pragma once

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 6, int vSpacing = 4);

    // By default the height follows the width the layout is given (height for width). Layouts
    // that add up their items' heights for width drop the items' minimum heights, so a flow
    // among widgets with minimum heights reports the height of its last arrangement instead.
    void SetHeightForWidth(bool on) { m_hfw = on; }
    // The height of a single row as designed; more rows make it taller.
    void SetMinimumHeight(int h) { m_minHeight = h; }
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int DoLayout(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> m_items;
    bool m_hfw = true;
    int m_minHeight = 0;
    int m_lastHeight = -1;   // of the last arrangement, when not height for width
    int m_hSpace;
    int m_vSpace;
};
