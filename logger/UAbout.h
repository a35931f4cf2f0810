// The about box, also shown as the splash while the program starts.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TVersionInfo;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* owner = nullptr);
    ~TfrmAbout() override;

    // Frees the box after it closed and clears the global that holds it (frmAbout for the
    // splash, AboutBox for the box of the About command).
    void FormClose();

    QLabel* Label3 = nullptr;   // program name
    QLabel* Label4 = nullptr;   // the splash's status line
    QLabel* Label1 = nullptr;   // "Version:"
    QLabel* Label2 = nullptr;   // the file version
    QPushButton* BitBtn1 = nullptr;

    // ---- version label ----
    // The version component takes Label2 as its file-version label and writes the running
    // program's file version into it; until it is attached, Label2 keeps the stored text.
    static constexpr const char* StoredVersionText = "6.0.10.161";
    TVersionInfo* VersionInfo1 = nullptr;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool m_closed = false;
    bool m_placed = false;
};
