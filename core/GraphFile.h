// The graph file (*.ghf and the chart style template): a 4-byte little-endian length, then
// the chart's state block of that length.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <optional>

#include "core/ChartState.h"

namespace graphfile {

// Reads the length and the block from the device's current position; nothing when the
// length cannot be read or the device holds fewer bytes than it names (a "Stream read
// error"). A length beyond the device is refused before anything is allocated for it.
// pace is called between steps of the reading (see chart::Pace).
std::optional<QByteArray> ReadStateBlock(QIODevice& in, const chart::Pace& pace = {});

// Writes the length and the block; false when the device takes fewer bytes.
bool WriteStateBlock(QIODevice& out, const QByteArray& block, const chart::Pace& pace = {});

}  // namespace graphfile
