/*
 * Asks for one line of text in a small fixed-size dialog: the buttons end the modal loop through
 * done(), ShowModal reduces the result to mrOk or mrCancel, and the text stays in Edit1 for the
 * caller.
 */
#include "UAnnoEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "DialogArtwork.h"

TfrmAnnoEdit* frmAnnoEdit = nullptr;
std::function<int(TfrmAnnoEdit&)> TfrmAnnoEdit::AnswerForTests;

TfrmAnnoEdit::TfrmAnnoEdit(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAnnoEdit"));
    setWindowTitle(QString());
    setWindowIcon(artwork::AnnoEditIcon());
    // The window is 322 x 107 with its frame.
    setFixedSize(314, 80);
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 8, 297, 21);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(104, 40, 75, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });

    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(200, 40, 75, 25);
    // Without auto-default, Enter goes to OK even while Cancel has the focus.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
}

TfrmAnnoEdit::~TfrmAnnoEdit()
{
    // Another instance may be in the global by now, so only its own pointer is cleared.
    if (frmAnnoEdit == this)
        frmAnnoEdit = nullptr;
}

int TfrmAnnoEdit::ShowModal()
{
    if (AnswerForTests)
        return AnswerForTests(*this);
    const int result = exec();
    // Escape and the close box end exec() with QDialog::Rejected, which is 0 and not mrCancel (2);
    // everything but mrOk therefore becomes mrCancel.
    return result == mrOk ? mrOk : mrCancel;
}
