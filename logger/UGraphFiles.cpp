// The file commands that work on graph windows: Save of the active window, the question
// before an unsaved download's window closes, and single data sets opened in windows of
// their own from graph and text files.
#include <QFileInfo>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>
#include <QDir>
#include <algorithm>
#include <exception>
#include <new>

#include "FileCommands.h"
#include "UGraph.h"
#include "UMain.h"
#include "UOpenSave.h"
#include "UScope.h"
#include "core/DataTextFile.h"
#include "core/SafeSave.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/StringGrid.h"

using namespace filecmd;

namespace {

// The end of a text file's time axis for a chart of the given number of its points: as far
// past the first as the first interval, once per point (at least four, the chart's least).
TDateTime TextChartEnd(const textfile::Extent& extent, int points)
{
    return extent.firstTime + (extent.secondTime - extent.firstTime) * std::max(points, 4);
}

}  // namespace

// ---- the Save command ----

void TfrmMain::Save1Click()
{
    QMdiSubWindow* sub = MdiArea->activeSubWindow();
    SaveGraphWindow(sub ? qobject_cast<TfrmGraph*>(sub->widget()) : nullptr);
}

TfrmMain::SaveOutcome TfrmMain::SaveGraphWindow(TfrmGraph* target)
{
    SaveDialog1.InitialDir = StartFolder();
    // Only graph windows have something to save. A save that cannot run now has saved
    // nothing: a window that asked to be saved before it closes stays.
    if (!target)
        return SaveOutcome::Declined;
    if (m_fileOperation || DownloadRunning())
        return SaveOutcome::Failed;
    QPointer<TfrmGraph> window(target);
    if (target->windowTitle() != DataLoggerCaption)
        return SaveSingleDataSet(target->PESGraph1);
    frmOpenSave = new TfrmOpenSave(this);
    frmOpenSave->setWindowTitle(QStringLiteral("Save File"));
    const int choice = frmOpenSave->ShowModal();
    delete frmOpenSave;
    frmOpenSave = nullptr;
    if (choice == platform::mrOk)
        return SaveDataSetCollection();
    if (choice == platform::mrNo)
        return window ? SaveSingleDataSet(window->PESGraph1) : SaveOutcome::Failed;
    return SaveOutcome::Declined;
}

void TfrmGraph::FormCloseQuery(bool& canClose)
{
    // A window whose chart a text file is being read into or written from stays open
    // until that is over.
    if (frmMain && frmMain->FileOperationRunning()) {
        canClose = false;
        return;
    }
    if (DataUnsaved == 0 || windowTitle() != DataLoggerCaption)
        return;
    const TfrmMain::DownloadQuestion q = TfrmMain::AskToSaveDownload(this);
    switch (q.answer) {
    case platform::mrYes:
        // The window closes only once a file was written. A save cancelled in the chooser or
        // a dialog, or one that failed, saved nothing: the download stays, still unsaved, as
        // it does when Yes comes before a new download or an opened collection. Only a
        // written collection file marks it saved (the save does that), as the program may
        // yet stay open with this window when a later one refuses to close.
        if (q.saved != TfrmMain::SaveOutcome::Written)
            canClose = false;
        break;
    case platform::mrNo:
        break;
    default:
        canClose = false;
        break;
    }
}

TfrmMain::DownloadQuestion TfrmMain::AskToSaveDownload(TfrmGraph* holder)
{
    DownloadQuestion q{platform::MessageDlg(QStringLiteral("Save DataLogger Data ?"),
                                            platform::TMsgDlgType::mtConfirmation,
                                            platform::mbYes | platform::mbNo | platform::mbCancel)};
    if (q.answer == platform::mrYes) {
        q.saved = SaveOutcome::Failed;
        platform::CallGuarded([&] {
            if (frmMain)
                q.saved = frmMain->SaveGraphWindow(holder);
        });
    }
    return q;
}

bool TfrmMain::MayReplaceDownload()
{
    // Only sets that the "DataLogger" window holds can be lost.
    if (DataUnsaved == 0 || !LoggerGraph || m_shownImage.empty() || m_shownImageWindow != LoggerGraph)
        return true;
    // As at a close, a Yes whose save was not made (cancelled in the chooser or the dialog)
    // keeps the download: nothing was saved, and nothing forces the replacement.
    const DownloadQuestion q = AskToSaveDownload(LoggerGraph);
    return q.answer == platform::mrNo || (q.answer == platform::mrYes && q.saved == SaveOutcome::Written);
}

// ---- the "DataLogger" window for an opened collection ----

void TfrmMain::ShowLoggerGraphWindow()
{
    if (LoggerGraph) {
        ShowInFront(LoggerGraph);
        return;
    }
    CreateLoggerGraphWindow();
    if (LoggerGraph) {
        QWidget* frame = MdiFrame(LoggerGraph);
        frame->resize(MdiArea->viewport()->width(), frame->height());
    }
}

// ---- single data sets ----

void TfrmMain::OpenSingleDataFile()
{
    if (m_fileOperation)
        return;
    OpenDialog1.Filter = SingleFileFilter();
    if (!OpenDialog1.Execute(this))
        return;
    const QString path = OpenDialog1.FileName;
    if (RefuseNonDataFile(path))
        return;

    const QString ext = LowerExtension(path);
    // A name of no kind this command reads would give a window of nothing: the user is told
    // which names it takes instead.
    if (ext != QLatin1String(".ghf") && !textfile::SeparatorForExtension(ext)) {
        platform::ShowMessage(QStringLiteral("Cannot open %1: single data files are opened from names ending in %2.")
                                  .arg(QuotedPath(path), SingleFileExtensionsText(!CommaDecimal())));
        return;
    }
    if (const char sep = textfile::SeparatorForExtension(ext)) {
        // The text reader makes its window only once the file held data.
        try {
            OpenTextFile(path, sep);
        } catch (const std::bad_alloc&) {
            platform::ShowExceptionText(NotEnoughMemoryText(path));
        }
    } else {
        // A file that gives no chart leaves no window behind: the half-made one goes, the
        // window that was in front comes back there (taking a window away would bring the
        // first one made to the front), and the message names the file and what is wrong.
        TfrmGraph* const before = frmGraph;
        const QPointer<QMdiSubWindow> frontBefore = MdiArea->activeSubWindow();
        TfrmGraph* window = CreateSingleFileWindow(path);
        frmGraph = window;
        const QPointer<TfrmGraph> alive(window);
        const auto dropWindow = [&] {
            if (alive) {
                QWidget* frame = MdiFrame(alive);
                frame->hide();
                delete frame;
                if (frontBefore)
                    MdiArea->setActiveSubWindow(frontBefore);
            }
            frmGraph = before;
        };
        try {
            if (ext == QLatin1String(".ghf"))
                LoadGraphFile(window->PESGraph1, path);
            if (alive)
                FinishSingleFileWindow(window);
        } catch (const std::bad_alloc&) {
            dropWindow();
            platform::ShowExceptionText(NotEnoughMemoryText(path));
        } catch (const std::exception& e) {
            dropWindow();
            platform::ShowException(e);
        }
    }
    // A large file leaves freed buffers behind (its lines as read, the list's rows as they grew).
    platform::ReturnFreedMemory();
}

bool TfrmMain::RefuseNonDataFile(const QString& path)
{
    if (!NotADataFile(path))
        return false;
    platform::ShowMessage(NotADataFileText(path));
    return true;
}

TfrmGraph* TfrmMain::CreateSingleFileWindow(const QString& path)
{
    auto* window = new TfrmGraph(nullptr);
    QMdiSubWindow* sub = MdiArea->addSubWindow(window);
    window->setWindowTitle(path);
    sub->showNormal();
    // Measured like the "DataLogger" window's: from the client area below the menu bar.
    sub->setGeometry(0, 0, width(), std::max(100, FormClientHeight() - 50));
    return window;
}

void TfrmMain::FinishSingleFileWindow(TfrmGraph* window)
{
    // Each step walks every point of a large file: the poll and the paint get a turn between
    // them, and within the statistics (no user input, and no command that could close the
    // window half made).
    FileOperationScope running(m_fileOperation);
    QPointer<TfrmGraph> alive(window);
    const auto letTimersThrough = [&] {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !alive.isNull();
    };
    PESGraph* chart = window->PESGraph1;
    if (!window->UpdateStatistics(letTimersThrough) || !letTimersThrough())
        return;
    chart->SetAllowDataLabels(0);
    const bool oneAxis = chart->MultiAxesProportions(0) == 1.0;
    window->ToolButton5->setEnabled(oneAxis);
    window->ToolButton9->setEnabled(oneAxis);
    // The point list, but no data-set list: the file holds one set. The panels are laid out
    // before the reset draws the chart, so that a recording of millions of points is drawn
    // once, at the size it keeps, not first at the old size and then again at the new one.
    window->pnlDataSets->setVisible(true);
    window->pnlDataList->setVisible(true);
    window->Grid2->setVisible(false);
    window->StaticText1->setVisible(false);
    chart->PEactions(chart::sgReinitAndReset);
    if (!letTimersThrough())
        return;
    if (!window->FillDataList(letTimersThrough))
        return;
    window->Grid3->SetSelection({0, 1, window->Grid3->ColCount() - 1, 1});
    if (!letTimersThrough())
        return;
    window->ShowPointCursor(0);
}

void TfrmMain::OpenTextFile(const QString& path, char separator)
{
    FileOperationScope running(m_fileOperation);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::ShowMessage(CannotOpenText(path, file.errorString()));
        return;
    }

    // The file is read before its window is made, so that a file that holds nothing leaves
    // no window behind. The progress window shows from the counting on, so that a long file
    // can be cancelled there already.
    TfrmGraph* window = nullptr;
    QPointer<TfrmGraph> alive;
    QPointer<PESGraph> chart;
    textfile::Extent extent;
    int stored = 0;
    bool going = true;
    bool noData = false;
    {
        ScopeWindow progress(this, QStringLiteral("Open Progress"));
        progress->SText1->setText(QStringLiteral("0"));
        progress->SText1->setVisible(true);
        progress->SetModalResult(-1);
        progress.Show();
        textfile::EventPacer pacer(MonotonicMs, FileEventIntervalMs, textfile::FileLoopClockStride);
        const auto letEventsThrough = [&](int count) {
            if (!pacer.Due())
                return true;
            if (progress.Going())
                progress->SText1->setText(conv::IntToStr(count));
            QApplication::processEvents();
            going = (!window || chart) && progress.Going();
            return going;
        };

        // Sized once, for every line that will store a point. The counting keeps what it
        // read, so the storing does not read the file again.
        textfile::PointReader points(separator, TextFilePointLimit);
        extent = points.Count(file, letEventsThrough);
        file.close();
        // A Cancel during the counting keeps every point read up to it: the chart is set up
        // for those and they are stored.
        const bool cancelled = !going;
        noData = going && !extent.holdsData;
        if (!noData) {
            window = CreateSingleFileWindow(path);
            frmGraph = window;
            alive = window;
            chart = window->PESGraph1;
            // The timers and the paint get their turn while the cells are made; nothing that
            // could close the window or touch its chart does.
            textfile::EventPacer cellPacer(MonotonicMs, FileEventIntervalMs);
            SetupChart(chart, 2, 100.0f, -20.0f, TextChartEnd(extent, extent.points), extent.firstTime,
                       std::max(extent.points, 4), [&] {
                           if (cellPacer.Due())
                               QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                       });
        }
        if (!noData && chart) {
            textfile::ReadSink sink;
            sink.setTime = [&](int k, TDateTime x) {
                // Both subsets at once: the chart keeps their common X once.
                chart->SetXDataII(-1, k, x);
            };
            sink.setValues = [&](int k, float first, float second) {
                chart->SetYData(0, k, first);
                chart->SetYData(1, k, second);
            };
            // The points a cancelled counting read are stored all the same, events let through.
            sink.keepGoing = [&](int count) {
                if (!cancelled)
                    return letEventsThrough(count);
                if (pacer.Due())
                    QApplication::processEvents();
                return !chart.isNull();
            };
            stored = points.Read(sink);
            // A Cancel while the values were stored: the chart spans the points kept, as it
            // would for a file that held only those, not the whole file with them in a sliver
            // at its left edge.
            if (chart && stored < extent.points) {
                chart->SetPoints(std::max(stored, 4));
                if (extent.firstTime != 0.0)  // else the axis is not fixed at all
                    chart->SetManualMaxX(TextChartEnd(extent, stored));
            }
            // The plot takes the million cells here, with events let through as it goes, rather
            // than in the final steps that follow without any.
            if (chart) {
                QApplication::processEvents();
                textfile::EventPacer cellPacer(MonotonicMs, FileEventIntervalMs);
                if (chart)
                    chart->PrepareCells([&] {
                        if (cellPacer.Due())
                            QApplication::processEvents();
                    });
                QApplication::processEvents();
            }
        }
    }
    if (noData) {
        platform::ShowMessage(extent.pointLimitReached ? textfile::PointLimitText(path, extent.points, false)
                                                       : textfile::NoDataText(path, extent));
        return;
    }
    if (!alive)
        return;
    // The chart may hold more points than the file filled (at least four): only the stored
    // ones are listed and counted.
    window->StoredPoints = stored;
    FinishSingleFileWindow(window);
    // A line too long to read ends the reading where it stands; the points before it show.
    if (alive && going && extent.endedAtLine > 0)
        platform::ShowMessage(textfile::EndedEarlyText(path, extent.endedAtLine, stored));
    // The points beyond what a chart shows are not read at all, rather than read and lost.
    if (alive && going && extent.pointLimitReached)
        platform::ShowMessage(textfile::PointLimitText(path, stored, true));
    // A file written on a desktop set up otherwise is said once, with what did not read.
    if (alive)
        if (const QString unread = textfile::UnreadText(path, extent); !unread.isEmpty())
            platform::ShowMessage(unread);
    // Dates that another desktop would read as other dates, in a file that does not show its
    // order of day and month, are said once with the order taken.
    if (alive)
        if (const QString order = textfile::DateOrderText(path, extent); !order.isEmpty())
            platform::ShowMessage(order);
}

TfrmMain::SaveOutcome TfrmMain::SaveSingleDataSet(PESGraph* chart)
{
    SaveDialog1.InitialDir = StartFolder();
    SaveDialog1.Filter = SingleFileFilter();
    SaveDialog1.DefaultExt = QStringLiteral("GHF");
    // The dialog is shared with the collection save: a name it left behind keeps its stem but
    // not an extension that this command cannot write, or Save would quietly write nothing.
    const QString ext = LowerExtension(SaveDialog1.FileName);
    if (ext != QLatin1String(".ghf") && !textfile::SeparatorForExtension(ext))
        SaveDialog1.FileName = QFileInfo(SaveDialog1.FileName).completeBaseName();
    QPointer<PESGraph> alive(chart);
    if (!SaveDialog1.Execute(this))
        return SaveOutcome::Declined;
    if (!alive)
        return SaveOutcome::Failed;
    const QString path = SaveDialog1.FileName;
    // A pipe would hold the program until something reads it: refused before the range is
    // asked for or anything is written.
    if (const QString refusal = safesave::TargetRefusal(path); !refusal.isEmpty()) {
        platform::ShowMessage(safesave::FailureText(path, refusal));
        return SaveOutcome::Failed;
    }
    const QString chosen = LowerExtension(path);
    if (chosen == QLatin1String(".ghf")) {
        try {
            // Rows the chart holds beyond the recording (a short text file's) stay out of the
            // file: read again, they would be taken for readings.
            SaveGraphFile(chart, path, DataPointsOf(chart));
        } catch (const std::exception& e) {
            platform::ShowException(e);
            return SaveOutcome::Failed;
        }
        return SaveOutcome::Written;
    }
    if (const char sep = textfile::SeparatorForExtension(chosen))
        return SaveTextFile(chart, path, sep);
    // A name of no kind that this command writes: nothing was saved, and the user is told
    // which names it takes.
    platform::ShowMessage(QStringLiteral("Nothing was saved: %1 has no extension this save knows. Name the file with %2.")
                              .arg(QuotedPath(path), SingleFileExtensionsText(true)));
    return SaveOutcome::Failed;
}
