// The file commands on graph windows: single data sets saved and opened again in a window
// of their own, Save of the active window, and the question before an unsaved download's
// window closes.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <QTimer>

#include "AddressSpaceLimit.h"
#include "FilesFixture.h"
#include "ProcessLocale.h"
#include "UCompare.h"
#include "UGraph.h"
#include "USelectFile.h"
#include "core/ChartState.h"
#include "platform/StringGrid.h"

namespace {

QMdiSubWindow* FrameOf(QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }

}  // namespace

class GraphFilesFixture : public SingleFileFixture {
protected:
    TfrmGraph* LoggerWindowWithData(TfrmMain& main)
    {
        main.CreateLoggerGraphWindow();
        DataUnsaved = 0;  // a window of its own, with nothing held yet to ask about
        const QByteArray image = Image({{6, 10}});
        WriteFile(TempImageFile(), image);
        ChooseFile(WriteFile("download.718", image));
        main.OpenDataSetCollection();
        DataUnsaved = 1;
        return LoggerGraph;
    }
};

// The process really in the locale, the C library's too, as on a desktop set to it.
class GraphFilesLocale : public GraphFilesFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        GraphFilesFixture::SetUp();
        locale_ = std::make_unique<ProcessLocale>(GetParam());
    }
    void TearDown() override
    {
        GraphFilesFixture::TearDown();
        locale_.reset();
    }

private:
    std::unique_ptr<ProcessLocale> locale_;
};

INSTANTIATE_TEST_SUITE_P(Locales, GraphFilesLocale,
                         ::testing::Values("en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8", "en_US.UTF-8"));

// ---- single data sets ----

TEST_P(GraphFilesLocale, GraphAndTextFilesOpenAgainWithTheSameData)
{
    TfrmMain& main = MakeMain();
    auto chart = MakeChart(9);
    struct Case {
        const char* name;
        bool exact;  // text files keep one decimal and make values beyond +-3000 null
    } cases[] = {{"set.ghf", true}, {"set.txt", false}, {"SET.TXT", false}, {"set.csv", false}};
    for (const Case& c : cases) {
        ChooseFile(DataDir() + c.name);
        main.SaveSingleDataSet(chart.get());
        ASSERT_TRUE(QFile::exists(DataDir() + c.name)) << c.name;
        TfrmGraph* window = Open(main, DataDir() + c.name);
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(window->windowTitle(), DataDir() + c.name);
        EXPECT_FALSE(window->Grid2->isVisible()) << c.name;
        const PESGraph& back = *window->PESGraph1;
        ASSERT_EQ(back.Points(), 9) << c.name;
        for (int i = 0; i < 9; ++i)
            for (int s = 0; s < 2; ++s) {
                EXPECT_NEAR(back.XDataII(s, i), chart->XDataII(s, i), 0.5 / 86400) << c.name << " " << i;
                const float v = chart->YData(s, i);
                const float expected = c.exact || std::fabs(v) <= 3000.0f ? v : 9999.0f;
                EXPECT_NEAR(back.YData(s, i), expected, c.exact ? 0.0f : 0.051f) << c.name << " " << i;
            }
        // Saved again as text, the file is the same.
        if (!c.exact) {
            const QString again = DataDir() + "again" + QFileInfo(c.name).suffix().toLower().prepend('.');
            QFile::remove(again);  // "set.txt" and "SET.TXT" are saved again under one name
            ChooseFile(again);
            main.SaveSingleDataSet(window->PESGraph1);
            EXPECT_EQ(ReadFile(again), ReadFile(DataDir() + c.name)) << c.name;
        }
    }
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
}

// A file the program wrote on a desktop set up otherwise reads as it was written: numeric
// dates in the order of day and month the file shows (dots: day first; AM/PM: month first; a
// number above 12 decides), dates with the C locale's month names, numbers with either
// decimal separator. Only a file that shows no order (dates of days up to the 12th, written
// day first with '/' and a 24-hour clock) is read in this desktop's order, which is said
// where this desktop does not write that way. What reads as written saves again as this
// desktop writes the same points.
TEST_F(GraphFilesFixture, FilesWrittenOnEveryDesktopReadOnEveryOtherOrSayWhyNot)
{
    const std::string locales[] = {"C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    const auto monthFirst = [](const std::string& l) { return l.starts_with("en_US"); };
    // Day first, with '/' and without AM/PM: nothing in such a date shows its order.
    const auto showsNoOrder = [](const std::string& l) { return l.starts_with("en_GB") || l.starts_with("fr_FR"); };
    TfrmMain& main = MakeMain();
    const struct Recording {
        const char* what;
        int month, day, hour;
        bool ambiguous;  // every day is 12 or less
    } recordings[] = {
        {"13 April, across noon", 4, 13, 11, false},
        {"1 March, across noon", 3, 1, 11, true},
        {"12 to 13 March, across midnight", 3, 12, 23, false},
    };
    for (const Recording& r : recordings) {
        auto chart = MakeChart(6);  // with "OL" among the values
        for (int i = 0; i < 6; ++i)
            chart->SetXDataII(-1, i, conv::EncodeDateTime(2026, r.month, r.day, r.hour, 58, 0) + i / 1440.0);
        for (const std::string& writer : locales) {
            QStringList files;
            {
                ProcessLocale written(writer);
                // The comma as the separator once: the dates read alike in both.
                for (const char* ext : {".txt", ".csv"}) {
                    if (QByteArray(ext) == ".csv" && &r != &recordings[0])
                        continue;
                    files << DataDir() + QString::fromStdString(writer.substr(0, writer.find('.'))) + ext;
                    ChooseFile(files.back());
                    main.SaveSingleDataSet(chart.get());
                }
            }
            for (const std::string& reader : locales) {
                ProcessLocale reading(reader);
                const bool guessed = r.ambiguous && showsNoOrder(writer) && !showsNoOrder(reader);
                const bool asWritten = !(guessed && monthFirst(reader));
                for (const QString& path : files) {
                    SCOPED_TRACE(std::string(r.what) + ": " + writer + " " + path.section('.', -1).toStdString() +
                                 " read in " + reader);
                    platform::DialogSeam::Clear();
                    frmGraph = nullptr;
                    TfrmGraph* window = Open(main, path);
                    ASSERT_NE(window, nullptr);
                    const PESGraph& back = *window->PESGraph1;
                    ASSERT_EQ(window->DataPoints(), 6);
                    for (int i = 0; i < 6; ++i)
                        for (int s = 0; s < 2; ++s) {
                            const float v = chart->YData(s, i);
                            EXPECT_NEAR(back.YData(s, i), std::fabs(v) <= 3000.0f ? v : 9999.0f, 0.051f) << s << " " << i;
                            const TDateTime x = chart->XDataII(s, i);
                            EXPECT_NEAR(back.XDataII(s, i), asWritten ? x : textfile::TurnDayAndMonth(x), 0.5 / 86400) << i;
                        }
                    if (guessed) {
                        // "01/03/2026" as the writer wrote it.
                        const QString written = QStringLiteral("01/03/2026");
                        EXPECT_EQ(platform::DialogSeam::Shown(),
                                  QStringList{QStringLiteral("The dates of \"%1\" were read as %2, this desktop's order: "
                                                             "nothing in the file shows in which order its days and "
                                                             "months were written, and \"%3\" was read as %4.")
                                                  .arg(QDir::toNativeSeparators(path),
                                                       monthFirst(reader) ? "month/day" : "day/month", written,
                                                       monthFirst(reader) ? "3 January 2026" : "1 March 2026")});
                    } else {
                        EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
                    }
                    if (asWritten && r.ambiguous && path.endsWith(".txt")) {
                        // Saved again here, the points are written as this desktop writes them.
                        const QString again = DataDir() + "again.txt";
                        QFile::remove(again);
                        ChooseFile(again);
                        main.SaveSingleDataSet(window->PESGraph1);
                        EXPECT_EQ(ReadFile(again), ExpectedLines(*chart, 1, 6, '\t'));
                        if (reader.starts_with("de_DE")) {
                            EXPECT_TRUE(ReadFile(again).startsWith("01.03.2026 11:58:00"));
                        }
                    }
                    // A hundred windows open at once would only slow the test down.
                    EXPECT_TRUE(FrameOf(window)->close());
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
            }
        }
    }
}

// A graph file keeps the chart's Y axes: its window's Split box shows them, and its first
// click changes them.
TEST_F(GraphFilesFixture, TheSplitBoxOfAGraphFileShowsItsAxes)
{
    TfrmMain& main = MakeMain();
    const struct {
        const char* name;
        int axes;
    } cases[] = {{"one-axis.ghf", 1}, {"two-axes.ghf", 2}};
    for (const auto& c : cases) {
        auto chart = MakeChart(5);
        if (c.axes == 2) {
            chart->SetMultiAxesSubsets(0, 1);
            chart->SetMultiAxesSubsets(1, 1);
        }
        ASSERT_EQ(chart->State().AxisCount(), c.axes) << c.name;
        ChooseFile(DataDir() + c.name);
        main.SaveSingleDataSet(chart.get());
        TfrmGraph* window = Open(main, DataDir() + c.name);
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(window->PESGraph1->State().AxisCount(), c.axes) << c.name;
        EXPECT_EQ(window->chkSplit->isChecked(), c.axes == 2) << c.name;
        window->chkSplit->click();
        EXPECT_EQ(window->PESGraph1->State().AxisCount(), 3 - c.axes) << c.name;
        EXPECT_EQ(window->chkSplit->isChecked(), c.axes == 1) << c.name;
    }
}

TEST_F(GraphFilesFixture, TheDialogsOfSingleFilesOfferCsvOnlyWithoutADecimalComma)
{
    TfrmMain& main = MakeMain();
    auto chart = MakeChart(3);
    for (const char* locale : {"en_GB", "de_DE"}) {
        conv::SetFormatLocale(QLocale(QString::fromLatin1(locale)));
        platform::FileDialogSeam::QueueCancel();
        main.SaveSingleDataSet(chart.get());
        platform::FileDialogSeam::QueueCancel();
        main.OpenSingleDataFile();
    }
    const auto r = platform::FileDialogSeam::Requests();
    ASSERT_EQ(r.size(), 4);
    EXPECT_TRUE(r[0].filter.endsWith("|*.CSV"));
    EXPECT_EQ(r[0].defaultExt, QStringLiteral("GHF"));
    EXPECT_TRUE(r[0].overwritePrompt);
    EXPECT_EQ(r[0].filter, r[1].filter);
    EXPECT_FALSE(r[2].filter.contains("CSV"));
    EXPECT_EQ(r[2].filter, r[3].filter);
    EXPECT_EQ(frmGraph, nullptr);  // a cancelled open makes no window
}

TEST_F(GraphFilesFixture, AnyOtherExtensionWritesAndOpensNothingAndSaysWhichItTakes)
{
    TfrmMain& main = MakeMain();
    auto chart = MakeChart(3);
    ChooseFile(DataDir() + "set.dat");
    EXPECT_EQ(main.SaveSingleDataSet(chart.get()), TfrmMain::SaveOutcome::Failed);
    EXPECT_FALSE(QFile::exists(DataDir() + "set.dat"));
    EXPECT_EQ(platform::DialogSeam::Shown(),
              QStringList{QStringLiteral("Nothing was saved: \"%1\" has no extension this save knows. Name the file "
                                         "with .ghf (graph file), .txt (tab-separated text) or .csv (comma-separated "
                                         "text).")
                              .arg(QDir::toNativeSeparators(DataDir() + "set.dat"))});

    // The open says which names it reads (CSV where the dialogs offer it) and makes no window.
    const QByteArray line = "01/04/2026 08:00:00\t1.0\t2.0\r\n";
    struct Case {
        const char* name;
        const char* locale;
        const char* takes;
    } cases[] = {
        {"readings.dat", "en_GB", ".ghf (graph file), .txt (tab-separated text) or .csv (comma-separated text)"},
        {"all3.718", "en_GB", ".ghf (graph file), .txt (tab-separated text) or .csv (comma-separated text)"},
        {"readings.dat", "de_DE", ".ghf (graph file) or .txt (tab-separated text)"},
        // No extension: the dialog's own is not added to a name that is there without it.
        {"readings", "en_GB", ".ghf (graph file), .txt (tab-separated text) or .csv (comma-separated text)"},
    };
    for (const Case& c : cases) {
        conv::SetFormatLocale(QLocale(QString::fromLatin1(c.locale)));
        const QString path = WriteFile(c.name, line);
        platform::DialogSeam::Clear();
        Open(main, path);
        EXPECT_EQ(platform::DialogSeam::Shown(),
                  QStringList{QStringLiteral("Cannot open \"%1\": single data files are opened from names ending in %2.")
                                  .arg(QDir::toNativeSeparators(path), QString::fromLatin1(c.takes))})
            << c.name;
        EXPECT_TRUE(main.MdiArea->subWindowList().isEmpty()) << c.name;
        EXPECT_EQ(frmGraph, nullptr) << c.name;
        EXPECT_FALSE(main.FileOperationRunning()) << c.name;
    }
}

TEST_F(GraphFilesFixture, AGraphFileThatGivesNoChartIsNamedAndLeavesNoWindow)
{
    TfrmMain& main = MakeMain();
    auto chart = MakeChart(5);
    ChooseFile(DataDir() + "good.ghf");
    main.SaveSingleDataSet(chart.get());
    TfrmGraph* shown = Open(main, DataDir() + "good.ghf");
    ASSERT_NE(shown, nullptr);
    const chart::ChartState shownState = shown->PESGraph1->State();
    const QByteArray good = ReadFile(DataDir() + "good.ghf");
    QByteArray damaged = good;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5A);

    struct Case {
        const char* name;
        QByteArray bytes;
        QString says;  // after the quoted name
        qint64 size = -1;  // grown (sparse) to this size
    } cases[] = {
        {"empty.ghf", QByteArray(), " is too short: it ends before the chart it holds. The file is damaged or cut short."},
        {"short.GHF", QByteArray("\x10\0\0\0abc", 7),
         " is too short: it ends before the chart it holds. The file is damaged or cut short."},
        {"cut.ghf", good.left(good.size() - 1),
         " is too short: it ends before the chart it holds. The file is damaged or cut short."},
        {"damaged.ghf", damaged, " is not a graph file of this program or it is damaged."},
        {"random.ghf", QByteArray("\x08\0\0\0" "12345678", 12), " is not a graph file of this program or it is damaged."},
        // Four gigabytes named, none of them on the disk: refused before anything is read.
        {"huge.ghf", QByteArray("\xf0\xff\xff\xff", 4),
         " is too large: its length field names more than any chart holds. The file is damaged.",
         qint64(0xFFFFFFF0u) + 4},
    };
    for (const Case& c : cases) {
        const QString path = WriteFile(c.name, c.bytes);
        if (c.size >= 0) {
            ASSERT_TRUE(QFile::resize(path, c.size)) << c.name;
        }
        platform::DialogSeam::Clear();
        const int windows = int(main.MdiArea->subWindowList().size());
        ChooseFile(path);
        EXPECT_NO_THROW(main.OpenSingleDataFile()) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{QLatin1Char('"') + QDir::toNativeSeparators(path) +
                                                             QLatin1Char('"') + c.says})
            << c.name;
        EXPECT_EQ(int(main.MdiArea->subWindowList().size()), windows) << c.name;
        EXPECT_EQ(frmGraph, shown) << c.name;
        EXPECT_EQ(shown->PESGraph1->State(), shownState) << c.name;
        EXPECT_FALSE(main.FileOperationRunning()) << c.name;
        QFile::remove(path);
    }
}

// The window that was in front before a refused file stays there, also when another window
// was made before it (the area would bring the first one made to the front).
TEST_F(GraphFilesFixture, ARefusedGraphFileLeavesTheWindowInFrontThatWasThere)
{
    TfrmMain& main = MakeMain();
    main.show();
    ASSERT_TRUE(WaitUntil([&] { return main.MainTimer->isActive(); }));
    TfrmGraph* logger = LoggerWindowWithData(main);
    ASSERT_NE(logger, nullptr);
    auto chart = MakeChart(5);
    ChooseFile(DataDir() + "good.ghf");
    main.SaveSingleDataSet(chart.get());
    TfrmGraph* shown = Open(main, DataDir() + "good.ghf");
    ASSERT_NE(shown, nullptr);
    const auto front = [&] { return main.MdiArea->subWindowList(QMdiArea::StackingOrder).last(); };
    main.MdiArea->setActiveSubWindow(FrameOf(shown));
    ASSERT_EQ(front(), FrameOf(shown));
    ASSERT_EQ(main.MdiArea->activeSubWindow(), FrameOf(shown));

    QByteArray damaged = ReadFile(DataDir() + "good.ghf");
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5A);
    const QString refused[] = {WriteFile("short.ghf", QByteArray("\x10\0\0\0abc", 7)),
                               WriteFile("damaged.ghf", damaged)};
    for (const QString& path : refused) {
        ChooseFile(path);
        main.OpenSingleDataFile();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(front(), FrameOf(shown)) << path.toStdString();
        EXPECT_EQ(main.MdiArea->activeSubWindow(), FrameOf(shown)) << path.toStdString();
        EXPECT_EQ(frmGraph, shown) << path.toStdString();
    }
}

TEST_F(GraphFilesFixture, AGraphFileLargerThanTheMemoryAtHandIsRefusedInWordsAndLeavesNoWindow)
{
    if (!AddressSpaceLimit::Usable)
        GTEST_SKIP() << "the sanitizers' allocators end the process on a failed allocation";
    TfrmMain& main = MakeMain();
    const int points = 2 * 1024 * 1024;
    auto chart = MakeChart(points);
    ChooseFile(DataDir() + "large.ghf");
    main.SaveSingleDataSet(chart.get());
    chart.reset();
    ASSERT_GT(QFileInfo(DataDir() + "large.ghf").size(), 12LL * points);
    platform::DialogSeam::Clear();
    {
        AddressSpaceLimit small(16 << 20);
        ChooseFile(DataDir() + "large.ghf");
        EXPECT_NO_THROW(main.OpenSingleDataFile());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(platform::DialogSeam::Shown(),
              QStringList{QStringLiteral("There is not enough memory to open \"%1\".")
                              .arg(QDir::toNativeSeparators(DataDir() + "large.ghf"))});
    EXPECT_TRUE(main.MdiArea->subWindowList().isEmpty());
    EXPECT_EQ(frmGraph, nullptr);
    EXPECT_FALSE(main.FileOperationRunning());

    // With the memory back, the same file opens.
    TfrmGraph* window = Open(main, DataDir() + "large.ghf");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PESGraph1->Points(), points);
}

TEST_F(GraphFilesFixture, TheChartIsSizedForEveryLineThatStoresAPoint)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    TfrmMain& main = MakeMain();
    struct Case {
        const char* what;
        QByteArray file;
        int points;
        float lastValue;  // subset 0 of the last point read
    } cases[] = {
        {"three lines", "01/04/2026 08:00:00\t1.0\t2.0\r\n01/04/2026 08:01:00\t3.0\t4.0\r\n"
                        "01/04/2026 08:02:00\t5.0\t6.0\r\n", 4, 5.0f},
        {"empty line before the last", "01/04/2026 08:00:00\t1.0\t2.0\r\n01/04/2026 08:01:00\t3.0\t4.0\r\n"
                                       "01/04/2026 08:02:00\t5.0\t6.0\r\n01/04/2026 08:03:00\t7.0\t8.0\r\n\r\n"
                                       "01/04/2026 08:04:00\tOL\t9.0\r\n", 5, 9999.0f},
    };
    for (const Case& c : cases) {
        TfrmGraph* window = Open(main, WriteFile("lines.txt", c.file));
        ASSERT_NE(window, nullptr);
        const PESGraph& chart = *window->PESGraph1;
        EXPECT_EQ(chart.Points(), c.points) << c.what;
        const int last = c.file.count("\t") / 2 - 1;
        EXPECT_FLOAT_EQ(chart.YData(0, last), c.lastValue) << c.what;
        EXPECT_NEAR(chart.XDataII(1, last), conv::EncodeDateTime(2026, 4, 1, 8, last, 0), 1e-9) << c.what;
    }
}

TEST_F(GraphFilesFixture, AWindowFromAFileShowsAndCountsOnlyTheFilesValuesWhateverTheTemplateHeld)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    TfrmMain& main = MakeMain();
    // The style template, saved while another recording was on screen: a whole chart, cells
    // and all (values up to 59.0 there).
    auto other = MakeChart(9);
    for (int i = 0; i < 9; ++i)
        other->SetYData(0, i, 51.0f + float(i));
    QDir().mkpath(TfrmMain::TemplateGraphFolder());
    main.SaveGraphFile(other.get(), TfrmMain::TemplateGraphFile());

    const TDateTime t0 = conv::EncodeDateTime(2026, 4, 1, 8, 0, 0);
    const QByteArray file = textfile::FormatLine(t0, 20.0f, 10.0f, '\t') +
                            textfile::FormatLine(t0 + 1.0 / 1440.0, 30.0f, 12.0f, '\t');
    TfrmGraph* window = Open(main, WriteFile("two.txt", file));
    ASSERT_NE(window, nullptr);
    const PESGraph& chart = *window->PESGraph1;
    ASSERT_EQ(chart.Points(), 4);
    // The padding holds no value: no time, the null value, in both subsets.
    for (int i = 2; i < 4; ++i)
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(chart.XDataII(s, i), 0.0) << s << " " << i;
            EXPECT_EQ(chart.YData(s, i), 9999.0f) << s << " " << i;
        }
    EXPECT_TRUE(window->txtT1Max->text().startsWith(ValueText(30.0) + "@")) << window->txtT1Max->text().toStdString();
    EXPECT_TRUE(window->txtT1Min->text().startsWith(ValueText(20.0) + "@")) << window->txtT1Min->text().toStdString();
    EXPECT_EQ(window->txtT1Avg->text(), AverageText(25.0));
    EXPECT_EQ(window->txtSamplingRate->currentText(), QStringLiteral("01:00"));
    EXPECT_EQ(window->txtDataNo->text(), QStringLiteral("2"));
    // The cursor lines stand on the file's two points, and only those are listed.
    EXPECT_EQ(window->CursorAIndex, 0);
    EXPECT_EQ(window->CursorBIndex, 1);
    EXPECT_EQ(window->txtMaxAB->text(), ValueText(30.0));
    EXPECT_EQ(window->txtMinAB->text(), ValueText(20.0));
    EXPECT_EQ(window->txtAvgAB->text(), ValueText(25.0));
    EXPECT_EQ(window->Grid3->RowCount(), 3);

    // Nor does the "DataLogger" window, set up from the same template, keep its cells.
    main.CreateLoggerGraphWindow();
    ASSERT_NE(LoggerGraph, nullptr);
    const PESGraph& logger = *LoggerGraph->PESGraph1;
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(logger.YData(0, i), 9999.0f) << i;
        EXPECT_EQ(logger.XDataII(0, i), 0.0) << i;
    }
}

// The points of a file are those it stored, whatever they hold: a reading without a date
// that is out of range is one of them, and the rows the chart has beyond them are none.
TEST_F(GraphFilesFixture, TheWindowCountsListsAndPlacesItsCursorsOnThePointsTheFileStored)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    TfrmMain& main = MakeMain();
    const TDateTime t0 = conv::EncodeDateTime(2026, 4, 1, 8, 0, 0);
    const auto line = [&](int i, double first, double second) {
        return textfile::FormatLine(t0 + i / 1440.0, first, second, '\t');
    };
    struct Case {
        const char* what;
        QByteArray file;
        int points;
        int a, b;          // the cursor lines
        const char* max;   // humidity maximum, before its "@"
        const char* avg;   // humidity average
        int unreadDates;   // lines whose date the message names
    } cases[] = {
        {"one point", line(0, 40.0, 20.0), 1, 0, 0, "40.0", "40.000", 0},
        {"two points", line(0, 40.0, 20.0) + line(1, 44.0, 21.0), 2, 0, 1, "44.0", "42.000", 0},
        {"three points", line(0, 40.0, 20.0) + line(1, 44.0, 21.0) + line(2, 42.0, 22.0), 3, 1, 2, "44.0", "42.000", 0},
        {"a hand-edited reading without a date", line(0, 40.0, 20.0) + line(1, 30.0, 21.0) + "not a date\tOL\t23.0\r\n" +
                                                     line(3, 20.0, 24.0) + line(4, 10.0, 26.0),
         5, 1, 3, "OL", "25.000", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DialogSeam::Clear();
        const QString path = WriteFile("points.txt", c.file);
        TfrmGraph* window = Open(main, path);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->PESGraph1->Points(), std::max(c.points, 4));
        EXPECT_EQ(window->txtDataNo->text(), QString::number(c.points));
        EXPECT_EQ(window->Grid3->RowCount(), c.points + 1);
        EXPECT_EQ(window->txtT1Max->text().section(QLatin1Char('@'), 0, 0), QString::fromLatin1(c.max));
        EXPECT_EQ(window->txtT1Avg->text(), QString::fromLatin1(c.avg));
        EXPECT_EQ(window->CursorAIndex, c.a);
        EXPECT_EQ(window->CursorBIndex, c.b);
        // The lines stand on the file's points, never on a row of 1899.
        for (QLineEdit* time : {window->txtCursorATime, window->txtCursorBTime, window->txtStartTime})
            EXPECT_TRUE(time->text().contains(QStringLiteral("2026"))) << time->text().toStdString();
        EXPECT_EQ(window->txtSamplingRate->currentText(), c.points > 1 ? QStringLiteral("01:00") : QStringLiteral("00:00"));
        if (c.unreadDates) {
            EXPECT_EQ(window->Grid3->Cells(3, 3), QStringLiteral("OL"));
            EXPECT_EQ(window->Grid3->Cells(4, 3), ValueText(23.0));
            ASSERT_EQ(platform::DialogSeam::Shown().size(), 1);
            EXPECT_TRUE(platform::DialogSeam::Shown()[0].contains(QStringLiteral("in 1 line the date and time")));
        } else {
            EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
        }
        // A click on the chart's last row, were it listed, puts the point cursor on the file's last point.
        window->ShowPointCursor(3);
        EXPECT_EQ(window->PESGraph1->VertLineAnnotation(0), window->PESGraph1->XDataII(0, std::min(3, c.points - 1)));
    }
}

namespace {

// What a graph window shows of a recording of n points: the statistics of both tabs, the
// cursor lines and the rows of the point list.
std::string ShownTexts(TfrmGraph& w, int n)
{
    QStringList texts;
    for (int tab : {1, 0}) {
        w.TabControl1->setCurrentIndex(tab);
        for (QLineEdit* e : {w.txtStartTime, w.txtDataNo, w.txtT1Max, w.txtT1Min, w.txtT1Avg, w.txtCursorA,
                             w.txtCursorATime, w.txtCursorB, w.txtCursorBTime, w.txtMaxAB, w.txtMaxABTime,
                             w.txtMinAB, w.txtMinABTime, w.txtAvgAB})
            texts << e->text();
        texts << w.txtSamplingRate->currentText();
    }
    texts << QString::number(w.CursorAIndex) << QString::number(w.CursorBIndex);
    for (int row = 0; row <= n; ++row)
        for (int col = 0; col < w.Grid3->ColCount(); ++col)
            texts << w.Grid3->Cells(col, row);
    return texts.join(QLatin1Char('|')).toStdString();
}

}  // namespace

// A graph file holds the recording its window shows and opens again with exactly those
// points: the rows a chart holds beyond them (a short text file's, a text file's cancelled
// before all of it was stored, an empty "DataLogger" window's) are no readings, neither in
// the window the file opens in nor in the compare window.
TEST_F(GraphFilesFixture, AGraphFileOpensAgainWithThePointsItsWindowHeld)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    TfrmMain& main = MakeMain();
    DataUnsaved = 0;
    const TDateTime t0 = conv::EncodeDateTime(2026, 4, 1, 8, 0, 0);
    const auto line = [&](int i, double first, double second) {
        return textfile::FormatLine(t0 + i / 1440.0, first, second, '\t');
    };
    const auto text = [&](const char* name, const QByteArray& lines) { return Open(main, WriteFile(name, lines)); };
    struct Case {
        const char* what;
        std::function<TfrmGraph*()> source;
        int points;
    } cases[] = {
        {"one point", [&] { return text("one.txt", line(0, 40.0, 20.0)); }, 1},
        {"two points", [&] { return text("two.txt", line(0, 40.0, 20.0) + line(1, 44.0, 21.0)); }, 2},
        {"three points",
         [&] { return text("three.txt", line(0, 40.0, 20.0) + line(1, 44.0, 21.0) + line(2, 42.0, 22.0)); }, 3},
        // A reading may look like a row that holds nothing: it is one of the points all the same.
        {"a reading without a date", [&] { return text("nodate.txt", line(0, 40.0, 20.0) + "not a date\tOL\t23.0\r\n"); },
         2},
        {"the empty DataLogger window",
         [&] {
             main.CreateLoggerGraphWindow();
             return LoggerGraph;
         },
         0},
        {"a set of a collection",
         [&] {
             ChooseFile(WriteFile("two.718", Image({{2, 60}})));
             main.OpenDataSetCollection();
             return LoggerGraph;
         },
         2},
    };
    TfrmOpenSave::ShowModalHook = [](TfrmOpenSave&) { return int(platform::mrNo); };  // the shown set alone
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmGraph* source = c.source();
        ASSERT_NE(source, nullptr);
        platform::DialogSeam::Clear();
        ASSERT_EQ(source->DataPoints(), c.points);
        const QString path = DataDir() + QStringLiteral("saved%1.ghf").arg(++n);
        ChooseFile(path);
        ASSERT_EQ(main.SaveGraphWindow(source), TfrmMain::SaveOutcome::Written);

        TfrmGraph* back = Open(main, path);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back, source);
        EXPECT_EQ(back->PESGraph1->Points(), c.points);
        EXPECT_EQ(back->txtDataNo->text(), QString::number(c.points));
        EXPECT_EQ(back->Grid3->RowCount(), c.points + 1);
        EXPECT_EQ(ShownTexts(*back, c.points), ShownTexts(*source, c.points));
        // Saved again, the file is the same.
        ChooseFile(DataDir() + "again.ghf");
        ASSERT_EQ(main.SaveGraphWindow(back), TfrmMain::SaveOutcome::Written);
        EXPECT_EQ(ReadFile(DataDir() + "again.ghf"), ReadFile(path));
        QFile::remove(DataDir() + "again.ghf");

        TfrmSelectFile::AnswerForTests = [path](TfrmSelectFile& f) {
            f.Edit1->setText(path);
            f.BitBtn1->click();
            return f.result();
        };
        main.DataCompare1Click();
        TfrmSelectFile::AnswerForTests = nullptr;
        ASSERT_NE(CompareWindow, nullptr);
        EXPECT_EQ(CompareWindow->PESGraph1->Points(), c.points);
        EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty()) << platform::DialogSeam::Shown().join('\n').toStdString();
    }
}

// A graph file written before files held only the recording's points carries a short text
// file's empty rows as points of its chart. Nothing tells them from readings, so such a file
// opens as it always did, with every point it holds.
TEST_F(GraphFilesFixture, AnOlderGraphFileOfAShortTextFileOpensWithEveryPointItHolds)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    TfrmMain& main = MakeMain();
    // Two readings and the two rows the text reader added, as the chart held them.
    chart::ChartState s;
    s.Reshape(2, 4);
    const TDateTime t0 = conv::EncodeDateTime(2026, 4, 1, 8, 0, 0);
    for (int i = 0; i < 2; ++i) {
        s.SetX(-1, i, t0 + i / 1440.0);
        s.y[size_t(i)] = 40.0f + float(i);
        s.y[size_t(4 + i)] = 20.0f + float(i);
    }
    s.usingXDataII = true;
    s.dateTimeMode = 1;
    s.subsetLabels = {QStringLiteral("Humidity"), QStringLiteral("Temperature")};
    const QByteArray block = chart::WriteChartState(s);
    // The bytes such a file has always held.
    ASSERT_EQ(block.size(), 856);
    EXPECT_EQ(chart::Crc32({reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()) - 4}),
              0x3a97c7e0u);
    const uint32_t length = uint32_t(block.size());
    QByteArray file(reinterpret_cast<const char*>(&length), 4);
    file += block;

    TfrmGraph* window = Open(main, WriteFile("older.ghf", file));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PESGraph1->Points(), 4);
    EXPECT_EQ(window->DataPoints(), 4);
    EXPECT_EQ(window->txtDataNo->text(), QStringLiteral("4"));
    EXPECT_EQ(window->Grid3->RowCount(), 5);
    EXPECT_EQ(window->Grid3->Cells(3, 4), QStringLiteral("OL"));
    EXPECT_EQ(window->txtT1Max->text(), QStringLiteral("OL"));
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
}

// The text save offers the recording's points and writes those, whatever rows the chart
// holds beyond them.
TEST_F(GraphFilesFixture, ATextSaveOffersAndWritesThePointsOfTheWindowsRecording)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    TfrmMain& main = MakeMain();
    DataUnsaved = 0;
    const TDateTime t0 = conv::EncodeDateTime(2026, 4, 1, 8, 0, 0);
    QByteArray lines;
    for (int i = 0; i < 3; ++i)
        lines += textfile::FormatLine(t0 + i / 1440.0, 40.0 + i, 20.0 + i, '\t');
    QString offered;
    bool all = true;
    TfrmScope::AnswerForTests = [&](TfrmScope& scope) {
        if (scope.windowTitle() == QStringLiteral("Save File")) {
            offered = scope.edtSelTo->text();
            // A range typed up to the rows the chart holds.
            if (!all) {
                scope.radNo->setChecked(true);
                scope.edtSelTo->setText(QStringLiteral("4"));
            }
        }
        return int(platform::mrOk);
    };
    TfrmOpenSave::ShowModalHook = [](TfrmOpenSave&) { return int(platform::mrNo); };
    struct Case {
        int points;
        bool all;
    } cases[] = {{1, true}, {2, true}, {3, true}, {2, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + (c.all ? " all" : " selected"));
        TfrmGraph* window = nullptr;
        if (c.points > 0) {
            const QByteArray head = lines.left(int(lines.size() / 3) * c.points);
            window = Open(main, WriteFile("short.txt", head));
        } else {
            main.CreateLoggerGraphWindow();
            window = LoggerGraph;
        }
        ASSERT_NE(window, nullptr);
        all = c.all;
        offered.clear();
        const QString path = DataDir() + "written.txt";
        QFile::remove(path);
        ChooseFile(path);
        ASSERT_EQ(main.SaveGraphWindow(window), TfrmMain::SaveOutcome::Written);
        EXPECT_EQ(offered, QString::number(c.points));
        EXPECT_EQ(ReadFile(path), lines.left(int(lines.size() / 3) * c.points));
    }
}

TEST_F(GraphFilesFixture, AWindowBeingReadStaysOpenAndCancelKeepsThePointsSoFar)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    TfrmMain& main = MakeMain();
    TfrmMain::FileEventIntervalMs = 0;
    auto chart = MakeChart(3000);
    ChooseFile(DataDir() + "long.txt");
    main.SaveSingleDataSet(chart.get());

    // While the file is counted, a close of its window and a second Open are refused;
    // once the values are being stored, Cancel ends the reading.
    bool refused = false;
    int chooserShown = 0;
    TfrmOpenSave::ShowModalHook = [&](TfrmOpenSave&) { return ++chooserShown, int(platform::mrCancel); };
    QTimer poke;
    poke.setInterval(0);
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (!frmGraph || !frmScope)
            return;
        if (!refused) {
            EXPECT_EQ(frmScope->windowTitle(), QStringLiteral("Open Progress"));
            refused = !frmGraph->close();
            main.btnOpenClick();
        }
        if (frmGraph->PESGraph1->Points() == 3000 && frmGraph->PESGraph1->YData(0, 5) != 9999.0f) {
            frmScope->BitBtn2->click();
            poke.stop();
        }
    });
    poke.start();
    TfrmGraph* window = Open(main, DataDir() + "long.txt");
    EXPECT_TRUE(refused);
    EXPECT_EQ(chooserShown, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->PESGraph1->YData(0, 5), chart->YData(0, 5));
    EXPECT_FALSE(main.FileOperationRunning());
    EXPECT_EQ(frmScope, nullptr);

    // A window whose reading was cancelled is set up as that of a file that held only the
    // points it kept: its time axis ends within one interval after the last of them, rather
    // than spanning the whole file with the kept points squeezed at its left edge.
    const auto expectSetUpForTheKeptPoints = [&](TfrmGraph* cancelled, int kept) {
        const PESGraph& got = *cancelled->PESGraph1;
        TfrmGraph* only = Open(main, WriteFile("first.txt", ExpectedLines(*chart, 1, kept, '\t')));
        ASSERT_NE(only, nullptr);
        ASSERT_NE(only, cancelled);
        const PESGraph& want = *only->PESGraph1;
        EXPECT_EQ(got.Points(), want.Points());
        EXPECT_EQ(got.Points(), std::max(kept, 4));
        EXPECT_EQ(got.ManualScaleControlX(), want.ManualScaleControlX());
        EXPECT_DOUBLE_EQ(got.ManualMinX(), want.ManualMinX());
        EXPECT_DOUBLE_EQ(got.ManualMaxX(), want.ManualMaxX());
        EXPECT_NEAR(got.ManualMinX(), chart->XDataII(0, 0), 0.5 / 86400);
        if (kept >= 4) {
            const double last = got.XDataII(0, kept - 1);
            EXPECT_LT(last, got.ManualMaxX());
            EXPECT_NEAR(got.ManualMaxX(), last + 1.0 / 1440, 1.0 / 86400);
        }
        EXPECT_EQ(cancelled->txtDataNo->text(), only->txtDataNo->text());
        EXPECT_EQ(cancelled->Grid3->RowCount(), only->Grid3->RowCount());
        FrameOf(only)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // Only the points stored before the Cancel are listed and counted.
    const int kept = window->DataPoints();
    EXPECT_GT(kept, 5);
    EXPECT_LT(kept, 3000);
    expectSetUpForTheKeptPoints(window, kept);
    EXPECT_EQ(window->Grid3->RowCount(), kept + 1);
    EXPECT_EQ(window->txtDataNo->text(), QString::number(kept));
    // Saved as a graph file, the window opens again with those points and no others.
    ChooseFile(DataDir() + "kept.ghf");
    ASSERT_EQ(main.SaveGraphWindow(window), TfrmMain::SaveOutcome::Written);
    TfrmGraph* back = Open(main, DataDir() + "kept.ghf");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PESGraph1->Points(), kept);
    EXPECT_EQ(back->txtDataNo->text(), QString::number(kept));
    EXPECT_EQ(back->Grid3->RowCount(), kept + 1);

    // Cancel while the file is still counted: every point read up to then is kept, with its
    // time and values, and nothing beyond it.
    QTimer::singleShot(0, &main, [] {
        if (frmScope)
            frmScope->BitBtn2->click();
    });
    window = Open(main, DataDir() + "long.txt");
    ASSERT_NE(window, nullptr);
    const PESGraph& read = *window->PESGraph1;
    const int n = window->DataPoints();
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 3000);
    EXPECT_EQ(read.Points(), std::max(n, 4));
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < 2; ++s) {
            EXPECT_NEAR(read.XDataII(s, i), chart->XDataII(s, i), 0.5 / 86400) << i;
            const float v = chart->YData(s, i);
            EXPECT_NEAR(read.YData(s, i), std::fabs(v) <= 3000.0f ? v : 9999.0f, 0.051f) << s << " " << i;
        }
    EXPECT_EQ(window->Grid3->RowCount(), n + 1);
    EXPECT_EQ(window->Grid3->Cells(1, n), conv::DateToStr(chart->XDataII(0, n - 1)));
    EXPECT_EQ(window->txtDataNo->text(), QString::number(n));
    EXPECT_EQ(window->txtSamplingRate->currentText(), QStringLiteral("01:00"));
    EXPECT_FALSE(main.FileOperationRunning());
    EXPECT_EQ(frmScope, nullptr);
    expectSetUpForTheKeptPoints(window, n);
}

TEST_F(GraphFilesFixture, AGraphFileLetsEventsThroughWhileNothingClosesOrOpensOnTop)
{
    conv::SetFormatLocale(QLocale(QStringLiteral("en_GB")));
    TfrmMain& main = MakeMain();
    TfrmMain::FileEventIntervalMs = 0;
    auto chart = MakeChart(60000);   // a block of some hundred steps
    const QString path = DataDir() + "big.ghf";

    // Every turn of the events tries to close the window being read and to open another file.
    int turns = 0, runningTurns = 0, closes = 0, chooserShown = 0;
    TfrmOpenSave::ShowModalHook = [&](TfrmOpenSave&) { return ++chooserShown, int(platform::mrCancel); };
    QTimer poke;
    poke.setInterval(0);
    QObject::connect(&poke, &QTimer::timeout, [&] {
        ++turns;
        runningTurns += main.FileOperationRunning() ? 1 : 0;
        if (frmGraph && frmGraph->close())
            ++closes;
        main.btnOpenClick();
    });

    poke.start();
    ChooseFile(path);
    main.SaveSingleDataSet(chart.get());
    poke.stop();
    EXPECT_GT(turns, 1);
    EXPECT_EQ(runningTurns, turns);
    EXPECT_FALSE(main.FileOperationRunning());

    turns = runningTurns = 0;
    ChooseFile(path);
    poke.start();
    main.OpenSingleDataFile();
    poke.stop();
    TfrmGraph* window = frmGraph;
    ASSERT_NE(window, nullptr);
    EXPECT_GT(runningTurns, 1);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(chooserShown, 0);
    EXPECT_FALSE(main.FileOperationRunning());
    const PESGraph& read = *window->PESGraph1;
    ASSERT_EQ(read.Points(), 60000);
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(std::ranges::equal(read.XOf(s), chart->XOf(s))) << s;
        EXPECT_TRUE(std::ranges::equal(read.YOf(s), chart->YOf(s))) << s;
    }

    // A chart that goes while its file is read ends the reading with an error, not a crash.
    QPointer<PESGraph> doomed(new PESGraph);
    QTimer::singleShot(0, doomed.data(), [&] { delete doomed.data(); });
    EXPECT_THROW(main.LoadGraphFile(doomed.data(), path), std::runtime_error);
    EXPECT_TRUE(doomed.isNull());
    EXPECT_FALSE(main.FileOperationRunning());
}

// Closing the main window or File > Exit while a graph file is written or read: the program
// closes once the file operation is over, not under it and not never.
TEST_F(GraphFilesFixture, ACloseDuringAFileOperationIsCarriedOutWhenItEnds)
{
    TfrmMain& main = MakeMain();
    main.show();
    TfrmMain::FileEventIntervalMs = 0;
    int terminations = 0;
    TfrmMain::TerminateForTests = [&] { ++terminations; };
    auto chart = MakeChart(60000);
    const QString path = DataDir() + "closing.ghf";
    bool asked = false, keptDuring = false;
    QTimer poke;
    poke.setInterval(0);

    // File > Exit while the file is written.
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (asked || !main.FileOperationRunning())
            return;
        asked = true;
        main.Exit1->trigger();
        keptDuring = terminations == 0 && main.FileOperationRunning();
    });
    poke.start();
    ChooseFile(path);
    main.SaveSingleDataSet(chart.get());
    poke.stop();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(keptDuring);
    EXPECT_TRUE(WaitUntil([&] { return terminations == 1; }, kEventuallyMs)) << "File > Exit was dropped";

    // The close box while it is read.
    asked = keptDuring = false;
    bool accepted = true;
    poke.disconnect();
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (asked || !main.FileOperationRunning())
            return;
        asked = true;
        accepted = main.close();
        keptDuring = main.isVisible();
    });
    poke.start();
    ChooseFile(path);
    main.OpenSingleDataFile();
    poke.stop();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(keptDuring);
    ASSERT_NE(frmGraph, nullptr);
    EXPECT_EQ(frmGraph->PESGraph1->Points(), 60000);
    EXPECT_TRUE(WaitUntil([&] { return !main.isVisible(); }, kEventuallyMs)) << "the close was dropped";
    EXPECT_EQ(terminations, 1);
}

// ---- Save of the active window ----

TEST_F(GraphFilesFixture, SaveOffersTheChooserOnlyForTheDataLoggerWindow)
{
    TfrmMain& main = MakeMain();
    main.Save1Click();  // no window: nothing
    EXPECT_TRUE(platform::FileDialogSeam::Requests().isEmpty());

    TfrmGraph* logger = LoggerWindowWithData(main);
    QStringList chooser;
    TfrmOpenSave::ShowModalHook = [&](TfrmOpenSave& f) {
        chooser << f.windowTitle() << f.btnOpenSets->text();
        return int(platform::mrNo);
    };
    main.MdiArea->setActiveSubWindow(FrameOf(logger));
    platform::FileDialogSeam::Clear();
    platform::FileDialogSeam::QueueCancel();
    main.Save1Click();
    EXPECT_EQ(chooser, (QStringList{"Save File", "Save all data sets to a data set collection file(*.718)"}));
    ASSERT_EQ(platform::FileDialogSeam::Requests().size(), 1);
    EXPECT_EQ(platform::FileDialogSeam::Requests()[0].defaultExt, QStringLiteral("GHF"));

    auto saved = MakeChart(4);
    ChooseFile(DataDir() + "one.txt");
    main.SaveSingleDataSet(saved.get());
    TfrmGraph* single = Open(main, DataDir() + "one.txt");
    main.MdiArea->setActiveSubWindow(FrameOf(single));
    chooser.clear();
    ChooseFile(DataDir() + "two.txt");
    main.Save1Click();
    EXPECT_TRUE(chooser.isEmpty());
    EXPECT_EQ(ReadFile(DataDir() + "two.txt"), ReadFile(DataDir() + "one.txt"));
}

// A name typed without its extension is completed by the save; the question about replacing
// a file is about that completed name, the one written. No leaves the old file whole and
// shows the dialog again with that name; Yes replaces it.
TEST_F(GraphFilesFixture, EverySaveAsksBeforeReplacingTheFileItWritesUnderItsFinalName)
{
    const struct {
        const char* what;
        int chooser;          // mrOk: all data sets, mrNo: the shown set
        const char* left;     // the name the dialog offers, left by an earlier save
        const char* typed;    // accepted in the dialog
        int filter;           // the filter chosen (0: as offered)
        const char* written;  // the file that exists and is written
    } cases[] = {
        {"a graph file", platform::mrNo, "", "old", 0, "old.GHF"},
        {"a tab text file", platform::mrNo, "", "old", 2, "old.TXT"},
        {"a comma text file", platform::mrNo, "", "old", 3, "old.CSV"},
        {"the stem of a collection's name", platform::mrNo, "run.718", "run", 0, "run.GHF"},
        {"all data sets", platform::mrOk, "", "old", 0, "old.718"},
        {"all data sets under a typed extension", platform::mrOk, "", "old.718", 0, "old.718"},
    };
    for (const auto& c : cases) {
        for (const platform::TModalResult answer : {platform::mrNo, platform::mrYes}) {
            SCOPED_TRACE(std::string(c.what) + (answer == platform::mrYes ? ", Yes" : ", No"));
            platform::FileDialogSeam::Clear();
            TfrmMain& main = MakeMain();
            TfrmGraph* logger = LoggerWindowWithData(main);
            const QString written = DataDir() + c.written;
            const QByteArray before("the user's file");
            WriteFile(written, before);
            TfrmOpenSave::ShowModalHook = [&](TfrmOpenSave&) { return c.chooser; };
            TfrmScope::AnswerForTests = [](TfrmScope&) { return int(platform::mrOk); };
            main.SaveDialog1.FileName = *c.left ? DataDir() + c.left : QString();
            platform::FileDialogSeam::Clear();
            platform::FileDialogSeam::QueueFileName(DataDir() + c.typed, c.filter);
            platform::FileDialogSeam::QueueCancel();  // the dialog shown again after a No
            platform::DialogSeam::Clear();
            platform::DialogSeam::QueueAnswer(answer);
            main.MdiArea->setActiveSubWindow(FrameOf(logger));
            main.Save1Click();

            const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(c.written);
            EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{question});
            EXPECT_EQ(platform::DialogSeam::ShownBoxes().value(0).defaultButton, unsigned(platform::mbNo));
            const auto requests = platform::FileDialogSeam::Requests();
            if (answer == platform::mrNo) {
                EXPECT_EQ(ReadFile(written), before);
                ASSERT_EQ(requests.size(), 2);
                EXPECT_EQ(requests[1].fileName, written);
            } else {
                EXPECT_NE(ReadFile(written), before);
                EXPECT_FALSE(ReadFile(written).isEmpty());
                EXPECT_EQ(requests.size(), 1);
            }
            window.reset();
            frmMain = nullptr;
            LoggerGraph = nullptr;
            QFile::remove(written);
        }
    }
}

// No question where nothing is replaced: a file of the typed name without the extension is
// not the one written.
TEST_F(GraphFilesFixture, NoQuestionWhereTheWrittenNameIsFree)
{
    TfrmMain& main = MakeMain();
    auto chart = MakeChart(3);
    WriteFile("free", "not a data file");
    ChooseFile(DataDir() + "free");
    main.SaveSingleDataSet(chart.get());
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
    EXPECT_EQ(ReadFile(DataDir() + "free"), QByteArray("not a data file"));
    EXPECT_TRUE(QFileInfo::exists(DataDir() + "free.GHF"));
}

// ---- the question before an unsaved download's window closes ----

TEST_F(GraphFilesFixture, TheAnswersToTheCloseQuestion)
{
    struct Case {
        const char* what;
        platform::TModalResult answer;
        int chooser;        // 0: the chooser is not shown
        const char* file;   // chosen in the save dialog, or null
        bool closes;
        uint8_t unsaved;
        bool saved;
        bool unwritable = false;  // the chosen collection file cannot be written
    } cases[] = {
        {"Cancel", platform::mrCancel, 0, nullptr, false, 1, false},
        {"No", platform::mrNo, 0, nullptr, true, 0, false},
        // A save stepped back from saved nothing: the window and the download stay.
        {"Yes, then Cancel in the chooser", platform::mrYes, platform::mrCancel, nullptr, false, 1, false},
        {"Yes, all data sets, then Cancel in the dialog", platform::mrYes, platform::mrOk, nullptr, false, 1, false},
        {"Yes, all data sets", platform::mrYes, platform::mrOk, "kept.718", true, 0, true},
        {"Yes, all data sets, but the file cannot be written", platform::mrYes, platform::mrOk, "kept.718", false, 1,
         false, true},
        {"Yes, the shown set, then Cancel in the dialog", platform::mrYes, platform::mrNo, nullptr, false, 1, false},
        {"Yes, the shown set as a graph file", platform::mrYes, platform::mrNo, "kept.ghf", true, 0, true},
        {"Yes, the shown set as a text file", platform::mrYes, platform::mrNo, "kept.txt", true, 0, true},
        // A set that was asked for and not written keeps the window and the download.
        {"Yes, the shown set, but the graph file cannot be written", platform::mrYes, platform::mrNo, "kept.ghf", false,
         1, false, true},
        {"Yes, the shown set, but the text file cannot be written", platform::mrYes, platform::mrNo, "kept.csv", false,
         1, false, true},
        {"Yes, the shown set under a name of no kind that is written", platform::mrYes, platform::mrNo, "kept.dat",
         false, 1, false},
    };
    for (const Case& c : cases) {
        TfrmMain& main = MakeMain();
        TfrmGraph* logger = LoggerWindowWithData(main);
        QPointer<QMdiSubWindow> frame(FrameOf(logger));
        platform::DialogSeam::Clear();
        platform::DialogSeam::QueueAnswer(c.answer);
        int chooserShown = 0;
        TfrmOpenSave::ShowModalHook = [&](TfrmOpenSave&) { return ++chooserShown, int(c.chooser); };
        if (c.file)
            ChooseFile(DataDir() + c.file);
        if (c.unwritable)
            QDir().mkpath(DataDir() + c.file);  // a folder of that name
        const bool collection = c.file && QString::fromLatin1(c.file).endsWith(QLatin1String(".718"));
        const QByteArray image = ReadFile(TempImageFile());
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(platform::DialogSeam::Shown().value(0), QStringLiteral("Save DataLogger Data ?")) << c.what;
        // A file that is not written is said, naming it: one that cannot be written, and one
        // of a kind this save does not write.
        const bool told = c.unwritable || (c.file && QString::fromLatin1(c.file).endsWith(QLatin1String(".dat")));
        EXPECT_EQ(platform::DialogSeam::Shown().size(), told ? 2 : 1) << c.what;
        if (told) {
            EXPECT_TRUE(platform::DialogSeam::Shown().value(1).contains(QDir::toNativeSeparators(DataDir() + c.file)))
                << c.what;
        }
        EXPECT_EQ(chooserShown, c.chooser ? 1 : 0) << c.what;
        EXPECT_EQ(frame.isNull() || frame->isHidden(), c.closes) << c.what;
        EXPECT_EQ(DataUnsaved, c.unsaved) << c.what;
        const bool saved = c.file && QFileInfo(DataDir() + c.file).isFile() &&
                           (!collection || ReadFile(DataDir() + c.file) == image);
        EXPECT_EQ(saved, c.saved) << c.what;
        window.reset();
        frmMain = nullptr;
        LoggerGraph = nullptr;
        if (c.file) {
            QFile::remove(DataDir() + c.file);
            QDir(DataDir() + c.file).removeRecursively();
        }
    }
}

// Opening a collection replaces the sets shown. An unsaved download is asked about first, as
// when its window closes; until the answer it and its temporary copy stay. Only a download
// that was saved or let go is replaced, and the opened file's sets are then not unsaved.
TEST_F(GraphFilesFixture, OpeningACollectionOverAnUnsavedDownloadAsksFirst)
{
    const struct {
        const char* what;
        platform::TModalResult answer;
        int chooser;        // 0: not shown
        const char* file;   // chosen in the save dialog, or null
        bool opened;
    } cases[] = {
        {"Cancel", platform::mrCancel, 0, nullptr, false},
        {"No", platform::mrNo, 0, nullptr, true},
        {"Yes, all data sets", platform::mrYes, platform::mrOk, "kept.718", true},
        {"Yes, then Cancel in the chooser", platform::mrYes, platform::mrCancel, nullptr, false},
        {"Yes, then Cancel in the save dialog", platform::mrYes, platform::mrOk, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmMain& main = MakeMain();
        TfrmGraph* logger = LoggerWindowWithData(main);  // one set of 6 points, unsaved
        const QByteArray download = ReadFile(TempImageFile());
        const QString other = WriteFile("other.718", Image({{9, 60}, {4, 60}}));
        TfrmOpenSave::ShowModalHook = [&](TfrmOpenSave&) { return c.chooser; };
        platform::FileDialogSeam::Clear();
        ChooseFile(other);
        if (c.file)
            ChooseFile(DataDir() + c.file);
        platform::DialogSeam::Clear();
        platform::DialogSeam::QueueAnswer(c.answer);
        main.OpenDataSetCollection();

        EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{"Save DataLogger Data ?"});
        EXPECT_EQ(LoggerGraph, logger);
        EXPECT_EQ(logger->PESGraph1->Points(), c.opened ? 9 : 6);
        EXPECT_EQ(logger->Grid2->RowCount(), c.opened ? 3 : 2);
        EXPECT_EQ(ReadFile(TempImageFile()), c.opened ? ReadFile(other) : download);
        EXPECT_EQ(DataUnsaved, c.opened ? 0 : 1);
        if (c.file) {
            EXPECT_EQ(ReadFile(DataDir() + c.file), download);
        }
        // Nothing to ask about any more once the file's sets are shown.
        platform::DialogSeam::Clear();
        if (c.opened) {
            EXPECT_TRUE(FrameOf(logger)->close());
            EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
        }
        window.reset();
        frmMain = nullptr;
        LoggerGraph = nullptr;
        if (c.file)
            QFile::remove(DataDir() + c.file);
    }
}

TEST_F(GraphFilesFixture, NoQuestionAfterSavingOrForOtherWindows)
{
    TfrmMain& main = MakeMain();
    TfrmGraph* logger = LoggerWindowWithData(main);
    TfrmOpenSave::ShowModalHook = [](TfrmOpenSave&) { return int(platform::mrOk); };
    ChooseFile(DataDir() + "saved.718");
    main.MdiArea->setActiveSubWindow(FrameOf(logger));
    main.Save1Click();
    EXPECT_EQ(DataUnsaved, 0);
    platform::DialogSeam::Clear();
    EXPECT_TRUE(FrameOf(logger)->close());
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
}

TEST_F(GraphFilesFixture, ClosingTheProgramAsksForTheDataLoggerWindowWhicheverIsActive)
{
    TfrmMain& main = MakeMain();
    TfrmGraph* logger = LoggerWindowWithData(main);
    auto saved = MakeChart(4);
    ChooseFile(DataDir() + "other.txt");
    main.SaveSingleDataSet(saved.get());
    TfrmGraph* other = Open(main, DataDir() + "other.txt");
    main.MdiArea->setActiveSubWindow(FrameOf(other));

    // Yes offers the chooser, which only the "DataLogger" window has; its single set is
    // then saved as a text file.
    platform::DialogSeam::Clear();
    platform::DialogSeam::QueueAnswer(platform::mrYes);
    int chooserShown = 0;
    TfrmOpenSave::ShowModalHook = [&](TfrmOpenSave&) { return ++chooserShown, int(platform::mrNo); };
    ChooseFile(DataDir() + "logger.txt");
    QByteArray expected;
    {
        const PESGraph& c = *logger->PESGraph1;
        for (int i = 0; i < c.Points() && c.XDataII(0, i) != 0.0; ++i)
            expected += textfile::FormatLine(c.XDataII(0, i), c.YData(0, i), c.YData(1, i), '\t');
    }
    main.close();
    EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{"Save DataLogger Data ?"});
    EXPECT_EQ(chooserShown, 1);
    EXPECT_EQ(ReadFile(DataDir() + "logger.txt"), expected);
}

// Closing the program and File > Exit ask every window before any closes. A Cancel, or
// a window after the "DataLogger" window that refuses, keeps every window and the download;
// only a close that goes through ends the program. Exit writes no settings. The download
// stays unsaved on a window that stays, unless a collection file was written.
TEST_F(GraphFilesFixture, ClosingOrExitAsksEveryWindowBeforeAnyCloses)
{
    class Refusing : public QWidget {
    protected:
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    const struct {
        const char* what;
        bool exit;                 // File > Exit instead of closing the main window
        platform::TModalResult answer;
        bool laterRefuses;         // a window after the "DataLogger" window keeps itself open
        bool ends;
        int chooser = 0;           // the answer in the chooser after Yes (0: not shown)
        const char* file = nullptr;  // chosen in the save dialog after the chooser
        uint8_t unsaved = 1;       // DataUnsaved while the program stays
    } cases[] = {
        {"close, Cancel", false, platform::mrCancel, false, false},
        {"close, No, a later window refuses", false, platform::mrNo, true, false},
        {"close, No", false, platform::mrNo, false, true},
        {"Exit, Cancel", true, platform::mrCancel, false, false},
        {"Exit, No, a later window refuses", true, platform::mrNo, true, false},
        {"Exit, No", true, platform::mrNo, false, true},
        {"close, Yes, Cancel in the chooser, a later window refuses", false, platform::mrYes, true, false,
         platform::mrCancel},
        {"Exit, Yes, Cancel in the chooser, a later window refuses", true, platform::mrYes, true, false,
         platform::mrCancel},
        {"close, Yes, the shown set written, a later window refuses", false, platform::mrYes, true, false,
         platform::mrNo, "shown.txt"},
        {"close, Yes, all sets written, a later window refuses", false, platform::mrYes, true, false, platform::mrOk,
         "all.718", 0},
        {"close, Yes, all sets written", false, platform::mrYes, false, true, platform::mrOk, "all.718"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(SettingsPath());
        TfrmMain& main = MakeMain();
        auto chart = MakeChart(4);
        ChooseFile(DataDir() + "before.txt");
        main.SaveSingleDataSet(chart.get());
        QPointer<TfrmGraph> before(Open(main, DataDir() + "before.txt"));
        QPointer<TfrmGraph> logger(LoggerWindowWithData(main));
        if (c.laterRefuses)
            main.MdiArea->addSubWindow(new Refusing)->show();
        ASSERT_TRUE(before && logger);
        int ended = 0;
        TfrmMain::TerminateForTests = [&] { ++ended; };
        int chooserShown = 0;
        TfrmOpenSave::ShowModalHook = [&](TfrmOpenSave&) {
            if (!c.chooser)
                ADD_FAILURE() << "the chooser, as if the question were answered Yes";
            return ++chooserShown, c.chooser ? c.chooser : int(platform::mrCancel);
        };
        if (c.file)
            ChooseFile(DataDir() + c.file);

        platform::DialogSeam::Clear();
        platform::DialogSeam::QueueAnswer(c.answer);
        bool closed = false;
        if (c.exit)
            main.Exit1->trigger();
        else
            closed = main.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{"Save DataLogger Data ?"});
        EXPECT_EQ(chooserShown, c.chooser ? 1 : 0);
        if (c.file) {
            EXPECT_TRUE(QFileInfo(DataDir() + c.file).isFile());
        }
        EXPECT_EQ(closed || ended == 1, c.ends);
        EXPECT_EQ(QFile::exists(SettingsPath()), closed);
        if (!c.ends) {
            ASSERT_TRUE(before && logger);
            EXPECT_FALSE(FrameOf(before)->isHidden());
            EXPECT_FALSE(FrameOf(logger)->isHidden());
            EXPECT_EQ(LoggerGraph, logger.data());
            EXPECT_EQ(DataUnsaved, c.unsaved);
        }
        if (c.file)
            QFile::remove(DataDir() + c.file);
        TfrmMain::TerminateForTests = [] { ADD_FAILURE() << "the program would end here"; };
        window.reset();
        frmMain = nullptr;
        LoggerGraph = nullptr;
        frmGraph = nullptr;
        DataUnsaved = 0;
    }
}

// ---- the "DataLogger" window of an opened collection ----

TEST_F(GraphFilesFixture, OpeningACollectionMakesSureOfTheDataLoggerWindowAndShowsSetOne)
{
    TfrmMain& main = MakeMain();
    ASSERT_EQ(LoggerGraph, nullptr);
    platform::FileDialogSeam::QueueCancel();
    main.OpenDataSetCollection();
    ASSERT_NE(LoggerGraph, nullptr);  // created before the dialog, kept after a cancel
    TfrmGraph* logger = LoggerGraph;
    EXPECT_EQ(logger->windowTitle(), QStringLiteral("DataLogger"));

    FrameOf(logger)->showMinimized();
    ChooseFile(WriteFile("two.718", Image({{7, 300}, {3, 60}})));
    main.OpenDataSetCollection();
    EXPECT_EQ(LoggerGraph, logger);
    EXPECT_FALSE(FrameOf(logger)->isMinimized());
    EXPECT_EQ(logger->PESGraph1->Points(), 7);
    EXPECT_EQ(logger->Grid3->Selection().Top, 1);
    EXPECT_EQ(main.MdiArea->subWindowList().size(), 1);
}

// The start-up pauses while it looks for the logger and makes the "DataLogger" window last.
// A collection opened from the toolbar in those pauses already made that window: the
// start-up keeps it, with its sets, and makes no second one.
TEST_F(GraphFilesFixture, ACollectionOpenedWhileTheProgramStartsKeepsTheOneDataLoggerWindow)
{
    TfrmMain& main = MakeMain();
    const QString path = WriteFile("early.718", Image({{7, 300}, {3, 60}}));
    TfrmOpenSave::ShowModalHook = [](TfrmOpenSave&) { return int(platform::mrOk); };
    bool duringStartUp = false;
    QTimer::singleShot(0, &main, [&] {
        duringStartUp = !main.MainTimer->isActive() && !LoggerGraph;
        ChooseFile(path);
        main.btnOpen->click();
    });
    main.show();
    ASSERT_TRUE(WaitUntil([&] { return main.MainTimer->isActive(); }));
    EXPECT_TRUE(duringStartUp);

    QList<QWidget*> graphs;
    for (QMdiSubWindow* sub : main.MdiArea->subWindowList())
        if (qobject_cast<TfrmGraph*>(sub->widget()))
            graphs << sub->widget();
    ASSERT_NE(LoggerGraph, nullptr);
    EXPECT_EQ(graphs, QList<QWidget*>{LoggerGraph});
    EXPECT_EQ(LoggerGraph->Grid2->RowCount(), 3);
    EXPECT_EQ(LoggerGraph->PESGraph1->Points(), 7);

    // Its sets are the ones saved, and the one question guards them.
    DataUnsaved = 1;
    TfrmOpenSave::ShowModalHook = [](TfrmOpenSave&) { return int(platform::mrOk); };
    ChooseFile(DataDir() + "again.718");
    platform::DialogSeam::Clear();
    platform::DialogSeam::QueueAnswer(platform::mrYes);
    EXPECT_TRUE(main.close());
    EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{"Save DataLogger Data ?"});
    EXPECT_EQ(ReadFile(DataDir() + "again.718"), ReadFile(path));
}

TEST_F(GraphFilesFixture, TheDataLoggerWindowComesToTheFrontOverASingleFileWindow)
{
    TfrmMain& main = MakeMain();
    TfrmGraph* logger = LoggerWindowWithData(main);
    ASSERT_NE(logger, nullptr);
    TfrmGraph* single = Open(main, WriteFile("front.txt", "01/02/2026 10:00:00\t50.0\t20.0\r\n"));
    ASSERT_NE(single, nullptr);
    const auto front = [&] { return main.MdiArea->subWindowList(QMdiArea::StackingOrder).last(); };
    ASSERT_EQ(front(), FrameOf(single));

    ChooseFile(WriteFile("again.718", Image({{4, 60}})));
    platform::DialogSeam::QueueAnswer(platform::mrNo);  // the download it held may go
    main.OpenDataSetCollection();
    EXPECT_EQ(front(), FrameOf(logger));
}

TEST_F(GraphFilesFixture, ANameLeftByTheCollectionSaveKeepsItsStemButNotItsExtension)
{
    TfrmMain& main = MakeMain();
    auto chart = MakeChart(3);
    struct Case {
        const char* left;
        const char* offered;
    } cases[] = {{"climate.718", "climate"}, {"run.txt", "run.txt"}, {"run.GHF", "run.GHF"}, {"", ""}};
    for (const auto& c : cases) {
        platform::FileDialogSeam::Clear();
        main.SaveDialog1.FileName = QString::fromLatin1(c.left);
        platform::FileDialogSeam::QueueCancel();
        main.SaveSingleDataSet(chart.get());
        const auto r = platform::FileDialogSeam::Requests();
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].fileName, QString::fromLatin1(c.offered)) << c.left;
    }
}
