// The graph window with a synthetic recording: point list, point cursor, cursor lines A and B,
// statistics, the chart set-up with its style template and the graph files.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <vector>

#include "MainFixture.h"
#include "UGraph.h"
#include "core/Conversions.h"
#include "platform/Chart.h"
#include "platform/StringGrid.h"

namespace {

// A function, not a constant: the conversions are not ready during static initialisation.
double Start() { return conv::EncodeDateTime(2026, 12, 17, 8, 0, 0); }
// Date-times here are doubles that count days, so one second is 1/86400 and 60 * kSecond added to
// a time moves it on by one minute.
constexpr double kSecond = 1.0 / 86400.0;

// A recording as the data-set store hands it to the chart: point after point, humidity then
// temperature, each time stored twice.
struct Recording {
    // Both vectors hold two entries per point. Point i has its time at 2 * i and 2 * i + 1, its
    // humidity at values[2 * i] and its temperature at values[2 * i + 1], so point 10 reads
    // values[20] and values[21].
    std::vector<double> times;
    std::vector<float> values;
    // Counts points, not entries: both vectors are 2 * n long.
    int n = 0;
};

// The curve depends only on the index, so two recordings of the same length and interval are equal
// and a test can work out its expected texts from r.values. The offset i * intervalSeconds is
// multiplied as int before it becomes a fraction of a day, so the product must stay within int.
Recording MakeRecording(int n, int intervalSeconds = 60)
{
    Recording r;
    r.n = n;
    for (int i = 0; i < n; ++i) {
        const double t = Start() + i * intervalSeconds * kSecond;
        r.times.push_back(t);
        r.times.push_back(t);
        float humidity = 55.0f + 12.0f * float(std::sin(i / 9.0)) + float(i % 3);
        // Points 40 to 42 carry 9999, so only a recording of at least 41 points has out-of-range
        // humidity. Tests that need plain numbers at the cursor lines use lengths or points that
        // miss these three.
        if (i >= 40 && i < 43)
            humidity = 9999.0f;   // readings out of range: not drawn
        // Rounding to one decimal makes the stored value agree with the one-decimal text the tests
        // compare it with; 9999 passes through unchanged.
        r.values.push_back(std::round(humidity * 10.0f) / 10.0f);
        r.values.push_back(std::round((21.5f + 2.5f * float(std::cos(i / 14.0))) * 10.0f) / 10.0f);
    }
    return r;
}

class GraphWindowTest : public MainFixture {
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        // Set before the main window is made, so its start-up already formats dates and times with
        // the fixed locale.
        conv::SetFormatLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        MakeMain();
    }
    void TearDown() override
    {
        // The format locale belongs to the process, not to this fixture, so it has to be handed
        // back before the next test runs.
        conv::ResetFormatLocale();
        MainFixture::TearDown();
    }

    // A shown window holding the recording, as the download leaves the "DataLogger" window.
    TfrmGraph* ShowRecording(const Recording& r)
    {
        auto* w = new TfrmGraph(nullptr);
        // The window has no parent, so this list owns it from here on. The list goes with the
        // fixture object, which is after TearDown.
        m_windows.emplace_back(w);
        w->resize(w->width(), 760);   // about the height the main window gives it
        w->pnlDataSets->show();
        w->pnlDataList->show();
        w->show();
        // The chart needs its graph rectangle before Surface and PixelOf can give usable results,
        // so wait until the window is really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        Load(w, r);
        return w;
    }

    // The order matters: SetupChart sizes the chart and fills it with 9999, so the recording has
    // to be stored after it, and the statistics, list and cursor are then taken from the stored
    // data. It may be called again on the same window to replace one recording with another.
    void Load(TfrmGraph* w, const Recording& r)
    {
        // The last point's time stands at 2 * (n - 1), so 30 points read times[58]. With no points
        // that index would be negative, so the start time stands in.
        const double last = r.n ? r.times[size_t(2 * r.n - 2)] : Start();
        // The range ends a minute after the last point, which keeps it from being empty with one
        // point or none and leaves room for a release beyond the data.
        window->SetupChart(w->PESGraph1, 2, 100.0f, -20.0f, last + 60 * kSecond, Start(), r.n);
        w->PESGraph1->SetAllX(r.times.data(), r.times.size());
        w->PESGraph1->SetAllY(r.values.data(), r.values.size());
        w->UpdateStatistics();
        w->FillDataList();
        w->ShowPointCursor(0);
    }

    // The child widget lying over the middle of the graph area is the one that receives the mouse.
    // Points in chart pixels are passed to it unchanged, which takes both widgets to share the
    // same origin.
    static QWidget* Surface(TfrmGraph* w) { return w->PESGraph1->childAt(w->PESGraph1->GraphRect().center()); }

    static void Move(TfrmGraph* w, QPoint p)
    {
        // The event is built by hand so that it reports the left button as held, as during a drag;
        // for a move the button that caused the event is NoButton. sendEvent delivers it at once,
        // so the result can be checked on the next line.
        QWidget* s = Surface(w);
        QMouseEvent e(QEvent::MouseMove, p, s->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(s, &e);
    }

    // The pixel of point i's time, at mid-height of the graph area.
    static QPoint PixelOf(TfrmGraph* w, int i)
    {
        // Only the x of the result is used, so the data value 0 given for y has no effect.
        const QPoint p = w->PESGraph1->DataToPixel(0, w->PESGraph1->XDataII(0, i), 0);
        return {p.x(), w->PESGraph1->GraphRect().center().y()};
    }

    std::vector<std::unique_ptr<TfrmGraph>> m_windows;
};

}  // namespace

TEST_F(GraphWindowTest, PointListHoldsEveryPointAndSaysOLForEveryReadingOutOfRange)
{
    const Recording r = MakeRecording(120);
    TfrmGraph* w = ShowRecording(r);
    TStringGrid* g = w->Grid3;
    // 120 points and the header row. Point i is therefore in row i + 1, and row 41 below shows
    // point 40, the first one at 9999.
    ASSERT_EQ(g->RowCount(), 121);
    EXPECT_EQ(g->Cells(3, 0), QStringLiteral("HUMIDITY"));
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("1"));
    EXPECT_EQ(g->Cells(1, 1), conv::DateToStr(Start()));
    EXPECT_EQ(g->Cells(2, 2), conv::TimeToStr(Start() + 60 * kSecond));
    EXPECT_EQ(g->Cells(3, 1), QString::number(double(r.values[0]), 'f', 1));
    EXPECT_EQ(g->Cells(3, 41), QStringLiteral("OL"));
    // The temperature column says so too: a downloaded set stores 9999 and -9999 there.
    w->PESGraph1->SetYData(1, 0, 9999.0f);
    w->PESGraph1->SetYData(1, 1, -9999.0f);
    // Exactly 3000 is still printed as a number in the list, while 9999 and -9999 are not.
    w->PESGraph1->SetYData(1, 2, 3000.0f);
    // SetYData changes the chart alone; the cells keep their old text until the list is filled
    // again.
    w->FillDataList();
    EXPECT_EQ(g->Cells(4, 1), QStringLiteral("OL"));
    EXPECT_EQ(g->Cells(4, 2), QStringLiteral("OL"));
    EXPECT_EQ(g->Cells(4, 3), QStringLiteral("3000.0"));

    // A chart without points leaves the header alone.
    Load(w, MakeRecording(0));
    EXPECT_EQ(g->RowCount(), 1);
    EXPECT_EQ(g->Cells(0, 1), QString());
    EXPECT_EQ(g->Cells(0, 0), QStringLiteral("No"));
}

TEST_F(GraphWindowTest, TheCursorsAndTheStatisticsBetweenThemNeverShowAnOutOfRangeReadingAsAValue)
{
    // Humidity 9999 at points 40-42 (the cursor lines start at 40 and 80) and -9999 at 60.
    Recording r = MakeRecording(121);
    // Humidity of point 60, between the two lines, so that the minimum is out of range as well as
    // the maximum.
    r.values[2 * 60] = -9999.0f;
    TfrmGraph* w = ShowRecording(r);
    PESGraph* c = w->PESGraph1;
    // The lines start at one third and two thirds of the point count: 121 / 3 gives 40, and line B
    // comes to 80.
    ASSERT_EQ(w->CursorAIndex, 40);
    EXPECT_EQ(w->txtCursorA->text(), QStringLiteral("OL"));
    EXPECT_EQ(w->txtCursorATime->text(), conv::DateTimeToStr(c->XDataII(0, 40)));
    EXPECT_EQ(w->txtMaxAB->text(), QStringLiteral("OL"));
    // Points 40, 41 and 42 share the same maximum; the time shown is that of the first.
    EXPECT_EQ(w->txtMaxABTime->text(), conv::DateTimeToStr(c->XDataII(0, 40)));
    EXPECT_EQ(w->txtMinAB->text(), QStringLiteral("OL"));
    EXPECT_EQ(w->txtMinABTime->text(), conv::DateTimeToStr(c->XDataII(0, 60)));
    // The average of the readings between the lines, and of them only.
    double sum = 0;
    int count = 0;
    for (int i = 40; i <= 80; ++i) {
        const float v = r.values[size_t(2 * i)];
        if (v > -3000.0f && v < 3000.0f) {
            sum += v;
            ++count;
        }
    }
    // Both ends count, so 40 to 80 is 41 points, less the three at 9999 and the one at -9999.
    ASSERT_EQ(count, 37);
    EXPECT_EQ(w->txtAvgAB->text(), ValueText(sum / count));

    // The point cursor's text.
    w->Grid3->SetSelection({0, 42, 4, 42});
    w->Grid3Click();
    EXPECT_EQ(c->VertLineAnnotationText(0), conv::TimeToStr(c->XDataII(0, 41)) + QStringLiteral(" H:OL T:") +
                                                 QString::number(double(r.values[83]), 'f', 1));

    // Nothing but out-of-range readings between the lines: no average to show.
    Recording over = MakeRecording(3);
    // With three points the lines stand at 1 and 2, so line A is on -9999 and line B on 9999.
    for (int i = 0; i < 3; ++i)
        over.values[size_t(2 * i)] = i == 1 ? -9999.0f : 9999.0f;
    Load(w, over);
    EXPECT_EQ(w->txtAvgAB->text(), QStringLiteral("****"));
    EXPECT_EQ(w->txtCursorB->text(), QStringLiteral("OL"));
}

TEST_F(GraphWindowTest, TheRateAndThePointNumbersAreShownInFull)
{
    // Points two hours apart: the rate has more than two digits of minutes.
    TfrmGraph* w = ShowRecording(MakeRecording(5, 7200));
    EXPECT_EQ(w->txtSamplingRate->currentText(), QStringLiteral("120:00"));
    // Three days are 4320 minutes, which are shown as minutes and not carried into hours or days.
    Load(w, MakeRecording(3, 3 * 86400));
    EXPECT_EQ(w->txtSamplingRate->currentText(), QStringLiteral("4320:00"));
    QLineEdit* rate = w->txtSamplingRate->lineEdit();
    EXPECT_GE(rate->width(), rate->fontMetrics().horizontalAdvance(rate->text()));

    // The "No" column holds the largest number of a long recording without cutting it.
    Load(w, MakeRecording(150000, 1));
    TStringGrid* g = w->Grid3;
    ASSERT_EQ(g->Cells(0, 150000), QStringLiteral("150000"));
    EXPECT_GE(g->ColWidths(0), g->fontMetrics().horizontalAdvance(QStringLiteral("150000")) + 6);
    // The list still fits its panel beside the scroll bar.
    int listWidth = 0;
    // The widened "No" column adds to the total, so the sum over all columns is what has to stay
    // within the panel.
    for (int col = 0; col < g->ColCount(); ++col)
        listWidth += g->ColWidths(col);
    EXPECT_LE(listWidth, w->pnlDataSets->width());
}

TEST_F(GraphWindowTest, ChoosingARowPutsThePointCursorThereAndResetsTheLines)
{
    const Recording r = MakeRecording(100);
    TfrmGraph* w = ShowRecording(r);
    PESGraph* c = w->PESGraph1;
    // Moved away from its start position, so that finding it at 33 afterwards proves the reset.
    w->CursorAIndex = 70;
    // The selection is left, top, right, bottom with the header as row 0, so row 11 stands for
    // point 10.
    w->Grid3->SetSelection({0, 11, 4, 11});
    w->Grid3Click();
    EXPECT_EQ(c->VertLineAnnotation(0), c->XDataII(0, 10));
    EXPECT_EQ(c->VertLineAnnotationColor(0), PEargb(255, 0, 0, 0));
    EXPECT_EQ(c->VertLineAnnotationText(0), conv::TimeToStr(c->XDataII(0, 10)) + QStringLiteral(" H:") +
                                                 QString::number(double(r.values[20]), 'f', 1) + QStringLiteral(" T:") +
                                                 QString::number(double(r.values[21]), 'f', 1));
    // 100 points put the lines at 33 and 66, whole numbers with the fraction dropped.
    EXPECT_EQ(w->CursorAIndex, 33);
    EXPECT_EQ(w->CursorBIndex, 66);
    EXPECT_EQ(c->VertLineAnnotation(1), c->XDataII(0, 33));
    EXPECT_EQ(c->VertLineAnnotation(2), c->XDataII(0, 66));
    // Index 66 is the humidity of point 33, where line A stands (2 * 33), and has nothing to do
    // with line B's point 66.
    EXPECT_EQ(w->txtCursorA->text(), QString::number(double(r.values[66]), 'f', 1));
    EXPECT_EQ(w->txtCursorBTime->text(), conv::DateTimeToStr(c->XDataII(0, 66)));
}

TEST_F(GraphWindowTest, StatisticsOfTheShownTab)
{
    TfrmGraph* w = ShowRecording(MakeRecording(120));
    EXPECT_EQ(w->txtStartTime->text(), conv::DateTimeToStr(Start()));
    EXPECT_EQ(w->txtSamplingRate->currentText(), QStringLiteral("01:00"));
    EXPECT_EQ(w->txtDataNo->text(), QStringLiteral("120"));
    EXPECT_EQ(w->txtT1Max->text(), QStringLiteral("OL"));   // 9999 readings lie in the humidity
    EXPECT_TRUE(w->txtT1Min->text().contains(QLatin1Char('@')));
    EXPECT_NE(w->txtT1Avg->text(), QStringLiteral("****"));

    // Temperature: numbers with their times, and the average with three decimals.
    w->TabControl1->blockSignals(true);
    w->TabControl1->setCurrentIndex(1);
    w->TabControl1->blockSignals(false);
    w->UpdateStatistics();
    w->UpdateCursorStatistics();
    // The cosine is 1 at point 0, so the highest temperature is 21.5 + 2.5 = 24.0. The text after
    // the @ is its time.
    EXPECT_TRUE(w->txtT1Max->text().startsWith(QStringLiteral("24.0@")));
    EXPECT_EQ(w->txtT1Avg->text().section(QLatin1Char('.'), 1).size(), 3);
    EXPECT_EQ(w->txtCursorA->text(), QString::number(double(w->PESGraph1->YData(1, 40)), 'f', 1));

    // A recording without points.
    Load(w, MakeRecording(0));
    EXPECT_EQ(w->txtT1Max->text(), QStringLiteral("OL"));
    EXPECT_EQ(w->txtT1Min->text(), QStringLiteral("OL"));
    EXPECT_EQ(w->txtT1Avg->text(), QStringLiteral("****"));
    EXPECT_EQ(w->txtDataNo->text(), QStringLiteral("0"));
    EXPECT_EQ(w->txtCursorA->text(), QString());
}

TEST_F(GraphWindowTest, DraggingALineIsGreyLightAndSnapsToTheNearestPointOnRelease)
{
    TfrmGraph* w = ShowRecording(MakeRecording(60));
    PESGraph* c = w->PESGraph1;
    double now = 46000.0;
    // The window takes the time from Now, so the test moves the clock itself and does not have to
    // wait. The lambda refers to the local variable, so each change of now is seen at the next
    // call.
    w->Now = [&now] { return now; };
    const int resetsBefore = c->ResetCount();

    // 60 points put line A at 20 and line B at 40, so a press at point 20 takes hold of A.
    QTest::mousePress(Surface(w), Qt::LeftButton, {}, PixelOf(w, 20));
    EXPECT_EQ(w->Drag.DraggingCursorA, 1);
    EXPECT_EQ(c->VertLineAnnotationColor(1), PEargb(255, 128, 128, 128));

    // Within 0.2 s of the press the line stays; later it follows the mouse, unsnapped.
    const QPoint target = (PixelOf(w, 44) + PixelOf(w, 45)) / 2 + QPoint(2, 0);
    now += 0.1 * kSecond;
    Move(w, target);
    EXPECT_EQ(c->VertLineAnnotation(1), c->XDataII(0, 20));
    // A reset is the full rebuild of the chart and an invalidate the light repaint; counting both
    // shows which one a move causes.
    const int resets = c->ResetCount(), invalidates = c->InvalidateCount();
    // 0.4 s after the press in all, so past the 0.2 s in which the line is held still.
    now += 0.3 * kSecond;
    Move(w, target);
    double x = 0, y = 0;
    c->PixelToData(0, target.x(), target.y(), x, y);
    EXPECT_DOUBLE_EQ(c->VertLineAnnotation(1), x);
    EXPECT_EQ(c->ResetCount(), resets);   // only the light repaint while dragging
    EXPECT_EQ(c->InvalidateCount(), invalidates + 1);

    QTest::mouseRelease(Surface(w), Qt::LeftButton, {}, target);
    EXPECT_EQ(w->Drag.DraggingCursorA, 0);
    // The target is two pixels to the right of the middle between points 44 and 45, so 45 is the
    // nearer one.
    EXPECT_EQ(w->CursorAIndex, 45);
    EXPECT_EQ(c->VertLineAnnotation(1), c->XDataII(0, 45));
    EXPECT_EQ(c->VertLineAnnotationColor(1), PEargb(255, 0, 0, 255));
    EXPECT_EQ(w->txtCursorATime->text(), conv::DateTimeToStr(c->XDataII(0, 45)));
    EXPECT_GT(c->ResetCount(), resetsBefore);

    // Released outside the graph area: the line goes back to the point it had.
    QTest::mousePress(Surface(w), Qt::LeftButton, {}, PixelOf(w, 40));
    // Point 40 is where line B started, so this press takes B and leaves A at 45.
    EXPECT_EQ(w->Drag.DraggingCursorB, 1);
    const QPoint outside(c->GraphRect().left() - 5, c->GraphRect().center().y());
    QTest::mouseRelease(Surface(w), Qt::LeftButton, {}, outside);
    EXPECT_EQ(w->CursorBIndex, 40);
    EXPECT_EQ(c->VertLineAnnotation(2), c->XDataII(0, 40));
}

TEST_F(GraphWindowTest, ReleasingBeyondTheDataSnapsToTheEnds)
{
    TfrmGraph* w = ShowRecording(MakeRecording(30));
    PESGraph* c = w->PESGraph1;
    // The set-up's X range reaches a minute beyond the last point.
    const QPoint right(c->GraphRect().right() - 1, c->GraphRect().center().y());
    // With 30 points the lines start at 10 and 20, so this drags B and the later press at 10 drags
    // A.
    QTest::mousePress(Surface(w), Qt::LeftButton, {}, PixelOf(w, 20));
    QTest::mouseRelease(Surface(w), Qt::LeftButton, {}, right);
    EXPECT_EQ(w->CursorBIndex, 29);
    QTest::mousePress(Surface(w), Qt::LeftButton, {}, PixelOf(w, 10));
    // The left edge of the graph area is the start time, so the nearest point is the first one.
    QTest::mouseRelease(Surface(w), Qt::LeftButton, {}, QPoint(c->GraphRect().left(), right.y()));
    EXPECT_EQ(w->CursorAIndex, 0);
}

TEST_F(GraphWindowTest, OnePointOrEqualEndsEndADragWithoutSnapping)
{
    // A third of one point is 0, so both lines stand on the only point.
    TfrmGraph* w = ShowRecording(MakeRecording(1));
    EXPECT_EQ(w->txtSamplingRate->currentText(), QStringLiteral("00:00"));
    EXPECT_EQ(w->CursorAIndex, 0);
    EXPECT_EQ(w->CursorBIndex, 0);
    // Starts the drag without a mouse press: 1 means line A and 2 line B.
    w->Drag.Start(1, 0.0);
    w->PESGraph1->SetVertLineAnnotation(1, Start() + 10 * kSecond);
    const QString before = w->txtCursorA->text();
    w->PESGraph1MouseUp();
    EXPECT_EQ(w->Drag.DraggingCursorA, 0);
    // The line stays ten seconds after the point where it was put; it is neither snapped nor sent
    // back, and the text beside it is left alone.
    EXPECT_EQ(w->PESGraph1->VertLineAnnotation(1), Start() + 10 * kSecond);
    EXPECT_EQ(w->txtCursorA->text(), before);
}

TEST_F(GraphWindowTest, EachWindowKeepsItsOwnCursorLines)
{
    TfrmGraph* big = ShowRecording(MakeRecording(300));
    TfrmGraph* small = ShowRecording(MakeRecording(9));
    // 300 / 3 and 9 / 3. If the indices were shared between windows, loading the second recording
    // would have moved the first window's line to 3.
    EXPECT_EQ(big->CursorAIndex, 100);
    EXPECT_EQ(small->CursorAIndex, 3);
    // A drag in the small window leaves the big window's statistics where its lines are.
    small->Drag.Start(2, 0.0);
    big->UpdateCursorStatistics();
    EXPECT_EQ(big->Drag.DraggingCursorB, 0);
    EXPECT_EQ(big->txtCursorATime->text(), conv::DateTimeToStr(big->PESGraph1->XDataII(0, 100)));
    EXPECT_EQ(big->txtCursorBTime->text(), conv::DateTimeToStr(big->PESGraph1->XDataII(0, 200)));
}

TEST_F(GraphWindowTest, PressOnADataPointSelectsAndScrollsItsRow)
{
    TfrmGraph* w = ShowRecording(MakeRecording(200));
    const int v = w->Grid3->VisibleRowCount();
    // The top row checked for point 2 rests on this: its row 3 less v / 2 is 1 or lower once v is
    // at least 4.
    ASSERT_GT(v, 3);
    w->PESGraph1DataHotSpot(false, 0, 150);
    EXPECT_EQ(w->Grid3->Selection().Top, 151);
    // The chosen row is scrolled to about the middle of the visible rows.
    EXPECT_EQ(w->Grid3->TopRow(), 151 - v / 2);
    EXPECT_EQ(w->PESGraph1->VertLineAnnotation(0), w->PESGraph1->XDataII(0, 150));
    w->PESGraph1DataHotSpot(false, 0, 2);
    // Row 1 is the lowest top row, as row 0 is the header, so a point near the start is selected
    // without being centred.
    EXPECT_EQ(w->Grid3->TopRow(), 1);
    EXPECT_EQ(w->Grid3->Selection().Top, 3);
}

TEST_F(GraphWindowTest, GraphFileSavedAndLoadedIntoANewChartIsTheSameChart)
{
    TfrmGraph* w = ShowRecording(MakeRecording(80));
    // An annotation beside the recording, so that the comparison covers more of the state than the
    // points alone.
    w->PESGraph1->SetGraphAnnotationType(4, 2);
    w->PESGraph1->SetGraphAnnotationX(4, Start());
    const QString path = WorkFolder() + QStringLiteral("chart.ghf");
    window->SaveGraphFile(w->PESGraph1, path);

    PESGraph fresh;
    window->LoadGraphFile(&fresh, path);
    EXPECT_EQ(fresh.State(), w->PESGraph1->State());

    // The file is the length, then the block; bytes beyond it are ignored.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    const QByteArray block = w->PESGraph1->ExportState();
    // The length is written as the four bytes of a uint32_t, and they count the block only, not
    // themselves.
    const uint32_t n = uint32_t(block.size());
    EXPECT_EQ(bytes.left(4), QByteArray::fromRawData(reinterpret_cast<const char*>(&n), 4));
    EXPECT_EQ(bytes.mid(4), block);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("trailing bytes");
    f.close();
    PESGraph again;
    window->LoadGraphFile(&again, path);
    EXPECT_EQ(again.State(), w->PESGraph1->State());
}

TEST_F(GraphWindowTest, ABadGraphFileRaisesAndLeavesTheChartAsItWas)
{
    TfrmGraph* w = ShowRecording(MakeRecording(10));
    // A copy taken before any load, so that a load which fails halfway through would show up as a
    // difference.
    const chart::ChartState before = w->PESGraph1->State();
    const QByteArray good = [&] {
        QByteArray b = w->PESGraph1->ExportState();
        const uint32_t n = uint32_t(b.size());
        return QByteArray(reinterpret_cast<const char*>(&n), 4) + b;
    }();
    // The sizes are given because the bytes contain zeros, at which a plain string would end. Some
    // literals are split because a hex escape runs on through any following hex digit, as with the
    // a of "abc". The last case has a correct length of 8, so it is the content that must be
    // refused.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"shorter than its length field", QByteArray("\x01\x00", 2)},
        {"shorter than its length", good.left(good.size() - 1)},
        {"length 0", QByteArray(4, '\0')},
        {"huge length", QByteArray("\xff\xff\xff\xff" "abc", 7)},
        {"not a chart block", QByteArray("\x08\x00\x00\x00" "12345678", 12)},
    };
    for (const auto& [name, bytes] : cases) {
        const QString path = WorkFolder() + QStringLiteral("bad.ghf");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_THROW(window->LoadGraphFile(w->PESGraph1, path), std::runtime_error) << name;
        EXPECT_EQ(w->PESGraph1->State(), before) << name;
    }
    EXPECT_THROW(window->LoadGraphFile(w->PESGraph1, WorkFolder() + QStringLiteral("missing.ghf")), std::runtime_error);
}

TEST_F(GraphWindowTest, SetupWritesTheTemplateAndLaterChartsTakeItsStyle)
{
    AutoScale = 0;
    const QString templ = ProgramFolder() + QStringLiteral("template/graph.ghf");
    // The set-up below has to find no template, or it would take over a style instead of writing
    // one.
    ASSERT_FALSE(QFile::exists(templ));
    PESGraph first;
    window->SetupChart(&first, 2, 100.0f, -20.0f, Start() + 1, Start(), 10);
    ASSERT_TRUE(QFile::exists(templ));
    EXPECT_EQ(first.SubsetLabels(0), QStringLiteral("Humidity"));
    for (int axis : {0, 1}) {
        // The manual scale belongs to the working axis, so the axis has to be chosen before its
        // setting is read.
        first.SetWorkingAxis(axis);
        EXPECT_EQ(first.ManualScaleControlY(), chart::sgManualMinAndMax);
        double lo = 0, hi = 0;
        first.DisplayedRangeY(axis, lo, hi);
        EXPECT_EQ(lo, -20.0);
        EXPECT_EQ(hi, 100.0);
    }
    // The X range is one day long, so line A is set a third of a day after its start.
    EXPECT_EQ(first.VertLineAnnotation(1), Start() + 1.0 / 3.0);
    EXPECT_EQ(first.VertLineAnnotationText(2), QStringLiteral("B"));
    EXPECT_EQ(first.Points(), 10);
    // Until data is stored each reading is 9999, which is not drawn.
    EXPECT_EQ(first.YData(1, 5), 9999.0f);

    // A template with the user's own labels and a single axis.
    first.SetSubsetLabels(0, QStringLiteral("RH"));
    first.SetMultiAxesSubsets(-1, 0);
    first.SetMultiAxesProportions(0, 1.0);
    window->SaveGraphFile(&first, templ);
    // The template was saved with a manual scale; the automatic one found in the second chart
    // therefore comes from this global and not from the file.
    AutoScale = 1;
    PESGraph second;
    window->SetupChart(&second, 2, 100.0f, -20.0f, Start() + 2, Start(), 20);
    EXPECT_EQ(second.SubsetLabels(0), QStringLiteral("RH"));
    EXPECT_EQ(second.MultiAxesProportions(0), 1.0);
    EXPECT_EQ(second.WorkingAxis(), 0);
    EXPECT_EQ(second.ManualScaleControlY(), chart::sgAutoScale);
    // Point count and X range come from the call as well: the template holds 10 points and ends a
    // day earlier.
    EXPECT_EQ(second.Points(), 20);
    EXPECT_EQ(second.ManualMaxX(), Start() + 2);
}

TEST_F(GraphWindowTest, ATemplateThatCannotBeReadOrWrittenNeverStopsAChart)
{
    const QString templ = TfrmMain::TemplateGraphFile();
    // The message shows the path with the platform's own separators, so the expected text is built
    // the same way.
    const QString nativeTempl = QDir::toNativeSeparators(templ);
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* says;  // how the one message begins, after the file's name
    } cases[] = {
        {"the folder cannot be made (a file stands there)",
         [&] {
             QFile blocker(ProgramFolder() + QStringLiteral("template"));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         "\" could not be written: Cannot create "},
        {"the template is cut short",
         [&] {
             // The file below announces 64 bytes (0x40) and only five follow.
             QDir().mkpath(TfrmMain::TemplateGraphFolder());
             QFile cut(templ);
             ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
             cut.write(QByteArray("\x40\x00\x00\x00short", 9));
         },
         "\" could not be read: "},
        {"the template is no graph file",
         [&] {
             // Here the length of 4 agrees with the four bytes after it, so reading fails on the
             // content.
             QDir().mkpath(TfrmMain::TemplateGraphFolder());
             QFile junk(templ);
             ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
             junk.write(QByteArray("\x04\x00\x00\x00junk", 8));
         },
         "\" could not be read: "},
    };
    for (const Case& c : cases) {
        // An earlier case may have left either a folder or a plain file named template; each call
        // removes one of the two kinds.
        QDir(TfrmMain::TemplateGraphFolder()).removeRecursively();
        QFile::remove(ProgramFolder() + QStringLiteral("template"));
        c.prepare();
        // Every case gets a new main window, made after the template was spoiled, so that a
        // message already given in one case does not silence the next.
        window.reset();
        TfrmMain& main = MakeMain();
        // Only messages from the three set-ups below are to be counted, not those from the
        // start-up.
        platform::DialogSeam::Clear();
        for (int round = 0; round < 3; ++round) {
            PESGraph g;
            main.SetupChart(&g, 2, 100.0f, -20.0f, Start() + 1, Start(), 10);
            // Set up in the built-in style all the same.
            EXPECT_EQ(g.Points(), 10) << c.what;
            EXPECT_EQ(g.SubsetLabels(1), QStringLiteral("Temperature")) << c.what;
            EXPECT_EQ(g.MultiAxesProportions(0), 0.25) << c.what;
            EXPECT_EQ(g.ManualMaxX(), Start() + 1) << c.what;
        }
        // Said once, naming the file; the damaged template itself is left for the user.
        const QStringList shown = platform::DialogSeam::Shown();
        // Stops the test here if the list is empty, as the next check reads its first entry.
        ASSERT_EQ(shown.size(), 1) << c.what;
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The chart style template \"") + nativeTempl + QLatin1String(c.says)))
            << c.what << ": " << shown[0].toStdString();
    }
}

TEST_F(GraphWindowTest, DataLoggerWindowAtStartAndClosingWindows)
{
    window->resize(1000, 800);
    window->CreateLoggerGraphWindow();
    ASSERT_NE(LoggerGraph, nullptr);
    TfrmGraph* logger = LoggerGraph;
    EXPECT_EQ(logger->windowTitle(), QStringLiteral("DataLogger"));
    // The parent is the sub-window that the MDI area wraps around the graph window; moving or
    // closing the window goes through it.
    EXPECT_EQ(logger->parentWidget()->pos(), QPoint(0, 0));
    EXPECT_FALSE(logger->ToolButton5->isEnabled());
    EXPECT_FALSE(logger->ToolButton9->isEnabled());
    EXPECT_TRUE(logger->PESGraph1->AllowGraphAnnotHotSpots());
    EXPECT_TRUE(logger->pnlDataSets->isVisibleTo(logger));
    EXPECT_EQ(logger->PESGraph1->Points(), 500);
    EXPECT_TRUE(QFile::exists(ProgramFolder() + QStringLiteral("template/graph.ghf")));

    // Another window closing keeps both the unsaved download and the "DataLogger" pointer.
    auto* single = new TfrmGraph(nullptr);
    single->setWindowTitle(QStringLiteral("data.txt"));
    window->MdiArea->addSubWindow(single)->show();
    DataUnsaved = 1;
    platform::DialogSeam::Clear();
    // Becomes null once the window is destroyed, which a plain pointer could not show.
    QPointer<TfrmGraph> gone(single);
    single->parentWidget()->close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out, so the
    // pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(DataUnsaved, 1);
    EXPECT_EQ(LoggerGraph, logger);
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());

    // The "DataLogger" window itself asks, and once let go takes the download with it.
    platform::DialogSeam::QueueAnswer(platform::mrNo);
    logger->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{QStringLiteral("Save DataLogger Data ?")});
    // From here on logger points to a destroyed window and must not be used.
    EXPECT_EQ(LoggerGraph, nullptr);
    EXPECT_EQ(DataUnsaved, 0);
}

// Not a check: writes a picture of the "DataLogger" window with a recording when
// KORVANE_SCREENSHOT names a file, so the look can be reviewed.
TEST_F(GraphWindowTest, Screenshot)
{
    const QString out = qEnvironmentVariable("KORVANE_SCREENSHOT");
    if (out.isEmpty())
        GTEST_SKIP() << "KORVANE_SCREENSHOT not set";
    // 288 points five minutes apart make a full day.
    TfrmGraph* w = ShowRecording(MakeRecording(288, 300));
    w->setWindowTitle(QStringLiteral("DataLogger"));
    // ShowRecording fills the chart and the point list but not this grid, so its one row is
    // written by hand to match the recording.
    w->Grid2->SetCells(0, 1, QStringLiteral("1"));
    w->Grid2->SetCells(1, 1, conv::DateToStr(Start()));
    w->Grid2->SetCells(2, 1, conv::TimeToStr(Start()));
    w->Grid2->SetCells(3, 1, QStringLiteral("05:00"));
    w->Grid2->SetCells(4, 1, QStringLiteral("288"));
    w->Grid2->SetCells(5, 1, QStringLiteral("RH/T"));
    w->Grid2->SetCells(6, 1, QStringLiteral("°C"));
    w->PESGraph1DataHotSpot(false, 0, 150);
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    // The picture format follows from the file name's ending; an ending Qt cannot write makes save
    // return false and the test fail.
    EXPECT_TRUE(w->grab().save(out));
}
