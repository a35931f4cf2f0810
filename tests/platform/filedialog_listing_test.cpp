// The real open and save dialogs over folders whose files must not be read to be listed:
// kernel files that wait for ever on a read, devices and named pipes.
#include "platform/FileDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Ends the test binary with a message when the program's thread stops turning its event
// loop for far longer than any busy machine would hold it: a listing that hangs must fail
// the run, not keep it waiting.
class StallGuard {
public:
    explicit StallGuard(const char* what) : m_what(what)
    {
        QObject::connect(&m_beat, &QTimer::timeout, [this] { ++m_beats; });
        m_beat.start(10);
        m_thread = std::thread([this] {
            long long last = -1;
            int still = 0;
            while (!m_done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const long long now = m_beats;
                still = now == last ? still + 1 : 0;
                last = now;
                if (still >= 300) {
                    std::fprintf(stderr, "\nthe program stopped answering while %s\n", m_what);
                    std::fflush(stderr);
                    std::_Exit(3);
                }
            }
        });
    }
    ~StallGuard()
    {
        m_done = true;
        m_thread.join();
    }
private:
    const char* m_what;
    QTimer m_beat;
    std::atomic<long long> m_beats{0};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Files of one folder that anything opened (the folder itself is left out).
class OpenWatch {
public:
    explicit OpenWatch(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Valid() const { return m_fd >= 0; }
    QStringList Opened()
    {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + i);
                if (e->len > 0 && !(e->mask & IN_ISDIR)) {
                    const QString name = QFile::decodeName(e->name);
                    if (!m_opened.contains(name))
                        m_opened << name;
                }
                i += ssize_t(sizeof(inotify_event)) + e->len;
            }
        }
        return m_opened;
    }

private:
    int m_fd;
    QStringList m_opened;
};

struct Listing {
    QString folder;       // as typed
    bool loaded = false;  // the dialog listed it to its end
};

// Drives the dialog that Execute shows as a user would: types each folder into the name
// field (its completer then lists it), waits until the dialog has listed it, and at last
// enters a name and accepts it. A dialog that never lists a folder is rejected in the end.
class DialogDriver : public QObject {
public:
    DialogDriver(QList<Listing>& listings, QString finalName)
        : m_listings(listings), m_finalName(std::move(finalName))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Step(); });
        m_timer.start(20);
    }

    QStringList loaded;  // folders the dialog's listing reported as complete

private:
    void Step()
    {
        if (++m_ticks > 3000) {
            if (m_dialog)
                m_dialog->reject();
            m_timer.stop();
            return;
        }
        if (!m_dialog) {
            m_dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!m_dialog)
                return;
            m_edit = m_dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* model = m_dialog->findChild<QFileSystemModel*>();
            if (!m_edit || !model) {
                m_dialog->reject();
                m_timer.stop();
                return;
            }
            connect(model, &QFileSystemModel::directoryLoaded, this,
                    [this](const QString& path) { loaded << QDir::cleanPath(path); });
        }
        if (QApplication::activeModalWidget() != m_dialog)
            return;
        if (m_next > 0) {
            Listing& typed = m_listings[m_next - 1];
            if (!loaded.contains(QDir::cleanPath(typed.folder)))
                return;
            typed.loaded = true;
        }
        m_edit->clear();
        if (m_next < m_listings.size()) {
            QTest::keyClicks(m_edit, m_listings[m_next++].folder);
            return;
        }
        // Each typed folder left its entry selected in the lists, and the dialog would take
        // those selected entries before the name typed now.
        for (QAbstractItemView* view : m_dialog->findChildren<QAbstractItemView*>())
            if (view->selectionModel())
                view->selectionModel()->clear();
        m_edit->setText(m_finalName);
        // Queued: a question the dialog may ask must not block the timer that answers.
        QMetaObject::invokeMethod(m_dialog, "accept", Qt::QueuedConnection);
    }

    QList<Listing>& m_listings;
    QString m_finalName;
    QTimer m_timer;
    int m_ticks = 0;
    qsizetype m_next = 0;
    QPointer<QFileDialog> m_dialog;
    QLineEdit* m_edit = nullptr;
};

class FileDialogListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pipes = QDir(m_dir.path()).filePath(QStringLiteral("pipes"));
        ASSERT_TRUE(QDir().mkpath(m_pipes));
        for (const char* name : {"feed", "log.txt", "run.GHF"})
            ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(m_pipes).filePath(QString::fromLatin1(name))).constData(), 0600),
                      0);
        // A file whose name says nothing of its kind: the usual listing reads it to guess.
        QFile plain(QDir(m_pipes).filePath(QStringLiteral("readings")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("2026-04-01 08:00\t21.5\t40.0\n");
    }

    QTemporaryDir m_dir;
    QString m_pipes;
};

TEST_F(FileDialogListingTest, KernelDeviceAndPipeFoldersListWithoutReadingAFile)
{
    for (const TFileDialog::Kind kind : {TFileDialog::Kind::Save, TFileDialog::Kind::Open}) {
        SCOPED_TRACE(kind == TFileDialog::Kind::Save ? "save dialog" : "open dialog");
        OpenWatch watch(m_pipes);
        ASSERT_TRUE(watch.Valid());
        StallGuard guard("a file dialog listed /proc, /dev or a folder of named pipes");
        QList<Listing> listings{{QStringLiteral("/proc/")}, {QStringLiteral("/dev/")}, {m_pipes + QLatin1Char('/')}};
        DialogDriver driver(listings, QStringLiteral("run2"));

        TFileDialog dialog(kind);
        dialog.Filter = QStringLiteral("Graph file(*.ghf,only for MX718)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT");
        dialog.FilterIndex = 2;
        dialog.DefaultExt = QStringLiteral("GHF");
        dialog.InitialDir = m_dir.path();
        ASSERT_TRUE(dialog.Execute());

        // Every folder was listed to its end while the program went on answering, and the
        // dialog then took the name typed in it.
        for (const Listing& l : listings) {
            SCOPED_TRACE(l.folder.toStdString());
            EXPECT_TRUE(l.loaded);
        }
        EXPECT_EQ(dialog.FileName, QDir(m_dir.path()).absoluteFilePath(QStringLiteral("run2.TXT")));
        // No file was opened to be listed: neither the pipes nor the file of plain text.
        EXPECT_EQ(watch.Opened().join(QStringLiteral(", ")).toStdString(), "");
    }
}

}  // namespace
