// Main window of MX718: the MDI frame, the live link to the logger, the download and
// the file commands. The implementation is split by area into the UMain*.cpp files.
#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/Conversions.h"

class TComPort;
class TfrmAbout;
class TfrmLCD;
class TfrmGraph;
class TfrmCompare;
class QTimer;
class QMdiArea;
class QLabel;
class QComboBox;
class QToolButton;
class QAction;
class QStatusBar;
class QMenu;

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

    // ---- live display (UMainLcd.cpp) ----
    void DecodeLiveFrame(const uint8_t* payload);
    void RefreshLcd();

    // ---- chart set-up and graph files (UMainChart.cpp) ----
    void CreateLoggerGraphWindow();

    // ---- memory download (UMainDownload.cpp) ----
    void btnDataLoggerClick();

    // ---- collection and single data-set files (UMainFiles.cpp) ----
    void btnOpenClick();
    void Save1Click();

    // ---- printing (UMainPrint.cpp) ----
    void btnPrintClick();
    void PrinterSetup1Click();

    // ---- set-up dialog (UMainSetup.cpp) ----
    void btnSetupClick();

    // ---- port and baud-rate menus (UMainPorts.cpp) ----
    void ComboBoxDeviceNameChange();

    // ---- compare window (UMainCompare.cpp) ----
    void DataCompare1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Each area adds the members it owns in its own block below.

    // ---- start-up, main window and settings ----

    // ---- logger link ----

    // ---- live display ----

    // ---- chart set-up and graph files ----

    // ---- memory download ----

    // ---- collection and single data-set files ----

    // ---- printing ----

    // ---- set-up dialog ----

    // ---- port and baud-rate menus ----

    // ---- compare window ----
};

extern TfrmMain* frmMain;
