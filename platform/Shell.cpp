#include "platform/Shell.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

namespace platform {

bool ShellExecuteOpenAndWait(const QString& file, const std::function<void()>& started)
{
    QProcess process;
    // An absolute path, so that a bare name is never looked up on the search path.
    process.setProgram(QFileInfo(file).absoluteFilePath());
    process.setArguments({});
    // The program talks to our terminal, not to a pipe nobody reads.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start();
    if (!process.waitForStarted(-1))
        return false;

    if (started)
        started();
    // The end of the process is reported through the event loop, so no event can be missed
    // between the start and entering the loop.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // An application-wide quit also ends this loop; the program must still not be killed
    // when `process` goes away, so wait for it without events.
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    return true;
}

}  // namespace platform
