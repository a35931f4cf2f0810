/*
 * Shows a fixed-size setup window and runs up to two installers from it, one after the other. Two
 * check boxes out of view hold the selection; a click on a marker flips its box and repaints the
 * marker from the box's new state. Install hands the ticked rows to StartInstaller in turn and
 * closes the window when none of them failed to start. While installing_ is set, another Install
 * click and a request to close the window are both turned down.
 */
#include "Unit1.h"

#include "LauncherArtwork.h"
#include "TImage.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Shell.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* owner) : QWidget(owner)
{
    setWindowTitle(QStringLiteral("Setup"));
    // A single border: no resizing, so no maximise button either.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // Has to come first: the window picture and the centring below read this size back through
    // rect() and size().
    setFixedSize(537, 278);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    setFont(font);

    Image1 = new TImage(this);
    Image1->setGeometry(rect());
    Image1->Stretch = true;
    Image1->SetPicture(launcherart::WindowPicture(size()));

    Image2 = new TImage(this);
    Image2->setGeometry(59, 55, 25, 23);
    Image3 = new TImage(this);
    Image3->setGeometry(56, 110, 33, 25);
    for (TImage* marker : {Image2, Image3}) {
        marker->Center = true;
        marker->Transparent = true;
        marker->setCursor(Qt::PointingHandCursor);
    }

    QFont buttonFont(font);
    buttonFont.setPixelSize(20);
    Button1 = new QPushButton(QStringLiteral("Install"), this);
    Button1->setGeometry(307, 201, 87, 38);
    Button1->setFont(buttonFont);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(402, 201, 87, 39);
    Button2->setFont(buttonFont);
    setTabOrder(Button1, Button2);

    CheckBox1 = new QCheckBox(this);
    // With a client height of 278, boxes at y = 416 and y = 520 cannot be seen.
    CheckBox1->move(169, 416);
    CheckBox2 = new QCheckBox(QStringLiteral("MX905 Program"), this);
    CheckBox2->move(113, 520);
    for (QCheckBox* box : {CheckBox1, CheckBox2}) {
        box->setChecked(true);
        // Out of sight, so out of the tab order too: a hidden toggle would leave its marker wrong.
        box->setFocusPolicy(Qt::NoFocus);
    }

    connect(Image2, &TImage::OnClick, this, &TForm1::Image2Click);
    connect(Image3, &TImage::OnClick, this, &TForm1::Image3Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
    // Fills the two marker pictures, which ShowMarker needs by the first show event.
    FormCreate();
}

void TForm1::FormCreate()
{
    TickBitmap = launcherart::TickPicture();
    BlankBitmap = launcherart::BlankPicture();
}

void TForm1::FormShow()
{
    ShowMarker(Image2, CheckBox1->isChecked());
    ShowMarker(Image3, CheckBox2->isChecked());
}

void TForm1::ShowMarker(TImage* marker, bool ticked)
{
    marker->SetPicture(ticked ? TickBitmap : BlankBitmap);
}

void TForm1::Image2Click()
{
    // The box changes first, because the marker is painted from its new state.
    CheckBox1->setChecked(!CheckBox1->isChecked());
    ShowMarker(Image2, CheckBox1->isChecked());
}

void TForm1::Image3Click()
{
    CheckBox2->setChecked(!CheckBox2->isChecked());
    ShowMarker(Image3, CheckBox2->isChecked());
}

void TForm1::Button1Click()
{
    if (installing_)
        return;
    const QString folder = platform::ProgramFolder();
    // An unticked row is skipped by the &&, so with both unticked the window simply closes. The
    // driver goes first, and if it fails to start the program's installer is not tried. The folder
    // must bring its own trailing separator, as none is added here.
    if (CheckBox1->isChecked() && !StartInstaller(folder + QLatin1String(DriverInstallerName))) {
        platform::ShowMessage(QStringLiteral("Could not create process"));
        return;
    }
    if (CheckBox2->isChecked() && !StartInstaller(folder + QLatin1String(ProgramInstallerName))) {
        platform::ShowMessage(QStringLiteral("Could not create process"));
        return;
    }
    // StartInstaller has cleared installing_ by now; otherwise closeEvent would refuse this close.
    Terminate();
}

bool TForm1::StartInstaller(const QString& path)
{
    installing_ = true;
    const bool started = platform::ShellExecuteOpenAndWait(path, [this] {
        showMinimized();
        // Nothing on the form may act while the installer runs.
        setEnabled(false);
    });
    // Undone whether or not the start succeeded, so that after a failure the user can change the
    // selection and try again.
    setEnabled(true);
    installing_ = false;
    return started;
}

void TForm1::Button2Click()
{
    Terminate();
}

void TForm1::Terminate()
{
    // The only window: closing it ends the application once control is back in the event loop.
    close();
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restoring from the taskbar also shows the window; only a real show sets the markers.
    if (!event->spontaneous())
        FormShow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The title bar's close button also ends up here, not just Terminate.
    if (installing_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
