// The small chooser of the Open and Save commands: all data sets (a collection file),
// a single data set, or Cancel. The commands set the captions before it is shown.
#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

class TfrmOpenSave : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpenSave(QWidget* owner = nullptr);
    ~TfrmOpenSave() override;

    QPushButton* btnOpenSets = nullptr;       // modal result 1 (mrOk)
    QPushButton* btnOpenSingleSet = nullptr;  // modal result 7 (mrNo)
    QPushButton* Button1 = nullptr;           // modal result 2 (mrCancel)

    // Shows the chooser modally and returns the modal result of the button pressed;
    // closing it any other way gives 2 (mrCancel).
    int ShowModal();

    // Seam for tests: when set, ShowModal calls it instead of showing the chooser and
    // returns its answer; the hook sees the chooser with the captions the command set.
    static std::function<int(TfrmOpenSave&)> ShowModalHook;
};

extern TfrmOpenSave* frmOpenSave;
