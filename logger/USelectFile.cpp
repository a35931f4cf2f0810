/*
 * Builds a dialog of eight rows, each a coloured label, an edit and a browse button, out of one
 * layout table. When the dialog is shown, the rows' edits are gathered in row order in the global
 * FileEditList. The one browse handler turns a button's Tag into an index in that list, so
 * browsing fills a row only after the dialog has been shown. The names stay in the edits for the
 * caller, and ShowModal reports only OK or cancel.
 */
#include "USelectFile.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

#include "UMain.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"

TfrmSelectFile* frmSelectFile = nullptr;
QList<QLineEdit*> FileEditList;
std::function<int(TfrmSelectFile&)> TfrmSelectFile::AnswerForTests;

namespace {

// Pointers to members let the constructor, FormShow and the destructor loop over the numbered
// controls instead of naming each one.
struct Row {
    QPushButton* TfrmSelectFile::*button;
    QLabel* TfrmSelectFile::*label;
    QLineEdit* TfrmSelectFile::*edit;
    QColor colour;
    int labelTop, editTop, buttonTop;
};

const Row kRows[8] = {
    {&TfrmSelectFile::Button1, &TfrmSelectFile::Label1, &TfrmSelectFile::Edit1, QColor(255, 0, 0), 21, 21, 23},
    {&TfrmSelectFile::Button2, &TfrmSelectFile::Label2, &TfrmSelectFile::Edit2, QColor(0, 0, 255), 49, 48, 49},
    {&TfrmSelectFile::Button3, &TfrmSelectFile::Label3, &TfrmSelectFile::Edit3, QColor(128, 0, 128), 76, 74, 75},
    {&TfrmSelectFile::Button4, &TfrmSelectFile::Label4, &TfrmSelectFile::Edit4, QColor(0, 128, 128), 103, 100, 101},
    {&TfrmSelectFile::Button5, &TfrmSelectFile::Label5, &TfrmSelectFile::Edit5, QColor(128, 0, 0), 131, 126, 126},
    {&TfrmSelectFile::Button6, &TfrmSelectFile::Label6, &TfrmSelectFile::Edit6, QColor(0, 255, 0), 158, 152, 152},
    {&TfrmSelectFile::Button7, &TfrmSelectFile::Label7, &TfrmSelectFile::Edit7, QColor(255, 0, 255), 185, 178, 178},
    {&TfrmSelectFile::Button8, &TfrmSelectFile::Label8, &TfrmSelectFile::Edit8, QColor(255, 255, 0), 213, 204, 204},
};

}  // namespace

TfrmSelectFile::TfrmSelectFile(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSelectFile"));
    setWindowTitle(QStringLiteral("Select Files To Compare"));
    resize(340, 292);
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    bold.setPixelSize(14);
    // Set before the rows are built, because the label heights below are measured from the font
    // the labels inherit.
    setFont(bold);
    QFont editFont(QStringLiteral("Arial"));
    editFont.setPixelSize(13);

    for (int n = 0; n < 8; ++n) {
        const Row& r = kRows[n];
        auto* button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(QStringLiteral("Button%1").arg(n + 1));
        // The design lets each button reach one pixel into the next row's; here their frames
        // would cover each other, so a button ends where the next one starts.
        const int nextTop = n + 1 < 8 ? kRows[n + 1].buttonTop : 1000;
        // FILE 4 starts at 101 and FILE 5 at 126, so that button is 25 high; the others get the
        // full 26. The 1000 for the last row keeps the limit out of play.
        button->setGeometry(289, r.buttonTop, 29, std::min(26, nextTop - r.buttonTop));
        // Enter then goes to OK even while a browse button has the focus.
        button->setAutoDefault(false);
        button->setProperty("Tag", n);
        // All eight share the one handler; the button's Tag names the row.
        connect(button, &QPushButton::clicked, this,
                [this, button] { platform::CallGuarded([this, button] { Button1Click(button); }); });
        this->*r.button = button;

        auto* label = new QLabel(QStringLiteral("FILE %1").arg(n + 1), this);
        label->setObjectName(QStringLiteral("Label%1").arg(n + 1));
        // As high as the font's line, centred on the designed line.
        const int h = std::max(17, label->fontMetrics().height());
        // With a font line of 21, the first label moves up by (21 - 17) / 2 = 2, from 21 to 19,
        // and keeps its centre.
        label->setGeometry(19, r.labelTop - (h - 17) / 2, 56, h);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, r.colour);
        label->setPalette(p);
        this->*r.label = label;

        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(n + 1));
        edit->setGeometry(76, r.editTop, 210, 24);
        edit->setFont(editFont);
        this->*r.edit = edit;
    }

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(124, 247, 89, 30);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });

    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(228, 247, 89, 30);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The edits are children, deleted after this body has run, so their pointers must leave the global
// list here.
TfrmSelectFile::~TfrmSelectFile()
{
    if (frmSelectFile == this)
        frmSelectFile = nullptr;
    // The list belongs to the chooser that is shown; none is shown any more.
    for (const Row& r : kRows)
        FileEditList.removeAll(this->*r.edit);
}

void TfrmSelectFile::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising; the
    // list is already filled then.
    if (!e->spontaneous())
        FormShow();
}

void TfrmSelectFile::FormShow()
{
    // Without this a second showing would leave sixteen entries.
    FileEditList.clear();
    for (const Row& r : kRows)
        FileEditList.append(this->*r.edit);
}

void TfrmSelectFile::Button1Click(QObject* sender)
{
    const int n = sender->property("Tag").toInt();
    OpenDialog1.InitialDir = DataFolder.isEmpty() ? platform::ProgramFolder() : DataFolder;
    OpenDialog1.Filter = QStringLiteral("Graph file(*.ghf)|*.GHF");
    // Never start from the row's text: every browse begins with an empty name.
    OpenDialog1.FileName.clear();
    // The range check covers a list that is still empty. When Execute returns false, the row keeps
    // its text.
    if (OpenDialog1.Execute(this) && n >= 0 && n < FileEditList.size())
        FileEditList[n]->setText(OpenDialog1.FileName);
}

int TfrmSelectFile::ShowModal()
{
    if (AnswerForTests) {
        show();
        // show() has already filled FileEditList, so the hook can browse; its result is returned
        // unmapped.
        const int result = AnswerForTests(*this);
        hide();
        return result;
    }
    const int result = exec();
    // Esc and the close box end exec with 0, which becomes mrCancel (2) here.
    return result == mrOk ? mrOk : mrCancel;
}
