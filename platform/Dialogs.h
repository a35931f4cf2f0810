// Message boxes: the one place that shows QMessageBox. Tests answer in advance and read
// what was shown through the seam at the bottom.
#pragma once
#include <QString>
#include <QList>
#include <QStringList>
#include <exception>
#include <functional>

class QWidget;

namespace platform {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64 };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

void ShowMessage(const QString& text);
// Enter presses defaultButton when it is one of the buttons; else OK, else Yes, else the
// first offered, as in the class library's boxes.
TModalResult MessageDlg(const QString& text, TMsgDlgType type, unsigned buttons,
                        TMsgDlgBtn defaultButton = TMsgDlgBtn(0));
// The class library's error box for an exception that escaped a handler.
void ShowException(const std::exception& e);
void ShowExceptionText(const QString& text);

// The width a window needs for the window manager to show its whole title: the title in the
// desktop's title font (bold, as title bars draw it), with the title bar's icon and buttons.
int TitleBarWidth(const QString& title);

// A window laid out at fixed places that is narrower than its title grows to TitleBarWidth,
// its controls moving along so that they stay centred; a wide enough window is left as it is.
void WidenForTitle(QWidget* window);

// Runs an event handler the way the class library's message loop does: an EAbort ends
// it silently, any other exception is shown in the error box. Nothing escapes into Qt.
void CallGuarded(const std::function<void()>& handler);

// One box as the seam saw it.
struct ShownBox {
    QString text;
    TMsgDlgType type;
    unsigned buttons;  // TMsgDlgBtn bits; mbOK for ShowMessage and the exception box
    unsigned defaultButton = 0;  // the button that Enter presses in the box as shown
};

// Seam for tests. While recording, nothing is shown: each box is appended to Shown()
// and answered with the next queued answer (or mrOk / the first offered button).
struct DialogSeam {
    static void StartRecording();
    static void StopRecording();
    static bool Recording();
    static void QueueAnswer(TModalResult answer);
    static QStringList Shown();
    static QList<ShownBox> ShownBoxes();
    static void Clear();
};

}  // namespace platform
