/*
 * Offers three stacked buttons in a fixed-size window and reduces the user's choice to one of
 * three modal results. Each button ends the dialog with its own code, which exec() hands back to
 * ShowModal. ShowModal then turns a code that belongs to no button into mrCancel, while an answer
 * from the test hook is returned unchanged.
 */
#include "UOpenSave.h"

#include <QPushButton>
#include <QScreen>

#include "platform/Dialogs.h"

TfrmOpenSave* frmOpenSave = nullptr;
std::function<int(TfrmOpenSave&)> TfrmOpenSave::ShowModalHook;

namespace {

QPushButton* ChooserButton(QWidget* parent, int top, const char* caption, int modalResult, QDialog* form)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setGeometry(24, top, 329, 33);
    // Otherwise QDialog could pick one of these buttons as the default that Enter presses.
    b->setAutoDefault(false);
    // The code is captured by value because the click comes long after this function has returned.
    QObject::connect(b, &QPushButton::clicked, form, [form, modalResult] { form->done(modalResult); });
    return b;
}

}  // namespace

TfrmOpenSave::TfrmOpenSave(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Oepn"));
    setFixedSize(398, 207);
    QFont f = font();
    f.setFamily(QStringLiteral("MS Sans Serif"));
    setFont(f);
    btnOpenSets = ChooserButton(this, 16, "Save all data sets to a data set collection file(*.718)",
                                platform::mrOk, this);
    btnOpenSingleSet = ChooserButton(this, 64, "Save single selected  data set to a  file", platform::mrNo, this);
    Button1 = ChooserButton(this, 114, "Cancel", platform::mrCancel, this);
}

TfrmOpenSave::~TfrmOpenSave() = default;

int TfrmOpenSave::ShowModal()
{
    if (ShowModalHook)
        return ShowModalHook(*this);
    // The system-menu close and Escape end a QDialog with 0: that is Cancel here.
    if (const QScreen* sc = screen())
        move(sc->availableGeometry().center() - rect().center());
    const int r = exec();
    // A 7 from the second button stays 7; a 0 becomes 2.
    return r == platform::mrOk || r == platform::mrNo ? r : int(platform::mrCancel);
}
