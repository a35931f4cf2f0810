// "Data Compare": a child window of the main window that shows the chart of one graph
// file. Closing it only minimises it; it lives as long as the main window.
#pragma once

#include <QWidget>

class PESGraph;
class QCloseEvent;

class TfrmCompare : public QWidget {
    Q_OBJECT
public:
    // With the main window as owner the window opens at once inside its MDI area.
    explicit TfrmCompare(QWidget* owner = nullptr);
    ~TfrmCompare() override;

    PESGraph* PESGraph1 = nullptr;

    // The MDI child frame around the window (null while it has none).
    QWidget* Frame() const;

protected:
    void closeEvent(QCloseEvent* e) override;
};

extern TfrmCompare* frmCompare;
