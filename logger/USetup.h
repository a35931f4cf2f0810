// The "LOGGER Setup" dialog: the logger's clock beside the PC's, the recording interval,
// the temperature unit, erasing the memory, loading the default setup, and the list of the
// data sets the logger holds. While it is shown it owns the logger's port: it closes the main
// window's port and talks through its own, Comm3, on the same device.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPixmap;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class TComPort;
enum class TComErrorAction;

class TfrmSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetup(QWidget* owner = nullptr);
    ~TfrmSetup() override;

    // Runs the dialog modally (FormShow runs as it appears) and returns its result.
    int ShowModal();

    // ---- the form's controls ----
    QGroupBox* GroupBox2 = nullptr;  // "Clock Setup"
    QGroupBox* GroupBox1 = nullptr;  // "LOGGER "
    QLabel* lblLoggerTime = nullptr;
    QGroupBox* GroupBox3 = nullptr;  // "PC "
    QLabel* lblPCTime = nullptr;
    QPushButton* btnAdjustTime = nullptr;
    QGroupBox* GroupBox4 = nullptr;  // "DATA"
    QTableWidget* DataGrid1 = nullptr;
    QPushButton* btnErase = nullptr;
    QPushButton* Button1 = nullptr;  // "ERASE", placed out of sight and wired to nothing
    QGroupBox* GroupBox5 = nullptr;  // "Interval"
    QComboBox* cmbInterval = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button2 = nullptr;
    QGroupBox* GroupBox7 = nullptr;  // "UNIT"
    QRadioButton* RadioC = nullptr;
    QLabel* Image1 = nullptr;        // the degrees Celsius picture; a click counts as a unit change
    QRadioButton* RadioF = nullptr;
    QLabel* Image2 = nullptr;        // the degrees Fahrenheit picture
    QPushButton* btnSetUnit = nullptr;
    QGroupBox* GroupBox6 = nullptr;  // "Load default setup"
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* BitBtn2 = nullptr;  // "Exit ", the cancel button
    QTimer* Timer1 = nullptr;
    TComPort* Comm3 = nullptr;

    // The first bytes of the logger's memory as the directory fetch kept them.
    std::vector<uint8_t> DirectoryBlock;

    // The main window's port that the dialog takes over while shown, and the unit bits the
    // live display last saw (bit 0 set: degrees Celsius). Set by whoever opens the dialog.
    TComPort* MainPort = nullptr;
    uint16_t MainLiveUnit = 0;

    // Esc, "Exit " and the close box: closes after the change question allows it. While the
    // dialog opens or a command runs, the close is carried out once that is over.
    void reject() override;
    // Told when the change question kept the dialog open.
    std::function<void()> CloseDeclined;

    // ---- events ----
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void Timer1Timer();
    void Comm3RxChar();
    void Comm3Error(TComErrorAction& Action);
    void btnAdjustTimeClick();
    void btnSetUnitClick();
    void Button2Click();
    void btnEraseClick();
    void Button3Click();
    void cmbIntervalChange();
    void RadioFClick();
    void BitBtn1Click() {}

    // Fetches the first 320 bytes of the logger's memory into DirectoryBlock; returns the
    // count kept (0 to 320 in steps of 64).
    int DownloadDirectory();
    // Lists the directory held in DirectoryBlock in DataGrid1.
    void ShowDirectory();

    // The grid's cell in column col, row row (row 0 holds the headers).
    QString Cell(int col, int row) const;
    // The list position the interval box stands at: the item its text names, -1 for none.
    int IntervalItemIndex() const;
    // True while a command exchange or the opening owns the port (the commands are disabled).
    bool ExchangeRunning() const { return m_exchangeDepth > 0; }
    // True once the grid shows what the logger holds: a whole directory was read, or the
    // logger confirmed that its sets were erased.
    bool DirectoryKnown() const { return m_directoryKnown; }

    // The texts of the dialog's messages.
    static const QString ContinueText;
    static const QString DefaultSetupDoneText;
    static const QString DefaultSetupFailedText;
    static const QString UnsavedChangesText;
    static const QString DirectoryUnreadText;
    static const QString EraseUnreadText;

    // The pictures of the two units, drawn by the program.
    static QPixmap CelsiusPicture();
    static QPixmap FahrenheitPicture();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    class ExchangeScope;
    void BuildControls();
    void SetCell(int col, int row, const QString& text);
    void ResetListing();
    void ClearListing();
    void FitGridColumns();
    void ReadLoggerInterval();
    void ReadLoggerUnit();
    void ShowLoggerDefaults();

    // One command with the receive handler detached: frame() is built right before it goes
    // out; evaluate() gets the reply when at least 3 bytes came within limitMs.
    void SetupExchange(uint32_t limitMs, const std::function<QByteArray()>& frame, uint32_t pauseAfterSendMs,
                       const std::function<void(const QByteArray&)>& evaluate);
    void WaitWhileClockQueryBusy(uint32_t limitMs);
    void TakePortForExchange();
    void GiveBackPort(bool clearOutput);
    // Polls without processing events until count bytes wait or limitMs passed; returns the count.
    int WaitForBytes(int count, uint32_t limitMs);
    QByteArray ReadReply(int pending);
    void SetPortOpen(TComPort* port, bool open);
    void SetCommandsEnabled(bool enabled);
    // Carries out a close that came while the opening or an exchange ran, once both are over.
    void CloseIfAsked();

    int m_exchangeDepth = 0;
    bool m_directoryKnown = false;
    bool m_formShowDone = false;
    bool m_opening = false;         // FormShow is running
    bool m_closeWhenOpen = false;   // a close came while it or an exchange ran
};

// ---- globals of the unit (they live for the whole run) ----
extern TfrmSetup* frmSetup;
extern uint8_t ClockQueryBusy;
extern QByteArray ClockReplyBuffer;
extern uint8_t IntervalChanged;
extern uint8_t UnitChanged;

// Puts the globals back to their initial values (the program's start; tests use it between cases).
void InitializeSetupGlobals();
