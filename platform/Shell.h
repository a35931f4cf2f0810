// Starting other programs: the one place that does. Opening a file with the verb "open"
// means running it as a program here, so it must be an executable file.
#pragma once
#include <QString>
#include <functional>

namespace platform {

// Runs `file` as a program with no arguments, in the caller's current folder and with the
// caller's standard channels, and waits until it has ended; its exit code is not read.
// Returns false when it could not be started (missing, not executable, refused).
// Once it runs, `started` is called (before the wait). While waiting, events are processed
// so the windows stay drawn and the window system sees a live program; the caller keeps
// its own forms from reacting. The wait has no time limit.
bool ShellExecuteOpenAndWait(const QString& file, const std::function<void()>& started = {});

// Shows a document with the desktop's program for its kind (xdg-open), without waiting for
// it. When no program takes it (none installed, none for the kind), failed is called later,
// from the event loop, with the reason in words.
void OpenDocument(const QString& file, const std::function<void(const QString& reason)>& failed);

}  // namespace platform
