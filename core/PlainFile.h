// Files that are read or written as data must be plain files. A named pipe waits for a
// writer (or a reader) without end, a socket or a device has no data to give: opening one
// on the user-interface thread could hold the program for good. Such a name is refused
// before anything waits on it.
#pragma once

#include <QFile>
#include <QString>

namespace plainfile {

// The reason given for a name that is a pipe, a socket or a device.
QString NotADataFileReason();

// The C library's reason for an error number, in English whatever the desktop's language
// (a message of two languages reads badly).
QString ErrnoText(int err);

// Opens path (through links) for reading when it is a plain file; nothing opened in a way
// that waits. False otherwise, with the reason (when given): NotADataFileReason() for a pipe,
// a socket, a device or a folder, else the system's.
bool OpenForReading(QFile& file, const QString& path, QString* reason = nullptr);

}  // namespace plainfile
