/*
 * Builds a fixed-size modal dialog in which the user types a minimum and a maximum for two chart
 * axes, and reports how it was closed. The constructor lays out the controls in code; ShowModal
 * then runs the dialog and folds its outcome into mrOk or mrCancel. The edits hold plain text that
 * is neither filled nor parsed here, so a caller reads them, and the check box, after mrOk. The
 * constructor does not point the global frmSetupScale at the new dialog; the destructor only
 * clears it.
 */
#include "USetupScale.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "DialogArtwork.h"
#include "GroupBoxFit.h"
#include "platform/Dialogs.h"

#include <algorithm>

TfrmSetupScale* frmSetupScale = nullptr;
std::function<int(TfrmSetupScale&)> TfrmSetupScale::AnswerForTests;

TfrmSetupScale::TfrmSetupScale(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmSetupScale"));
    setWindowTitle(QStringLiteral("Y Axis Maximum And Minimum Scale Setup"));
    setWindowIcon(artwork::SetupScaleIcon());
    // The designed width, or the title's where the title bar needs more: the controls keep even
    // margins and the two axis boxes line up under each other either way.
    const int width = std::max(309, platform::TitleBarWidth(windowTitle()));
    setFixedSize(width, 215);
    // Closing this dialog must not count as closing the last window, which would end the
    // application.
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    constexpr int margin = 8;
    GroupBox1 = new QGroupBox(QStringLiteral("Y Axis Maximum And Minimum Scale Setup"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(margin, 8, width - 2 * margin, 137);

    // Takes the label and edit pointers by reference, so each call fills the members of its own
    // axis. Positions inside are relative to the new box, which is why both axes can share the
    // same numbers.
    auto axisBox = [this](const char* name, const char* caption, QRect at, QLabel*& minLabel, QLineEdit*& minEdit,
                          QLabel*& maxLabel, QLineEdit*& maxEdit, const char* minName, const char* maxName) {
        auto* box = new QGroupBox(QString::fromLatin1(caption), GroupBox1);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(at);
        minLabel = new QLabel(QStringLiteral("MIN"), box);
        minLabel->move(8, 24);
        minEdit = new QLineEdit(box);
        minEdit->setObjectName(QString::fromLatin1(minName));
        minEdit->setGeometry(32, 20, 57, 21);
        maxLabel = new QLabel(QStringLiteral("MAX"), box);
        maxLabel->move(96, 24);
        maxEdit = new QLineEdit(box);
        maxEdit->setObjectName(QString::fromLatin1(maxName));
        maxEdit->setGeometry(126, 20, 57, 21);
        return box;
    };
    // At the designed width of 309, GroupBox1 is 293 wide and each inner box 261, which leaves 16
    // on both sides.
    const int inner = GroupBox1->width() - 2 * 2 * margin;
    GroupBox2 = axisBox("GroupBox2", "Humidity", QRect(2 * margin, 18, inner, 53), Label1, edtT1Min, Label2, edtT1Max,
                        "edtT1Min", "edtT1Max");
    GroupBox3 = axisBox("GroupBox3", "Temperature", QRect(2 * margin, 77, inner, 53), Label3, edtT2Min, Label4, edtT2Max,
                        "edtT2Min", "edtT2Max");

    chkSave = new QCheckBox(QStringLiteral("Save this setting "), this);
    chkSave->setObjectName(QStringLiteral("chkSave"));
    chkSave->setGeometry(margin, 150, 97 + 40, 17);   // room for the caption in the substitute font
    chkSave->setChecked(true);

    // OK and Cancel side by side in the middle, as designed.
    const int pair = 65 + 9 + 81;
    // At a width of 309 the pair takes 155, so left is 77; Cancel then ends at 232, again 77 from
    // the edge.
    const int left = (width - pair) / 2;
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(left, 174, 65, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });

    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(left + 65 + 9, 174, 81, 25);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    setTabOrder(edtT1Min, edtT1Max);
    setTabOrder(edtT1Max, edtT2Min);
    setTabOrder(edtT2Min, edtT2Max);
    setTabOrder(edtT2Max, chkSave);
    setTabOrder(chkSave, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    groupboxfit::FitForm(this);
}

TfrmSetupScale::~TfrmSetupScale()
{
    // The global may point to another dialog by now, which must stay reachable.
    if (frmSetupScale == this)
        frmSetupScale = nullptr;
}

int TfrmSetupScale::ShowModal()
{
    if (AnswerForTests)
        return AnswerForTests(*this);
    const int result = exec();
    // The close box and Escape end exec with QDialog::Rejected, which is 0 and so neither
    // constant; anything but mrOk counts as a cancel.
    return result == mrOk ? mrOk : mrCancel;
}
