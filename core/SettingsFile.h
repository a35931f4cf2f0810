// The settings file ini/MX718.ini beside the program: four lines, each ended by CR LF:
// "[COM PORT]", the port index, "[AutoScale]", 0 or 1. Also the choice of the data folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace settings {

struct Values {
    int PortIndex = 0;
    int AutoScale = 1;
};

// The longest line the reader takes; a longer one is cut here and fails the stream, so
// every later line reads as empty.
constexpr int MaxLineLength = 79;

// Reads the four lines from the file's bytes, starting from the values given. The header
// lines are not checked; a value line that does not convert gives the default (port 0,
// automatic scale on); a missing line keeps the value given.
Values ParseSettings(const QByteArray& bytes, Values start);
// The file's bytes for the given values.
QByteArray FormatSettings(const Values& v);

// Reads the file; when it cannot be opened, or is no plain file, the given values come back
// unchanged.
Values ReadSettingsFile(const QString& path, Values start);
// Writes the file as a whole, so that a failure keeps the old one; false (with the reason
// in error, when given) when it could not be written.
bool WriteSettingsFile(const QString& path, const Values& v, QString* error = nullptr);

// The data folder for a documents folder (given without a trailing '/'): its MX718/
// subfolder, created when missing; the documents folder itself when that cannot be made;
// empty when there is no documents folder. A non-empty result ends with '/'.
QString DetermineDataFolder(const std::optional<QString>& documents);

}  // namespace settings
