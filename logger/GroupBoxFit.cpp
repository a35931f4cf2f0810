#include "GroupBoxFit.h"

#include <QGroupBox>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace groupboxfit {

namespace {

// Room kept between the frame's top and bottom lines and the controls: a button right on the
// line reads as sticking out of it.
constexpr int kBreathingRoom = 3;

struct Placed {
    QWidget* w;
    QRect designed;
};

void FitBox(QGroupBox* box);

// The children of parent that it shows, sized by their style where nobody gave them a size,
// nested boxes fitted; each moved down by the growth of those above it that it lies under.
std::vector<Placed> FitChildren(QWidget* parent)
{
    std::vector<Placed> kept;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(parent))
            continue;
        if (!w->testAttribute(Qt::WA_Resized))
            w->adjustSize();
        if (!parent->rect().intersects(w->geometry()))
            continue;
        kept.push_back({w, w->geometry()});
    }
    for (const Placed& p : kept)
        if (auto* box = qobject_cast<QGroupBox*>(p.w))
            FitBox(box);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Placed& a, const Placed& b) { return a.designed.top() < b.designed.top(); });
    for (size_t i = 0; i < kept.size(); ++i) {
        const QRect& mine = kept[i].designed;
        int shift = 0;
        for (size_t j = 0; j < i; ++j) {
            const QRect& above = kept[j].designed;
            const bool under = above.bottom() < mine.top() && above.left() <= mine.right() && mine.left() <= above.right();
            if (under)
                shift = std::max(shift, kept[j].w->geometry().bottom() - above.bottom());
        }
        kept[i].w->move(mine.left(), mine.top() + shift);
    }
    return kept;
}

QRect Bounds(const std::vector<Placed>& kept, bool designed)
{
    QRect r;
    for (const Placed& p : kept)
        r |= designed ? p.designed : p.w->geometry();
    return r;
}

void FitBox(QGroupBox* box)
{
    // The title's font and the style sheet decide where the frame and the title lie.
    box->ensurePolished();
    const std::vector<Placed> kept = FitChildren(box);
    if (kept.empty())
        return;
    QRect used = Bounds(kept, false);
    const QRect inner = box->contentsRect();
    const QPoint clear(std::max(0, inner.left() - used.left()), std::max(0, inner.top() + kBreathingRoom - used.top()));
    if (!clear.isNull()) {
        for (const Placed& p : kept)
            p.w->move(p.w->pos() + clear);
        used.translate(clear);
    }
    const QMargins m = box->contentsMargins();
    box->resize(std::max(box->width(), used.right() + 1 + m.right()),
                std::max(box->height(), used.bottom() + 1 + m.bottom() + kBreathingRoom));
}

}  // namespace

void FitForm(QWidget* form)
{
    form->ensurePolished();
    const std::vector<Placed> kept = FitChildren(form);
    const QRect designed = Bounds(kept, true);
    const QRect used = Bounds(kept, false);
    // The form keeps its designed margins around what grew.
    const QSize size(form->width() + std::max(0, used.right() - designed.right()),
                     form->height() + std::max(0, used.bottom() - designed.bottom()));
    if (form->minimumSize() == form->maximumSize())
        form->setFixedSize(size);
    else
        form->resize(size);
}

}  // namespace groupboxfit
