// The data-set store in the "DataLogger" window: the set list, the shown set and a click
// on the list, driven through the main window's parse.
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include "MainFixture.h"
#include "UGraph.h"
#include "core/ImageBuilder.h"
#include "platform/Chart.h"
#include "platform/StringGrid.h"

using testimage::Set;

// Parse puts an image into the globals the main window reads and runs its real parser, which fills
// the data-set store and the list in Grid2. Row then reads a list line back as text; row 0 is the
// heading, so set k stands in row k + 1.
class DataSetWindowTest : public MainFixture {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        MakeMain().CreateLoggerGraphWindow();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use
        // LoggerGraph without checking it.
        ASSERT_NE(LoggerGraph, nullptr);
    }

    // The size is passed apart from the bytes so that a test can claim a shorter image than it
    // supplies.
    int Parse(const std::vector<uint8_t>& image, int imageSize, int count) {
        ImageBytes = image;
        ImageSize = imageSize;
        DataSetCount = count;
        const int r = frmMain->ParseMemoryImage();
        // With the raw bytes gone, whatever a test checks afterwards has to come from the store.
        ImageBytes.clear();
        return r;
    }

    QStringList Row(int row) const {
        QStringList cells;
        for (int c = 0; c < LoggerGraph->Grid2->ColCount(); ++c) cells << LoggerGraph->Grid2->Cells(c, row);
        return cells;
    }
};

TEST_F(DataSetWindowTest, FailedParsesLeaveTheListAsItWas) {
    // The second set's interval code 16 is listed as 60:00, not as 16 seconds, and its unit flag 1
    // as F.
    const auto image = testimage::Build({{.points = 4}, {.points = 6, .intervalCode = 16, .unitFlags = 1}});
    ASSERT_EQ(Parse(image, int(image.size()), 2), drSuccess);
    const QStringList row1 = Row(1), row2 = Row(2);
    EXPECT_EQ(LoggerGraph->Grid2->RowCount(), 3);
    EXPECT_EQ(row2[0], "2");
    EXPECT_EQ(row2[3], "60:00");
    EXPECT_EQ(row2[4], "6");
    EXPECT_EQ(row2[6], "F");

    const auto other = testimage::Build({{.points = 9}});
    struct Case { int imageSize, count, result; };
    // Counts of 16 and -1 are refused as such, a claimed size four bytes short puts the end of the
    // only set beyond the image, and a count of 0 has its own result.
    for (const Case& c : {Case{int(other.size()), 16, drBadSetCount}, Case{int(other.size()), -1, drBadSetCount},
                          Case{int(other.size()) - 4, 1, drSetBeyondImage}, Case{int(other.size()), 0, drNoDataSets}}) {
        EXPECT_EQ(Parse(other, c.imageSize, c.count), c.result);
        EXPECT_EQ(LoggerGraph->Grid2->RowCount(), 3);
        EXPECT_EQ(Row(1), row1);
        EXPECT_EQ(Row(2), row2);
        EXPECT_EQ(SetPointCounts, (std::vector<int>{4, 6}));
    }
}

TEST_F(DataSetWindowTest, LongIntervalsReadTheSameInTheListAndInThePanel) {
    // 7200 is plain seconds and reads 120:00. 0xFFB0 is a code: as seconds it would read 1090:56,
    // but 20:00 is expected.
    const auto image = testimage::Build({{.points = 3, .intervalCode = 7200}, {.points = 2, .intervalCode = 0xFFB0}});
    ASSERT_EQ(Parse(image, int(image.size()), 2), drSuccess);
    EXPECT_EQ(Row(1)[3], "120:00");
    EXPECT_EQ(Row(2)[3], "20:00");
    frmMain->ShowDataSet(0);
    EXPECT_EQ(LoggerGraph->txtSamplingRate->currentText(), "120:00");
    EXPECT_EQ(LoggerGraph->txtDataNo->text(), "3");
    EXPECT_EQ(LoggerGraph->txtStartTime->text(), conv::DateTimeToStr(SetStartTimes[0]));
    // The third point lies two intervals after the start: 2 * 7200 / 86400 is a sixth of a day, or
    // four hours.
    EXPECT_DOUBLE_EQ(LoggerGraph->PESGraph1->XDataII(0, 2), SetStartTimes[0] + 2 * 7200 / 86400.0);
}

TEST_F(DataSetWindowTest, AClickOnAListWithoutSetsDoesNothing) {
    const int pointsBefore = LoggerGraph->PESGraph1->Points();
    // The store holds a set, but this window has not listed it.
    DataSets.SetPointCounts = {5};
    LoggerGraph->Grid2->SetSelection({0, 1, LoggerGraph->Grid2->ColCount() - 1, 1});
    LoggerGraph->Grid2Click();
    EXPECT_EQ(LoggerGraph->PESGraph1->Points(), pointsBefore);

    // An empty set is listed and shown with no points.
    const auto empty = testimage::Build({{.points = 0}, {.points = 5}});
    ASSERT_EQ(Parse(empty, int(empty.size()), 2), drSuccess);
    EXPECT_EQ(Row(1)[4], "0");
    LoggerGraph->Grid2Click();
    EXPECT_EQ(LoggerGraph->PESGraph1->Points(), 0);
    EXPECT_EQ(LoggerGraph->txtDataNo->text(), "0");
}

TEST_F(DataSetWindowTest, ShownSetsKeepTheMarksRemovableByDoubleClick) {
    // The first set-up wrote the style template; every shown set is set up from it again.
    ASSERT_TRUE(QFileInfo::exists(TfrmMain::TemplateGraphFile()));
    const auto image = testimage::Build({{.points = 5}, {.points = 3}});
    ASSERT_EQ(Parse(image, int(image.size()), 2), drSuccess);
    for (int set : {0, 1}) {
        frmMain->ShowDataSet(set);
        EXPECT_TRUE(LoggerGraph->PESGraph1->AllowGraphAnnotHotSpots()) << "set " << set;
    }
}

// The average of a large set is its value: a sum in float lost the later points of a
// million (45.6 averaged 45.376).
TEST_F(DataSetWindowTest, TheAverageOfALargeSetOfOneValueIsThatValue) {
    testimage::Set set{.points = 1000000};
    // Samples are in tenths, so each point is 45.6 and 23.5. The first sum nears 45.6 million,
    // where neighbouring floats are 4 apart and adding 45.6 would count as 44.
    set.samples.assign(size_t(set.points), {456, 235});
    const auto image = testimage::Build({set});
    ASSERT_EQ(Parse(image, int(image.size()), 1), drSuccess);
    frmMain->ShowDataSet(0);
    // The field holds the value, then an @ and further text, so only the part before the @ is
    // compared.
    EXPECT_EQ(LoggerGraph->txtT1Max->text().section(QLatin1Char('@'), 0, 0), ValueText(45.6f));
    EXPECT_EQ(LoggerGraph->txtT1Avg->text(), AverageText(45.6f));
    // The second tab shows the other channel in the same fields, so its average is checked as
    // well.
    LoggerGraph->TabControl1->setCurrentIndex(1);
    EXPECT_EQ(LoggerGraph->txtT1Avg->text(), AverageText(23.5f));
}
