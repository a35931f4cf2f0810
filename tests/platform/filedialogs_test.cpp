// File dialogs through the test seam, and the designed filter's translation.
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace platform;

namespace {

const QString kFilter = QStringLiteral(
    "Graph file(*.ghf,only for MX718)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT|All Files[*.*]|*.*");

TEST(FileDialogFilter, BecomesQtFiltersThatMatchAnyLetterCase)
{
    EXPECT_EQ(TFileDialog::QtFilter(kFilter),
              QStringLiteral("Graph file(*.ghf,only for MX718) (*.GHF *.ghf);;"
                             "TXT file(*.txt,data seperated by tab) (*.TXT *.txt);;All Files[*.*] (*.*)"));
    EXPECT_EQ(TFileDialog::QtFilter(QStringLiteral("Data|*.718;*.txt")), QStringLiteral("Data (*.718 *.txt *.TXT)"));
    EXPECT_EQ(TFileDialog::QtFilter(QString()), QString());
}

TEST(FileDialogFilter, ChosenNameWithoutExtensionGetsTheFiltersOrTheDefault)
{
    const struct {
        const char* path;
        int index;
        const char* defaultExt;
        const char* result;
    } cases[] = {
        {"/d/set", 1, "txt", "/d/set.GHF"},       // the selected filter names one extension
        {"/d/set", 2, "txt", "/d/set.TXT"},
        {"/d/set", 3, "txt", "/d/set.txt"},       // "*.*": the default extension
        {"/d/set", 9, "718", "/d/set.718"},       // no such filter
        {"/d/set.csv", 1, "txt", "/d/set.csv"},   // already has one
        {"/d/set", 1, "", "/d/set"},              // no default extension: names stay as typed
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFileDialog::WithExtension(QString::fromLatin1(c.path), kFilter, c.index, QString::fromLatin1(c.defaultExt)),
                  QString::fromLatin1(c.result))
            << c.path << " " << c.index;
}

class FileDialogSeamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileDialogSeam::Clear();
        FileDialogSeam::StartRecording();
    }
    void TearDown() override
    {
        FileDialogSeam::StopRecording();
        FileDialogSeam::Clear();
    }
};

TEST_F(FileDialogSeamTest, RecordsWhatWasAskedAndReturnsTheQueuedChoice)
{
    TSaveDialog save;
    save.Filter = kFilter;
    save.FilterIndex = 2;
    save.DefaultExt = QStringLiteral("txt");
    save.InitialDir = QStringLiteral("/home/u/Documents/MX718/");
    save.OverwritePrompt = true;
    FileDialogSeam::QueueFileName(QStringLiteral("run1"));
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, QStringLiteral("/home/u/Documents/MX718/run1.TXT"));
    EXPECT_EQ(save.FilterIndex, 2);

    const auto req = FileDialogSeam::Requests();
    ASSERT_EQ(req.size(), 1);
    EXPECT_EQ(req[0].kind, TFileDialog::Kind::Save);
    EXPECT_EQ(req[0].filter, kFilter);
    EXPECT_EQ(req[0].filterIndex, 2);
    EXPECT_EQ(req[0].initialDir, QStringLiteral("/home/u/Documents/MX718/"));
    EXPECT_EQ(req[0].defaultExt, QStringLiteral("txt"));
    EXPECT_TRUE(req[0].overwritePrompt);
}

TEST_F(FileDialogSeamTest, CancelKeepsNameAndIndexAndAnEmptyQueueCancels)
{
    TOpenDialog open;
    open.Filter = kFilter;
    open.FileName = QStringLiteral("/x/old.718");
    FileDialogSeam::QueueCancel();
    EXPECT_FALSE(open.Execute());
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName, QStringLiteral("/x/old.718"));
    EXPECT_EQ(open.FilterIndex, 1);

    FileDialogSeam::QueueFileName(QStringLiteral("/data/a.ghf"), 3);
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, QStringLiteral("/data/a.ghf"));
    EXPECT_EQ(open.FilterIndex, 3);
    EXPECT_EQ(FileDialogSeam::Requests().size(), 3);
    EXPECT_EQ(FileDialogSeam::Requests()[0].kind, TFileDialog::Kind::Open);
}

}  // namespace

namespace {

// The real dialog, driven from a timer while it runs modally. The answer is repeated until
// the dialog has closed (the dialog may still be busy with its folder the first time), and
// after a few seconds the dialog is rejected so that a fault fails the test instead of hanging.
void answerDialog(std::function<void(QFileDialog*)> answer)
{
    // Owned by the application: the last answer's timer may still be waiting for its next
    // tick when the test ends.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    auto target = std::make_shared<QPointer<QFileDialog>>();
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, target, ticks] {
        if (*ticks == 0) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                    *target = d;
            }
            if (!*target)
                return;
        }
        QFileDialog* dlg = *target;
        if (!dlg || !dlg->isVisible()) {
            timer->stop();
            timer->deleteLater();
        } else if (++*ticks < 250) {
            answer(dlg);
        } else {
            // Something nested (a question box, say) may be blocking the dialog: close
            // every modal window so the test fails instead of hanging.
            while (QWidget* modal = QApplication::activeModalWidget()) {
                if (modal == dlg)
                    break;
                modal->close();
            }
            dlg->reject();
        }
    });
    timer->start();
}

TEST(FileDialogShown, StartsInTheInitialFolderWithTheFiltersAndReturnsTheChoice)
{
    QTemporaryDir dir;
    TSaveDialog save;
    save.Filter = kFilter;
    save.FilterIndex = 2;
    save.DefaultExt = QStringLiteral("txt");
    save.InitialDir = dir.path();
    save.Title = QStringLiteral("Save data set");

    QStringList filters;
    QString folder, title, selectedFilter;
    answerDialog([&](QFileDialog* dlg) {
        filters = dlg->nameFilters();
        selectedFilter = dlg->selectedNameFilter();
        folder = dlg->directory().absolutePath();
        title = dlg->windowTitle();
        // Typed like a user would; selectFile() may be undone while the folder still loads.
        if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(QStringLiteral("run2"));
        QMetaObject::invokeMethod(dlg, "accept");
    });
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(filters.size(), 3);
    EXPECT_EQ(selectedFilter, filters.value(1));
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(title, QStringLiteral("Save data set"));
    EXPECT_EQ(save.FileName, QDir(dir.path()).absoluteFilePath(QStringLiteral("run2.TXT")));
    EXPECT_EQ(save.FilterIndex, 2);

    answerDialog([](QFileDialog* dlg) { dlg->reject(); });
    TOpenDialog open;
    open.Filter = kFilter;
    open.FileName = QStringLiteral("/x/old.718");
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName, QStringLiteral("/x/old.718"));
}

// A typed name need not name an existing file: the command that asked for it decides what
// a missing file means (a collection that is not there is dropped, a text file reports it).
TEST(FileDialogShown, OpenAcceptsATypedNameOfAFileThatDoesNotExist)
{
    QTemporaryDir dir;
    TOpenDialog open;
    open.Filter = kFilter;
    open.FilterIndex = 3;
    open.DefaultExt = QStringLiteral("txt");
    open.InitialDir = dir.path();
    answerDialog([](QFileDialog* dlg) {
        // Only the dialog itself: a "File not found" box above it is left to the fallback.
        if (QApplication::activeModalWidget() != dlg)
            return;
        if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(QStringLiteral("absent.718"));
        // Queued: a box that refuses the name must not block the timer that answers.
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
    });
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, QDir(dir.path()).absoluteFilePath(QStringLiteral("absent.718")));
    EXPECT_FALSE(QFileInfo::exists(open.FileName));
}

}  // namespace
