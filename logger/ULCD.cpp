/*
 * Builds a fixed-size window of picture labels on one coloured panel and manages its closing. The
 * constructor places each symbol and digit through Picture, which hides the symbols and shows the
 * digit labels, still without an image. Closing runs from closeEvent through FormCloseQuery to
 * FormClose, which clears the shared LcdWindow pointer before Qt deletes the object.
 */
#include "ULCD.h"

#include <QCloseEvent>
#include <QLabel>

#include "Artwork.h"
#include "UMain.h"

TfrmLCD::TfrmLCD(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmLCD"));
    setWindowTitle(QStringLiteral("LCD"));
    setWindowIcon(artwork::LcdIcon());
    setFixedSize(276, 100);
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this window does not count towards Qt's quit when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 276, 100);
    // A plain child widget does not paint its palette's Window colour unless this is set.
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, artwork::LcdPanelColour());
    Panel1->setPalette(pal);

    // Tags 1..21 are the bit numbers + 1 of the segment mask; the main window finds the
    // pictures by them, so each tag appears exactly once.
    static const int cellTops[8] = {87, 78, 69, 60, 51, 42, 33, 24};
    // k = 0 gives tag 1 at top 87, the lowest cell; k = 7 gives tag 8 at top 24.
    for (int k = 0; k < 8; ++k)
        imgMCell[k] = Picture(QStringLiteral("imgMCell%1").arg(k), k + 1, 28, cellTops[k], QStringLiteral("MCell"), false);
    imgMEM = Picture(QStringLiteral("imgMEM"), 9, 28, 8, QStringLiteral("MEM"), false);
    imgT1Minus = Picture(QStringLiteral("imgT1Minus"), 10, 49, 62, QStringLiteral("Minus"), false);
    imgINTV = Picture(QStringLiteral("imgINTV"), 11, 121, 8, QStringLiteral("INTV"), false);
    imgRec = Picture(QStringLiteral("imgRec"), 12, 164, 8, QStringLiteral("REC"), false);
    imgMPoint4 = Picture(QStringLiteral("imgMPoint4"), 13, 188, 81, QStringLiteral("Point"), false);
    imgC = Picture(QStringLiteral("imgC"), 14, 239, 27, QStringLiteral("C"), false);
    imgF = Picture(QStringLiteral("imgF"), 15, 239, 43, QStringLiteral("F"), false);
    imgBATEmpty = Picture(QStringLiteral("imgBATEmpty"), 16, 202, 7, QStringLiteral("BATEmpty"), false);
    static const int batteryLefts[5] = {211, 220, 229, 238, 247};
    // Names run against the tags: k = 0 is imgBCell4 with tag 17 at left 211, k = 4 is imgBCell0
    // with tag 21 at left 247.
    for (int k = 0; k < 5; ++k)
        imgBCell[k] = Picture(QStringLiteral("imgBCell%1").arg(4 - k), 17 + k, batteryLefts[k], 11, QStringLiteral("BCell"), false);
    // Tag 0 lies outside 1..21, so this picture, imgRH and the digits stand for no mask bit.
    imgRS232 = Picture(QStringLiteral("imgRS232"), 0, 61, 8, QStringLiteral("RS232"), false);
    imgRH = Picture(QStringLiteral("imgRH"), 0, 240, 64, QStringLiteral("RH"), false);
    static const int digitLefts[4] = {74, 114, 155, 198};
    for (int k = 0; k < 4; ++k) {
        MainD[k] = Picture(QStringLiteral("MainD%1").arg(k + 2), 0, digitLefts[k], 32, QString(), true);
        // With an empty kind Picture sets no size, so the digit's size is fixed here.
        MainD[k]->setFixedSize(33, 62);
    }
}

TfrmLCD::~TfrmLCD()
{
    if (LcdWindow == this)
        LcdWindow = nullptr;
}

QLabel* TfrmLCD::Picture(const QString& name, int tag, int left, int top, const QString& kind, bool visible)
{
    auto* img = new QLabel(Panel1);
    img->setObjectName(name);
    img->setProperty("Tag", tag);
    img->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!kind.isEmpty()) {
        const QPixmap pm = artwork::LcdSymbol(kind);
        img->setPixmap(pm);
        // Uses the logical size, so a 40x20 pixmap with device pixel ratio 2 takes up 20x10.
        img->setGeometry(QRect(QPoint(left, top), pm.deviceIndependentSize().toSize()));
    } else {
        img->move(left, top);
    }
    img->setVisible(visible);
    return img;
}

// Also called by the main window's ChildrenMayClose, so it must only answer and change nothing.
bool TfrmLCD::FormCloseQuery()
{
    return true;
}

void TfrmLCD::FormClose()
{
    // A repeated close event does nothing more.
    if (m_closed)
        return;
    m_closed = true;
    // Deletion comes only after the close event, so the pointer is cleared first; the comparison
    // spares a pointer to another window.
    if (LcdWindow == this)
        LcdWindow = nullptr;
}

void TfrmLCD::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();  // WA_DeleteOnClose frees the window
}
