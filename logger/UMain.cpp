// Main window: the MDI frame with its toolbar, menu and status bar, the start-up of the
// program, the settings file and the small commands (help, about, cascade, tile, exit).
#include "UMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <stdexcept>

#include "Artwork.h"
#include "UAbout.h"
#include "UGraph.h"
#include "ULCD.h"
#include "USetup.h"
#include "core/Conversions.h"
#include "core/SafeSave.h"
#include "core/SettingsFile.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Shell.h"
#include "platform/Tick.h"

// ---- globals ----
TfrmMain* frmMain = nullptr;
TfrmAbout* frmAbout = nullptr;
TfrmAbout* AboutBox = nullptr;
TfrmLCD* LcdWindow = nullptr;
TfrmGraph* LoggerGraph = nullptr;
TfrmCompare* CompareWindow = nullptr;
QString DataFolder;
int32_t PortIndex = 0;
int32_t AutoScale = 1;
uint8_t DataUnsaved = 0;
uint8_t PollBusy = 0;
uint8_t ReceiveBusy = 0;
uint8_t DataReceived = 0;
int32_t SilentTicks = 0;
uint8_t LoggerConnected = 0;
int32_t LiveFrameLength = 10;
QByteArray LiveFrameBuffer;
QPixmap* DigitBitmaps[16] = {};
QList<QLabel*>* SegmentImages = nullptr;
QList<QLabel*>* DigitImages = nullptr;
uint32_t SegmentMask = 0;
uint32_t PreviousSegmentMask = 0;
std::array<uint8_t, 7> DisplayDigits = {};
std::array<uint8_t, 7> PreviousDigits = {};
uint16_t LiveUnit = 0;
uint8_t LoggerRecording = 0;

std::optional<QStringList> TfrmMain::PortListForTests;
std::function<bool(const QString&)> TfrmMain::OpenDocumentForTests;
std::function<void()> TfrmMain::TerminateForTests;

void FinalizeMainGlobals()
{
    for (auto*& bm : DigitBitmaps) {
        delete bm;
        bm = nullptr;
    }
    delete SegmentImages;
    SegmentImages = nullptr;
    delete DigitImages;
    DigitImages = nullptr;
    LiveFrameBuffer.clear();
    DataFolder.clear();
    ClearDownloadGlobals();
}

void InitializeMainGlobals()
{
    FinalizeMainGlobals();
    PortIndex = 0;
    AutoScale = 1;
    DataUnsaved = 0;
    PollBusy = 0;
    ReceiveBusy = 0;
    DataReceived = 0;
    SilentTicks = 0;
    LoggerConnected = 0;
    LiveFrameLength = 10;
    SegmentMask = 0;
    PreviousSegmentMask = 0;
    DisplayDigits.fill(0);
    PreviousDigits.fill(0);
    LiveUnit = 0;
    LoggerRecording = 0;
}

namespace {

QString SettingsFolder() { return platform::ProgramFolder() + QStringLiteral("ini/"); }
QString SettingsPath() { return SettingsFolder() + QStringLiteral("MX718.ini"); }

}  // namespace

TfrmMain::TfrmMain(QWidget* owner) : QMainWindow(owner)
{
    // A file-size limit must make a write fail like a full disk, which every save reports
    // and survives, rather than end the program with the unsaved work.
    std::signal(SIGXFSZ, SIG_IGN);
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Korvane MX718"));
    setWindowIcon(artwork::ApplicationIcon());
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    resize(884, 661);

    // The MDI client shows no frame of its own, so the child windows reach the edges.
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setFrameShape(QFrame::NoFrame);
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(MdiArea);

    MainTimer = new QTimer(this);
    MainTimer->setObjectName(QStringLiteral("MainTimer"));
    MainTimer->setInterval(500);
    // The link is declared lost after a count of ticks; a coarse timer's 5 % slack would
    // move that moment by a quarter of a tick.
    MainTimer->setTimerType(Qt::PreciseTimer);
    connect(MainTimer, &QTimer::timeout, this, [this] { Run(&TfrmMain::MainTimerTimer); });

    m_pendingCloseTimer = new QTimer(this);
    m_pendingCloseTimer->setInterval(50);
    m_pendingCloseTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pendingCloseTimer, &QTimer::timeout, this, [this] { CarryOutPendingClose(); });

    Comm1 = new TComPort(this);
    Comm1->setObjectName(QStringLiteral("Comm1"));
    Comm1->SetBaudRate(19200);
    Comm1->SetDeviceName(QStringLiteral("COM1"));
    Comm1->SetOnError([this](const EComError&, TComErrorAction& action) { Comm1Error(action); });
    Comm2 = new TComPort(this);
    Comm2->setObjectName(QStringLiteral("Comm2"));
    Comm2->SetBaudRate(19200);
    Comm2->SetDeviceName(QStringLiteral("COM1"));
    Comm2->SetOnError([this](const EComError&, TComErrorAction& action) { Comm2Error(action); });

    BuildMenu();
    BuildToolbar();
    BuildStatusBar();

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    MainTimer->stop();
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::BuildMenu()
{
    QMenuBar* bar = menuBar();
    auto item = [this](QMenu* menu, const QString& name, const QString& text, void (TfrmMain::*handler)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { Run(handler); });
        return a;
    };
    auto separator = [](QMenu* menu, const QString& name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(name);
        return a;
    };

    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Open1 = item(File1, QStringLiteral("Open1"), QStringLiteral("&Open"), &TfrmMain::btnOpenClick);
    Save1 = item(File1, QStringLiteral("Save1"), QStringLiteral("&Save"), &TfrmMain::Save1Click);
    N1 = separator(File1, QStringLiteral("N1"));
    Print1 = item(File1, QStringLiteral("Print1"), QStringLiteral("&Print"), &TfrmMain::btnPrintClick);
    PrinterSetup1 = item(File1, QStringLiteral("PrinterSetup1"), QStringLiteral("&Printer Setup"), &TfrmMain::PrinterSetup1Click);
    N2 = separator(File1, QStringLiteral("N2"));
    Exit1 = item(File1, QStringLiteral("Exit1"), QStringLiteral("E&xit"), &TfrmMain::Exit1Click);

    // Top-level items that run a command of their own.
    DataLogger1 = bar->addAction(QStringLiteral("&DataLogger"));
    DataLogger1->setObjectName(QStringLiteral("DataLogger1"));
    connect(DataLogger1, &QAction::triggered, this, [this] { Run(&TfrmMain::btnDataLoggerClick); });
    Option1 = bar->addAction(QStringLiteral("&Setup"));
    Option1->setObjectName(QStringLiteral("Option1"));
    connect(Option1, &QAction::triggered, this, [this] { Run(&TfrmMain::btnSetupClick); });

    COMPort1 = bar->addMenu(QStringLiteral("&COM Port"));
    COMPort1->setObjectName(QStringLiteral("COMPort1"));
    ComGroup = new QActionGroup(this);
    ComGroup->setExclusive(true);
    for (int k = 0; k < 8; ++k) {
        QAction* a = COMPort1->addAction(QStringLiteral("Com%1").arg(k + 1));
        a->setObjectName(QStringLiteral("Com%1").arg(k + 1) + QStringLiteral("1"));
        a->setCheckable(true);
        a->setEnabled(false);
        ComGroup->addAction(a);
        ComItems[k] = a;
    }
    static constexpr void (TfrmMain::*comHandlers[8])() = {&TfrmMain::Com11Click, &TfrmMain::Com21Click,
        &TfrmMain::Com31Click, &TfrmMain::Com41Click, &TfrmMain::Com51Click, &TfrmMain::Com61Click,
        &TfrmMain::Com71Click, &TfrmMain::Com81Click};
    for (int k = 0; k < 8; ++k)
        connect(ComItems[k], &QAction::triggered, this, [this, k] { Run(comHandlers[k]); });
    COMPort1->menuAction()->setVisible(false);
    COMPort1->menuAction()->setEnabled(false);

    Baudrate1 = bar->addMenu(QStringLiteral("&Baudrate"));
    Baudrate1->setObjectName(QStringLiteral("Baudrate1"));
    BaudGroup = new QActionGroup(this);
    BaudGroup->setExclusive(true);
    auto baud = [&](const QString& name, const QString& text) {
        QAction* a = Baudrate1->addAction(text);
        a->setObjectName(name);
        a->setCheckable(true);
        BaudGroup->addAction(a);
        return a;
    };
    N96001 = baud(QStringLiteral("N96001"), QStringLiteral("9600"));
    N192001 = baud(QStringLiteral("N192001"), QStringLiteral("19200"));
    N384001 = baud(QStringLiteral("N384001"), QStringLiteral("38400"));
    N576001 = baud(QStringLiteral("N576001"), QStringLiteral("57600"));
    N192001->setChecked(true);
    connect(N96001, &QAction::triggered, this, [this] { Run(&TfrmMain::N96001Click); });
    connect(N192001, &QAction::triggered, this, [this] { Run(&TfrmMain::N192001Click); });
    connect(N384001, &QAction::triggered, this, [this] { Run(&TfrmMain::N384001Click); });
    connect(N576001, &QAction::triggered, this, [this] { Run(&TfrmMain::N576001Click); });
    Baudrate1->menuAction()->setVisible(false);

    View1 = bar->addMenu(QStringLiteral("&View"));
    View1->setObjectName(QStringLiteral("View1"));
    RealTimeGraph1 = item(View1, QStringLiteral("RealTimeGraph1"), QStringLiteral("Real Time &Graph"), nullptr);
    RealTimeGraph1->setVisible(false);
    // Shown, but it has no command: the LCD window is made once at start-up.
    LCD1 = item(View1, QStringLiteral("LCD1"), QStringLiteral("&LCD"), nullptr);

    Window1 = bar->addMenu(QStringLiteral("&Window"));
    Window1->setObjectName(QStringLiteral("Window1"));
    Cascade1 = item(Window1, QStringLiteral("Cascade1"), QStringLiteral("&Cascade"), &TfrmMain::Cascade1Click);
    Tile1 = item(Window1, QStringLiteral("Tile1"), QStringLiteral("&Tile"), &TfrmMain::Tile1Click);
    connect(Window1, &QMenu::aboutToShow, this, &TfrmMain::UpdateWindowList);

    Help1 = bar->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Contents1 = item(Help1, QStringLiteral("Contents1"), QStringLiteral("&Contents"), &TfrmMain::Contents1Click);
    N4 = separator(Help1, QStringLiteral("N4"));
    AboutMX7161 = item(Help1, QStringLiteral("AboutMX7161"), QStringLiteral("&About MX718"), &TfrmMain::AboutMX7161Click);

    DataCompare1 = bar->addAction(QStringLiteral("Data Compare"));
    DataCompare1->setObjectName(QStringLiteral("DataCompare1"));
    DataCompare1->setVisible(false);
    connect(DataCompare1, &QAction::triggered, this, [this] { Run(&TfrmMain::DataCompare1Click); });
}

// The open child windows at the end of the Window menu, as an MDI frame lists them.
void TfrmMain::UpdateWindowList()
{
    for (QAction* a : m_windowListActions) {
        Window1->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> subs = MdiArea->subWindowList();
    if (subs.isEmpty())
        return;
    m_windowListActions.append(Window1->addSeparator());
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        QAction* a = Window1->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == MdiArea->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { MdiArea->setActiveSubWindow(sub); });
        m_windowListActions.append(a);
    }
}

void TfrmMain::BuildToolbar()
{
    auto* bar = new QToolBar(QStringLiteral("Panel1"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; }"));
    Panel1 = new QWidget(bar);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(37);
    Panel1->setMinimumWidth(540);

    auto button = [this](const QString& name, int left, int width, const QString& caption, const QString& hint,
                         const QString& glyph, void (TfrmMain::*handler)()) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(name);
        b->setGeometry(left, 3, width, 31);
        b->setAutoRaise(true);
        b->setIcon(QIcon(artwork::ToolbarGlyph(glyph)));
        b->setIconSize(QSize(22, 22));
        b->setToolTip(hint);
        if (!caption.isEmpty()) {
            b->setText(caption);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        connect(b, &QToolButton::clicked, this, [this, handler] { Run(handler); });
        return b;
    };
    btnOpen = button(QStringLiteral("btnOpen"), 6, 35, {}, QStringLiteral("Open File"), QStringLiteral("open"), &TfrmMain::btnOpenClick);
    btnSave = button(QStringLiteral("btnSave"), 41, 34, {}, QStringLiteral("Save To File"), QStringLiteral("save"), &TfrmMain::Save1Click);
    btnPrint = button(QStringLiteral("btnPrint"), 75, 35, {}, QStringLiteral("Print"), QStringLiteral("print"), &TfrmMain::btnPrintClick);
    btnDataLogger = button(QStringLiteral("btnDataLogger"), 110, 98, QStringLiteral("Download"), QStringLiteral("Load Data"),
                           QStringLiteral("download"), &TfrmMain::btnDataLoggerClick);
    btnSetup = button(QStringLiteral("btnSetup"), 212, 113, QStringLiteral("Logger Setup"), QStringLiteral("Setup Meter"),
                      QStringLiteral("setup"), &TfrmMain::btnSetupClick);
    btnHelp = button(QStringLiteral("btnHelp"), 332, 35, {}, QStringLiteral("Help"), QStringLiteral("help"), &TfrmMain::Contents1Click);

    // A caption that is wider in this font than in the design's widens its button, and the
    // controls after it move along, keeping the designed gaps.
    int shift = 0;
    for (QToolButton* b : {btnOpen, btnSave, btnPrint, btnDataLogger, btnSetup, btnHelp}) {
        b->move(b->x() + shift, b->y());
        int want = b->width();
        if (!b->text().isEmpty())
            want = std::max({want, b->sizeHint().width(),
                             b->fontMetrics().horizontalAdvance(b->text()) + b->iconSize().width() + 12});
        shift += want - b->width();
        b->resize(want, b->height());
    }

    ComboBoxDeviceName = new QComboBox(Panel1);
    ComboBoxDeviceName->setObjectName(QStringLiteral("ComboBoxDeviceName"));
    ComboBoxDeviceName->setEditable(true);
    ComboBoxDeviceName->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxDeviceName->setGeometry(404 + shift, 5, 129, 26);
    Panel1->setMinimumWidth(std::max(540, ComboBoxDeviceName->geometry().right() + 8));
    ComboBoxDeviceName->setEditText(QStringLiteral("ComPort"));
    // Only the user's choices and typing count as a change, not the program's own selections.
    connect(ComboBoxDeviceName, &QComboBox::activated, this, [this] { Run(&TfrmMain::ComboBoxDeviceNameChange); });
    connect(ComboBoxDeviceName->lineEdit(), &QLineEdit::textEdited, this,
            [this] { Run(&TfrmMain::ComboBoxDeviceNameChange); });
    // Port names are longer here than the design's "COM1" (/dev/ttyUSB0, links in the folder of
    // virtual ports). The box keeps its designed width whichever port is chosen; its list grows to
    // show whole names, up to the screen's width, and loses the middle of a name longer still.
    ComboBoxDeviceName->view()->setTextElideMode(Qt::ElideMiddle);
    QAbstractItemModel* ports = ComboBoxDeviceName->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(ports, signal, this, [this] { FitPortListWidth(); });
    connect(ports, &QAbstractItemModel::modelReset, this, [this] { FitPortListWidth(); });
    connect(ports, &QAbstractItemModel::dataChanged, this, [this] { FitPortListWidth(); });

    bar->addWidget(Panel1);
    addToolBar(Qt::TopToolBarArea, bar);
}

void TfrmMain::FitPortListWidth()
{
    QAbstractItemView* list = ComboBoxDeviceName->view();
    const QFontMetrics fm(list->font());
    int longest = 0;
    for (int i = 0; i < ComboBoxDeviceName->count(); ++i)
        longest = std::max(longest, fm.horizontalAdvance(ComboBoxDeviceName->itemText(i)));
    // Room for the item's margins, the list's frame and a scroll bar.
    const int chrome = 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 2 * list->frameWidth() +
                       list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) + 16;
    const QScreen* s = ComboBoxDeviceName->screen();
    const int screenWidth = s ? s->availableGeometry().width() : 1024;
    // The list's frame comes on top; a little room stays at the screen's edges.
    list->setMinimumWidth(std::min(longest + chrome, screenWidth - 16));
}

void TfrmMain::BuildStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int k = 0; k < 2; ++k) {
        StatusPanels[k] = new QLabel(StatusBar1);
        StatusPanels[k]->setObjectName(QStringLiteral("StatusPanel%1").arg(k));
        StatusPanels[k]->setMinimumWidth(50);
        StatusPanels[k]->setFrameShape(QFrame::StyledPanel);
        StatusPanels[k]->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(StatusPanels[k], k == 1 ? 1 : 0);
    }
}

void TfrmMain::SetStatusPanel(int index, const QString& text)
{
    if (index >= 0 && index < 2)
        StatusPanels[index]->setText(text);
}

QString TfrmMain::StatusPanelText(int index) const
{
    return index >= 0 && index < 2 ? StatusPanels[index]->text() : QString();
}

QPixmap TfrmMain::ToolbarGlyph(const QString& name)
{
    return artwork::ToolbarGlyph(name);
}

// Runs a command from a menu item or a button. A serial-port error ends the command
// silently; any other error is shown in the error box, and the program goes on.
void TfrmMain::Run(void (TfrmMain::*handler)())
{
    platform::CallGuarded([this, handler] { (this->*handler)(); });
}

void TfrmMain::FormCreate()
{
    const bool settingsExist = QFileInfo::exists(SettingsPath());

    const QStringList ports = PortListForTests ? *PortListForTests : TComPort::ListSerialPorts();
    ComboBoxDeviceName->addItems(ports);
    ComboBoxDeviceName->setCurrentIndex(ports.isEmpty() ? -1 : 0);
    if (ports.isEmpty())
        ComboBoxDeviceName->setEditText(QStringLiteral("ComPort"));
    Comm1->SetDeviceName(ComboBoxDeviceName->currentText());

    LoadDigitBitmaps();
    DisplayDigits.fill(11);
    PreviousDigits.fill(11);

    if (settingsExist) {
        const settings::Values v = settings::ReadSettingsFile(SettingsPath(), {PortIndex, AutoScale});
        PortIndex = v.PortIndex;
        AutoScale = v.AutoScale;
    }
}

void TfrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_formShown)
        return;
    m_formShown = true;
    // A window manager maximises within moments; without one the window would stay at its
    // designed size with the graph window running past its edge.
    QTimer::singleShot(400, this, [this] { HonourMaximised(); });
    // Run the start-up once the window is on the screen, so that it paints during the search.
    QTimer::singleShot(0, this, [this] { Run(&TfrmMain::FormShow); });
}

void TfrmMain::HonourMaximised()
{
    if (!isMaximized() || !screen())
        return;
    const QRect avail = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    // A frame at least as large as the available area (less a border's slack) was maximised.
    if (frame.width() >= avail.width() - 16 && frame.height() >= avail.height() - 16)
        return;
    setGeometry(avail);
}

int TfrmMain::FormClientHeight() const
{
    const QWidget* menu = menuWidget();
    return height() - (menu && menu->isVisible() ? menu->height() : 0);
}

void TfrmMain::FormShow()
{
    DetermineDataFolder();

    CreateLcdWindow();

    if (frmAbout) {
        frmAbout->Label4->setVisible(true);
        frmAbout->Label4->setText(QStringLiteral("Initializing COM Port ..."));
        frmAbout->raise();  // stays in front of the main window while the search runs
        frmAbout->repaint();
    }

    SearchLoggerPort();
    StartLiveLink();

    MainTimer->start();
    HonourMaximised();

    if (frmAbout) {
        frmAbout->Label4->clear();
        frmAbout->Label4->setVisible(false);
        frmAbout->close();
    }

    CreateLoggerGraphWindow();
}

void TfrmMain::DetermineDataFolder()
{
    DataFolder = settings::DetermineDataFolder(platform::DocumentsFolder());
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    e->ignore();
    if (OperationRunning()) {
        CloseWhenIdle(PendingClose::Window);
        return;
    }
    m_pendingClose = PendingClose::None;
    if (!ChildrenMayClose())
        return;
    try {
        FormClose();
    } catch (const std::exception& ex) {
        // The settings could not be written; say so, but let the program end all the same.
        platform::ShowException(ex);
    }
    e->accept();
    if (LcdWindow)
        LcdWindow->close();
}

bool TfrmMain::OperationRunning() const
{
    return m_setupRunning || DownloadRunning() || FileOperationRunning();
}

// A close that comes while a command owns the port or a window (it runs inside one of its
// waits) is neither dropped nor carried out under it: it is carried out, with its usual
// questions, as soon as the command is over. The set-up dialog is asked to close first.
void TfrmMain::CloseWhenIdle(PendingClose how)
{
    m_pendingClose = how;
    m_pendingCloseTimer->start();
    if (m_setupRunning && frmSetup)
        frmSetup->reject();  // put off by the dialog itself while it opens or runs a command
}

void TfrmMain::CarryOutPendingClose()
{
    // Not from inside a command, nor under a message box the command left open.
    if (m_pendingClose != PendingClose::None && (OperationRunning() || QApplication::activeModalWidget()))
        return;
    m_pendingCloseTimer->stop();
    const PendingClose how = m_pendingClose;
    m_pendingClose = PendingClose::None;
    if (how == PendingClose::Exit)
        Exit1Click();
    else if (how == PendingClose::Window)
        close();
}

// Every child is asked before any closes, so a Cancel (to keep a download that was not
// saved) leaves all of them as they were. The children are not closed one by one after
// that: they go with the main window, and a graph window's own close steps, which drop
// the download, never run for a shutdown that a later window stopped.
bool TfrmMain::ChildrenMayClose()
{
    // A command that owns the port or a window is still running inside one of its pauses;
    // the program ends only after it.
    if (OperationRunning())
        return false;
    const QList<QMdiSubWindow*> subs = MdiArea->subWindowList(QMdiArea::CreationOrder);
    QList<QPointer<QWidget>> children;
    for (QMdiSubWindow* sub : subs)
        // A window that only minimises when the user closes it (the compare window) has
        // nothing to keep and goes with this one.
        if (!sub->property("MinimizeOnClose").toBool())
            children.append(sub->widget());
    for (const QPointer<QWidget>& child : children) {
        if (!child)
            continue;  // gone while an earlier window asked its question
        bool canClose = true;
        if (auto* graph = qobject_cast<TfrmGraph*>(child.data())) {
            graph->FormCloseQuery(canClose);
        } else {
            // Any other window answers through its close event, which only asks here.
            QCloseEvent query;
            QCoreApplication::sendEvent(child, &query);
            canClose = query.isAccepted();
        }
        if (!canClose)
            return false;
    }
    return !LcdWindow || LcdWindow->FormCloseQuery();
}

void TfrmMain::FormClose()
{
    try {
        if (Comm1->Active())
            Comm1->SetActive(false);
    } catch (const EAbort&) {
    }
    try {
        if (Comm2->Active())
            Comm2->SetActive(false);
    } catch (const EAbort&) {
    }

    const QString folder = SettingsFolder();
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        throw std::runtime_error(QStringLiteral("Cannot create %1 directory.").arg(folder).toStdString());
    QString error;
    if (!settings::WriteSettingsFile(SettingsPath(), {PortIndex, AutoScale}, &error))
        platform::ShowMessage(safesave::FailureText(SettingsPath(), error));
}

void TfrmMain::WaitMilliseconds(uint32_t n)
{
    platform::WaitMilliseconds(n);
}

void TfrmMain::AboutMX7161Click()
{
    if (!AboutBox)
        AboutBox = new TfrmAbout(this);
    AboutBox->exec();
    if (AboutBox) {
        delete AboutBox;
        AboutBox = nullptr;
    }
}

void TfrmMain::Contents1Click()
{
    const QString path = platform::ProgramFolder() + QStringLiteral("MX718HELP.htm");
    const auto failed = [path](const QString& reason) {
        platform::ShowMessage(
            QStringLiteral("The help page %1 could not be shown: %2.").arg(conv::QuotedPath(path), reason));
    };
    if (!QFileInfo(path).isFile()) {
        failed(QStringLiteral("the file is missing"));
        return;
    }
    if (OpenDocumentForTests) {
        if (!OpenDocumentForTests(path))
            failed(QStringLiteral("no program to show it was found"));
        return;
    }
    platform::OpenDocument(path, failed);
}

void TfrmMain::Cascade1Click()
{
    MdiArea->cascadeSubWindows();
}

void TfrmMain::Tile1Click()
{
    // Horizontal tiling: every window spans the whole width of the client area, one below the
    // other. Qt's own tiler arranges a grid and, with the area's scroll bars off, grows the main
    // window until each tile has its child's minimum size; here the tiles share the visible area.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            windows << sub;
    const int n = int(windows.size());
    if (n == 0)
        return;
    // A window that cannot be that short keeps the height it needs and lies over the next one,
    // rather than having its controls squeezed over each other.
    const QRect area = MdiArea->viewport()->rect();
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        if (sub->isMaximized())
            sub->showNormal();
        const int height = std::max(area.height() * (i + 1) / n - area.height() * i / n, sub->minimumSizeHint().height());
        const int top = std::max(0, std::min(area.height() * i / n, area.height() - height));
        sub->setGeometry(QRect(0, top, area.width(), height));
    }
}

void TfrmMain::Exit1Click()
{
    // Ends the message loop without writing the settings. The children are asked first all
    // the same: ending at once would drop a download that was never saved, without a word.
    if (OperationRunning()) {
        CloseWhenIdle(PendingClose::Exit);
        return;
    }
    m_pendingClose = PendingClose::None;
    if (!ChildrenMayClose())
        return;
    if (TerminateForTests)
        TerminateForTests();
    else
        QCoreApplication::exit(0);
}
