// A desktop in a locale of its own, the process really switched to it as QCoreApplication
// does: a download from the simulated logger shows its values in the point list, the
// statistics and the cursor text with the locale's decimal separator; "Save single selected
// data set" writes them so, character for character; the file opens with the same values and
// saves again to the same bytes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "EnvGuard.h"
#include "MemoryImageBuilder.h"
#include "ProcessLocale.h"
#include "Simulator.h"
#include "SimSupport.h"
#include "UErr.h"
#include "UGraph.h"
#include "UMain.h"
#include "UOpenSave.h"
#include "UScope.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Folders.h"
#include "platform/StringGrid.h"

using namespace std::chrono_literals;
using platform::DialogSeam;

namespace {

// The logger's counts (tenths) of the six points, and the texts they are shown and written
// with, '.' standing for the locale's separator.
struct Sample {
    // Signed because temperatures go below zero: -57 stands for -5.7. Both counts go into the
    // memory image as two bytes each.
    int16_t humidity, temperature;
    // Shown and written texts have columns of their own, so the point list and the file are
    // checked separately even though the two agree in every row here.
    const char* shownHumidity;     // point list column 3
    const char* shownTemperature;  // point list column 4
    const char* writtenHumidity;   // in the file
    const char* writtenTemperature;
};
// The rows cover a plain value, a negative one, the smallest step above zero with a zero, and a
// fifth point whose two counts, 13701 and -2001, are out of range and appear as "OL". The
// statistics checked in the test are worked out from these rows, so changing a count means
// recalculating them.
const Sample kSamples[] = {
    {400, 115, "40.0", "11.5", "40.0", "11.5"},       {555, -57, "55.5", "-5.7", "55.5", "-5.7"},
    {1, 0, "0.1", "0.0", "0.1", "0.0"},               {999, 250, "99.9", "25.0", "99.9", "25.0"},
    {13701, -2001, "OL", "OL", "OL", "OL"},      {123, 456, "12.3", "45.6", "12.3", "45.6"},
};
// Has to match the number of rows in kSamples, which the loops index with it. Time() puts the
// point index into a single minute digit, so more than ten points would give wrong times.
constexpr int kPoints = 6;

// Lets the builder lay out one set of six points a minute apart, then overwrites the constant
// samples with the counts from kSamples. The set's start and interval are what Time() and the
// locales' date texts repeat.
QByteArray Memory()
{
    loggersim::MemoryLayout layout;
    loggersim::SetLayout set;
    set.points = kPoints;
    set.intervalSeconds = 60;
    set.start = QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30));
    set.pattern = loggersim::ValuePattern::Constant;
    layout.sets.push_back(set);
    QByteArray image = loggersim::buildImage(layout);
    for (int i = 0; i < kPoints; ++i) {
        const int at = loggersim::kSamplesOffset + loggersim::kSampleSize * i;
        // Within a sample the humidity sits at byte 0 and the temperature at byte 2.
        for (const auto& [offset, v] : {std::pair{0, kSamples[i].humidity}, std::pair{2, kSamples[i].temperature}}) {
            // Low byte first. The cast to uint16_t gives a negative count its two's complement
            // form: -57 becomes 0xFFC7 and is stored as C7 FF.
            image[at + offset] = char(uint16_t(v) & 0xFF);
            image[at + offset + 1] = char(uint16_t(v) >> 8);
        }
    }
    return image;
}


struct LocaleCase {
    const char* name;
    char decimal;
    const char* date;        // 2026-03-05 as DateToStr writes it there
    const char* timeSuffix;  // after "10:2i:30"
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LocaleCase. Failures then name the locale instead of dumping the struct's bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class LocaleRoundTrip : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        // Comes first so that the windows created below already run under the locale. If a check
        // in SetUp fails, the test body is skipped but TearDown still runs.
        locale = std::make_unique<ProcessLocale>(GetParam().name);
        ASSERT_TRUE(locale->ok());
        ASSERT_TRUE(runtimeDir.isValid() && home.isValid());
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
        sim.setPacing(false);
        sim.setMemoryImage(Memory());
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();

        platform::SetDocumentsFolderForTests(home.path());
        platform::SetProgramFolderForTests(home.path() + QStringLiteral("/program/"));
        QDir().mkpath(home.path() + QStringLiteral("/program"));
        DialogSeam::StartRecording();
        DialogSeam::Clear();
        platform::FileDialogSeam::StartRecording();
        platform::FileDialogSeam::Clear();
        InitializeMainGlobals();
        InitializeGraphGlobals();
        // Set before the main window is created, so that the simulator's device is the one port it
        // is offered.
        TfrmMain::PortListForTests = QStringList{sim.devicePath()};
        TfrmScope::AnswerForTests = [](TfrmScope&) { return int(platform::mrOk); };
        TfrmOpenSave::ShowModalHook = [](TfrmOpenSave&) { return int(platform::mrNo); };  // single data set
        // Answers an error dialog with Cancel instead of letting it wait for a user, and keeps its
        // text for the test to report. The lambda holds this fixture's pointer, so TearDown has to
        // clear it.
        TfrmErr::AnswerForTests = [this](TfrmErr& dlg) {
            unexpectedErrors << dlg.Label1->text();
            return int(platform::mrCancel);
        };
        frmMain = new TfrmMain();
        frmMain->show();
        ASSERT_TRUE(WaitFor([] { return LoggerConnected == 1; }, kEventually)) << "the logger was not found";
    }

    void TearDown() override
    {
        TfrmErr::AnswerForTests = {};
        TfrmScope::AnswerForTests = nullptr;
        TfrmOpenSave::ShowModalHook = nullptr;
        // The window goes while the simulator still runs. The graph pointers are cleared after it,
        // so that the next locale's case does not start with pointers to windows of this one.
        delete frmMain;
        frmMain = nullptr;
        LoggerGraph = nullptr;
        frmGraph = nullptr;
        sim.stop();
        platform::FileDialogSeam::StopRecording();
        platform::FileDialogSeam::Clear();
        DialogSeam::StopRecording();
        TfrmMain::PortListForTests.reset();
        platform::ResetFolderOverrides();
        FinalizeMainGlobals();
        locale.reset();
    }

    // Turns a dotted text from the table into the locale's form: "-5.7" becomes "-5,7" for de_DE,
    // while "OL" has no dot and stays as it is.
    QString Local(const char* dotted) const
    {
        return QString::fromLatin1(dotted).replace(QLatin1Char('.'), QLatin1Char(GetParam().decimal));
    }
    QString Time(int i) const
    {
        return QStringLiteral("10:2%1:30").arg(i) + QString::fromLatin1(GetParam().timeSuffix);
    }
    // Date and time joined as in the statistics and the file: for en_US, Stamp(2) is "3/5/2026
    // 10:22:30 AM".
    QString Stamp(int i) const { return QString::fromUtf8(GetParam().date) + QLatin1Char(' ') + Time(i); }

    // A field as a comma-separated file holds it: quoted when it holds the comma.
    static QString CsvField(const QString& text)
    {
        return text.contains(QLatin1Char(',')) ? QLatin1Char('"') + text + QLatin1Char('"') : text;
    }

    // Builds the whole file from the table rather than from the window's contents, so a wrong
    // value on screen cannot hide the same error in the file. For de_DE with a comma separator the
    // first line is 05.03.2026 10:20:30,"40,0","11,5" and ends in CR LF; with a tab nothing is
    // quoted.
    QByteArray ExpectedFile(char separator) const
    {
        QString out;
        for (int i = 0; i < kPoints; ++i) {
            const QString first = Local(kSamples[i].writtenHumidity);
            const QString second = Local(kSamples[i].writtenTemperature);
            out += Stamp(i) + QLatin1Char(separator) + (separator == ',' ? CsvField(first) : first) +
                   QLatin1Char(separator) + (separator == ',' ? CsvField(second) : second) + QStringLiteral("\r\n");
        }
        return out.toUtf8();
    }

    // A file that cannot be opened reads as empty, which fails the comparison because the expected
    // bytes are never empty.
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The save command takes no window argument, so the wanted one is made active first; the graph
    // is the content of an MDI subwindow, hence the parent. The file name is queued before the
    // click because the dialog is answered from that queue.
    void SaveActiveWindowAs(TfrmGraph* window, const QString& path)
    {
        frmMain->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        platform::FileDialogSeam::QueueFileName(path);
        frmMain->Save1Click();
    }

    // Hands back whatever frmGraph points to after the click, so the caller has to check that it
    // is a new window.
    TfrmGraph* OpenFile(const QString& path)
    {
        platform::FileDialogSeam::QueueFileName(path);
        frmMain->btnOpenClick();
        return frmGraph;
    }

    std::unique_ptr<ProcessLocale> locale;
    QStringList unexpectedErrors;
    // Declared ahead of the temporary folders and the simulator, so it is constructed before SetUp
    // changes the variable and destroyed after them.
    const EnvGuard runtimeEnv{"XDG_RUNTIME_DIR"};
    QTemporaryDir runtimeDir;
    QTemporaryDir home;
    loggersim::Simulator sim;
};

TEST_P(LocaleRoundTrip, DownloadedValuesShowSaveAndOpenAgainCharacterForCharacter)
{
    frmMain->Run(&TfrmMain::btnDataLoggerClick);
    ASSERT_TRUE(unexpectedErrors.isEmpty()) << unexpectedErrors.join(" | ").toStdString();
    ASSERT_NE(LoggerGraph, nullptr);
    TfrmGraph& logger = *LoggerGraph;
    ASSERT_EQ(logger.PESGraph1->Points(), kPoints);

    // The point list, the statistics of the humidity and the cursor texts.
    for (int i = 0; i < kPoints; ++i) {
        // Row 0 of the grid is not a point, so point i is in row i + 1.
        EXPECT_EQ(logger.Grid3->Cells(1, i + 1), QString::fromUtf8(GetParam().date)) << i;
        EXPECT_EQ(logger.Grid3->Cells(2, i + 1), Time(i)) << i;
        EXPECT_EQ(logger.Grid3->Cells(3, i + 1), Local(kSamples[i].shownHumidity)) << i;
        EXPECT_EQ(logger.Grid3->Cells(4, i + 1), Local(kSamples[i].shownTemperature)) << i;
    }
    // The out-of-range fifth point counts as the maximum, though the average below leaves it out.
    EXPECT_EQ(logger.txtT1Max->text(), QStringLiteral("OL"));
    EXPECT_EQ(logger.txtT1Min->text(), Local("0.1") + QLatin1Char('@') + Stamp(2));
    // Mean of the five valid readings: (40.0 + 55.5 + 0.1 + 99.9 + 12.3) / 5 = 207.8 / 5 = 41.56.
    EXPECT_EQ(logger.txtT1Avg->text(), Local("41.560"));
    EXPECT_EQ(logger.PESGraph1->VertLineAnnotationText(0), Time(0) + QStringLiteral(" H:") + Local("40.0") +
                                                                QStringLiteral(" T:") + Local("11.5"));
    // The values place cursor A on the third point and cursor B on the fifth.
    EXPECT_EQ(logger.txtCursorA->text(), Local("0.1"));
    // An out-of-range reading at B: said, and left out of the average of the readings.
    EXPECT_EQ(logger.txtCursorB->text(), QStringLiteral("OL"));
    EXPECT_EQ(logger.txtMaxAB->text(), QStringLiteral("OL"));
    EXPECT_EQ(logger.txtMaxABTime->text(), Stamp(4));
    EXPECT_EQ(logger.txtMinAB->text(), Local("0.1"));
    // From A to B the valid readings are 0.1 and 99.9, so the average is 100.0 / 2 = 50.0.
    EXPECT_EQ(logger.txtAvgAB->text(), Local("50.0"));

    // Saved as .txt and .csv, opened, saved again.
    for (const char separator : {'\t', ','}) {
        const QString ext = separator == ',' ? QStringLiteral(".csv") : QStringLiteral(".txt");
        const QString first = home.filePath(QStringLiteral("set") + ext);
        SaveActiveWindowAs(&logger, first);
        EXPECT_EQ(ReadFile(first), ExpectedFile(separator)) << ext.toStdString();

        TfrmGraph* opened = OpenFile(first);
        ASSERT_NE(opened, nullptr);
        // Without a window of its own, the second save would only write the downloaded data again
        // and prove nothing about reading the file.
        ASSERT_NE(opened, &logger);
        EXPECT_EQ(opened->windowTitle(), first);
        for (int i = 0; i < kPoints; ++i) {
            EXPECT_EQ(opened->PESGraph1->XDataII(0, i), logger.PESGraph1->XDataII(0, i)) << i;
            EXPECT_EQ(opened->Grid3->Cells(2, i + 1), Time(i)) << i;
            EXPECT_EQ(opened->Grid3->Cells(3, i + 1), Local(kSamples[i].shownHumidity)) << i;
            // What was written as "OL" comes back as the null value, shown "OL" again.
            EXPECT_EQ(opened->Grid3->Cells(4, i + 1), Local(kSamples[i].shownTemperature)) << i;
        }
        EXPECT_EQ(opened->txtT1Avg->text(), Local("41.560"));

        const QString again = home.filePath(QStringLiteral("again") + ext);
        SaveActiveWindowAs(opened, again);
        // Compared with the same expected bytes as the first save, so both files are identical if
        // both checks pass.
        EXPECT_EQ(ReadFile(again), ExpectedFile(separator)) << ext.toStdString();
    }
    EXPECT_TRUE(DialogSeam::Shown().isEmpty()) << DialogSeam::Shown().join(" | ").toStdString();
    EXPECT_TRUE(unexpectedErrors.isEmpty()) << unexpectedErrors.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleRoundTrip,
                         ::testing::Values(LocaleCase{"de_DE.UTF-8", ',', "05.03.2026", ""},
                                           LocaleCase{"fr_FR.UTF-8", ',', "05/03/2026", ""},
                                           LocaleCase{"en_US.UTF-8", '.', "3/5/2026", " AM"},
                                           LocaleCase{"C.UTF-8", '.', "5 Mar 2026", ""}),
                         [](const auto& info) {
                             // Test names may not contain dots or hyphens, so the name is cut at
                             // the dot: "de_DE.UTF-8" gives "de_DE".
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });
