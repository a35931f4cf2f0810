// The dialog for the manual Y ranges of a chart ("Range").
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSetupScale : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetupScale(QWidget* owner = nullptr);
    ~TfrmSetupScale() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // Shows the dialog modally; OK gives mrOk, Cancel and the close box mrCancel.
    int ShowModal();

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;   // humidity: Y axis 0
    QLabel* Label1 = nullptr;
    QLineEdit* edtT1Min = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtT1Max = nullptr;
    QGroupBox* GroupBox3 = nullptr;   // temperature: Y axis 1
    QLabel* Label3 = nullptr;
    QLineEdit* edtT2Min = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edtT2Max = nullptr;
    QCheckBox* chkSave = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Seam for tests: when set, ShowModal calls it (it may fill the fields and tick the
    // box) instead of running the dialog and returns its result.
    static std::function<int(TfrmSetupScale&)> AnswerForTests;
};

extern TfrmSetupScale* frmSetupScale;
