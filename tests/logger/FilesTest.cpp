// The Open and Save commands: the chooser, collection files, and text files written from
// a chart, in a '.' and a ',' decimal-separator locale.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>

#include "FilesFixture.h"
#include "ProcessLocale.h"
#include "UGraph.h"
#include "core/MemoryImage.h"
#include "platform/StringGrid.h"

// ---- the chooser ----

TEST_F(FilesFixture, OpenChooserNamesSingleFilesByTheDecimalSeparator)
{
    // The two locales stand for the two decimal separators. With a decimal comma the chooser
    // leaves out *.CSV, because the same character would then separate both decimals and fields.
    struct Case {
        const char* locale;
        const char* single;
    } cases[] = {
        {"en_GB", "Open single data file(*.TXT,*.CSV,*.GHF)"},
        {"de_DE", "Open single data flle(*.TXT,*.GHF)"},
    };
    TfrmMain& main = MakeMain();
    DataFolder = DataDir();
    for (const Case& c : cases) {
        conv::SetFormatLocale(QLocale(QString::fromLatin1(c.locale)));
        QStringList seen;
        // The hook takes the place of the modal loop and is handed the form with its captions set
        // for opening. The captions are copied out here because frmOpenSave is null again once the
        // command returns.
        TfrmOpenSave::ShowModalHook = [&](TfrmOpenSave& f) {
            seen = {f.windowTitle(), f.btnOpenSets->text(), f.btnOpenSingleSet->text(), f.Button1->text()};
            return int(platform::mrCancel);
        };
        // A leftover name, so that the empty FileName expected below proves that the command
        // clears it.
        main.OpenDialog1.FileName = QStringLiteral("old.718");
        main.btnOpenClick();
        EXPECT_EQ(seen, (QStringList{"Open File", "Open a data set collection file(*.718)",
                                     QString::fromLatin1(c.single), "Cancel"}));
        EXPECT_EQ(main.OpenDialog1.InitialDir, DataDir());
        EXPECT_EQ(main.OpenDialog1.FileName, QString());
        EXPECT_EQ(frmOpenSave, nullptr);
    }
    // Cancel in the chooser ends the command, so neither pass gets as far as a file dialog.
    EXPECT_TRUE(platform::FileDialogSeam::Requests().isEmpty());
}

TEST_F(FilesFixture, TheChooserIsDesignedForSaving)
{
    TfrmOpenSave form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Oepn"));
    EXPECT_EQ(form.btnOpenSets->text(), QStringLiteral("Save all data sets to a data set collection file(*.718)"));
    EXPECT_EQ(form.btnOpenSingleSet->text(), QStringLiteral("Save single selected  data set to a  file"));
    struct Case {
        QPushButton* button;
        int result;
    } cases[] = {{form.btnOpenSets, 1}, {form.btnOpenSingleSet, 7}, {form.Button1, 2}};
    for (const Case& c : cases) {
        // The click is queued before ShowModal because that call blocks in its own event loop; the
        // zero timer fires inside the loop and ends it.
        QTimer::singleShot(0, c.button, &QPushButton::click);
        EXPECT_EQ(form.ShowModal(), c.result);
    }
    // Closing the dialog by its frame must give the same result as Button1, so that a caller can
    // treat both as a cancel.
    QTimer::singleShot(0, &form, &QDialog::close);
    EXPECT_EQ(form.ShowModal(), 2);
}

// ---- collection files ----

TEST_F(FilesFixture, ACollectionFileOpensAndIsSavedAgainByteForByte)
{
    TfrmMain& main = MakeMain();
    // The first number of each pair is the set's point count: this image gives SetPointCounts of 5
    // and 3.
    const QByteArray image = Image({{5, 10}, {3, 60}});
    const QString first = WriteFile("first.718", image);

    // ChooseFile queues the answer for a file dialog, so it has to come before the command that
    // shows the dialog.
    ChooseFile(first);
    main.OpenDataSetCollection();
    EXPECT_EQ(ReadFile(TempImageFile()), image);
    ASSERT_EQ(SetPointCounts, (std::vector<int>{5, 3}));
    EXPECT_TRUE(ImageBytes.empty());
    EXPECT_EQ(platform::FileDialogSeam::Requests().value(0).filter, QStringLiteral("Data Sets Collection (*.718)|*.718"));
    EXPECT_EQ(platform::FileDialogSeam::Requests().value(0).defaultExt, QStringLiteral("718"));

    // Set by hand, so that the save can be seen to clear it.
    DataUnsaved = 1;
    ChooseFile(DataDir() + "second.718");
    main.SaveDataSetCollection();
    EXPECT_EQ(ReadFile(DataDir() + "second.718"), image);
    EXPECT_EQ(DataUnsaved, 0);

    // The saved copy, opened again and saved under a third name, is still the same file.
    WriteFile(TempImageFile(), QByteArray("stale"));
    // The stale bytes just written must be replaced by this open; a temporary copy left alone
    // could carry them into third.718.
    ChooseFile(DataDir() + "second.718");
    main.OpenDataSetCollection();
    ChooseFile(DataDir() + "third.718");
    main.SaveDataSetCollection();
    EXPECT_EQ(ReadFile(DataDir() + "third.718"), image);
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
}

TEST_F(FilesFixture, RejectedCollectionFilesChangeNothingAndSayWhatIsWrongWithThem)
{
    TfrmMain& main = MakeMain();
    const QByteArray good = Image({{4, 10}});
    ChooseFile(WriteFile("good.718", good));
    main.OpenDataSetCollection();
    ASSERT_EQ(SetPointCounts, std::vector<int>{4});
    // The last of the four points, remembered to show that a refused file leaves the chart's
    // values as they were.
    const float shownValue = LoggerGraph->PESGraph1->YData(0, 3);

    QByteArray noSets = Image({{4, 10}});
    // Bytes 28 to 31 are the field that the piece below sets to 32. Cleared to zero, they turn an
    // otherwise good image into one without a data set.
    noSets[16 + 12] = noSets[16 + 13] = noSets[16 + 14] = noSets[16 + 15] = 0;
    QByteArray beyond = Image({{4, 10}});
    // Only the tail goes: the list of sets stays readable, but the one set now ends four bytes
    // beyond the end of the file.
    beyond.chop(4);
    // A piece of a directory whose first entry ends inside the piece.
    QByteArray piece(32, '\0');
    // The end given here equals the length of the piece, so it does not lie beyond the file. The
    // piece must be refused all the same, as too short.
    piece[16 + 12] = 32;
    const QString named = QStringLiteral("The file \"%1\" ").arg(QDir::toNativeSeparators(DataDir() + "bad.718"));
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
        qint64 size = -1;  // grown (sparse) to this size
    } cases[] = {
        {"empty", QByteArray(), "is empty."},
        {"short", QByteArray(200, '\x01'), "is too short: it ends before the list of its data sets."},
        {"32 bytes whose entry ends inside them", piece, "is too short: it ends before the list of its data sets."},
        {"no data set", noSets, "holds no data set."},
        {"a set beyond the end", beyond, "is damaged or cut short: a data set ends beyond the end of the file."},
        {"larger than any logger memory", Image({{4, 10}}),
         "is too large: 16777217 bytes, more than any logger memory holds (16777216 bytes).",
         memimage::MaxImageSize + 1},
    };
    for (const Case& c : cases) {
        const QString path = WriteFile("bad.718", c.bytes);
        // Growing the file with resize avoids building 16 MB in memory. One byte over the limit,
        // 16777216 + 1, is the smallest size that must be refused.
        if (c.size >= 0) {
            ASSERT_TRUE(QFile::resize(path, c.size));
        }
        // Each case expects exactly one message, so those of the case before have to go first.
        platform::DialogSeam::Clear();
        ChooseFile(path);
        main.OpenDataSetCollection();
        EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{named + c.message}) << c.what;
        EXPECT_EQ(ReadFile(TempImageFile()), good) << c.what;
        EXPECT_EQ(SetPointCounts, std::vector<int>{4}) << c.what;
        // The header row plus the one set of good.718.
        EXPECT_EQ(LoggerGraph->Grid2->RowCount(), 2) << c.what;
        EXPECT_EQ(LoggerGraph->PESGraph1->Points(), 4) << c.what;
        EXPECT_EQ(LoggerGraph->PESGraph1->YData(0, 3), shownValue) << c.what;
        EXPECT_TRUE(ImageBytes.empty()) << c.what;
        // Clearing a vector keeps its allocation, so the capacity shows that the memory was given
        // back as well.
        EXPECT_EQ(ImageBytes.capacity(), 0u) << c.what;
    }
    QFile::remove(DataDir() + "bad.718");
    platform::DialogSeam::Clear();
    ChooseFile(DataDir() + "missing.718");
    main.OpenDataSetCollection();
    EXPECT_EQ(ReadFile(TempImageFile()), good);
    EXPECT_EQ(platform::DialogSeam::Shown(),
              QStringList{QStringLiteral("The file \"%1\" cannot be opened: No such file or directory.")
                              .arg(QDir::toNativeSeparators(DataDir() + "missing.718"))});
}

TEST_F(FilesFixture, SavingAllSetsWithNothingShownOrNoRoomKeepsTheDownloadUnsavedAndSaysSo)
{
    TfrmMain& main = MakeMain();
    DataUnsaved = 1;
    // A name is queued although no dialog should appear. If one did, none.718 could be written and
    // the request would be recorded.
    ChooseFile(DataDir() + "none.718");
    main.SaveDataSetCollection();
    EXPECT_FALSE(QFile::exists(DataDir() + "none.718"));
    EXPECT_EQ(DataUnsaved, 1);
    EXPECT_EQ(platform::DialogSeam::Shown().size(), 1);
    // Said before any name is asked for.
    EXPECT_TRUE(platform::FileDialogSeam::Requests().isEmpty());
    // Drops the name that was not used; otherwise the next open would be answered with none.718
    // instead of two.718.
    platform::FileDialogSeam::Clear();

    // Shown sets that cannot be written (the target is a folder) are reported as well.
    ChooseFile(WriteFile("two.718", Image({{2, 10}})));
    main.OpenDataSetCollection();
    // Set again, since sets opened from a file do not count as unsaved and the failing save needs
    // a flag that it must leave alone.
    DataUnsaved = 1;
    QDir().mkpath(DataDir() + "taken.718");
    ChooseFile(DataDir() + "taken.718");
    main.SaveDataSetCollection();
    EXPECT_EQ(DataUnsaved, 1);
    ASSERT_EQ(platform::DialogSeam::Shown().size(), 2);
    EXPECT_TRUE(platform::DialogSeam::Shown()[1].contains(QDir::toNativeSeparators(DataDir() + "taken.718")));

    // Cancel in the dialog: nothing at all.
    platform::FileDialogSeam::QueueCancel();
    main.SaveDataSetCollection();
    EXPECT_EQ(DataUnsaved, 1);
    // Still the two messages from before: a cancel adds none.
    EXPECT_EQ(platform::DialogSeam::Shown().size(), 2);
    EXPECT_EQ(platform::FileDialogSeam::Requests().last().filter,
              QStringLiteral("Data Set Collection file(*.718,only for MX718)|*.718"));
}

// ---- text files written from a chart ----

// The process really in the locale, the C library's too, as on a desktop set to it.
class TextFilesFixture : public FilesFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        // Installed after the base set-up, so that this locale is the one in effect when the test
        // body runs.
        locale_ = std::make_unique<ProcessLocale>(GetParam());
    }
    void TearDown() override
    {
        // The base cleans up while the test's locale is still in force; only then is the locale
        // given up.
        FilesFixture::TearDown();
        locale_.reset();
    }

private:
    std::unique_ptr<ProcessLocale> locale_;
};

INSTANTIATE_TEST_SUITE_P(Locales, TextFilesFixture, ::testing::Values("en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"));

TEST_P(TextFilesFixture, TheRangeChoiceDecidesWhichPointsAreWritten)
{
    TfrmMain& main = MakeMain();
    auto chart = MakeChart(12);
    // Points count from 1 and both ends are included. A reversed range is turned round (10 to 5
    // writes 5 to 10), a minus sign is dropped (-3 to 7 writes 3 to 7), and an end beyond the
    // chart is cut to its last point (9 to 40 writes 9 to 12).
    struct Case {
        bool all;
        const char* from;
        const char* to;
        int first;  // 0: nothing written
        int last;
    } cases[] = {
        {true, "", "", 1, 12},  {false, "10", "5", 5, 10}, {false, "0", "0", 0, 0},
        {false, "-3", "7", 3, 7}, {false, "9", "40", 9, 12},
    };
    for (const Case& c : cases) {
        QString caption, to;
        TfrmScope::AnswerForTests = [&](TfrmScope& s) {
            // Caption and upper bound are read before the fields are overwritten, as they show
            // what the user is offered: the whole chart, up to point 12.
            caption = s.windowTitle();
            to = s.edtSelTo->text();
            s.radNo->setChecked(!c.all);
            s.radAll->setChecked(c.all);
            s.edtSelFrom->setText(QString::fromLatin1(c.from));
            s.edtSelTo->setText(QString::fromLatin1(c.to));
            return int(platform::mrOk);
        };
        const QString path = DataDir() + "range.txt";
        // Without this the 0 to 0 case, which writes nothing, would find the lines of the case
        // before it.
        QFile::remove(path);
        main.SaveTextFile(chart.get(), path, '\t');
        EXPECT_EQ(caption, QStringLiteral("Save File"));
        EXPECT_EQ(to, QStringLiteral("12"));
        EXPECT_EQ(ReadFile(path), c.first ? ExpectedLines(*chart, c.first, c.last, '\t') : QByteArray())
            << c.from << ".." << c.to;
        EXPECT_EQ(frmScope, nullptr);
    }
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
}

TEST_P(TextFilesFixture, ABadRangeOrCancelWritesNothing)
{
    TfrmMain& main = MakeMain();
    auto chart = MakeChart(5);
    const QString path = DataDir() + "none.csv";
    // Only the lower bound is unreadable. The range must be checked before the file is created,
    // since no file may be left behind.
    TfrmScope::AnswerForTests = [](TfrmScope& s) {
        s.radNo->setChecked(true);
        s.edtSelFrom->setText(QStringLiteral("x1"));
        return int(platform::mrOk);
    };
    main.SaveTextFile(chart.get(), path, ',');
    EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{"invalid integer"});
    EXPECT_FALSE(QFile::exists(path));

    TfrmScope::AnswerForTests = [](TfrmScope&) { return int(platform::mrCancel); };
    main.SaveTextFile(chart.get(), path, ',');
    EXPECT_FALSE(QFile::exists(path));
    // The one message is still that of the bad range; a cancel is silent.
    EXPECT_EQ(platform::DialogSeam::Shown().size(), 1);
}

TEST_P(TextFilesFixture, WritingStopsCleanlyWhenCancelledOrWhenTheChartGoes)
{
    TfrmMain& main = MakeMain();
    // At 0 the writer lets events through as often as it can, so the zero timers below fire in the
    // middle of the writing instead of after it.
    TfrmMain::FileEventIntervalMs = 0;
    TfrmScope::AnswerForTests = [](TfrmScope&) { return int(platform::mrOk); };
    const QString path = DataDir() + "cut.txt";

    auto chart = MakeChart(2000);
    // Runs at an event turn inside SaveTextFile, when the range question is over and frmScope is
    // the progress window.
    QTimer::singleShot(0, &main, [] {
        ASSERT_NE(frmScope, nullptr);
        EXPECT_EQ(frmScope->windowTitle(), QStringLiteral("Saving Progress"));
        frmScope->BitBtn2->click();
    });
    main.SaveTextFile(chart.get(), path, '\t');
    QByteArray cut = ReadFile(path);
    // Some lines but not all 2000 show that the cancel took effect midway, and the line end at the
    // close shows that no line was cut in two.
    EXPECT_GT(cut.count("\r\n"), 0);
    EXPECT_LT(cut.count("\r\n"), 2000);
    EXPECT_TRUE(cut.endsWith("\r\n"));
    EXPECT_EQ(frmScope, nullptr);

    // Released from its unique_ptr because the timer deletes the chart during the save; a second
    // owner would delete it twice.
    PESGraph* doomed = MakeChart(2000).release();
    QTimer::singleShot(0, doomed, [doomed] { delete doomed; });
    main.SaveTextFile(doomed, path, '\t');
    cut = ReadFile(path);
    EXPECT_LT(cut.count("\r\n"), 2000);
    // The chart may go before the first line is written, so an empty file is allowed, but a
    // partial line is not.
    EXPECT_TRUE(cut.isEmpty() || cut.endsWith("\r\n"));
    // The flag must be cleared on this way out too, since Open is refused while a file operation
    // runs.
    EXPECT_FALSE(main.FileOperationRunning());
}
