// A small always-on-top window that serves as progress window of the download and of the
// text files, and as the range choice before a text file is written. Every use shows the
// controls it needs and sets the caption.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QGroupBox;
class QRadioButton;
class QLineEdit;
class QPushButton;
class QProgressBar;

class TfrmScope : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScope(QWidget* owner = nullptr);
    ~TfrmScope() override;

    // The result the buttons set, also while the window is shown without being modal
    // (a running loop reads it to learn that Cancel was pressed).
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int r) { m_modalResult = r; }
    // Shows the window modally and returns the modal result (mrCancel when closed).
    int ShowModal();
    // Shows the window as a progress window beside a running loop, in front and with the
    // keyboard, so that a key pressed as soon as it appears reaches it.
    void ShowProgress();

    QLabel* lblBytesReceived = nullptr;
    QLabel* lblTotalBytes = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* radAll = nullptr;
    QRadioButton* radNo = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtSelFrom = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtSelTo = nullptr;
    QPushButton* BitBtn1 = nullptr;  // OK
    QPushButton* BitBtn2 = nullptr;  // Cancel
    QProgressBar* Progress1 = nullptr;
    QLabel* SText1 = nullptr;
    QLabel* SText2 = nullptr;

    // Seam for tests: while set, ShowModal asks it instead of waiting for the user.
    static std::function<int(TfrmScope&)> AnswerForTests;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ButtonPressed(int result);
    int m_modalResult = 0;
    bool m_progress = false;  // shown by ShowProgress
};

extern TfrmScope* frmScope;
