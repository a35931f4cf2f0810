// The Open and Save commands of the main window: collection files (the logger memory as
// downloaded) and single data sets as graph or text files, each opened in a window of its own.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <limits>
#include <stdexcept>

#include "FileCommands.h"
#include "UGraph.h"
#include "UMain.h"
#include "UOpenSave.h"
#include "UScope.h"
#include "core/DataSetStore.h"
#include "core/DataTextFile.h"
#include "core/MemoryImage.h"
#include "core/SafeSave.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"

int TfrmMain::FileEventIntervalMs = 20;
int TfrmMain::TextFilePointLimit = textfile::MaxPoints;

using namespace filecmd;

namespace {

// The image as file content, without a copy.
QByteArray BytesOf(const std::vector<uint8_t>& image)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

}  // namespace

// ---- the Open command ----

void TfrmMain::btnOpenClick()
{
    if (m_fileOperation || DownloadRunning())
        return;
    frmOpenSave = new TfrmOpenSave(this);
    frmOpenSave->setWindowTitle(QStringLiteral("Open File"));
    frmOpenSave->btnOpenSets->setText(QStringLiteral("Open a data set collection file(*.718)"));
    frmOpenSave->btnOpenSingleSet->setText(CommaDecimal() ? QStringLiteral("Open single data flle(*.TXT,*.GHF)")
                                                          : QStringLiteral("Open single data file(*.TXT,*.CSV,*.GHF)"));
    const int choice = frmOpenSave->ShowModal();
    delete frmOpenSave;
    frmOpenSave = nullptr;

    OpenDialog1.InitialDir = StartFolder();
    OpenDialog1.FileName.clear();
    if (choice == platform::mrOk)
        OpenDataSetCollection();
    else if (choice == platform::mrNo)
        OpenSingleDataFile();
}

void TfrmMain::OpenDataSetCollection()
{
    // The window exists from here on, whatever the file turns out to be.
    ShowLoggerGraphWindow();

    OpenDialog1.DefaultExt = QStringLiteral("718");
    OpenDialog1.Filter = QStringLiteral("Data Sets Collection (*.718)|*.718");
    if (!OpenDialog1.Execute(this))
        return;
    if (RefuseNonDataFile(OpenDialog1.FileName))
        return;
    // The file's sets take the place of the ones shown: an unsaved download is asked about
    // first, while it and its temporary copy are still there.
    if (!MayReplaceDownload())
        return;

    // A file that gives no data set is named and said what is wrong with it; the sets shown
    // before, the list and the temporary copy stay as they were.
    const QString path = OpenDialog1.FileName;
    const auto refuse = [&](const QString& what) {
        platform::ShowMessage(QStringLiteral("The file %1 %2").arg(QuotedPath(path), what));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("cannot be opened: %1.").arg(file.errorString()));
        return;
    }
    // A file larger than any logger memory is damaged: refused before it is read.
    const qint64 size = file.size();
    if (size <= 0 || size > memimage::MaxImageSize) {
        refuse(CollectionFileFault(size, drSuccess));
        return;
    }
    ImageBytes.resize(size_t(size));
    const qint64 got = file.read(reinterpret_cast<char*>(ImageBytes.data()), size);
    const QString readError = file.errorString();
    file.close();
    if (got != size) {
        ReleaseImageBytes();
        refuse(QStringLiteral("cannot be read: %1.").arg(readError));
        return;
    }
    ImageSize = int32_t(size);
    DataSetCount = DirectoryCount(ImageBytes);
    if (const int result = ParseMemoryImage(); result != drSuccess) {
        ReleaseImageBytes();
        refuse(CollectionFileFault(size, result));
        return;
    }
    // Millions of points took a while to parse: the timers and paints get a turn before they
    // are shown (no user input, which could start something else half-way).
    if (size >= (1 << 20))
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    KeepShownImage();
    // The sets shown now are those of a file: there is no unsaved download left to ask about.
    DataUnsaved = 0;
}

// ---- collection files ----

void TfrmMain::KeepShownImage()
{
    // The window's sets are saved from this image; the temporary copy is only a copy.
    m_shownImage = std::move(ImageBytes);
    ReleaseImageBytes();
    m_shownImageWindow = LoggerGraph;
    ShowFirstDataSet();

    const QString failure = WriteTempImageCopy(BytesOf(m_shownImage));
    if (!failure.isEmpty())
        platform::ShowMessage(failure);
}

TfrmMain::SaveOutcome TfrmMain::SaveDataSetCollection()
{
    SaveDialog1.Filter = QStringLiteral("Data Set Collection file(*.718,only for MX718)|*.718");
    SaveDialog1.DefaultExt = QStringLiteral("718");
    // The name of the last save may be a single set's graph or text file: the collection
    // is offered under that name as a collection, never over the other file.
    if (!SaveDialog1.FileName.isEmpty() && LowerExtension(SaveDialog1.FileName) != QLatin1String(".718")) {
        const QFileInfo last(SaveDialog1.FileName);
        const QString stem = last.completeBaseName() + QStringLiteral(".718");
        SaveDialog1.FileName = SaveDialog1.FileName.contains(QLatin1Char('/')) ? last.path() + QLatin1Char('/') + stem : stem;
    }
    // Only the image that the "DataLogger" window lists is saved; without one, or when it
    // cannot be written, the download stays unsaved and the user hears about it, so that
    // closing its window still asks. Without one there is no name to ask for either.
    if (m_shownImage.empty() || !LoggerGraph || m_shownImageWindow != LoggerGraph) {
        platform::ShowMessage(QStringLiteral("There are no downloaded data sets to save."));
        return SaveOutcome::Failed;
    }
    if (!SaveDialog1.Execute(this))
        return SaveOutcome::Declined;
    const QString path = SaveDialog1.FileName;
    QString error;
    const QByteArray bytes = BytesOf(m_shownImage);
    if (!safesave::WriteFile(path, bytes, &error)) {
        platform::ShowMessage(safesave::FailureText(path, error));
        return SaveOutcome::Failed;
    }
    DataUnsaved = 0;
    return SaveOutcome::Written;
}

// ---- text files ----

TfrmMain::SaveOutcome TfrmMain::SaveTextFile(PESGraph* graph, const QString& path, char separator)
{
    FileOperationScope running(m_fileOperation);
    QPointer<PESGraph> chart(graph);
    const int points = DataPointsOf(chart);

    textfile::RangeChoice choice;
    {
        ScopeWindow range(this, QStringLiteral("Save File"));
        range->GroupBox1->setVisible(true);
        range->edtSelFrom->setText(QStringLiteral("1"));
        range->edtSelTo->setText(conv::IntToStr(points));
        range->BitBtn1->setVisible(true);
        const bool ok = range->ShowModal() == platform::mrOk;
        if (!chart)
            return SaveOutcome::Failed;
        if (!ok)
            return SaveOutcome::Declined;
        choice = textfile::ResolveRange(range->radAll->isChecked(), range->edtSelFrom->text(),
                                        range->edtSelTo->text(), points);
    }
    if (!choice.valid) {
        platform::ShowMessage(QStringLiteral("invalid integer"));
        return SaveOutcome::Failed;
    }

    // The old file is replaced only by a whole new one: a failed write or a Cancel leaves it
    // as it was. Where there was none, Cancel ends the new file early, with every line so far
    // complete.
    safesave::SafeSaveFile file(path);
    bool cancelled = false;
    {
        ScopeWindow progress(this, QStringLiteral("Saving Progress"));
        progress->Progress1->setRange(0, choice.range.Count());
        progress->Progress1->setValue(0);
        progress->Progress1->setVisible(true);
        progress->SText1->setText(QStringLiteral("saving....."));
        progress->SText1->setVisible(true);
        progress->SetModalResult(0);
        progress.Show();

        if (file.Open()) {
            textfile::EventPacer pacer(MonotonicMs, FileEventIntervalMs);
            textfile::WriteSource source;
            source.time = [&](int i) { return chart->XDataII(0, i); };
            source.value = [&](int subset, int i) { return chart->YData(subset, i); };
            source.keepGoing = [&](int written) {
                if (file.Device().error() != QFileDevice::NoError)
                    return false;
                if (!pacer.Due())
                    return true;
                progress->Progress1->setValue(written);
                QApplication::processEvents();
                cancelled = !progress.Going();
                return chart && !cancelled;
            };
            textfile::WritePoints(file.Device(), choice.range, separator, source);
        }
    }
    // A chart that went away while its lines were written leaves the file unwritten.
    if (!chart)
        return SaveOutcome::Failed;
    // Nothing was written: an earlier file of that name stays whole, and the save is not done.
    if (cancelled && file.ReplacesFile())
        return SaveOutcome::Failed;
    if (!file.Commit()) {
        platform::ShowMessage(safesave::FailureText(path, file.ErrorString()));
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Written;
}
