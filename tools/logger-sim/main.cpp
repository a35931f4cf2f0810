// mx718-sim: the simulated logger on a pseudo-terminal, until SIGINT or SIGTERM.
#include "SimOptions.h"
#include "Simulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* kindName(loggersim::ReceivedFrame::Kind kind)
{
    switch (kind) {
    case loggersim::ReceivedFrame::Kind::Command: return "command";
    case loggersim::ReceivedFrame::Kind::Framed: return "framed";
    case loggersim::ReceivedFrame::Kind::Wake: return "wake";
    case loggersim::ReceivedFrame::Kind::Junk: return "junk";
    }
    return "";
}
// MX718 passes over a port folder that is a link, not ours, or writable by others; the
// link would stand there unseen, so say why.
void warnWhenFolderIsNotTrusted(const QString& folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return;
    const char* why = nullptr;
    if (!S_ISDIR(st.st_mode))
        why = "it is not a folder of its own (a link?)";
    else if (st.st_uid != ::getuid())
        why = "it belongs to another user";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        why = "its group or others can write it (chmod go-w)";
    if (why)
        std::fprintf(stderr, "mx718-sim: warning: MX718 will not list the ports in %s: %s\n", qPrintable(folder), why);
}

}  // namespace

int main(int argc, char** argv)
{
    // The signals are taken synchronously below; blocking them first keeps every thread,
    // the device's included, from being interrupted by them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    loggersim::SimConfig config;
    QString error;
    QString help;
    if (!loggersim::parseArguments(arguments, config, &error, &help)) {
        std::fprintf(stderr, "mx718-sim: %s\n", qPrintable(error));
        return 2;
    }
    if (!help.isEmpty()) {
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    loggersim::Simulator sim;
    // The log's times count from before the port can be reached: a PC that finds the link
    // before this program has printed it may send at once.
    const auto started = loggersim::Clock::now();
    if (!loggersim::applyConfig(config, sim, &error) || !sim.start(&error)) {
        std::fprintf(stderr, "mx718-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("device: %s\nlink: %s\n", qPrintable(sim.devicePath()), qPrintable(sim.linkPath()));
    warnWhenFolderIsNotTrusted(loggersim::Simulator::virtualPortFolder());
    std::fflush(stdout);

    const timespec tick{0, 200'000'000};
    while (sim.running()) {
        const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
        // Taken also when not printed, so the log does not grow through a long session.
        for (const loggersim::ReceivedFrame& f : sim.takeReceivedFrames()) {
            if (!config.logFrames)
                continue;
            const double at = std::chrono::duration<double>(f.time - started).count();
            // QString::number, not "%f": printf writes the C library's decimal separator,
            // which QCoreApplication takes from LANG (a ',' in de_DE).
            std::printf("%10s  %-7s %c  %s\n", qPrintable(QString::number(at, 'f', 3)), kindName(f.kind),
                        f.letter ? f.letter : ' ', f.raw.toHex(' ').constData());
        }
        std::fflush(stdout);
        if (sig > 0)
            break;
    }
    const bool vanished = sim.vanished();
    sim.stop();
    if (vanished)
        std::fprintf(stderr, "mx718-sim: the port vanished as asked\n");
    return 0;
}
