// The line styles a chart draws its subsets with, by the subset's line-type code.
#pragma once

#include <cstdint>

namespace chart {

// 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot. Every other code (the built-in
// style's 9 among them) is a solid line.
inline int LineStyleIndex(int32_t lineType)
{
    return lineType >= 1 && lineType <= 4 ? int(lineType) : 0;
}

}  // namespace chart
