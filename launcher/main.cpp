// Pelloran: the setup launcher on the installation medium.
#include "Unit1.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    try {
        // Scoped to the try block, so the form is destroyed before app.
        TForm1 form;
        Form1 = &form;
        form.show();
        app.exec();
    } catch (const std::exception& e) {
        platform::ShowException(e);
    } catch (...) {
        platform::ShowExceptionText(QString());
    }
    // The form is gone by now, so the global must drop its address.
    Form1 = nullptr;
    return 0;
}
