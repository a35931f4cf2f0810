// The drag of cursor lines A (vertical line 1) and B (line 2) over a chart: which line a press
// starts to drag and which mouse moves may redraw it. A dragged line is drawn at most once
// per period; times are TDateTime days, so the limit holds across midnight.
#pragma once

#include <cstdint>

namespace cursor {

constexpr double kRedrawPeriod = 2.3148148148148148e-06;  // 0.2 s in days

struct CursorDrag {
    uint8_t DraggingCursorA = 0;
    uint8_t DraggingCursorB = 0;
    double LastRedrawTime = 0.0;

    // A press on vertical line `index`: true when it starts a drag (line 1 or 2, not already dragged).
    bool Start(int index, double now);

    struct Moves {
        bool a = false;
        bool b = false;
    };
    // A mouse move inside the graph: the lines to move now. A's redraw renews the time that B
    // is tested against, so both move on one event only when B is tested after a long pause.
    Moves Move(double now, double period = kRedrawPeriod);

    bool Dragging() const { return DraggingCursorA || DraggingCursorB; }
};

}  // namespace cursor
