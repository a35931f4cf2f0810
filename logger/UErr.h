// "Error Message": the dialog a failed download shows, with "Try Again", "Fixed the error "
// and "Cancel".
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class TfrmErr : public QDialog {
    Q_OBJECT
public:
    explicit TfrmErr(QWidget* owner = nullptr);
    ~TfrmErr() override;

    // Shows the dialog modally; returns the button's modal result (mrOk, mrRetry, mrCancel),
    // mrCancel when the dialog is closed.
    int ShowModal();

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Fixed the error "
    QPushButton* Button2 = nullptr;  // "Try Again"
    QPushButton* Button3 = nullptr;  // "Cancel"

    // Seam for tests: while set, ShowModal asks it instead of waiting for the user.
    static std::function<int(TfrmErr&)> AnswerForTests;
};

extern TfrmErr* frmErr;
