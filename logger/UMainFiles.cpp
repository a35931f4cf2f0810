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
#include <QSaveFile>
#include <limits>
#include <stdexcept>

#include "FileCommands.h"
#include "UMain.h"
#include "UOpenSave.h"
#include "UScope.h"
#include "core/DataSetStore.h"
#include "core/DataTextFile.h"
#include "core/MemoryImage.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"

int TfrmMain::FileEventIntervalMs = 20;

using namespace filecmd;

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

    QFile file(OpenDialog1.FileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The directory addresses the image with 32-bit offsets; nothing larger is a collection.
    if (file.size() > std::numeric_limits<int32_t>::max())
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    ImageBytes.assign(bytes.cbegin(), bytes.cend());
    ImageSize = int32_t(bytes.size());
    if (bytes.isEmpty()) {
        ImageBytes.clear();
        return;
    }
    DataSetCount = DirectoryCount(ImageBytes);
    if (ParseMemoryImage() != drSuccess) {
        ImageBytes.clear();
        return;
    }

    // The temporary copy becomes this file, so that "Save all data sets" writes it again.
    const QString folder = TempImageFolder();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        ImageBytes.clear();
        throw std::runtime_error(QDir::toNativeSeparators(folder).toLocal8Bit().toStdString());
    }
    QFile temp(TempImageFile());
    if (temp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        temp.write(reinterpret_cast<const char*>(ImageBytes.data()), qint64(ImageBytes.size()));
        temp.close();
    }
    ShowFirstDataSet();
    ImageBytes.clear();
}

// ---- collection files ----

void TfrmMain::SaveDataSetCollection()
{
    SaveDialog1.Filter = QStringLiteral("Data Set Collection file(*.718,only for MX718)|*.718");
    SaveDialog1.DefaultExt = QStringLiteral("718");
    m_collectionSaveFailed = false;
    if (!SaveDialog1.Execute(this))
        return;

    // The collection is the temporary copy of the last download or opened collection.
    // Without it, or when it cannot be written, the download stays unsaved and the user
    // hears about it, so that closing its window still asks.
    QFile source(TempImageFile());
    if (!source.exists()) {
        m_collectionSaveFailed = true;
        platform::ShowMessage(QStringLiteral("There are no downloaded data sets to save."));
        return;
    }
    QByteArray bytes;
    bool ok = source.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = source.readAll();
        ok = source.error() == QFileDevice::NoError;
        source.close();
    }
    if (ok) {
        QSaveFile target(SaveDialog1.FileName);
        ok = target.open(QIODevice::WriteOnly) && target.write(bytes) == bytes.size() && target.commit();
    }
    if (!ok) {
        m_collectionSaveFailed = true;
        platform::ShowMessage(QStringLiteral("The data sets could not be saved to %1.")
                                  .arg(QDir::toNativeSeparators(SaveDialog1.FileName)));
        return;
    }
    DataUnsaved = 0;
}

// ---- text files ----

void TfrmMain::SaveTextFile(PESGraph* graph, const QString& path, char separator)
{
    FileOperationScope running(m_fileOperation);
    QPointer<PESGraph> chart(graph);
    const int points = chart->Points();

    textfile::RangeChoice choice;
    {
        ScopeWindow range(this, QStringLiteral("Save File"));
        range->GroupBox1->setVisible(true);
        range->edtSelFrom->setText(QStringLiteral("1"));
        range->edtSelTo->setText(conv::IntToStr(points));
        range->BitBtn1->setVisible(true);
        if (range->ShowModal() != platform::mrOk || !chart)
            return;
        choice = textfile::ResolveRange(range->radAll->isChecked(), range->edtSelFrom->text(),
                                        range->edtSelTo->text(), points);
    }
    if (!choice.valid) {
        platform::ShowMessage(QStringLiteral("invalid integer"));
        return;
    }

    ScopeWindow progress(this, QStringLiteral("Saving Progress"));
    progress->Progress1->setRange(0, choice.range.Count());
    progress->Progress1->setValue(0);
    progress->Progress1->setVisible(true);
    progress->SText1->setText(QStringLiteral("saving....."));
    progress->SText1->setVisible(true);
    progress->SetModalResult(0);
    progress.Show();

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    textfile::EventPacer pacer(MonotonicMs, FileEventIntervalMs);
    textfile::WriteSource source;
    source.time = [&](int i) { return chart->XDataII(0, i); };
    source.value = [&](int subset, int i) { return chart->YData(subset, i); };
    source.keepGoing = [&](int written) {
        if (!pacer.Due())
            return true;
        progress->Progress1->setValue(written);
        QApplication::processEvents();
        return chart && progress.Going();
    };
    textfile::WritePoints(file, choice.range, separator, source);
    file.close();
}
