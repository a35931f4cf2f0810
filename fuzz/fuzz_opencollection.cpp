// Opening a data set collection (*.718) the way the File > Open command does, from the
// chosen file through the parse to the set list of the "DataLogger" window. Whatever the
// file holds: no crash, no read outside the image, a store that keeps its invariants, a
// list that shows what the store holds, and no image left behind in memory.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "FuzzApp.h"
#include "UGraph.h"
#include "UMain.h"
#include "core/DataSetList.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Folders.h"
#include "platform/StringGrid.h"

namespace {

// The main window in a sandbox of its own, with the dialogs answered here.
struct Sandbox {
    Sandbox()
    {
        fuzzapp::App();
        if (!dir.isValid())
            std::abort();
        QDir(dir.path()).mkpath(QStringLiteral("prog"));
        QDir(dir.path()).mkpath(QStringLiteral("docs"));
        platform::SetProgramFolderForTests(dir.filePath(QStringLiteral("prog")) + QLatin1Char('/'));
        platform::SetDocumentsFolderForTests(dir.filePath(QStringLiteral("docs")));
        platform::DialogSeam::StartRecording();
        platform::FileDialogSeam::StartRecording();
        InitializeMainGlobals();
        TfrmMain::PortListForTests = QStringList();
        TfrmMain::TerminateForTests = [] {};
        window = new TfrmMain();
        frmMain = window;
        file = dir.filePath(QStringLiteral("input.718"));
    }

    QTemporaryDir dir;
    TfrmMain* window = nullptr;
    QString file;
};

Sandbox& TheSandbox()
{
    static Sandbox* s = new Sandbox();
    return *s;
}

void CheckStore()
{
    long long points = 0;
    for (int c : DataSets.SetPointCounts) {
        if (c < 0)
            std::abort();
        points += c;
    }
    const size_t sets = size_t(DataSets.SetCount());
    if (DataSets.SampleValues.size() != size_t(2 * points) || DataSets.SampleTimes.size() != DataSets.SampleValues.size() ||
        DataSets.SetStartTimes.size() != sets || DataSets.SetIntervals.size() != sets ||
        DataSets.SetUnitFlags.size() != sets || DataSets.SetStartOffsets.size() != sets)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Sandbox& s = TheSandbox();
    {
        QFile f(s.file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    platform::FileDialogSeam::QueueFileName(s.file);
    try {
        s.window->OpenDataSetCollection();
    } catch (const std::exception&) {
        // Shown by the program's handler of window messages; the window stays usable.
    }
    platform::FileDialogSeam::Clear();
    platform::DialogSeam::Clear();
    fuzzapp::RunPendingEvents();

    if (!LoggerGraph || !ImageBytes.empty())
        std::abort();
    CheckStore();
    // A list that shows sets shows exactly the store's.
    TStringGrid* list = LoggerGraph->Grid2;
    if (!list->Cells(1, 1).isEmpty()) {
        if (list->RowCount() != DataSets.SetCount() + 1)
            std::abort();
        for (int k = 0; k < DataSets.SetCount(); ++k) {
            const QStringList row = DataSetListRow(DataSets, k);
            if (list->Cells(0, k + 1) != row[0] || list->Cells(4, k + 1) != row[4])
                std::abort();
        }
    }
    return 0;
}
