// The one-line text of a text annotation.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

class TfrmAnnoEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAnnoEdit(QWidget* owner = nullptr);
    ~TfrmAnnoEdit() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // Shows the dialog modally; OK gives mrOk, Cancel and the close box mrCancel.
    int ShowModal();

    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Seam for tests: when set, ShowModal calls it (it may type into Edit1) instead of
    // running the dialog and returns its result.
    static std::function<int(TfrmAnnoEdit&)> AnswerForTests;
};

extern TfrmAnnoEdit* frmAnnoEdit;
