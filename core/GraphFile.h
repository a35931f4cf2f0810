// The graph file (*.ghf and the chart style template): a 4-byte little-endian length, then
// the chart's state block of that length.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <optional>

#include "core/ChartState.h"

namespace graphfile {

// Why a block could not be read.
enum class ReadError {
    None,
    Short,     // the length or the block it names is cut short (a "Stream read error")
    TooLarge,  // the length names more than any chart state block can be
};

// Reads the length and the block from the device's current position; nothing when the
// length cannot be read or the device holds fewer bytes than it names, and then error (when
// given) says why. A length beyond the device or beyond the largest state block is refused
// before anything is allocated for it. pace is called between steps of the reading (see
// chart::Pace).
std::optional<QByteArray> ReadStateBlock(QIODevice& in, const chart::Pace& pace = {}, ReadError* error = nullptr);

// Writes the length and the block; false when the device takes fewer bytes.
bool WriteStateBlock(QIODevice& out, const QByteArray& block, const chart::Pace& pace = {});

}  // namespace graphfile
