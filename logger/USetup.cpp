// The "LOGGER Setup" dialog: its controls, the pictures, opening, the change markers and
// closing. The exchanges with the logger are in USetupLink.cpp.
#include "USetup.h"
#include "Artwork.h"
#include "GroupBoxFit.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include "core/DirectoryListing.h"
#include "core/SetupCommands.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"

TfrmSetup* frmSetup = nullptr;
// 1 only while Timer1Timer updates the PC time and sends its query; a command waits for 0, up to
// its time limit, before it takes the port.
uint8_t ClockQueryBusy = 0;
// Comm3RxChar adds at most 32 bytes per receive event and then hands the whole buffer to
// CutClockReplies, so a reply may arrive in pieces.
QByteArray ClockReplyBuffer;
// This flag and UnitChanged make FormCloseQuery ask before closing. The OK button of each group
// clears its own flag before the command is sent, and loading the defaults clears both.
uint8_t IntervalChanged = 0;
uint8_t UnitChanged = 0;

void InitializeSetupGlobals()
{
    ClockQueryBusy = 0;
    ClockReplyBuffer.clear();
    IntervalChanged = 0;
    UnitChanged = 0;
}

const QString TfrmSetup::ContinueText = QStringLiteral("Continue ?");
const QString TfrmSetup::DefaultSetupDoneText = QStringLiteral("Load default setup successfully.");
const QString TfrmSetup::DefaultSetupFailedText = QStringLiteral("Load default setup fail !!!!");
const QString TfrmSetup::UnsavedChangesText =
    QStringLiteral("Something changed and not saved . Do you really want to exit ? ");
const QString TfrmSetup::DirectoryUnreadText =
    QStringLiteral("The logger's list of data sets could not be read, so the data sets it holds are not shown.");
const QString TfrmSetup::EraseUnreadText =
    QStringLiteral("The logger's list of data sets could not be read: it may still hold data sets. "
                   "Erase them all the same ?");

namespace {

// One header row and 15 rows for data sets; the columns are set number, date, time and sample
// count.
constexpr int GridRows = 16;
constexpr int GridCols = 4;

// A picture that reports clicks, for the unit pictures.
class ClickablePicture : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    // Reacts to the press of any mouse button, without waiting for the release.
    void mousePressEvent(QMouseEvent* e) override
    {
        QLabel::mousePressEvent(e);
        if (onClick)
            onClick();
    }
};

QFont ArialFont(bool bold, bool italic)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Bold and italic are switched off explicitly because a child widget takes font attributes that
// were never set from its parent, here a group box with a bold font.
QFont PlainFont()
{
    QFont f = QApplication::font();
    f.setBold(false);
    f.setItalic(false);
    return f;
}

QGroupBox* OuterGroup(QWidget* parent, const QString& caption, const QRect& geometry)
{
    auto* g = new QGroupBox(caption, parent);
    g->setGeometry(geometry);
    g->setFont(ArialFont(true, true));
    g->setStyleSheet(QStringLiteral("QGroupBox::title { color: blue; }"));
    return g;
}

QGroupBox* ClockGroup(QWidget* parent, const QString& caption, const QRect& geometry)
{
    auto* g = new QGroupBox(caption, parent);
    g->setGeometry(geometry);
    g->setFont(ArialFont(true, false));
    g->setStyleSheet(QStringLiteral("QGroupBox::title { color: black; }"));
    return g;
}

QPushButton* CommandButton(QWidget* parent, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(geometry);
    b->setFont(ArialFont(true, false));
    b->setStyleSheet(QStringLiteral("color: blue;"));
    // No button of this dialog is a default button, so Enter in the interval box cannot start a
    // logger command.
    b->setAutoDefault(false);
    return b;
}

// Runs a handler as the message loop would: a silent abort ends it without a word.
void Guarded(const std::function<void()>& handler)
{
    // EAbort is caught first so that it can never reach the handler that shows a message. Nothing
    // derived from std::exception leaves here, since Qt does not support exceptions passing
    // through its signal delivery.
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        platform::ShowException(e);
    }
}

QPixmap UnitPicture(QSize size, QChar letter)
{
    QPixmap pm = artwork::Canvas(size.width(), size.height());
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    // the degree ring, then the letter
    p.drawEllipse(QRectF(1.5, 2.5, 5, 5));
    QFont f(QStringLiteral("Arial"));
    // The heights 19 and 22 give letters of 16 and 19 pixels. The ring ends at about x = 7, where
    // the letter's rectangle begins.
    f.setPixelSize(size.height() - 3);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(7, 0, size.width() - 7, size.height()), Qt::AlignLeft | Qt::AlignVCenter, QString(letter));
    return pm;
}

}  // namespace

QPixmap TfrmSetup::CelsiusPicture() { return UnitPicture(QSize(23, 19), QLatin1Char('C')); }
QPixmap TfrmSetup::FahrenheitPicture() { return UnitPicture(QSize(22, 22), QLatin1Char('F')); }

// Only builds the controls and clears the change flags; the port is not opened until FormShow runs
// at the first showing.
TfrmSetup::TfrmSetup(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSetup"));
    BuildControls();
    FormCreate();
}

TfrmSetup::~TfrmSetup()
{
    // The port closes with the dialog.
    Timer1->stop();
    // The receive handler goes first, so that closing the port cannot call into a form being
    // destroyed. Everything is caught because an exception leaving a destructor ends the program.
    try {
        Comm3->SetOnRxChar({});
        Comm3->SetActive(false);
    } catch (...) {
    }
    if (frmSetup == this)
        frmSetup = nullptr;
}

// Creates the controls as children, so Qt deletes them with the dialog; positions inside a group
// box are relative to that box. The signals are connected last, after the initial values are in
// place, so setting those cannot mark anything as changed.
void TfrmSetup::BuildControls()
{
    setWindowTitle(QStringLiteral("LOGGER Setup"));
    setFixedSize(574, 572);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowIcon(CelsiusPicture());

    GroupBox2 = OuterGroup(this, QStringLiteral("Clock Setup"), QRect(304, 8, 244, 177));
    GroupBox1 = ClockGroup(GroupBox2, QStringLiteral("LOGGER "), QRect(16, 21, 211, 45));
    lblLoggerTime = new QLabel(QStringLiteral("yyyy/mm/dd hh:mm:ss"), GroupBox1);
    lblLoggerTime->move(16, 20);
    lblLoggerTime->setFont(ArialFont(true, false));
    lblLoggerTime->setMinimumWidth(185);
    GroupBox3 = ClockGroup(GroupBox2, QStringLiteral("PC "), QRect(16, 78, 213, 44));
    lblPCTime = new QLabel(QStringLiteral("yyyy/mm/dd hh:mm:ss"), GroupBox3);
    lblPCTime->move(16, 15);
    lblPCTime->setFont(ArialFont(true, false));
    lblPCTime->setMinimumWidth(185);
    btnAdjustTime = CommandButton(GroupBox2, QStringLiteral("Adjust to PC time"), QRect(16, 139, 137, 25));

    GroupBox4 = OuterGroup(this, QStringLiteral("DATA"), QRect(0, 8, 289, 313));
    DataGrid1 = new QTableWidget(GridRows, GridCols, GroupBox4);
    DataGrid1->setGeometry(8, 24, 273, 249);
    DataGrid1->setFont(PlainFont());
    DataGrid1->horizontalHeader()->hide();
    DataGrid1->verticalHeader()->hide();
    DataGrid1->verticalHeader()->setMinimumSectionSize(14);
    // 16 rows of 14 pixels take 224 of the grid's 249, which is why it can do without a vertical
    // scroll bar.
    DataGrid1->verticalHeader()->setDefaultSectionSize(14);
    DataGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DataGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridCols; ++c) {
            // Every cell gets an item, which the grid then owns; SetCell relies on this and does
            // not test for null.
            auto* item = new QTableWidgetItem;
            if (r == 0 || c == 0)
                item->setBackground(palette().button());  // the fixed row and column
            DataGrid1->setItem(r, c, item);
        }
    // The cells are still empty, so this first fit rests on the sample texts; ShowDirectory fits
    // again with the real ones.
    FitGridColumns();
    btnErase = CommandButton(GroupBox4, QStringLiteral("Erase"), QRect(224, 280, 57, 25));
    Button1 = CommandButton(GroupBox4, QStringLiteral("ERASE"), QRect(720, 420, 75, 25));

    GroupBox5 = OuterGroup(this, QStringLiteral("Interval"), QRect(305, 205, 245, 49));
    cmbInterval = new QComboBox(GroupBox5);
    cmbInterval->setEditable(true);
    // Otherwise Enter would add the typed text to the list, and IntervalItemIndex would then
    // return a position that is not one of setup::IntervalItems().
    cmbInterval->setInsertPolicy(QComboBox::NoInsert);
    cmbInterval->setCompleter(nullptr);
    cmbInterval->setGeometry(16, 19, 89, cmbInterval->sizeHint().height());
    cmbInterval->setFont(PlainFont());
    cmbInterval->addItems(setup::IntervalItems());
    // Adding items to an empty box selects the first one. Going to -1 also empties the text, so
    // "00:00" has to be set afterwards; FormShow later selects the default interval.
    cmbInterval->setCurrentIndex(-1);
    cmbInterval->setEditText(QStringLiteral("00:00"));
    Label1 = new QLabel(QStringLiteral("(mm:ss)"), GroupBox5);
    Label1->move(111, 21);
    Label1->setFont(PlainFont());
    Button2 = CommandButton(GroupBox5, QStringLiteral("OK"), QRect(181, 16, 44, 25));

    GroupBox7 = OuterGroup(this, QStringLiteral("UNIT"), QRect(305, 275, 245, 46));
    RadioC = new QRadioButton(GroupBox7);
    RadioC->move(8, 24);
    // Radio buttons with the same parent exclude each other, so checking one of the two unchecks
    // the other.
    RadioC->setChecked(true);
    auto* celsius = new ClickablePicture(GroupBox7);
    celsius->setGeometry(23, 21, 23, 19);
    celsius->setPixmap(CelsiusPicture());
    celsius->setAttribute(Qt::WA_TranslucentBackground);
    Image1 = celsius;
    RadioF = new QRadioButton(GroupBox7);
    RadioF->move(69, 22);
    Image2 = new QLabel(GroupBox7);
    Image2->setGeometry(87, 19, 22, 22);
    Image2->setPixmap(FahrenheitPicture());
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    btnSetUnit = CommandButton(GroupBox7, QStringLiteral("OK"), QRect(181, 16, 44, 25));

    GroupBox6 = OuterGroup(this, QStringLiteral("Load default setup"), QRect(8, 344, 540, 169));
    Memo1 = new QPlainTextEdit(GroupBox6);
    Memo1->setGeometry(24, 24, 498, 89);
    Memo1->setFont(PlainFont());
    Memo1->setPlainText(QStringLiteral("To reset the internal memory data to default mode, press this \n"
                                       "button. This will cure the problem of memory corruption which \n"
                                       "cause by the power interruption during data recording process. All \n"
                                       "the internal data will be erased and set to the default condition.\n"
                                       "\n"));
    // An explanation, not an input: typing must not change it.
    Memo1->setReadOnly(true);
    Button3 = CommandButton(GroupBox6, QStringLiteral("OK"), QRect(447, 128, 75, 25));

    BitBtn2 = CommandButton(this, QStringLiteral("Exit "), QRect(441, 531, 107, 33));
    BitBtn2->setToolTip(QStringLiteral("Exit without saving "));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    // Each tick renews the PC time and sends a clock query. It is not started here: FormShow
    // starts it once the opening has finished with the port, and each command stops it for the
    // length of its exchange.
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    Timer1->setTimerType(Qt::PreciseTimer);  // a coarse timer ticks anywhere from 475 to 525 ms

    groupboxfit::FitForm(this);

    Comm3 = new TComPort(this);
    Comm3->SetBaudRate(19200);
    // Only a starting value: FormShow takes the device name from MainPort when one is set.
    Comm3->SetDeviceName(QStringLiteral("COM1"));
    // Comm3Error answers every error with caAbort; the exchanges catch EAbort and still hand the
    // port back.
    Comm3->SetOnError([this](const EComError&, TComErrorAction& action) { Comm3Error(action); });

    // Each handler that may use the port runs inside Guarded, which keeps a failing port from
    // throwing into the event loop.
    connect(btnAdjustTime, &QPushButton::clicked, this, [this] { Guarded([this] { btnAdjustTimeClick(); }); });
    connect(btnErase, &QPushButton::clicked, this, [this] { Guarded([this] { btnEraseClick(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    connect(btnSetUnit, &QPushButton::clicked, this, [this] { Guarded([this] { btnSetUnitClick(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmSetup::reject);
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    // Only the user's edits mark the interval as changed; setting the index does not.
    connect(cmbInterval, &QComboBox::activated, this, [this] { cmbIntervalChange(); });
    connect(cmbInterval->lineEdit(), &QLineEdit::textEdited, this, [this] { cmbIntervalChange(); });
    // Checking the Fahrenheit button, by hand or by the program, counts as its click.
    connect(RadioF, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioFClick();
    });
    celsius->onClick = [this] { RadioFClick(); };
}

int TfrmSetup::ShowModal() { return exec(); }

// Clears only the change flags. FormShow may set UnitChanged again, when it checks the Fahrenheit
// button for the unit the live display last saw.
void TfrmSetup::FormCreate()
{
    IntervalChanged = 0;
    UnitChanged = 0;
}

void TfrmSetup::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The dialog can be shown again, for instance after being minimised; taking over the port and
    // reading the directory must happen once only.
    if (!m_formShowDone) {
        m_formShowDone = true;
        m_opening = true;
        Guarded([this] { FormShow(); });
        m_opening = false;
        // The exchange scope inside FormShow also tries this as it ends, but m_opening is still
        // set then, so a close asked for during the opening is carried out from here.
        CloseIfAsked();
    }
}

void TfrmSetup::CloseIfAsked()
{
    // Called whenever an outermost exchange ends as well as after the opening; it acts only when a
    // close is waiting and neither of the two is still running.
    if (!m_closeWhenOpen || m_opening || ExchangeRunning())
        return;
    // Cleared before the close is queued, so one request leads to one close. The queued reject()
    // still asks about unsaved changes and may leave the dialog open.
    m_closeWhenOpen = false;
    // From the event loop: the handler that ends here is still on the stack.
    QTimer::singleShot(0, this, [this] { reject(); });
}

void TfrmSetup::FormCloseQuery(bool& CanClose)
{
    // With both flags at 0 the dialog closes without a question; otherwise only Yes lets it close.
    CanClose = true;
    if (IntervalChanged == 1 || UnitChanged == 1)
        CanClose = platform::MessageDlg(UnsavedChangesText, platform::TMsgDlgType::mtConfirmation,
                                        platform::mbYes | platform::mbNo) == platform::mrYes;
}

// The dialog is freed by whoever opened it, right after it closes.
void TfrmSetup::FormClose() {}

// Esc, "Exit " and the close box all come here (the close box through QDialog::closeEvent).
void TfrmSetup::reject()
{
    // The opening runs in the show event, before the modal loop exists: a dialog hidden
    // then would leave that loop running with no window to end it, and the main window
    // would never get its port back. A command's exchange lets events through too, and
    // has the port to give back. So a close waits until the opening or the exchange is over.
    if (m_opening || ExchangeRunning()) {
        // Only remembered here; CloseIfAsked calls reject() again later. Several requests in the
        // meantime merge into one.
        m_closeWhenOpen = true;
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        if (CloseDeclined)
            CloseDeclined();
        return;
    }
    FormClose();
    QDialog::reject();
}

void TfrmSetup::closeEvent(QCloseEvent* e) { QDialog::closeEvent(e); }

void TfrmSetup::cmbIntervalChange() { IntervalChanged = 1; }

void TfrmSetup::RadioFClick() { UnitChanged = 1; }

// Takes the column first, while QTableWidget::item takes the row first. A cell without an item
// reads as empty text.
QString TfrmSetup::Cell(int col, int row) const
{
    const QTableWidgetItem* item = DataGrid1->item(row, col);
    return item ? item->text() : QString();
}

// The position must lie inside the 16 by 4 grid: outside it there is no item, and the pointer is
// used unchecked.
void TfrmSetup::SetCell(int col, int row, const QString& text) { DataGrid1->item(row, col)->setText(text); }

// Rows that claim nothing: the sets the logger holds are not known.
void TfrmSetup::ClearListing()
{
    // Starts at 1 in both directions, so the header row and the set numbers stay.
    for (int r = 1; r < GridRows; ++r)
        for (int c = 1; c < GridCols; ++c)
            SetCell(c, r, QString());
}

// Unlike ClearListing this claims that the logger holds no sets, so it is called only after a
// directory was read, an erase was confirmed or the defaults were loaded.
void TfrmSetup::ResetListing()
{
    for (int r = 1; r < GridRows; ++r) {
        for (int c = 1; c < GridCols; ++c)
            SetCell(c, r, QString());
        SetCell(1, r, QStringLiteral("empty"));
    }
}

// Goes by the text because typing leaves the box's current index at the item chosen last. The
// match is exact: a typed "1:00" does not find an item written "01:00".
int TfrmSetup::IntervalItemIndex() const { return cmbInterval->findText(cmbInterval->currentText(), Qt::MatchExactly); }

// Expects ResetListing to have run just before, since it fills in only what the directory
// provides.
void TfrmSetup::ShowDirectory()
{
    const auto rows = setup::ListDirectory(DirectoryBlock);
    // Entry 0 goes to row 1 and entry 14 to row 15; a further entry would have no row, so the loop
    // stops there.
    for (int k = 0; k < int(rows.size()) && k + 1 < GridRows; ++k) {
        const int r = k + 1;
        SetCell(3, r, rows[k].samples);
        // An entry without a start time keeps the "empty" that ResetListing wrote in its date
        // column.
        if (rows[k].start) {
            SetCell(1, r, conv::DateToStr(*rows[k].start));
            SetCell(2, r, conv::TimeToStr(*rows[k].start));
        }
    }
    FitGridColumns();
}

// The date and time take the locale's formats, which can be longer than a fixed column
// ("28 Dec 2026"); the grid has no scroll bars, so a cut text could not be read at all.
void TfrmSetup::FitGridColumns()
{
    const QFontMetrics fm(DataGrid1->font());
    const int padding = 2 * fm.averageCharWidth();
    // A sample moment with two digits in day, month, hour, minute and second, so the columns have
    // a sensible width before any set is listed.
    const double widest = conv::EncodeDateTime(2000, 12, 28, 23, 58, 58);
    const QString samples[GridCols] = {QStringLiteral("15"), conv::DateToStr(widest), conv::TimeToStr(widest),
                                       QStringLiteral("-99999")};
    int need[GridCols];
    int total = 0;
    for (int c = 0; c < GridCols; ++c) {
        int w = fm.horizontalAdvance(samples[c]);
        // Row 0 is included, so a header wider than its data also counts.
        for (int r = 0; r < GridRows; ++r)
            w = std::max(w, fm.horizontalAdvance(Cell(c, r)));
        need[c] = w + padding;
        total += need[c];
    }
    // Room to spare goes to the date, the column whose width depends most on the locale.
    const int room = DataGrid1->width() - 2 * DataGrid1->frameWidth();
    // A grid 273 wide with a 1-pixel frame has room for 271; if the columns need 200, the date
    // column gets the other 71. When there is no room to spare, nothing is shrunk.
    if (total < room)
        need[1] += room - total;
    for (int c = 0; c < GridCols; ++c)
        DataGrid1->setColumnWidth(c, need[c]);
}
