// The view options of a graph window: Range, Auto Scale, Split, Undo Zoom, Graph Option,
// Text List, the statistics strips and tab.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include "GraphFixture.h"
#include "USetupScale.h"
#include "platform/StringGrid.h"

namespace {

// Drives a graph window's view commands, mostly by calling their click handlers directly, and
// checks the result in the chart's axis state, the AutoScale and CursorMode globals, the widgets'
// visibility and the bytes of the template file. The Range and Graph Option dialogs never wait for
// a user: a static hook answers each one while the handler is still running. A command's effect on
// later charts is checked by opening another window after it. The last test uses the plain fixture
// and examines the painted pixels instead.
class GraphViewTest : public GraphFixture {
protected:
    void TearDown() override
    {
        // Both hooks are static and outlive the test. The Range answer also captures this fixture,
        // so it has to go before the fixture does.
        TfrmSetupScale::AnswerForTests = nullptr;
        PESGraph::SetCustomizeDialogHook(nullptr);
        GraphFixture::TearDown();
    }

    // Answers the Range dialog: records what it showed, types the given texts (empty
    // optional: leave them), ticks "Save this setting " as asked.
    void AnswerRange(int result, std::optional<QStringList> texts = std::nullopt, bool save = true)
    {
        // The arguments are captured by value because the lambda runs later, when Button2Click
        // opens the dialog and AnswerRange has long returned.
        TfrmSetupScale::AnswerForTests = [this, result, texts, save](TfrmSetupScale& d) {
            // The texts are read before any are replaced, so shown holds what the program filled
            // in, in the order T1 min, T1 max, T2 min, T2 max.
            shown = {d.edtT1Min->text(), d.edtT1Max->text(), d.edtT2Min->text(), d.edtT2Max->text()};
            EXPECT_EQ(frmSetupScale, &d);
            if (texts) {
                d.edtT1Min->setText((*texts)[0]);
                d.edtT1Max->setText((*texts)[1]);
                d.edtT2Min->setText((*texts)[2]);
                d.edtT2Max->setText((*texts)[3]);
            }
            d.chkSave->setChecked(save);
            return result;
        };
    }

    QByteArray Template() const
    {
        // A file that cannot be opened gives an empty array, so comparing two results also accepts
        // a template that was absent before and is still absent.
        QFile f(TfrmMain::TemplateGraphFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList shown;
};

TEST_F(GraphViewTest, RangeShowsTruncatedLimitsAndCancelChangesNothing)
{
    PESGraph* g = graph->PESGraph1;
    SetRange(g, 0, -20.7, 99.9);
    // The fractions tell truncation from rounding down: -5.5 must show as -5, not -6, and 99.9 as
    // 99, not 100.
    SetRange(g, 1, -5.5, 60.2);
    // Starting on axis 0 makes the axis 1 expected after Cancel a visible change.
    g->SetWorkingAxis(0);
    AutoScale = 1;
    const Range axis0 = RangeOf(g, 0), axis1 = RangeOf(g, 1);

    AnswerRange(TfrmSetupScale::mrCancel);
    graph->Button2Click();

    EXPECT_EQ(shown, (QStringList{"-20", "99", "-5", "60"}));
    EXPECT_EQ(RangeOf(g, 0), axis0);
    EXPECT_EQ(RangeOf(g, 1), axis1);
    EXPECT_EQ(AutoScale, 1);
    // Cancel leaves the chart working on axis 1, whereas accepted limits leave it on axis 0. Code
    // that uses working-axis properties after this command has to select its axis first.
    EXPECT_EQ(g->WorkingAxis(), 1);
    EXPECT_EQ(frmSetupScale, nullptr);
    EXPECT_TRUE(platform::DialogSeam::Shown().isEmpty());
}

TEST_F(GraphViewTest, RangeWithValidLimitsSetsBothAxesAndSavesTheTemplate)
{
    PESGraph* g = graph->PESGraph1;
    AnswerRange(TfrmSetupScale::mrOk, QStringList{"-10", "90", "0", "45"}, true);
    graph->Button2Click();

    EXPECT_EQ(AutoScale, 0);
    EXPECT_EQ(RangeOf(g, 0), (Range{chart::sgManualMinAndMax, -10, 90}));
    EXPECT_EQ(RangeOf(g, 1), (Range{chart::sgManualMinAndMax, 0, 45}));
    EXPECT_EQ(g->WorkingAxis(), 0);

    // Every chart set up later starts with these ranges.
    TfrmGraph* later = AddGraphWindow();
    EXPECT_EQ(RangeOf(later->PESGraph1, 0), (Range{chart::sgManualMinAndMax, -10, 90}));
    EXPECT_EQ(RangeOf(later->PESGraph1, 1), (Range{chart::sgManualMinAndMax, 0, 45}));

    // Unticked: the ranges apply to this chart only.
    const QByteArray before = Template();
    AnswerRange(TfrmSetupScale::mrOk, QStringList{"1", "2", "3", "4"}, false);
    graph->Button2Click();
    EXPECT_EQ(RangeOf(g, 1), (Range{chart::sgManualMinAndMax, 3, 4}));
    EXPECT_EQ(Template(), before);
}

TEST_F(GraphViewTest, RangeWithAnInvalidLimitNamesItAndChangesNothing)
{
    // The limits must be whole numbers, so 12.5 is refused. The second row has two bad texts, and
    // the single message names the first one in field order. An empty text is named as nothing,
    // which leaves the message starting with a space.
    const struct {
        QStringList texts;   // T1 min, T1 max, T2 min, T2 max
        const char* message;
    } cases[] = {
        {{"-20", "12.5", "0", "50"}, "12.5 is invalid."},
        {{"low", "100", "0", "high"}, "low is invalid."},
        {{"-20", "100", "", "50"}, " is invalid."},
    };
    PESGraph* g = graph->PESGraph1;
    for (const auto& c : cases) {
        SetRange(g, 0, -20, 100);
        SetRange(g, 1, -20, 100);
        AutoScale = 1;
        // Messages pile up in the seam, and the check below wants exactly one, so the list is
        // emptied for each row along with the ranges and AutoScale.
        platform::DialogSeam::Clear();
        const QByteArray before = Template();
        AnswerRange(TfrmSetupScale::mrOk, c.texts, true);
        graph->Button2Click();
        EXPECT_EQ(platform::DialogSeam::Shown(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(RangeOf(g, 0), (Range{chart::sgManualMinAndMax, -20, 100})) << c.message;
        // In the first row the T2 texts 0 and 50 are valid, yet axis 1 stays at -20 to 100: one
        // bad text holds back both axes.
        EXPECT_EQ(RangeOf(g, 1), (Range{chart::sgManualMinAndMax, -20, 100})) << c.message;
        EXPECT_EQ(AutoScale, 1);
        EXPECT_EQ(g->WorkingAxis(), 1);
        EXPECT_EQ(Template(), before);
        EXPECT_EQ(frmSetupScale, nullptr);
    }
}

TEST_F(GraphViewTest, RangeSavedWithoutATemplateFolderReportsTheFileAndKeepsTheNewRanges)
{
    // With the folder gone the template cannot be written, while the limits themselves are valid.
    ASSERT_TRUE(QDir(TfrmMain::TemplateGraphFolder()).removeRecursively());
    AnswerRange(TfrmSetupScale::mrOk, QStringList{"0", "80", "10", "30"}, true);
    graph->Button2Click();
    ASSERT_EQ(platform::DialogSeam::Shown().size(), 1);
    EXPECT_TRUE(platform::DialogSeam::Shown()[0].contains(QStringLiteral("graph.ghf")));
    EXPECT_FALSE(QDir(TfrmMain::TemplateGraphFolder()).exists());   // not created here
    // A failed save does not undo the command: manual scaling is on and axis 1 has its new limits,
    // 10 to 30.
    EXPECT_EQ(AutoScale, 0);
    EXPECT_EQ(RangeOf(graph->PESGraph1, 1), (Range{chart::sgManualMinAndMax, 10, 30}));
    EXPECT_EQ(frmSetupScale, nullptr);
}

TEST_F(GraphViewTest, AutoScaleScalesBothAxesForThisAndLaterChartsWithoutTouchingTheTemplate)
{
    // Starting from manual ranges on both axes makes the switch to automatic scaling visible on
    // each.
    AutoScale = 0;
    PESGraph* g = graph->PESGraph1;
    SetRange(g, 0, -20, 100);
    SetRange(g, 1, -20, 100);
    const QByteArray before = Template();
    graph->BitBtn1Click();
    EXPECT_EQ(AutoScale, 1);
    EXPECT_EQ(RangeOf(g, 0).control, chart::sgAutoScale);
    EXPECT_EQ(RangeOf(g, 1).control, chart::sgAutoScale);
    EXPECT_EQ(g->WorkingAxis(), 0);
    EXPECT_EQ(Template(), before);
    // The template was just shown to be unchanged, so the command put nothing on disk for this
    // window to pick up. It must still open with both axes scaled automatically.
    TfrmGraph* later = AddGraphWindow();
    EXPECT_EQ(RangeOf(later->PESGraph1, 0).control, chart::sgAutoScale);
    EXPECT_EQ(RangeOf(later->PESGraph1, 1).control, chart::sgAutoScale);
}

TEST_F(GraphViewTest, SplitJoinsAndSeparatesTheAxesAndTheToolsFollow)
{
    PESGraph* g = graph->PESGraph1;
    EXPECT_FALSE(graph->ToolButton5->isEnabled());   // the built-in style has two axes

    // QCheckBox::setChecked does not emit clicked, so the handler is called explicitly after the
    // box is set.
    graph->chkSplit->setChecked(false);
    graph->chkSplitClick();
    // Joined, axis 0 takes the whole height and carries both subsets. Split, each axis has one
    // subset and axis 0 gets a quarter.
    EXPECT_EQ(g->MultiAxesProportions(0), 1.0);
    EXPECT_EQ(g->State().AxisOfSubset(0), 0);
    EXPECT_EQ(g->State().AxisOfSubset(1), 0);
    EXPECT_TRUE(graph->ToolButton5->isEnabled());
    EXPECT_TRUE(graph->ToolButton9->isEnabled());

    // A disabled button ignores click(), so cross mode can only be entered here once joining the
    // axes has enabled the tool.
    graph->ToolButton5->click();   // cross mode
    ASSERT_EQ(CursorMode, 2);
    graph->chkSplit->setChecked(true);
    graph->chkSplitClick();
    EXPECT_EQ(g->MultiAxesSubsets(0), 1);
    EXPECT_EQ(g->MultiAxesSubsets(1), 1);
    EXPECT_EQ(g->MultiAxesProportions(0), 0.25);
    EXPECT_EQ(g->State().AxisOfSubset(1), 1);
    // Splitting ends cross mode, from 2 to -99, and brings the arrow cursor back, but the button
    // remains checked. Its checked state therefore does not tell which mode is active.
    EXPECT_EQ(CursorMode, -99);
    EXPECT_EQ(g->ArrowCursor(), 1);
    EXPECT_TRUE(graph->ToolButton5->isEnabled());   // the tools stay as they were
    EXPECT_TRUE(graph->ToolButton5->isChecked());
}

TEST_F(GraphViewTest, TheSplitBoxOfANewWindowShowsTheKeptStyle)
{
    // A style kept while the axes were joined gives new charts one Y axis.
    graph->chkSplit->setChecked(false);
    graph->chkSplitClick();
    // The style is written straight to the template file, and only a window opened after that can
    // show it.
    frmMain->SaveGraphFile(graph->PESGraph1, TfrmMain::TemplateGraphFile());
    TfrmGraph* joined = AddGraphWindow();
    EXPECT_EQ(joined->PESGraph1->MultiAxesSubsets(1), 0);
    EXPECT_FALSE(joined->chkSplit->isChecked());

    graph->chkSplit->setChecked(true);
    graph->chkSplitClick();
    frmMain->SaveGraphFile(graph->PESGraph1, TfrmMain::TemplateGraphFile());
    // The opposite case proves that the box follows the loaded style and is not simply unticked in
    // each new window.
    EXPECT_TRUE(AddGraphWindow()->chkSplit->isChecked());
}

TEST_F(GraphViewTest, ZoomEnablesUndoZoomAndUndoOrGraphOptionDisableIt)
{
    // Returning 0 stands for a cancelled dialog, so the button must go grey even when Graph Option
    // changes nothing.
    PESGraph::SetCustomizeDialogHook([](PESGraph&) { return 0; });
    EXPECT_FALSE(graph->UndoZoom->isEnabled());
    graph->PESGraph1ZoomIn();
    EXPECT_TRUE(graph->UndoZoom->isEnabled());
    graph->UndoZoomClick();
    EXPECT_FALSE(graph->UndoZoom->isEnabled());
    EXPECT_FALSE(graph->PESGraph1->Zoomed());
    // Undo has just disabled the button, so a second zoom is needed before the Graph Option path
    // can be seen to disable it.
    graph->PESGraph1ZoomIn();
    graph->Button1Click();
    EXPECT_FALSE(graph->UndoZoom->isEnabled());
}

TEST_F(GraphViewTest, GraphOptionRestoresTheXRangeAndKeepsTheManualYRange)
{
    AutoScale = 0;
    PESGraph* g = graph->PESGraph1;
    // X starts on automatic scaling with known limits, so both the switch to manual and the return
    // of 46000 to 46001 can be seen.
    g->SetManualScaleControlX(chart::sgAutoScale);
    g->SetManualMinX(46000.0);
    g->SetManualMaxX(46001.0);
    SetRange(g, 1, -20, 100);
    // The hook edits the chart as a user could in the dialog. The X limits 1 and 2 must be thrown
    // away, while the Y limits 5 and 50 must stay.
    PESGraph::SetCustomizeDialogHook([](PESGraph& c) {
        c.SetManualMinX(1.0);
        c.SetManualMaxX(2.0);
        c.SetManualScaleControlY(chart::sgAutoScale);   // on the working axis
        c.SetManualMinY(5.0);
        c.SetManualMaxY(50.0);
        return 0;
    });
    graph->Button1Click();
    EXPECT_EQ(g->ManualScaleControlX(), chart::sgManualMinAndMax);
    EXPECT_EQ(g->ManualMinX(), 46000.0);
    EXPECT_EQ(g->ManualMaxX(), 46001.0);
    // With AutoScale at 0 the automatic Y scaling picked in the dialog is turned back to manual,
    // but its limits are kept rather than the earlier -20 to 100.
    EXPECT_EQ(RangeOf(g, 1), (Range{chart::sgManualMinAndMax, 5.0, 50.0}));
    EXPECT_EQ(g->WorkingAxis(), 0);
}

TEST_F(GraphViewTest, AnAcceptedGraphOptionWritesTheTemplateACancelledOneDoesNot)
{
    const struct {
        int result;
        bool written;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        // Removing the file for each row lets its mere existence tell whether this round wrote it.
        QFile::remove(TfrmMain::TemplateGraphFile());
        PESGraph::SetCustomizeDialogHook([&c](PESGraph& g) {
            g.SetMainTitle(QStringLiteral("Cold store"));
            return c.result;
        });
        graph->Button1Click();
        EXPECT_EQ(QFile::exists(TfrmMain::TemplateGraphFile()), c.written) << c.result;
    }
    // The accepted row runs last, so its file is still there. Loading it into a fresh chart shows
    // that the customised title was saved.
    PESGraph probe;
    frmMain->LoadGraphFile(&probe, TfrmMain::TemplateGraphFile());
    EXPECT_EQ(probe.MainTitle(), QStringLiteral("Cold store"));
}

TEST_F(GraphViewTest, GraphOptionReportsATemplateFolderThatCannotBeCreated)
{
    // The folder has to go first, because a plain file cannot be opened for writing at a path that
    // is a directory. Once the file is there, creating the folder fails.
    QDir(TfrmMain::TemplateGraphFolder()).removeRecursively();
    QFile blocker(ProgramFolder() + QStringLiteral("template"));   // a file where the folder goes
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PESGraph::SetCustomizeDialogHook([](PESGraph&) { return 1; });
    graph->Button1Click();
    EXPECT_EQ(platform::DialogSeam::Shown(),
              QStringList{QStringLiteral("Cannot create ") + TfrmMain::TemplateGraphFolder() + QStringLiteral(" directory.")});
    EXPECT_EQ(graph->PESGraph1->ManualScaleControlX(), chart::sgManualMinAndMax);   // the handler went on
}

TEST_F(GraphViewTest, TextListHidesThePointListOrTheWholeLeftPanel)
{
    graph->chkTextList->setChecked(false);
    graph->chkTextListClick();
    // This window lists its sets as well, so only the point list goes and the panel around it
    // stays.
    EXPECT_TRUE(graph->pnlDataList->isHidden());
    EXPECT_FALSE(graph->pnlDataSets->isHidden());

    // This window shows no set list, so without its points the left panel would be empty and is
    // hidden as a whole.
    TfrmGraph* single = AddGraphWindow();
    single->chkTextList->setChecked(true);
    single->chkTextListClick();
    EXPECT_FALSE(single->pnlDataSets->isHidden());
    EXPECT_FALSE(single->Grid3->isHidden());
    EXPECT_TRUE(single->Grid2->isHidden());
    EXPECT_TRUE(single->StaticText1->isHidden());
    single->chkTextList->setChecked(false);
    single->chkTextListClick();
    EXPECT_TRUE(single->pnlDataSets->isHidden());
}

TEST_F(GraphViewTest, HidingThePointListLeavesTheSetListWhereItWas)
{
    ASSERT_FALSE(graph->pnlDataSets->isHidden());
    // Pending layout work must finish first, or the geometries recorded here would not be the
    // settled ones.
    QApplication::processEvents();
    const QRect title = graph->StaticText1->geometry(), sets = graph->Grid2->geometry();
    graph->chkTextList->setChecked(false);
    graph->chkTextListClick();
    // Hiding a widget only schedules a new layout. Without forcing it here the old geometries
    // would be compared with themselves.
    graph->pnlDataSets->layout()->activate();
    EXPECT_EQ(graph->StaticText1->geometry(), title) << "the title grew into the freed space";
    EXPECT_EQ(graph->Grid2->geometry(), sets);
}

TEST_F(GraphViewTest, HidingAStatisticsStripKeepsPanel12AtTheChartsCorner)
{
    const QPoint before = graph->PESGraph1->pos();
    graph->ToolButton1->click();   // up: the strip hides
    EXPECT_TRUE(graph->pnlGraphStatistic->isHidden());
    // The chart must really have moved, otherwise Panel12 would match its corner without having
    // followed it.
    EXPECT_NE(graph->PESGraph1->pos(), before);
    EXPECT_EQ(graph->Panel12->pos(), graph->PESGraph1->pos());
    graph->ToolButton1->click();
    EXPECT_FALSE(graph->pnlGraphStatistic->isHidden());
    EXPECT_EQ(graph->Panel12->pos(), graph->PESGraph1->pos());
    graph->ToolButton2->click();
    EXPECT_TRUE(graph->pnlStatistic->isHidden());
}

TEST_F(GraphViewTest, TheTabChoosesTheSubsetOfTheStatistics)
{
    PESGraph* g = graph->PESGraph1;
    // Three points of two subsets make six interleaved values: subset 0 is 40, 55.5, 45 and subset
    // 1 is 20, 21, 22.5. The maxima to expect are thus 55.5 and 22.5.
    g->SetPoints(3);
    const double x[] = {46000.0, 46000.0, 46000.001, 46000.001, 46000.002, 46000.002};
    const float y[] = {40.0f, 20.0f, 55.5f, 21.0f, 45.0f, 22.5f};   // per point: humidity, temperature
    g->SetAllX(x, 6);
    g->SetAllY(y, 6);
    graph->UpdateStatistics();
    EXPECT_TRUE(graph->txtT1Max->text().startsWith(ValueText(55.5)));
    // There is no UpdateStatistics call after this, so changing the tab must refresh the figures
    // by itself.
    graph->TabControl1->setCurrentIndex(1);
    EXPECT_TRUE(graph->txtT1Max->text().startsWith(ValueText(22.5)));
}

}  // namespace

namespace {

// The cursor lines' letters stand beside their lines; near either Y axis they stay inside the
// plot, clear of the axis line and the ticks it draws inward, whichever side their line is.
TEST_F(GraphFixture, CursorLineLettersStayClearOfTheYAxes)
{
    PESGraph* c = graph->PESGraph1;
    const double start = 46000.0, end = 46000.5;
    frmMain->SetupChart(c, 2, 100.0f, -20.0f, end, start, 10);
    std::vector<double> xs;
    std::vector<float> ys;
    for (int i = 0; i < 10; ++i) {
        // Each x goes in twice, once per subset, to match the interleaved y values.
        xs.insert(xs.end(), 2, start + i * 0.05);
        ys.push_back(50);
        ys.push_back(20);
    }
    c->SetAllX(xs.data(), xs.size());
    c->SetAllY(ys.data(), ys.size());
    const auto isBlue = [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 120 && qGreen(p) < 120; };
    const auto isGreen = [](QRgb p) { return qGreen(p) > 150 && qRed(p) < 120 && qBlue(p) < 120; };
    // This is one second on an x axis counted in days, so start + 2 * 60 * day lies two minutes
    // after the start.
    const double day = 1.0 / 86400;
    const struct {
        int line;
        double x;
        bool left;
    } cases[] = {
        {1, start, true},           {1, start + 2 * 60 * day, true}, {1, start + 10 * 60 * day, true},
        {2, end - 2 * 60 * day, false}, {2, end - 5 * 60 * day, false}, {2, end - 10 * 60 * day, false},
    };
    for (const auto& k : cases) {
        // The other line far away in the middle.
        c->SetVertLineAnnotation(1, k.line == 1 ? k.x : (start + end) / 2);
        // The line not under test stays near the middle, at 46000.25 or 46000.26, well away from
        // both axes.
        c->SetVertLineAnnotation(2, k.line == 2 ? k.x : (start + end) / 2 + 0.01);
        c->Redraw();
        QApplication::processEvents();
        const QImage shown = c->grab().toImage();
        const QRect area = c->GraphRect();
        const int px = c->DataToPixel(0, k.x, 0).x();
        const auto letter = k.line == 1 ? isBlue : isGreen;
        // Its letter lies in the top rows of the plot, in the line's colour, off the line itself.
        int found = 0;
        for (int y = area.top() + 1; y < area.top() + 60; ++y)
            for (int x = area.left() - 4; x <= area.right() + 4; ++x) {
                // The line has the same colour as its letter, so its own column and the one on
                // either side are skipped. The scan also runs 4 pixels past the plot, so a letter
                // straying over an axis is caught.
                if (std::abs(x - px) <= 1 || !letter(shown.pixel(x, y)))
                    continue;
                ++found;
                if (k.left)
                    EXPECT_GE(x, area.left() + 6) << "line " << k.line << " at pixel " << px << ": letter at " << x;
                else
                    EXPECT_LE(x, area.right() - 6) << "line " << k.line << " at pixel " << px << ": letter at " << x;
            }
        // The position checks run only on pixels that were found, so a letter that was not drawn
        // would pass them all without this count.
        EXPECT_GT(found, 3) << "line " << k.line << " at pixel " << px;
    }
}

}  // namespace
