// File dialogs through the test seam, and the designed filter's translation.
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Dialogs.h"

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

TEST_F(FileDialogSeamTest, AnOpenAddsTheExtensionUnlessOnlyTheNameAsTypedIsThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto touch = [&](const QString& name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("both"));
    touch(QStringLiteral("both.GHF"));
    touch(QStringLiteral("plain"));
    touch(QStringLiteral("ext.GHF"));
    const struct {
        const char* typed;
        const char* opened;
    } cases[] = {
        {"both", "both.GHF"},    // the extended name wins where both are there
        {"plain", "plain"},      // only the name as typed is there
        {"ext", "ext.GHF"},
        {"none", "none.GHF"},    // neither: the extended name, as before
    };
    for (const auto& c : cases) {
        TOpenDialog open;
        open.Filter = kFilter;
        open.DefaultExt = QStringLiteral("ghf");
        FileDialogSeam::QueueFileName(dir.filePath(QString::fromLatin1(c.typed)));
        ASSERT_TRUE(open.Execute());
        EXPECT_EQ(open.FileName, dir.filePath(QString::fromLatin1(c.opened))) << c.typed;
    }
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

namespace {

// Successive real dialogs of one Execute, each answered by its own step; the steps repeat
// while their dialog stays open. A dialog that is not answered is rejected after a few
// seconds so that a fault fails the test instead of hanging.
void answerDialogs(std::vector<std::function<void(QFileDialog*)>> steps)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    struct State {
        std::vector<std::function<void(QFileDialog*)>> steps;
        size_t step = 0;
        QPointer<QFileDialog> target;
        bool answering = false;
        int ticks = 0;
    };
    auto st = std::make_shared<State>();
    st->steps = std::move(steps);
    QObject::connect(timer, &QTimer::timeout, [timer, st] {
        if (st->answering && (!st->target || !st->target->isVisible())) {
            st->answering = false;
            st->target = nullptr;
            ++st->step;
        }
        if (st->step >= st->steps.size() || ++st->ticks > 300) {
            if (st->target)
                st->target->reject();
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (!st->answering) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                    st->target = d;
            }
            st->answering = bool(st->target);
        }
        if (st->answering && QApplication::activeModalWidget() == st->target)
            st->steps[st->step](st->target);
    });
    timer->start();
}

void typeAndAccept(QFileDialog* dlg, const QString& name)
{
    if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(name);
    // Queued: the question asked after it must not block the timer that answers.
    QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
}

class FileDialogReplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        old = QDir(dir.path()).absoluteFilePath(QStringLiteral("old.GHF"));
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
        DialogSeam::Clear();
        DialogSeam::StartRecording();
        save.Filter = kFilter;
        save.DefaultExt = QStringLiteral("GHF");
        save.InitialDir = dir.path();
        save.OverwritePrompt = true;
    }
    void TearDown() override
    {
        DialogSeam::StopRecording();
        DialogSeam::Clear();
    }
    QTemporaryDir dir;
    QString old;
    TSaveDialog save;
};

// The user types "old" where old.GHF exists and presses Enter: the extension comes from the
// chosen filter, and the question names the file that would be replaced. No keeps the user in
// the dialog, now offering old.GHF; Yes takes it.
TEST_F(FileDialogReplaceTest, TheRealDialogAsksAboutTheNameWithItsExtension)
{
    DialogSeam::QueueAnswer(mrNo);
    QString offeredAgain;
    answerDialogs({[](QFileDialog* d) { typeAndAccept(d, QStringLiteral("old")); },
                   [&](QFileDialog* d) {
                       if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                           offeredAgain = edit->text();
                       d->reject();
                   }});
    EXPECT_FALSE(save.Execute());
    const QString question = QStringLiteral("old.GHF already exists.\nDo you want to replace it?");
    EXPECT_EQ(DialogSeam::Shown(), QStringList{question});
    ASSERT_EQ(DialogSeam::ShownBoxes().size(), 1);
    EXPECT_EQ(DialogSeam::ShownBoxes()[0].defaultButton, unsigned(mbNo));
    EXPECT_EQ(offeredAgain, QStringLiteral("old.GHF"));
    EXPECT_TRUE(save.FileName.isEmpty());

    DialogSeam::Clear();
    DialogSeam::QueueAnswer(mrYes);
    answerDialogs({[](QFileDialog* d) { typeAndAccept(d, QStringLiteral("old")); }});
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(DialogSeam::Shown(), QStringList{question});
    EXPECT_EQ(save.FileName, old);
}

TEST_F(FileDialogReplaceTest, OnlyASaveThatWouldReplaceAFileAsks)
{
    const struct {
        const char* what;
        TFileDialog::Kind kind;
        bool prompt;
        const char* typed;
        int filter;
        bool asks;
    } cases[] = {
        {"the typed name completed", TFileDialog::Kind::Save, true, "old", 0, true},
        {"the typed name whole", TFileDialog::Kind::Save, true, "old.GHF", 0, true},
        {"another filter's extension", TFileDialog::Kind::Save, true, "old", 2, false},
        {"a save that does not ask", TFileDialog::Kind::Save, false, "old", 0, false},
        {"an open dialog", TFileDialog::Kind::Open, true, "old", 0, false},
    };
    FileDialogSeam::StartRecording();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFileDialog d(c.kind);
        d.Filter = kFilter;
        d.DefaultExt = QStringLiteral("GHF");
        d.InitialDir = dir.path();
        d.OverwritePrompt = c.prompt;
        FileDialogSeam::Clear();
        DialogSeam::Clear();
        DialogSeam::QueueAnswer(mrNo);
        FileDialogSeam::QueueFileName(QString::fromLatin1(c.typed), c.filter);
        EXPECT_EQ(d.Execute(), !c.asks);
        EXPECT_EQ(DialogSeam::Shown().size(), c.asks ? 1 : 0);
        ASSERT_EQ(FileDialogSeam::Requests().size(), c.asks ? 2 : 1);
        if (c.asks) {
            EXPECT_EQ(FileDialogSeam::Requests()[1].fileName, old);
        }
    }
    FileDialogSeam::StopRecording();
    FileDialogSeam::Clear();
}

}  // namespace
