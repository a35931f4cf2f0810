// The main window opening one file as File > Open does (the chooser and the file dialog
// answered for it), for korvane_answer_probe to ping from outside while it works:
//
//   korvane_open_target FILE SOCKET  shows the main window, opens FILE after 2 s and ends 1.5 s
//                                    after the open returned; prints "BEGIN <ns>", "END <ns>"
//                                    and "QUIT <ns>" (CLOCK_MONOTONIC) and every message shown.
//                                    Pings that come in on SOCKET are sent back from the event
//                                    loop of the window, as soon as it takes its events.
//   korvane_open_target --make KIND PATH
//                                    writes a hostile file: annotations (a graph file of 100,000
//                                    annotations), largest-graph (the largest graph file a chart
//                                    takes), empty-points (300 MB of text lines without values),
//                                    largest-collection (16 MiB of logger memory in 15 sets),
//                                    largest-set (16 MiB of logger memory in one set), and the
//                                    kinds of LongOpenFiles.h
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "LongOpenFiles.h"
#include "MemoryImageBuilder.h"
#include "UMain.h"
#include "core/ChartState.h"
#include "core/GraphFile.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Folders.h"

namespace {

long long Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void Mark(const char* what)
{
    std::printf("%s %lld\n", what, Now());
    std::fflush(stdout);
}

bool WriteGraph(const chart::ChartState& state, const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           graphfile::WriteStateBlock(f, chart::WriteChartState(state));
}

// Two subsets of points a minute apart, shown as dates and times.
chart::ChartState Recording(int points)
{
    chart::ChartState s;
    s.subsets = 2;
    s.points = points;
    s.usingXDataII = true;
    s.dateTimeMode = 1;
    s.x.assign(size_t(points), 0.0);
    s.xShared = true;
    s.y.assign(size_t(points) * 2, 0.0f);
    for (int i = 0; i < points; ++i) {
        s.x[size_t(i)] = 46000.0 + i / 1440.0;
        s.y[size_t(i)] = 40.0f + float(i % 200) * 0.1f;
        s.y[size_t(points) + size_t(i)] = 20.0f + float(i % 100) * 0.1f;
    }
    s.multiAxesSubsets = {1, 1};
    s.multiAxesProportions = {0.5, 0.5};
    s.yAxes.resize(2);
    return s;
}

int Make(const QString& kind, const QString& path)
{
    if (const int made = MakeLongOpenFile(kind, path); made >= 0)
        return made;
    if (kind == QLatin1String("annotations")) {
        chart::ChartState s = Recording(1000);
        s.showGraphAnnotations = true;
        for (int i = 0; i < chart::kMaxIndexed; ++i)
            s.graphAnnotations.push_back({46000.0 + (i % 1000) / 1440.0, 20.0 + i % 60,
                                          i % 2 ? chart::gaCross : chart::gaText, chart::PEargb(255, 0, 0, 0),
                                          QStringLiteral("annotation %1").arg(i, 6, 10, QLatin1Char('0'))});
        return WriteGraph(s, path) ? 0 : 1;
    }
    if (kind == QLatin1String("largest-graph"))
        return WriteGraph(Recording(int(chart::kMaxCells / 2)), path) ? 0 : 1;
    if (kind == QLatin1String("empty-points")) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        const QByteArray block = QByteArray("\t\t\r\n").repeated(1 << 20);
        for (qint64 written = 0; written < 300LL * 1000 * 1000; written += block.size())
            if (f.write(block) != block.size())
                return 1;
        return 0;
    }
    if (kind == QLatin1String("largest-collection") || kind == QLatin1String("largest-set")) {
        loggersim::MemoryLayout layout;
        const int sets = kind == QLatin1String("largest-set") ? 1 : loggersim::kMaxSets;
        const int perSet = ((1 << 24) - loggersim::kSamplesOffset) / loggersim::kSampleSize / sets;
        for (int k = 0; k < sets; ++k) {
            loggersim::SetLayout set;
            set.points = perSet;
            set.intervalSeconds = 2;
            layout.sets.push_back(set);
        }
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(loggersim::buildImage(layout)) > 0 ? 0 : 1;
    }
    std::fprintf(stderr, "unknown kind\n");
    return 2;
}

// Listens on path; every ping that comes in goes straight back, from the event loop.
class Echo {
public:
    explicit Echo(const QByteArray& path)
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.constData());
        ::unlink(addr.sun_path);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 1) != 0)
            std::perror("socket");
        accept_ = new QSocketNotifier(listener_, QSocketNotifier::Read);
        QObject::connect(accept_, &QSocketNotifier::activated, [this] {
            peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer_ < 0)
                return;
            accept_->setEnabled(false);
            read_ = new QSocketNotifier(peer_, QSocketNotifier::Read);
            QObject::connect(read_, &QSocketNotifier::activated, [this] {
                char buf[4096];
                const ssize_t n = ::recv(peer_, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0)
                    (void)!::send(peer_, buf, size_t(n), MSG_NOSIGNAL);
                else if (n == 0)
                    read_->setEnabled(false);
            });
        });
    }
    ~Echo()
    {
        delete read_;
        delete accept_;
        if (peer_ >= 0)
            ::close(peer_);
        ::close(listener_);
    }

private:
    int listener_ = -1;
    int peer_ = -1;
    QSocketNotifier* accept_ = nullptr;
    QSocketNotifier* read_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--make")) {
        QCoreApplication app(argc, argv);
        return Make(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE SOCKET | --make KIND PATH\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    Echo echo{QByteArray(argv[2])};
    std::setlocale(LC_MESSAGES, "C");
    const QString path = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir home;
    platform::SetProgramFolderForTests(home.path() + QStringLiteral("/"));
    platform::SetDocumentsFolderForTests(home.path());
    QDir::setCurrent(home.path());  // the tag list of the display lands there
    TfrmMain::PortListForTests = QStringList();
    platform::DialogSeam::StartRecording();
    platform::FileDialogSeam::StartRecording();
    InitializeMainGlobals();
    frmMain = new TfrmMain();
    frmMain->showMaximized();
    QTimer::singleShot(2000, [&] {
        platform::FileDialogSeam::QueueFileName(path);
        Mark("BEGIN");
        if (path.endsWith(QLatin1String(".718")))
            frmMain->OpenDataSetCollection();
        else
            frmMain->OpenSingleDataFile();
        Mark("END");
        for (const QString& text : platform::DialogSeam::Shown())
            std::printf("MESSAGE %s\n", qPrintable(text));
        QTimer::singleShot(1500, [] {
            Mark("QUIT");
            QApplication::quit();
        });
    });
    QApplication::exec();
    delete frmMain;
    FinalizeMainGlobals();
    return 0;
}
