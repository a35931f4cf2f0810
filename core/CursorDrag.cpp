/*
 * Both cursor lines share one redraw clock; Start sets it too, so the first redraw after a press
 * has to wait until more than a period has passed.
 */
#include "core/CursorDrag.h"

namespace cursor {

bool CursorDrag::Start(int index, double now)
{
    uint8_t* flag = index == 1 ? &DraggingCursorA : index == 2 ? &DraggingCursorB : nullptr;
    if (!flag || *flag)
        return false;
    *flag = 1;
    LastRedrawTime = now;
    return true;
}

CursorDrag::Moves CursorDrag::Move(double now, double period)
{
    Moves m;
    if (DraggingCursorA == 1 && now - LastRedrawTime > period) {
        m.a = true;
        LastRedrawTime = now;
    }
    if (DraggingCursorB == 1 && now - LastRedrawTime > period) {
        m.b = true;
        LastRedrawTime = now;
    }
    return m;
}

}  // namespace cursor
