// The command line of mx718-sim: device state, memory, line timing and faults.
#pragma once

#include "Device.h"
#include "MemoryImageBuilder.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace loggersim {

class Simulator;

struct SimConfig {
    QString linkName;
    bool pacing = true;
    int replyDelayMs = 0;
    LiveState live;
    std::optional<QDateTime> clock;  // none: the PC's time
    int intervalIndex = kDefaultIntervalIndex;
    int unit = 0;
    QString imageFile;               // takes the place of the generated memory
    MemoryLayout memory;
    Faults faults;
    bool logFrames = false;          // print every received frame
};

// The memory mx718-sim starts with when no memory option is given: three sets.
MemoryLayout defaultMemory();

// Parses the arguments (without the program name). False with `error` set on a bad option;
// `help` set when the usage text was asked for.
bool parseArguments(const QStringList& arguments, SimConfig& config, QString* error, QString* help = nullptr);

// Puts a parsed configuration into a simulator that has not started yet.
bool applyConfig(const SimConfig& config, Simulator& simulator, QString* error);

}  // namespace loggersim
