#include "UAbout.h"
#include "VersionInfo.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "Artwork.h"
#include "UMain.h"
#include "platform/Dialogs.h"

namespace {

// A one-line label that elides in the middle instead of cutting the end off; text() keeps
// the whole text.
class StatusLine : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
    }
};

}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Korvane for Temperature DataLogger"));
    setWindowIcon(artwork::AboutIcon());
    setFixedSize(351, 117);
    setAttribute(Qt::WA_QuitOnClose, false);

    QFont base = font();
    base.setPixelSize(14);
    setFont(base);

    Label3 = new QLabel(QStringLiteral("Korvane MX718"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(23);
    title.setBold(true);
    title.setItalic(true);
    Label3->setFont(title);
    Label3->setStyleSheet(QStringLiteral("color: blue"));
    Label3->move(59, 20);
    Label3->adjustSize();
    // The substitute of the designed font is taller: the name keeps its descenders.
    Label3->resize(qMax(170, Label3->width()), qMax(26, Label3->fontMetrics().height()));

    Label4 = new StatusLine(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    // Port names differ in length from machine to machine (/dev/ttyUSB0, links in the folder of
    // virtual ports): the line may reach the box's right edge, and a longer name loses its middle.
    Label4->setGeometry(38, 55, 351 - 38 - 8, std::max(16, Label4->fontMetrics().height()));

    QFont bold = base;
    bold.setPixelSize(17);
    bold.setBold(true);
    Label1 = new QLabel(QStringLiteral("Version:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    Label1->move(10, 90);
    // The version stands at x 89; a wider font than the design's must not run into it.
    while (Label1->sizeHint().width() > 89 - 10 - 4 && bold.pixelSize() > 10) {
        bold.setPixelSize(bold.pixelSize() - 1);
        Label1->setFont(bold);
    }
    Label1->adjustSize();

    Label2 = new QLabel(QString::fromLatin1(StoredVersionText), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(bold);
    Label2->move(89, 90);
    Label2->adjustSize();

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(246, 79, 92, 31);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    // ---- version label: the version component attaches here ----
    VersionInfo1 = new TVersionInfo(this);
    VersionInfo1->SetFileVersionLabel(Label2);
    VersionInfo1->Loaded();
    Label2->adjustSize();

    // The title is longer than the box is wide in the desktop's title font.
    platform::WidenForTitle(this);
}

TfrmAbout::~TfrmAbout()
{
    if (frmAbout == this)
        frmAbout = nullptr;
    if (AboutBox == this)
        AboutBox = nullptr;
}

void TfrmAbout::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (frmAbout == this)
        frmAbout = nullptr;
    if (AboutBox == this)
        AboutBox = nullptr;
    deleteLater();
}

void TfrmAbout::done(int result)
{
    QDialog::done(result);
    FormClose();
}

void TfrmAbout::showEvent(QShowEvent* e)
{
    if (!m_placed) {
        m_placed = true;
        const QScreen* s = screen();
        if (s)
            move(s->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(e);
}

void TfrmAbout::closeEvent(QCloseEvent* e)
{
    QDialog::closeEvent(e);
    if (e->isAccepted())
        FormClose();
}
