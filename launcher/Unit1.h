// The launcher's one window, "Setup": two rows (the USB-serial driver and the program),
// each ticked or unticked by a click on its marker, and "Install" / "Cancel".
#pragma once
#include <QPixmap>
#include <QWidget>

class QCheckBox;
class QPushButton;
class TImage;

// Installers that lie beside the launcher on the installation medium.
inline constexpr const char* DriverInstallerName = "CP210x_VCP_Win2K_XP_S2K3.exe";
inline constexpr const char* ProgramInstallerName = "Setup.exe";

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner = nullptr);

    QPushButton* Button1;  // "Install"
    QPushButton* Button2;  // "Cancel"
    // The selection; placed below the client area, so the markers are its only visible face.
    QCheckBox* CheckBox1;  // driver row
    QCheckBox* CheckBox2;  // program row
    TImage* Image1;        // the window picture
    TImage* Image2;        // marker of the driver row
    TImage* Image3;        // marker of the program row

    QPixmap TickBitmap;   // "KK3"
    QPixmap BlankBitmap;  // "KK2"

    void FormCreate();
    void FormShow();
    void Image2Click();
    void Image3Click();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool StartInstaller(const QString& path);
    void ShowMarker(TImage* marker, bool ticked);
    void Terminate();

    bool installing_ = false;
};

extern TForm1* Form1;
