// The print chooser: the chart or the point list.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class TfrmPrintOption : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintOption(QWidget* owner = nullptr);
    ~TfrmPrintOption() override;

    // Modal results of the buttons (the class library's values).
    static constexpr int mrPrintGraph = 1;   // mrOk
    static constexpr int mrCancel = 2;
    static constexpr int mrPrintText = 3;    // mrAbort

    // Shows the chooser modally and returns the modal result; the close box gives mrCancel.
    int ShowModal();

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    // Seam for tests: when set, ShowModal calls it instead of running the dialog and
    // returns its result.
    static std::function<int(TfrmPrintOption&)> AnswerForTests;
};

extern TfrmPrintOption* frmPrintOption;
