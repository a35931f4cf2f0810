#include "platform/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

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

void OpenDocument(const QString& file, const std::function<void(const QString& reason)>& failed)
{
    // Qt's own opener starts xdg-open and forgets it: a desktop with xdg-open but no program
    // for the page would show nothing and say nothing. Its exit code says whether it found one.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        // A stop from outside (the program ending while it runs) is no answer about the page.
        if (status != QProcess::NormalExit)
            return;
        if (code == 3)
            failed(QStringLiteral("no program to show it was found"));
        else if (code != 0)
            failed(QStringLiteral("the program that opens it reported error %1").arg(code));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, file, failed](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        process->deleteLater();
        // Without xdg-open, whatever opener Qt knows of is the last resort.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())))
            failed(QStringLiteral("no program to show it was found"));
    });
    process->start();
}

}  // namespace platform
