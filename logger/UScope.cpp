#include "UScope.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

#include "platform/Dialogs.h"

TfrmScope* frmScope = nullptr;
std::function<int(TfrmScope&)> TfrmScope::AnswerForTests;

TfrmScope::TfrmScope(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Print Range"));
    resize(337, 134);
    QFont f = font();
    f.setFamily(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    lblBytesReceived = new QLabel(this);
    lblBytesReceived->setGeometry(114, 14, 88, 19);
    lblTotalBytes = new QLabel(this);
    lblTotalBytes->setGeometry(114, 43, 88, 19);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 10, 234, 62);
    radAll = new QRadioButton(QStringLiteral("&All"), GroupBox1);
    radAll->setGeometry(13, 8, 129, 25);
    radAll->setChecked(true);
    radNo = new QRadioButton(QStringLiteral("&Select"), GroupBox1);
    radNo->setGeometry(13, 32, 65, 25);
    Label1 = new QLabel(QStringLiteral("&from"), GroupBox1);
    Label1->move(78, 35);
    edtSelFrom = new QLineEdit(GroupBox1);
    edtSelFrom->setGeometry(105, 30, 49, 21);
    Label1->setBuddy(edtSelFrom);
    Label2 = new QLabel(QStringLiteral("&to"), GroupBox1);
    Label2->move(158, 36);
    edtSelTo = new QLineEdit(GroupBox1);
    edtSelTo->setGeometry(174, 30, 56, 21);
    Label2->setBuddy(edtSelTo);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setGeometry(256, 16, 73, 25);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    BitBtn2->setGeometry(256, 48, 73, 25);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ButtonPressed(platform::mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ButtonPressed(platform::mrCancel); });

    Progress1 = new QProgressBar(this);
    // Under the captions, with the margins they keep from the window's edges.
    Progress1->setGeometry(16, 77, 337 - 2 * 16, 17);
    Progress1->setRange(0, 100);
    Progress1->setValue(0);
    Progress1->setTextVisible(false);
    // Captions and numbers in two even rows, each column on one left edge.
    SText1 = new QLabel(QStringLiteral("bytes received"), this);
    SText1->setGeometry(16, 14, 73, 19);
    SText2 = new QLabel(QStringLiteral("total bytes"), this);
    SText2->setGeometry(16, 43, 52, 19);
    // This font runs wider than the one the window was laid out for: let the captions
    // take the room up to the numbers beside them.
    for (QLabel* caption : {SText1, SText2})
        caption->resize(std::min(std::max(caption->width(), caption->sizeHint().width()), 112 - caption->x()),
                        caption->height());

    // Each use makes visible what it needs.
    for (QWidget* w : std::initializer_list<QWidget*>{lblBytesReceived, lblTotalBytes, GroupBox1, BitBtn1, BitBtn2,
                                                      Progress1, SText1, SText2})
        w->setVisible(false);
}

TfrmScope::~TfrmScope() = default;

void TfrmScope::showEvent(QShowEvent* e)
{
    // The form serves two uses, each with its own controls: the window ends below the lowest
    // control it shows, with the margin the top keeps, instead of an empty strip.
    int bottom = 0;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && !w->isHidden())
            bottom = std::max(bottom, w->geometry().bottom() + 1);
    if (bottom > 0)
        resize(width(), bottom + 12);
    QDialog::showEvent(e);
}

void TfrmScope::ShowProgress()
{
    m_progress = true;
    show();
    raise();
    activateWindow();
    // Enter and Space then also act on Cancel, the only button a progress window shows.
    if (BitBtn2->isVisible())
        BitBtn2->setFocus(Qt::ActiveWindowFocusReason);
    else
        setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmScope::keyPressEvent(QKeyEvent* e)
{
    // The dialog's own Escape would close a window shown beside a running loop without its
    // result, and the loop would learn of it only as a window that went away. It is Cancel
    // there, or nothing where the window has no Cancel (the download cannot be stopped).
    if (m_progress && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (BitBtn2->isVisible() && BitBtn2->isEnabled())
            BitBtn2->click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmScope::ButtonPressed(int result) {
    m_modalResult = result;
    if (isModal() && result != 0) done(result);
}

int TfrmScope::ShowModal() {
    m_progress = false;
    m_modalResult = 0;
    if (AnswerForTests) return m_modalResult = AnswerForTests(*this);
    const int r = exec();
    m_modalResult = r == QDialog::Rejected ? int(platform::mrCancel) : r;
    return m_modalResult;
}
