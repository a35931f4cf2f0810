// Main window of MX718: the MDI frame, the live link to the logger, the download and
// the file commands. The implementation is split by area into the UMain*.cpp files.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/Conversions.h"
#include "core/DataSetStore.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"

class TComPort;
class TfrmAbout;
class TfrmLCD;
class TfrmGraph;
class PESGraph;
class TfrmCompare;
class PESGraph;
class QTimer;
class QMdiArea;
class QLabel;
class QComboBox;
class QToolButton;
class QAction;
class QStatusBar;
class QMenu;
class QPixmap;
class QActionGroup;
enum class TComErrorAction;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* owner = nullptr);
    ~TfrmMain() override;

    // ---- start-up, main window and settings (UMain.cpp) ----
    void FormCreate();
    void FormShow();
    void WaitMilliseconds(uint32_t n);
    void NoOperation() {}
    void AboutMX7161Click();
    void Contents1Click();
    void Cascade1Click();
    void Tile1Click();
    void Exit1Click();

    // ---- logger link (UMainLink.cpp) ----
    void SendFramedCommand(TComPort& port, const uint8_t* frame, int count);
    void MainTimerTimer();
    void Comm1RxChar();
    // The port search and the start of the link, run by FormShow.
    void SearchLoggerPort();
    void StartLiveLink();

    // ---- live display (UMainLcd.cpp) ----
    void DecodeLiveFrame(const uint8_t* payload);
    void RefreshLcd();
    void BuildLcdSegmentLists(QList<QLabel*>& list);
    // Makes the LCD window near the lower left corner and collects its pictures.
    void CreateLcdWindow();

    // ---- chart set-up and graph files (UMainChart.cpp) ----
    void CreateLoggerGraphWindow();
    // Prepares a chart for a two-value time series (built-in style or the style template).
    // pace (see chart::Pace) runs while the cells of millions of points are made; its events
    // must leave the chart in place.
    void SetupChart(PESGraph* graph, int32_t subsets, float maxY, float minY, double maxX, double minX,
                    int32_t points, const std::function<void()>& pace = {});
    // Graph files: a 32-bit little-endian length, then the chart's state block. Errors are
    // thrown (std::runtime_error with the reason); a failed load leaves the chart unchanged.
    void LoadGraphFile(PESGraph* graph, const QString& path);
    // points: the leading points of each subset that the file keeps, -1 all of them.
    void SaveGraphFile(PESGraph* graph, const QString& path, int points = -1);
    static QString TemplateGraphFolder();   // the program folder + "template/"
    static QString TemplateGraphFile();     // ... + "graph.ghf"

    // ---- memory download (UMainDownload.cpp) ----
    void btnDataLoggerClick();
    // Parses ImageBytes (ImageSize, DataSetCount set by the caller) into the data-set store
    // and lists the sets in the "DataLogger" window; returns a DownloadResult.
    int ParseMemoryImage();
    // Shows data set n (from 0) in the "DataLogger" window.
    void ShowDataSet(int n);
    // Set 1 in the "DataLogger" window with its point list, row 1 selected, the cursor on point 0.
    void ShowFirstDataSet();
    // True from the start to the end of a download command.
    bool DownloadRunning() const { return m_downloadRunning; }

    // ---- collection and single data-set files (UMainFiles.cpp) ----
    // How a save ended. Written: the chosen file holds the data. Declined: the user stepped
    // back in one of its dialogs. Failed: the user asked for a file and it was not written
    // (said already where there is something to say); whoever holds the data keeps it.
    enum class SaveOutcome { Written, Declined, Failed };
    void btnOpenClick();
    void Save1Click();
    // The steps of Save for a given graph window (the active one, or the window that asks
    // to be saved before it closes).
    SaveOutcome SaveGraphWindow(TfrmGraph* target);
    // "Save DataLogger Data ?" for the window that holds an unsaved download; Yes runs Save
    // for that window, and saved tells how that went.
    struct DownloadQuestion {
        platform::TModalResult answer;
        SaveOutcome saved = SaveOutcome::Declined;
    };
    static DownloadQuestion AskToSaveDownload(TfrmGraph* holder);
    // Asked before anything replaces an unsaved download: true when it was saved or the user
    // lets it go, false when it stays as it is.
    bool MayReplaceDownload();
    SaveOutcome SaveDataSetCollection();
    void OpenDataSetCollection();
    void OpenSingleDataFile();
    SaveOutcome SaveSingleDataSet(PESGraph* chart);
    SaveOutcome SaveTextFile(PESGraph* chart, const QString& path, char separator);
    // True while a text file is read or written; its loop processes events meanwhile.
    bool FileOperationRunning() const { return m_fileOperation; }
    struct OpenDialog : platform::TOpenDialog {
        OpenDialog() { DefaultExt = QStringLiteral("txt"); }
    };
    struct SaveDialog : platform::TSaveDialog {
        SaveDialog() { OverwritePrompt = true; }
    };
    OpenDialog OpenDialog1;
    SaveDialog SaveDialog1;
    // How often the text loops let events through, in milliseconds.
    static int FileEventIntervalMs;
    // The most points a text file gives (the largest chart's); tests make it small.
    static int TextFilePointLimit;

    // ---- printing (UMainPrint.cpp) ----
    void btnPrintClick();
    void PrinterSetup1Click();

    // ---- set-up dialog (UMainSetup.cpp) ----
    void btnSetupClick();

    // ---- port and baud-rate menus (UMainPorts.cpp) ----
    void ComboBoxDeviceNameChange();
    void N96001Click();
    void N192001Click();
    void N384001Click();
    void N576001Click();
    void Com11Click();
    void Com21Click();
    void Com31Click();
    void Com41Click();
    void Com51Click();
    void Com61Click();
    void Com71Click();
    void Com81Click();
    void SwitchComPort(int32_t index);

    // ---- compare window (UMainCompare.cpp) ----
    void DataCompare1Click();

    // ---- components of the form (the designer's fields) ----
    QMdiArea* MdiArea = nullptr;  // the MDI client: no frame, so no border
    QWidget* Panel1 = nullptr;    // the toolbar panel
    QToolButton* btnOpen = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnDataLogger = nullptr;
    QToolButton* btnSetup = nullptr;
    QToolButton* btnHelp = nullptr;
    QComboBox* ComboBoxDeviceName = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[2] = {nullptr, nullptr};  // 0: device name, 1: connection state
    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* PrinterSetup1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* DataLogger1 = nullptr;
    QAction* Option1 = nullptr;
    QMenu* COMPort1 = nullptr;
    QActionGroup* ComGroup = nullptr;
    QAction* ComItems[8] = {};  // Com11 .. Com81
    QMenu* Baudrate1 = nullptr;
    QActionGroup* BaudGroup = nullptr;
    QAction* N96001 = nullptr;
    QAction* N192001 = nullptr;
    QAction* N384001 = nullptr;
    QAction* N576001 = nullptr;
    QMenu* View1 = nullptr;
    QAction* RealTimeGraph1 = nullptr;
    QAction* LCD1 = nullptr;
    QMenu* Window1 = nullptr;
    QAction* Cascade1 = nullptr;
    QAction* Tile1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Contents1 = nullptr;
    QAction* N4 = nullptr;
    QAction* AboutMX7161 = nullptr;
    QAction* DataCompare1 = nullptr;
    QTimer* MainTimer = nullptr;
    TComPort* Comm1 = nullptr;
    TComPort* Comm2 = nullptr;

    // Runs a command of a menu item, button or timer: a serial-port error ends it silently,
    // any other error is shown in the error box.
    void Run(void (TfrmMain::*handler)());

    void SetStatusPanel(int index, const QString& text);
    QString StatusPanelText(int index) const;
    // The glyph of a toolbar button, drawn by the program itself.
    static QPixmap ToolbarGlyph(const QString& name);

    // Seams for tests: a fixed port list instead of the machine's, and the document
    // opener of the help command (false: no program took the page).
    static std::optional<QStringList> PortListForTests;
    static std::function<bool(const QString& path)> OpenDocumentForTests;
    // Stands in for ending the message loop, which cannot be undone inside a test run.
    static std::function<void()> TerminateForTests;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Each area adds the members it owns in its own block below.

    // ---- start-up, main window and settings ----
    void BuildMenu();
    void BuildToolbar();
    void BuildStatusBar();
    // Widens the port box's list to its longest name, within the screen.
    void FitPortListWidth();
    void UpdateWindowList();
    void DetermineDataFolder();
    void FormClose();
    // Takes the screen's available area when maximising was asked for and the desktop did not.
    void HonourMaximised();
    // The height of the client area as the form knows it: below the menu bar, toolbar included.
    int FormClientHeight() const;
    bool m_formShown = false;
    QList<QAction*> m_windowListActions;
    // Asks every child window whether it may close; true when all of them allow it.
    bool ChildrenMayClose();
    // A close or File > Exit that came while a command ran, carried out once it is over.
    enum class PendingClose { None, Window, Exit };
    bool OperationRunning() const;
    void CloseWhenIdle(PendingClose how);
    void CarryOutPendingClose();
    PendingClose m_pendingClose = PendingClose::None;
    QTimer* m_pendingCloseTimer = nullptr;

    // ---- logger link ----
    void Comm1Error(TComErrorAction& action);
    void Comm2Error(TComErrorAction& action);

    // ---- live display ----
    void LoadDigitBitmaps();

    // ---- chart set-up and graph files ----
    // Writes a graph file whole or not at all; false with the reason in error.
    bool WriteGraphFile(PESGraph* graph, const QString& path, QString* error, int points = -1);
    void ReportTemplateProblem(bool& reported, const QString& text);
    bool m_templateReadReported = false;
    bool m_templateWriteReported = false;

    // ---- memory download ----
    int DownloadDataSets();
    void PrepareDownloadPort();
    int ReceiveMemoryImage();
    void ShowDownloadProgress(int max);
    void EndDownload();
    bool m_downloadRunning = false;

    // ---- collection and single data-set files ----
    // Reads a text file into a window of its own; a file that cannot be read or holds no
    // data is said, and leaves no window.
    void OpenTextFile(const QString& path, char separator);
    // A pipe, a socket or a device named in File > Open is said to be no data file: true then.
    bool RefuseNonDataFile(const QString& path);
    // Restores the "DataLogger" window, or creates it as wide as the MDI area.
    void ShowLoggerGraphWindow();
    TfrmGraph* CreateSingleFileWindow(const QString& path);
    void FinishSingleFileWindow(TfrmGraph* window);
    // Takes ImageBytes as the image whose sets the "DataLogger" window now lists, shows set 1
    // and writes the temporary copy; a copy that cannot be written is reported.
    void KeepShownImage();
    bool m_fileOperation = false;
    // What "Save all data sets" writes, while its window lives (released when the next
    // "DataLogger" window is made).
    std::vector<uint8_t> m_shownImage;
    QPointer<TfrmGraph> m_shownImageWindow;

    // ---- printing ----
    // The graph window a print command works on: the active one, else the one furthest
    // back among the MDI children; nullptr when no graph window is open.
    TfrmGraph* PrintTarget() const;

    // ---- set-up dialog ----
    bool m_setupRunning = false;  // from a "Logger Setup" click until the port is back

    // ---- port and baud-rate menus ----
    void ChangeBaudRate(QAction* entry, int rate, bool pause, void (TfrmMain::*again)());
    void ComEntryClick(int n);
    bool DeferWhileBusy(const uint8_t& flag, void (TfrmMain::*again)());
    void AttachLiveReceiver();
    bool m_deviceChangeDeferred = false;
    QAction* m_baudChecked = nullptr;  // the entry that holds the check mark
    QAction* m_comChecked = nullptr;

    // ---- compare window ----
};

// ---- globals shared by the areas of the main window ----
extern TfrmMain* frmMain;
extern TfrmAbout* frmAbout;   // the start-up splash while it exists
extern TfrmAbout* AboutBox;   // the box of the About command while it exists
extern TfrmLCD* LcdWindow;
extern TfrmGraph* LoggerGraph;
extern TfrmCompare* CompareWindow;
extern QString DataFolder;    // empty, or a folder ending with '/'
extern int32_t PortIndex;
extern int32_t AutoScale;
extern uint8_t DataUnsaved;
extern uint8_t PollBusy;
extern uint8_t ReceiveBusy;
extern uint8_t DataReceived;
extern int32_t SilentTicks;
extern uint8_t LoggerConnected;
extern int32_t LiveFrameLength;
extern QByteArray LiveFrameBuffer;
extern QPixmap* DigitBitmaps[16];
extern QList<QLabel*>* SegmentImages;
extern QList<QLabel*>* DigitImages;
extern uint32_t SegmentMask;
extern uint32_t PreviousSegmentMask;
extern std::array<uint8_t, 7> DisplayDigits;
extern std::array<uint8_t, 7> PreviousDigits;
extern uint16_t LiveUnit;
extern uint8_t LoggerRecording;

// ---- memory download: the image being parsed and the data-set store ----
extern std::vector<uint8_t> ImageBytes;  // filled by a caller, parsed, then emptied
extern int32_t ImageSize;                // bytes the directory may address
extern int32_t DataSetCount;             // sets by the directory count
extern DataSetStore DataSets;            // the parsed recordings; the names below are its vectors
extern std::vector<float>& SampleValues;
extern std::vector<double>& SampleTimes;
extern std::vector<TDateTime>& SetStartTimes;
extern std::vector<int>& SetIntervals;
extern std::vector<int>& SetPointCounts;
extern std::vector<uint8_t>& SetUnitFlags;
extern std::vector<int>& SetStartOffsets;
// The temporary copy of the last downloaded or opened image: temp/DataSetsTemp.tmp in
// DataFolder, or beside the program when DataFolder is empty.
QString TempImageFile();
QString TempImageFolder();
// Writes bytes as the temporary copy, making its folder when it is missing. Empty when it
// was written, else the message for the user: the copy, and why it could not be made.
QString WriteTempImageCopy(const QByteArray& bytes);
// Empties the image and the store and sets ImageSize and DataSetCount back to 0.
void ClearDownloadGlobals();
// Empties a byte buffer and gives its memory back (clear() keeps the capacity: up to a
// whole logger memory would stay in use).
void ReleaseBytes(std::vector<uint8_t>& bytes);
// The same for ImageBytes.
void ReleaseImageBytes();
// The "DataLogger" window as a plain widget, or null while it does not exist.
QWidget* LoggerGraphWidget();

// Puts the globals above back to their initial values (the program's start; tests use it
// between cases). FinalizeMainGlobals frees what the globals own.
void InitializeMainGlobals();
void FinalizeMainGlobals();
