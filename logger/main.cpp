// MX718 entry point. Start-up order lives in the main window's unit.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Korvane MX718"));
    w.showMaximized();
    return app.exec();
}
