// The application object for targets that drive widgets: made once, on the offscreen
// platform, before the first input.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace fuzzapp {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// What the program's event loop would do between two commands: queued replots, and the
// objects given to deleteLater, which would otherwise pile up from one input to the next.
inline void RunPendingEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace fuzzapp
