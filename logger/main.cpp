// MX718: shows the about box as a splash, creates the main window, which finds the
// logger when it is first shown, and runs the message loop.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <clocale>
#include <exception>

#include "UAbout.h"
#include "UMain.h"
#include "platform/Dialogs.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Every text of the program is English; the system's reasons (a save or a port that
    // failed) are put in the same words, not in the desktop's language. Numbers, dates and
    // times keep the user's settings.
    std::setlocale(LC_MESSAGES, "C");
    InitializeMainGlobals();
    try {
        frmAbout = new TfrmAbout(nullptr);
        frmAbout->BitBtn1->hide();
        frmAbout->show();
        frmAbout->repaint();
        QApplication::processEvents();

        frmMain = new TfrmMain();
        frmMain->showMaximized();
        QApplication::exec();
    } catch (const std::exception& e) {
        platform::ShowException(e);
    }
    delete frmMain;
    delete frmAbout;
    FinalizeMainGlobals();
    return 0;
}
