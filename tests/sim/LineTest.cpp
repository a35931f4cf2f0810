// The line itself: registration in the virtual-port folder, pacing, reply delay, the command.
#include "HeldSim.h"
#include "PcLine.h"
#include "ProcessLocale.h"
#include "Simulator.h"

#include "EnvGuard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>

using namespace simtest;
using loggersim::Simulator;

namespace {

QString simCommand()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/logger-sim/mx718-sim");
}

}  // namespace

TEST(SimLink, RegistersInTheRuntimeFolderAndRemovesTheLinkOnStop)
{
    QTemporaryDir runtime;
    EnvGuard guard("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString folder = runtime.path() + QStringLiteral("/korvane-ports");
    EXPECT_EQ(Simulator::virtualPortFolder(), folder);

    Simulator first;
    Simulator second;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    EXPECT_EQ(first.linkPath(), folder + QStringLiteral("/mx718-sim"));
    EXPECT_EQ(second.linkPath(), folder + QStringLiteral("/mx718-sim-2")) << "a taken name is not overwritten";
    EXPECT_EQ(QFileInfo(first.linkPath()).symLinkTarget(), first.devicePath());
    EXPECT_TRUE(first.devicePath().startsWith(QStringLiteral("/dev/pts/")));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);

    first.stop();
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/mx718-sim")).isSymLink());
    EXPECT_TRUE(QFileInfo(second.linkPath()).isSymLink());
}

TEST(SimLink, FallsBackToTmpWithoutRuntimeFolderAndReplacesStaleLinks)
{
    EnvGuard guard("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = QStringLiteral("/tmp/korvane-ports-%1").arg(getuid());
    EXPECT_EQ(Simulator::virtualPortFolder(), folder);

    // A simulator that was killed leaves a link to a terminal that no longer exists.
    const QString name = QStringLiteral("sim-test-%1").arg(getpid());
    QDir().mkpath(folder);
    const QString stale = folder + QLatin1Char('/') + name;
    QFile::remove(stale);
    ASSERT_EQ(::symlink("/dev/pts/does-not-exist", stale.toLocal8Bit().constData()), 0);

    Simulator sim;
    sim.setLinkName(name);
    ASSERT_TRUE(sim.start());
    EXPECT_EQ(sim.linkPath(), stale);
    EXPECT_EQ(QFileInfo(stale).symLinkTarget(), sim.devicePath());
    sim.stop();
    EXPECT_FALSE(QFileInfo(stale).isSymLink());
}

// The terminal a killed simulator's link led to has its number given out again: the link now
// leads to a live terminal that came after it, and the name is free all the same.
TEST(SimLink, TakesOverALinkOlderThanTheTerminalItLeadsTo)
{
    QTemporaryDir runtime;
    EnvGuard guard("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Simulator other;
    other.setLinkName(QStringLiteral("other"));
    ASSERT_TRUE(other.start());
    const QString left = Simulator::virtualPortFolder() + QStringLiteral("/mx718-sim");
    ASSERT_TRUE(QFile::link(other.devicePath(), left));
    const timespec anHourBefore[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(left).constData(), anHourBefore, AT_SYMLINK_NOFOLLOW), 0);

    Simulator sim;
    ASSERT_TRUE(sim.start());
    EXPECT_EQ(sim.linkPath(), left);
    EXPECT_EQ(QFileInfo(left).symLinkTarget(), sim.devicePath());
}

TEST(SimLink, ReadsFromThePortWorkBeforeAndAfterAPcWasAttached)
{
    QTemporaryDir runtime;
    EnvGuard guard("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Simulator sim;
    sim.setPacing(false);
    ASSERT_TRUE(sim.start());
    std::this_thread::sleep_for(100ms);  // the device idles without a PC on the line
    for (int round = 0; round < 2; ++round) {
        PcLine pc;
        ASSERT_TRUE(pc.open(sim.linkPath()));
        pc.send(frame('M'));
        EXPECT_EQ(pc.read(5), hex("EF 37 31 38 FE")) << "round " << round;
    }
    EXPECT_TRUE(sim.running());
}

// The line runs at 10 bits a byte at 19200 baud, so 1,920 bytes take a second at the least;
// a reply delay comes before them. Without pacing the reply goes out in one piece.
TEST_F(SimTest, PacingAt19200BaudAndReplyDelay)
{
    loggersim::Faults f;
    f.junkBeforeReply = QByteArray(1915, 'x');  // with the 5-byte model reply: 1,920 bytes
    sim.setFaults(f);

    // The seconds the reply took from before the request, and each count of the bytes the
    // device had sent that was seen as its bytes came in.
    std::set<qint64> sentSeen;
    qint64 received = 0;
    auto timeReply = [&] {
        sentSeen.clear();
        // The device counts a byte once its write has returned, which on a busy machine can
        // be after the byte was read here: the count starts from all bytes read so far.
        const auto settle = std::chrono::steady_clock::now() + kEventually;
        while (sim.bytesSent() != received && std::chrono::steady_clock::now() < settle)
            std::this_thread::sleep_for(1ms);
        EXPECT_EQ(sim.bytesSent(), received);
        const qint64 sentBefore = received;
        const auto start = std::chrono::steady_clock::now();
        pc.send(frame('M'));
        QByteArray reply;
        while (reply.size() < 1920) {
            const QByteArray more = pc.read(1);
            if (more.isEmpty())
                break;
            reply += more;
            sentSeen.insert(sim.bytesSent() - sentBefore);
        }
        EXPECT_EQ(reply.size(), 1920);
        received += reply.size();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    sim.setPacing(true);
    EXPECT_GT(timeReply(), 0.95);

    sim.setPacing(false);
    timeReply();
    for (const qint64 sent : sentSeen)
        EXPECT_TRUE(sent == 0 || sent == 1920) << sent << " bytes of 1920 sent: the reply went out in pieces";

    sim.setReplyDelay(400ms);
    EXPECT_GT(timeReply(), 0.38);
}

TEST(SimCommand, PrintsItsPortsAndRemovesTheLinkOnTerm)
{
    QTemporaryDir runtime;
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    proc.setProcessEnvironment(env);
    proc.start(simCommand(), {QStringLiteral("--no-pacing"), QStringLiteral("--model"), QStringLiteral("71A"),
                              QStringLiteral("--sets"), QStringLiteral("2")});
    ASSERT_TRUE(proc.waitForStarted());
    QString link;
    QString device;
    QElapsedTimer started;
    started.start();
    while (link.isEmpty() && started.elapsed() < qint64(kEventuallyMs)) {
        proc.waitForReadyRead(100);
        while (proc.canReadLine()) {
            const QString line = QString::fromLocal8Bit(proc.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("link: ")))
                link = line.mid(6);
            if (line.startsWith(QStringLiteral("device: ")))
                device = line.mid(8);
        }
    }
    ASSERT_EQ(link, runtime.path() + QStringLiteral("/korvane-ports/mx718-sim"));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), device);

    PcLine pc;
    ASSERT_TRUE(pc.open(link));
    pc.send(frame('M'));
    EXPECT_EQ(pc.read(5), hex("EF 37 31 41 FE")) << "the options reach the device";
    pc.close();

    ::kill(pid_t(proc.processId()), SIGTERM);
    ASSERT_TRUE(proc.waitForFinished(int(kEventuallyMs)));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST(SimCommand, RejectsBadOptions)
{
    for (const QStringList& args : {QStringList{QStringLiteral("--sets"), QStringLiteral("16")},
                                    QStringList{QStringLiteral("--junk"), QStringLiteral("zz")},
                                    QStringList{QStringLiteral("--no-such-option")}}) {
        QProcess proc;
        proc.start(simCommand(), args);
        ASSERT_TRUE(proc.waitForFinished(int(kEventuallyMs)));
        EXPECT_EQ(proc.exitCode(), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(proc.readAllStandardError().startsWith("mx718-sim: "));
    }
}

// The simulator's output is held back until the PC has had its answer, so the frame comes
// in before the simulator could print a line: its time counts from the start all the same.
TEST(SimCommand, LogsFrameTimesWithAPointInEveryLocale)
{
    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        {
            // Without the locale's data the simulator would quietly run in C.
            const ProcessLocale present(locale);
            ASSERT_TRUE(present.ok()) << locale;
        }
        QTemporaryDir runtime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
        HeldSim sim(simCommand(), {QStringLiteral("--no-pacing"), QStringLiteral("--log")}, env.toStringList());
        ASSERT_TRUE(sim.started()) << locale;
        const QString link = runtime.path() + QStringLiteral("/korvane-ports/mx718-sim");
        ASSERT_TRUE(waitForLink(link)) << locale;
        PcLine pc;
        ASSERT_TRUE(pc.open(link));
        pc.send(frame('M'));
        ASSERT_EQ(pc.read(5).size(), 5) << locale;
        pc.close();

        ASSERT_TRUE(sim.release()) << locale;
        EXPECT_FALSE(sim.lineContaining("link: ").isEmpty()) << locale;
        const QString logged = QString::fromLocal8Bit(sim.lineContaining("command"));
        EXPECT_EQ(sim.terminate(), 0) << locale;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^ *[0-9]+\\.[0-9]{3}  command M ")).match(logged).hasMatch())
            << locale << ": " << logged.toStdString();
    }
}
