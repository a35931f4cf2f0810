/*
 * Lets the user choose between two kinds of printout, each shown as a picture above its button, or
 * cancel. The constructor builds the controls and ties each button to a result code; ShowModal
 * runs the dialog and returns that code. The global pointer is not set here: the caller stores it,
 * and the destructor clears it.
 */
#include "UPrintOption.h"

#include <QLabel>
#include <QPushButton>

#include "DialogArtwork.h"

TfrmPrintOption* frmPrintOption = nullptr;
std::function<int(TfrmPrintOption&)> TfrmPrintOption::AnswerForTests;

TfrmPrintOption::TfrmPrintOption(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmPrintOption"));
    setWindowTitle(QStringLiteral("Print Option"));
    setWindowIcon(artwork::PrintOptionIcon());
    // The window is 328 x 183 with its frame.
    setFixedSize(320, 156);
    // Closing this window must not count as closing the last one, which would end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(24, 8, 144, 79);
    Image1->setPixmap(artwork::PrintChartPicture(144, 79));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(176, 11, 121, 73);
    Image2->setPixmap(artwork::PrintTextPicture(121, 73));

    auto button = [this](const char* name, const char* caption, QRect at, int result) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(at);
        b->setAutoDefault(false);
        // The code is copied into the handler, which outlives this call.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    Button1 = button("Button1", "Print Graph", QRect(24, 88, 145, 25), mrPrintGraph);
    Button2 = button("Button2", "Print Text", QRect(176, 88, 121, 25), mrPrintText);
    Button3 = button("Button3", "Cancel", QRect(224, 120, 75, 25), mrCancel);
}

TfrmPrintOption::~TfrmPrintOption()
{
    // If the pointer already names another chooser, it is left alone.
    if (frmPrintOption == this)
        frmPrintOption = nullptr;
}

int TfrmPrintOption::ShowModal()
{
    if (AnswerForTests)
        return AnswerForTests(*this);
    const int result = exec();
    // The close box and Escape give 0, which becomes 2; 1 and 3 pass unchanged.
    return result == QDialog::Rejected ? mrCancel : result;
}
