// "Select Files To Compare": eight rows for graph files, each with a browse button.
// The compare command reads the first row only.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "platform/FileDialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

class TfrmSelectFile : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectFile(QWidget* owner = nullptr);
    ~TfrmSelectFile() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // Shows the chooser modally; OK gives mrOk, Cancel and the close box mrCancel.
    int ShowModal();

    // Collects the rows' edits in FileEditList (the chooser's OnShow).
    void FormShow();
    // The browse button of a row: its Tag is the row's index in FileEditList.
    void Button1Click(QObject* sender);

    QPushButton* Button1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button3 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* Button5 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QPushButton* Button6 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QPushButton* Button7 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QPushButton* Button8 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Edit8 = nullptr;
    platform::TOpenDialog OpenDialog1;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Seam for tests: when set, ShowModal shows the chooser without a modal loop, calls
    // the hook (it may type into the rows and click the buttons) and returns its result.
    static std::function<int(TfrmSelectFile&)> AnswerForTests;

protected:
    void showEvent(QShowEvent* e) override;
};

extern TfrmSelectFile* frmSelectFile;
// The rows' edits of the chooser being shown, Edit1 first.
extern QList<QLineEdit*> FileEditList;
