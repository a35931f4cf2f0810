/*
 * Turns the command line into a SimConfig and then hands that configuration to a Simulator.
 * parseArguments declares the options, lets QCommandLineParser split the arguments, and converts
 * each value with small helpers that throw Bad on wrong input; one catch at the end turns that
 * into the error text. The memory comes from an image file, from a layout generated out of the set
 * options, or from defaultMemory. applyConfig runs second, on a config that parsed successfully,
 * and is where the image is built or loaded.
 */
#include "SimOptions.h"

#include "Simulator.h"

#include <QCommandLineParser>

namespace loggersim {

namespace {

// Carries the message for a wrong option value from the helpers to the catch in parseArguments. It
// must not leave that function, so the helpers that throw it are called only inside the try block.
struct Bad {
    QString text;
};

// Both limits are inclusive. Base 0 follows the C prefixes, so 0x10 is read as 16 and 010 as octal
// 8. Text that is no number, or too large for an int, clears ok and ends in the same message as a
// value out of range.
int toInt(const QString& text, const QString& option, int low, int high)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 0);
    if (!ok || v < low || v > high)
        throw Bad{QStringLiteral("--%1: %2 is not a number from %3 to %4").arg(option, text).arg(low).arg(high)};
    return v;
}

// Empty parts are skipped, so "100,,50" gives two values, while "," gives none and is refused. The
// result therefore has at least one element, which nth relies on.
std::vector<int> toIntList(const QString& text, const QString& option, int low, int high)
{
    std::vector<int> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.push_back(toInt(part, option, low, high));
    if (out.empty())
        throw Bad{QStringLiteral("--%1 needs at least one value").arg(option)};
    return out;
}

// The formats are tried in turn and the first that fits the whole text wins. Parts left out become
// zero: a date alone means midnight, and hh:mm means second 0.
QDateTime toDateTime(const QString& text, const QString& option)
{
    for (const char* format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        const QDateTime t = QDateTime::fromString(text.trimmed(), QLatin1String(format));
        if (t.isValid())
            return t;
    }
    throw Bad{QStringLiteral("--%1: %2 is not a date and time like 2026-03-14 09:30:00").arg(option, text)};
}

ValuePattern toPattern(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("wave"))
        return ValuePattern::Wave;
    if (t == QLatin1String("ramp"))
        return ValuePattern::Ramp;
    if (t == QLatin1String("constant"))
        return ValuePattern::Constant;
    if (t == QLatin1String("out-of-range"))
        return ValuePattern::OutOfRange;
    throw Bad{QStringLiteral("--patterns: %1 is not one of wave, ramp, constant, out-of-range").arg(text)};
}

bool toFahrenheit(const QString& text, const QString& option)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("c"))
        return false;
    if (t == QLatin1String("f"))
        return true;
    throw Bad{QStringLiteral("--%1: %2 is neither c nor f").arg(option, text)};
}

// The list must not be empty, since size() - 1 would wrap around. With points 100,50 the sets 0, 1
// and 2 get 100, 50 and 50.
template <typename T>
T nth(const std::vector<T>& list, size_t i)
{
    return list[std::min(i, list.size() - 1)];  // a short list repeats its last value
}

}  // namespace

// The three sets differ in length, interval, unit and pattern: 240 points a minute apart, 96 five
// minutes apart and 48 an hour apart. Together they take 320 + 384 * 4 = 1856 bytes, which is 29
// dump blocks.
MemoryLayout defaultMemory()
{
    MemoryLayout layout;
    layout.sets = {SetLayout{240, 60, false, {}, ValuePattern::Wave, {}},
                 SetLayout{96, 300, false, {}, ValuePattern::Wave, {}},
                 SetLayout{48, 3600, true, {}, ValuePattern::Ramp, {}}};
    return layout;
}

// Returns true for a help request as well, with the text in help and config untouched, so a caller
// has to look at help before starting anything. On false, config may already hold the values
// converted before the wrong one and should not be used. Both error and help may be null.
bool parseArguments(const QStringList& arguments, SimConfig& config, QString* error, QString* help)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "The simulated MX718 logger on a pseudo-terminal. It registers the port in the virtual-port folder, "
        "where MX718 finds it, and runs until SIGINT or SIGTERM."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this text."));
    p.addOption(helpOption);
    // The value name is what makes the parser expect a value after the option; flag leaves it out,
    // so those options only can be set or not.
    auto value = [&](const char* name, const char* description, const char* valueName) {
        p.addOption(QCommandLineOption(QLatin1String(name), QLatin1String(description), QLatin1String(valueName)));
    };
    auto flag = [&](const char* name, const char* description) {
        p.addOption(QCommandLineOption(QLatin1String(name), QLatin1String(description)));
    };
    value("link", "Name of the link in the virtual-port folder (default mx718-sim).", "name");
    flag("no-pacing", "Send as fast as possible instead of at 19200 baud.");
    value("reply-delay", "Pause before every reply.", "ms");
    flag("log", "Print every frame received, with its time.");
    value("temperature", "Temperature shown, in tenths of a degree (default 235).", "tenths");
    value("humidity", "Relative humidity shown, in tenths of a percent (default 456).", "tenths");
    value("battery", "Battery bar count (default 5).", "n");
    value("memory-bars", "Memory bar count (default 2).", "n");
    value("symbols", "Unit symbols lit: c, f, both or none (default c).", "which");
    flag("recording", "The logger is recording.");
    value("clock", "The logger's clock starts here (default: now).", "yyyy-MM-dd hh:mm:ss");
    value("interval", "Interval index 0..13 (default 1).", "index");
    value("unit", "Temperature unit set in the logger: c or f (default c).", "c|f");
    value("image", "Memory image to dump: a *.718 collection file (raw image bytes).", "file");
    value("sets", "Generate a memory with this many data sets, 0..15 (default 3 varied sets).", "n");
    value("points", "Points per set, a comma list; a short list repeats its last value (default 100).", "list");
    value("intervals", "Sampling interval of each set in seconds, a comma list (default 60).", "list");
    value("units", "Unit of each set, c or f, a comma list (default c).", "list");
    value("start", "Start of the first set; each further set starts an hour after the previous one ends.",
          "yyyy-MM-dd hh:mm:ss");
    value("patterns", "Values of each set: wave, ramp, constant or out-of-range, a comma list.", "list");
    value("bad-end", "The end offset of this set (from 0) points beyond the memory.", "set");
    flag("garbage-directory", "Fill the unused directory entries, so the directory counts 15 sets.");
    value("bad-sum", "Send these blocks (from 0) with a wrong sum, a comma list.", "list");
    flag("bad-sum-always", "Send the --bad-sum blocks wrong every time, not only the first time.");
    value("cut-packet", "Send this block cut short (the first time), optionally to LEN bytes (default 30).",
          "block[:len]");
    value("silence-after", "Go quiet after sending this many bytes.", "n");
    value("junk", "Send these bytes (hex) before every reply.", "hex");
    value("flood", "Answer a dump with these bytes (hex) over and over, without end.", "hex");
    flag("switched-off", "Answer nothing.");
    value("model", "The three characters of the model reply (default 718).", "digits");
    value("yes-byte", "Byte 1 of the yes reply: a character or 0x.. (default Y).", "byte");
    value("vanish-after", "The port disappears in the middle of the dump packet after this many.", "packets");

    // QCommandLineParser takes the first entry as the program name and does not parse it. Without
    // this entry the first real argument would be lost.
    QStringList all = arguments;
    all.prepend(QStringLiteral("mx718-sim"));
    // parse reports unknown options and missing values through its result, unlike process, which
    // would end the program itself.
    if (!p.parse(all)) {
        if (error)
            *error = p.errorText();
        return false;
    }
    // Help comes before the checks on positional arguments and values, so it is shown even when
    // one of those is wrong.
    if (p.isSet(helpOption)) {
        if (help)
            *help = p.helpText();
        return true;
    }
    if (!p.positionalArguments().isEmpty()) {
        if (error)
            *error = QStringLiteral("unexpected argument %1").arg(p.positionalArguments().first());
        return false;
    }
    auto has = [&](const char* name) { return p.isSet(QLatin1String(name)); };
    auto arg = [&](const char* name) { return p.value(QLatin1String(name)); };
    try {
        if (has("link"))
            config.linkName = arg("link");
        // Flags are written whether given or not, so they overwrite what config held. Options with
        // a value leave the field alone when absent, which keeps the default the caller passed in.
        config.pacing = !has("no-pacing");
        config.logFrames = has("log");
        if (has("reply-delay"))
            config.replyDelayMs = toInt(arg("reply-delay"), QStringLiteral("reply-delay"), 0, 60000);
        // The limits here and for humidity are those of a signed 16-bit number, the form in which
        // liveFrame sends both values.
        if (has("temperature"))
            config.live.temperature = toInt(arg("temperature"), QStringLiteral("temperature"), -32768, 32767);
        if (has("humidity"))
            config.live.humidity = toInt(arg("humidity"), QStringLiteral("humidity"), -32768, 32767);
        // Bar counts travel as one signed byte, so values a real display could not show are
        // accepted on purpose of the range -128 to 127.
        if (has("battery"))
            config.live.batteryBars = toInt(arg("battery"), QStringLiteral("battery"), -128, 127);
        if (has("memory-bars"))
            config.live.memoryBars = toInt(arg("memory-bars"), QStringLiteral("memory-bars"), -128, 127);
        if (has("symbols")) {
            const QString s = arg("symbols").toLower();
            if (s != QLatin1String("c") && s != QLatin1String("f") && s != QLatin1String("both") && s != QLatin1String("none"))
                throw Bad{QStringLiteral("--symbols: %1 is not one of c, f, both, none").arg(s)};
            // "both" lights the two symbols and "none" neither. In the second case
            // Device::showUnit changes the unit without converting the temperature.
            config.live.celsiusLit = s == QLatin1String("c") || s == QLatin1String("both");
            config.live.fahrenheitLit = s == QLatin1String("f") || s == QLatin1String("both");
        }
        config.live.recording = has("recording");
        if (has("clock"))
            config.clock = toDateTime(arg("clock"), QStringLiteral("clock"));
        // The limit is what fits one byte, the form in which the 'I' reply carries the index; the
        // 'i' command itself takes only 0 to 13.
        if (has("interval"))
            config.intervalIndex = toInt(arg("interval"), QStringLiteral("interval"), 0, 255);
        if (has("unit"))
            config.unit = toFahrenheit(arg("unit"), QStringLiteral("unit")) ? 1 : 0;
        if (has("image"))
            config.imageFile = arg("image");

        // Any one of these options replaces the three default sets by a generated memory.
        // "--points 50" alone therefore gives a single set of 50 points, 60 seconds apart, in
        // Celsius with the wave pattern.
        const bool generated = has("sets") || has("points") || has("intervals") || has("units") || has("start")
                               || has("patterns") || has("bad-end") || has("garbage-directory");
        // An image file already fixes every byte of the memory, so the set options would have
        // nothing to act on.
        if (generated && has("image"))
            throw Bad{QStringLiteral("--image cannot be combined with the options of a generated memory")};
        if (generated) {
            const int sets = has("sets") ? toInt(arg("sets"), QStringLiteral("sets"), 0, kMaxSets) : 1;
            // The limit keeps the image size within an int: 15 sets of 1,000,000 points take
            // 60,000,320 bytes.
            const auto points = has("points") ? toIntList(arg("points"), QStringLiteral("points"), 0, 1'000'000)
                                              : std::vector<int>{100};
            // The upper limit matches the 16 bits of the interval code in a directory entry, and
            // the lower one rules out sets whose points all share one moment.
            const auto intervals = has("intervals") ? toIntList(arg("intervals"), QStringLiteral("intervals"), 1, 65535)
                                                    : std::vector<int>{60};
            // The list begins with its default and is cleared only when the option is given.
            // Together with the check for an empty result this leaves nth at least one value;
            // patterns below works the same way.
            std::vector<bool> units{false};
            if (has("units")) {
                units.clear();
                for (const QString& u : arg("units").split(QLatin1Char(','), Qt::SkipEmptyParts))
                    units.push_back(toFahrenheit(u, QStringLiteral("units")));
                if (units.empty())
                    throw Bad{QStringLiteral("--units needs at least one value")};
            }
            std::vector<ValuePattern> patterns{ValuePattern::Wave};
            if (has("patterns")) {
                patterns.clear();
                for (const QString& t : arg("patterns").split(QLatin1Char(','), Qt::SkipEmptyParts))
                    patterns.push_back(toPattern(t));
                if (patterns.empty())
                    throw Bad{QStringLiteral("--patterns needs at least one value")};
            }
            MemoryLayout layout;
            for (int k = 0; k < sets; ++k) {
                SetLayout s;
                s.points = nth(points, size_t(k));
                s.intervalSeconds = nth(intervals, size_t(k));
                s.fahrenheit = nth(units, size_t(k));
                s.pattern = nth(patterns, size_t(k));
                layout.sets.push_back(s);
            }
            // Only the first set gets the given start. The others keep an invalid one, which makes
            // buildImage place each an hour after the previous set's end. The check for an empty
            // list protects front() when --sets is 0.
            if (has("start") && !layout.sets.empty())
                layout.sets.front().start = toDateTime(arg("start"), QStringLiteral("start"));
            // The number is compared with the set index in buildImage, so it has an effect only
            // when it is below the number of sets.
            if (has("bad-end"))
                layout.badEndSet = toInt(arg("bad-end"), QStringLiteral("bad-end"), 0, kMaxSets - 1);
            layout.garbageDirectory = has("garbage-directory");
            config.memory = layout;
        } else {
            // This is filled in even when --image is given; applyConfig then prefers the file.
            config.memory = defaultMemory();
        }

        if (has("bad-sum")) {
            for (int b : toIntList(arg("bad-sum"), QStringLiteral("bad-sum"), 0, 1'000'000))
                config.faults.badSumBlocks.insert(b);
        }
        config.faults.badSumEveryTime = has("bad-sum-always");
        if (has("cut-packet")) {
            // "3:10" cuts block 3 to 10 bytes, and "3" alone keeps the default length. The limit
            // of 66 is one less than a full packet of 67 bytes, so a cut packet is always
            // incomplete.
            const QStringList parts = arg("cut-packet").split(QLatin1Char(':'));
            config.faults.cutBlock = toInt(parts[0], QStringLiteral("cut-packet"), 0, 1'000'000);
            if (parts.size() > 1)
                config.faults.cutLength = toInt(parts[1], QStringLiteral("cut-packet"), 0, 66);
        }
        if (has("silence-after"))
            config.faults.silenceAfterBytes = toInt(arg("silence-after"), QStringLiteral("silence-after"), 0, INT_MAX);
        // fromHex skips characters that are not hex digits, so the result is turned back into hex
        // and compared: "zz41" would decode to the single byte 41 and is refused because "41"
        // differs from it. toLower is needed because toHex writes small letters. An odd number of
        // digits and an empty string are refused too.
        const auto hexBytes = [&](const char* name) {
            const QByteArray hex = arg(name).toLatin1();
            const QByteArray bytes = QByteArray::fromHex(hex);
            if (bytes.isEmpty() || hex.size() % 2 || bytes.toHex() != hex.toLower())
                throw Bad{QStringLiteral("--%1: %2 is not a string of hex bytes").arg(QLatin1String(name), arg(name))};
            return bytes;
        };
        if (has("junk"))
            config.faults.junkBeforeReply = hexBytes("junk");
        if (has("flood"))
            config.faults.floodOnDump = hexBytes("flood");
        config.faults.switchedOff = has("switched-off");
        if (has("model")) {
            const QByteArray m = arg("model").toLatin1();
            if (m.size() != 3)
                throw Bad{QStringLiteral("--model needs three characters")};
            config.faults.modelDigits = m;
        }
        if (has("yes-byte")) {
            const QString y = arg("yes-byte");
            // A single character stands for itself, even a digit: "5" sends 0x35, and the byte 5
            // has to be written as 0x05. Longer text is read as a number, so 0x4E sends 'N'.
            config.faults.yesByte = y.size() == 1 ? char(y[0].toLatin1()) : char(toInt(y, QStringLiteral("yes-byte"), 0, 255));
        }
        // 0 is a valid count: the port then disappears within the first packet of a dump.
        if (has("vanish-after"))
            config.faults.vanishAfterPackets = toInt(arg("vanish-after"), QStringLiteral("vanish-after"), 0, 1'000'000);
    } catch (const Bad& bad) {
        if (error)
            *error = bad.text;
        return false;
    }
    return true;
}

// The memory comes last because loading a file is the one step here whose failure is reported; by
// then the other settings have already been passed on. Without --clock the time is taken at this
// call, not when the arguments were parsed.
bool applyConfig(const SimConfig& config, Simulator& simulator, QString* error)
{
    simulator.setLinkName(config.linkName);
    simulator.setPacing(config.pacing);
    simulator.setReplyDelay(std::chrono::milliseconds(config.replyDelayMs));
    simulator.setLiveState(config.live);
    simulator.setClock(config.clock.value_or(QDateTime::currentDateTime()));
    simulator.setIntervalIndex(config.intervalIndex);
    simulator.setUnit(config.unit);
    simulator.setFaults(config.faults);
    // A file name takes precedence over config.memory, which parseArguments fills in any case. The
    // result and the error text are those of the load.
    if (!config.imageFile.isEmpty())
        return simulator.loadMemoryImage(config.imageFile, error);
    simulator.setMemoryImage(buildImage(config.memory));
    return true;
}

}  // namespace loggersim
