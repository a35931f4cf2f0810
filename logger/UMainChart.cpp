// Chart set-up, graph files and the "DataLogger" window.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <new>
#include <stdexcept>

#include "FileCommands.h"
#include "UGraph.h"
#include "UMain.h"
#include "core/DataTextFile.h"
#include "core/GraphFile.h"
#include "core/PlainFile.h"
#include "core/SafeSave.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/StringGrid.h"

namespace {

constexpr uint32_t kRed = PEargb(255, 255, 0, 0);
constexpr uint32_t kBlue = PEargb(255, 0, 0, 255);
constexpr uint32_t kGreen = PEargb(255, 0, 255, 0);

[[noreturn]] void Fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// A chart's state comes from files and templates with one Y axis or two: the Split box of
// its window shows which, so that its first click changes the chart.
void ShowAxesInSplitBox(PESGraph* graph)
{
    if (TfrmGraph* form = GraphFormOf(graph))
        form->chkSplit->setChecked(graph->State().AxisCount() > 1);
}

}  // namespace

QString TfrmMain::TemplateGraphFolder() { return platform::ProgramFolder() + QStringLiteral("template/"); }
QString TfrmMain::TemplateGraphFile() { return TemplateGraphFolder() + QStringLiteral("graph.ghf"); }

void TfrmMain::SetupChart(PESGraph* graph, int32_t subsets, float maxY, float minY, double maxX, double minX,
                          int32_t points, const std::function<void()>& pace)
{
    const QString templatePath = TemplateGraphFile();
    const QString templateFolder = TemplateGraphFolder();
    // A template that cannot be read never keeps a chart from showing its data: the chart
    // takes the built-in style, and the file is left for the user to mend.
    bool templateExisted = false;
    if (QFileInfo::exists(templatePath)) {
        try {
            LoadGraphFile(graph, templatePath);
            templateExisted = true;
        } catch (const std::exception& e) {
            ReportTemplateProblem(m_templateReadReported,
                                  QStringLiteral("The chart style template \"%1\" could not be read: %2 "
                                                 "Charts are drawn in the built-in style.")
                                      .arg(QDir::toNativeSeparators(templatePath), QString::fromUtf8(e.what())));
        }
    }

    graph->SetRenderEngine(2);
    graph->SetPrepareImages(true);
    graph->SetNullDataValueY(9999.0);
    graph->SetSubsetByPoint(false);
    graph->SetSubsets(subsets);
    // The template is a whole chart, cells included: none of them is the new chart's data.
    // Every point starts empty, so one that the caller does not fill is neither drawn nor
    // counted. Emptied before the chart grows: the points it gains start empty, and a chart
    // of millions of points is not filled twice.
    if (templateExisted)
        graph->ClearCells();
    graph->SetPoints(points, pace);
    graph->SetNoHelp(true);
    graph->SetAllowArea(false);
    graph->SetAllowPopup(false);
    for (int i = 0; i < graph->Subsets(); ++i) {
        graph->SetXDataII(-1, i, 0.0);
        graph->SetYDataII(-1, i, 9999.0);
    }
    if (minX != 0.0) {
        graph->SetManualScaleControlX(chart::sgManualMinAndMax);
        graph->SetManualMinX(minX);
        graph->SetManualMaxX(maxX);
    }
    graph->SetAllowDataLabels(0);

    if (!templateExisted) {
        graph->SetPlottingMethod(6);
        graph->SetBorderTypes(1);
        graph->SetBitmapGradientMode(true);
        graph->SetDeskGradientStyle(1);
        graph->SetQuickStyle(3);
        graph->SetImageAdjustRight(-50);
        graph->SetShowGraphAnnotations(true);
        graph->SetGraphAnnotationTextSize(100);
        graph->SetGridStyle(2);
        graph->SetMainTitle(QString());
        graph->SetSubTitle(QStringLiteral(" "));
        graph->SetSubsetLabels(0, QStringLiteral("Humidity"));
        graph->SetSubsetLabels(1, QStringLiteral("Temperature"));
        graph->SetSubsetLineTypes(0, 9);
        graph->SetSubsetLineTypes(1, 9);
        graph->SetDateTimeMode(1);
        graph->SetUsingXDataII(true);
        graph->SetXAxisLabel(QStringLiteral("Time"));
        graph->SetAllowZooming(3);
        graph->SetScrollingHorzZoom(true);
        graph->SetScrollingVertZoom(true);
        graph->SetSubsetColors(0, kRed);
        graph->SetSubsetColors(1, kBlue);
        graph->SetAllowAxisPage(true);
        graph->SetArrowCursor(1);
        graph->SetMultiAxesSeparators(1);
        graph->SetMultiAxesSubsets(0, 1);
        graph->SetMultiAxesSubsets(1, 1);
        graph->SetMultiAxesProportions(0, 0.25);
        graph->SetMultiAxesProportions(1, 0.25);
        for (int i = 0; i < subsets; ++i) {
            graph->SetWorkingAxis(i);
            graph->SetYAxisLabel(QString());
            if (AutoScale == 0) {
                graph->SetManualScaleControlY(chart::sgManualMinAndMax);
                graph->SetManualMinY(double(minY));
                graph->SetManualMaxY(double(maxY));
            }
        }
        graph->SetYAxisLabel(QString());
    }

    graph->SetShowVertLineAnnotations(true);
    graph->SetAllowVertLineAnnotHotSpots(true);
    graph->SetLineAnnotationTextSize(80);
    graph->SetVertLineAnnotationColor(1, kBlue);
    graph->SetVertLineAnnotationType(1, 5);
    graph->SetVertLineAnnotationText(1, QStringLiteral("A"));
    graph->SetVertLineAnnotationColor(2, kGreen);
    graph->SetVertLineAnnotationType(2, 5);
    graph->SetVertLineAnnotationText(2, QStringLiteral("B"));
    graph->SetLineAnnotationTextSize(100);

    const long double third = (static_cast<long double>(maxX) - minX) / 3.0L;
    graph->SetVertLineAnnotation(1, double(minX + third));
    graph->SetVertLineAnnotation(2, double(minX + 2.0L * third));

    graph->SetLineGapThreshold(1e30);
    graph->SetAllowDataHotSpots(true);

    if (AutoScale != 0) {
        for (int axis : {0, 1, 0}) {
            graph->SetWorkingAxis(axis);
            graph->SetManualScaleControlY(chart::sgAutoScale);
        }
    }
    graph->Redraw();

    ShowAxesInSplitBox(graph);

    // A read-only program folder keeps the built-in style from being kept as the template;
    // the chart is drawn all the same.
    if (!QFileInfo::exists(templatePath)) {
        QString reason;
        if (!QDir(templateFolder).exists() && !QDir().mkdir(templateFolder))
            reason = QStringLiteral("Cannot create ") + templateFolder + QStringLiteral(" directory.");
        else if (!WriteGraphFile(graph, templatePath, &reason))
            reason += QLatin1Char('.');
        if (!reason.isEmpty())
            ReportTemplateProblem(m_templateWriteReported,
                                  QStringLiteral("The chart style template \"%1\" could not be written: %2")
                                      .arg(QDir::toNativeSeparators(templatePath), reason));
    }
}

void TfrmMain::ReportTemplateProblem(bool& reported, const QString& text)
{
    // Every chart set-up meets the same file: once is enough.
    if (reported)
        return;
    reported = true;
    platform::ShowMessage(text);
}

namespace {

// A graph file of a million points takes a few hundred milliseconds to read or write: the
// events go through every interval meanwhile, so the windows repaint and the live link
// keeps its pace. What the user does waits until the file is done, as under the progress
// window of a text file: nothing can change or close the chart half-way.
class GraphFilePace {
public:
    explicit GraphFilePace(PESGraph* chart)
        : chart_(chart), pacer_(filecmd::MonotonicMs, TfrmMain::FileEventIntervalMs)
    {
    }
    // A step is well under a millisecond of work: the clock is read after each.
    void operator()()
    {
        if (pacer_.Due())
            LetEventsThrough();
    }
    // A file that took long enough to let events through ends with a round of them, so that
    // the steps after it start a stretch of their own. A small one (the style template of
    // every chart set-up) lets none through: what its caller queued runs when it planned.
    void Finish()
    {
        if (rounds_ > 0)
            LetEventsThrough();
    }
    chart::Pace Step()
    {
        return [this] { (*this)(); };
    }
    // A file that will take a while starts with a round of events: whatever came before it
    // (the window it opens in, the dialog that named it) has had none since.
    void Begin(qint64 fileBytes)
    {
        if (fileBytes >= kLargeFileBytes)
            LetEventsThrough();
    }

private:
    // A few milliseconds of reading or writing.
    static constexpr qint64 kLargeFileBytes = 1 << 20;

    void LetEventsThrough()
    {
        ++rounds_;
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!chart_)
            Fail(QStringLiteral("The chart was closed while its graph file was in use."));
    }

    QPointer<PESGraph> chart_;
    textfile::EventPacer pacer_;
    int rounds_ = 0;
};

}  // namespace

void TfrmMain::LoadGraphFile(PESGraph* graph, const QString& path)
{
    filecmd::FileOperationScope running(m_fileOperation);
    GraphFilePace pace(graph);
    const chart::Pace step = pace.Step();
    // The style template is read at every chart set-up: a pipe in its place would hold the
    // program until something writes to it. Refused like a damaged file.
    QFile file;
    QString reason;
    if (!plainfile::OpenForReading(file, path, &reason)) {
        if (reason == plainfile::NotADataFileReason())
            Fail(filecmd::NotADataFileText(path));
        Fail(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
    }
    const QString name = QDir::toNativeSeparators(path);
    pace.Begin(file.size());
    graphfile::ReadError error = graphfile::ReadError::None;
    std::optional<QByteArray> block;
    try {
        block = graphfile::ReadStateBlock(file, step, &error);
    } catch (const std::bad_alloc&) {
        Fail(QStringLiteral("There is not enough memory to open \"%1\".").arg(name));
    }
    file.close();
    if (error == graphfile::ReadError::TooLarge)
        Fail(QStringLiteral("\"%1\" is too large: its length field names more than any chart holds. "
                            "The file is damaged.")
                 .arg(name));
    if (!block)
        Fail(QStringLiteral("\"%1\" is too short: it ends before the chart it holds. The file is damaged "
                            "or cut short.")
                 .arg(name));
    bool imported = false;
    try {
        imported = graph->ImportState(*block, step);
    } catch (const std::bad_alloc&) {
        Fail(QStringLiteral("There is not enough memory to open \"%1\".").arg(name));
    }
    if (!imported)
        Fail(QStringLiteral("\"%1\" is not a graph file of this program or it is damaged.").arg(name));
    // The file's bytes are not needed for the plot's cells: they go before those are made.
    // Giving back the largest chart's at once holds the program a tenth of a second, so they
    // go a step at a time.
    platform::GiveBackPages(block->data(), size_t(block->size()), step);
    block.reset();
    // The plot takes the cells here, paced like the reading, rather than in the steps that
    // follow it without any events.
    try {
        graph->PrepareCells(step);
    } catch (const std::bad_alloc&) {
        Fail(QStringLiteral("There is not enough memory to open \"%1\".").arg(name));
    }
    ShowAxesInSplitBox(graph);
    pace.Finish();
}

bool TfrmMain::WriteGraphFile(PESGraph* graph, const QString& path, QString* error, int points)
{
    filecmd::FileOperationScope running(m_fileOperation);
    try {
        GraphFilePace pace(graph);
        const chart::Pace step = pace.Step();
        const chart::ChartState& cells = graph->State();
        // The block holds X and Y of every cell, however the chart keeps its X.
        pace.Begin(qint64(cells.y.size() * (sizeof(double) + sizeof(float))));
        const QByteArray block = graph->ExportState(step, points);
        safesave::SafeSaveFile file(path);
        const bool ok = file.Open() && graphfile::WriteStateBlock(file.Device(), block, step);
        // The commit waits for the disk, all at once: it starts a stretch of its own.
        pace.Finish();
        if (ok && file.Commit()) {
            pace.Finish();
            return true;
        }
        *error = file.ErrorString().isEmpty() ? file.Device().errorString() : file.ErrorString();
    } catch (const std::runtime_error& e) {
        *error = QString::fromUtf8(e.what());
    }
    return false;
}

void TfrmMain::SaveGraphFile(PESGraph* graph, const QString& path, int points)
{
    QString error;
    if (!WriteGraphFile(graph, path, &error, points))
        Fail(safesave::FailureText(path, error));
}

void TfrmMain::CreateLoggerGraphWindow()
{
    // There is only ever one "DataLogger" window. The start-up makes it last, after pauses
    // in which the user may already have opened a collection or downloaded into one: that
    // window, with its sets, is the one.
    if (LoggerGraph)
        return;
    const TDateTime start = conv::Now();
    // The sets of a closed "DataLogger" window are no longer shown: their image goes too.
    if (!m_shownImageWindow)
        ReleaseBytes(m_shownImage);
    auto* graph = new TfrmGraph(nullptr);
    LoggerGraph = graph;
    const int designedWidth = graph->width();
    QMdiSubWindow* sub = MdiArea->addSubWindow(graph);
    graph->setWindowTitle(QStringLiteral("DataLogger"));
    graph->pnlDataSets->setVisible(true);
    sub->showNormal();
    // The width stays as designed (plus the window frame); the height follows the main window.
    const int frameWidth = sub->width() - graph->width();
    // A main window narrower than the design (no window manager, a small screen) keeps the
    // whole graph window, toolbar end included, inside its client area.
    const int width = std::min(designedWidth + frameWidth, std::max(MdiArea->viewport()->width(), 200));
    sub->setGeometry(0, 0, width, std::max(100, FormClientHeight() - 50));
    graph->StaticText1->setVisible(true);
    graph->pnlDataList->setVisible(true);
    graph->Grid2->setVisible(true);
    graph->Grid3->setVisible(true);
    SetupChart(graph->PESGraph1, 2, 100.0f, -20.0f, start + 0.005787037037, start, 500);
    // The chart's points wait for a data set: until one is shown, none of them is a reading.
    graph->StoredPoints = 0;
    const bool oneAxis = graph->PESGraph1->MultiAxesProportions(0) == 1.0;
    graph->ToolButton5->setEnabled(oneAxis);
    graph->ToolButton9->setEnabled(oneAxis);
    graph->PESGraph1->SetAllowGraphAnnotHotSpots(true);
}
