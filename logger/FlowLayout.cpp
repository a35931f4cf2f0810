/*
 * Arranges items from left to right and starts a new row when the next one no longer fits.
 * DoLayout does both the measuring and the placing, so the two cannot disagree. With m_hfw set,
 * the height is reported through heightForWidth; otherwise setGeometry remembers the height it
 * needed and asks the parent for another pass. m_minHeight is a lower bound on the reported
 * heights.
 */
#include "FlowLayout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. The layout owns its items,
    // but deleting a widget's item leaves the widget alone.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }
int FlowLayout::count() const { return int(m_items.size()); }
QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }
QLayoutItem* FlowLayout::takeAt(int index) { return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr; }
Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return m_hfw; }
int FlowLayout::heightForWidth(int width) const
{
    return std::max(DoLayout(QRect(0, 0, width, 0), false), m_minHeight);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest single item; the height then follows from heightForWidth.
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    const QMargins m = contentsMargins();
    size += QSize(m.left() + m.right(), m.top() + m.bottom());
    // A negative m_lastHeight means that no height is known yet.
    if (!m_hfw && m_lastHeight >= 0)
        size.setHeight(m_lastHeight);
    size.setHeight(std::max(size.height(), m_minHeight));
    return size;
}

QSize FlowLayout::sizeHint() const
{
    // All items on one row.
    int w = 0, h = 0, n = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // Spacing goes between items: widths 50 and 30 with spacing 6 give 86.
        w += item->sizeHint().width() + (n++ ? m_hSpace : 0);
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    if (!m_hfw && m_lastHeight >= 0)
        h = m_lastHeight - m.top() - m.bottom();
    return QSize(w + m.left() + m.right(), std::max(h + m.top() + m.bottom(), m_minHeight));
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const int height = DoLayout(rect, true);
    // Acting only on a change lets the passes settle instead of triggering each other without end.
    if (!m_hfw && height != m_lastHeight) {
        // Another number of rows: the parent makes room (or takes it back) in its next pass.
        m_lastHeight = height;
        invalidate();
        if (QWidget* w = parentWidget())
            w->updateGeometry();
    }
}

int FlowLayout::DoLayout(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize());
        // An item at the start of a row stays there even if it is too wide. QRect's right() is x +
        // width - 1, hence the + 1: in a width of 100, an item ending exactly at 100 still fits.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_vSpace;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_hSpace;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // Two rows of 20 with spacing 4 and no margins give 44; an empty layout gives just its
    // margins.
    return y + rowHeight - rect.y() + m.bottom();
}
