// The LCD window: a stay-on-top mirror of the logger's own display, with the symbols and
// the four digits placed where they sit on the instrument.
#pragma once

#include <QWidget>

class QLabel;

class TfrmLCD : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLCD(QWidget* owner = nullptr);
    ~TfrmLCD() override;

    // Grants the close. A close that arrives while a receive event is in its pause is
    // granted as well: the receive handler looks at LcdWindow again before it draws.
    bool FormCloseQuery();
    // Frees the window and clears LcdWindow.
    void FormClose();

    QWidget* Panel1 = nullptr;
    QLabel* imgMCell[8] = {};   // imgMCell0 .. imgMCell7, memory bar from bottom to top
    QLabel* imgMEM = nullptr;
    QLabel* imgT1Minus = nullptr;
    QLabel* imgINTV = nullptr;
    QLabel* imgRec = nullptr;
    QLabel* imgMPoint4 = nullptr;
    QLabel* imgC = nullptr;
    QLabel* imgF = nullptr;
    QLabel* imgBATEmpty = nullptr;
    QLabel* imgBCell[5] = {};   // imgBCell4 .. imgBCell0 from left to right
    QLabel* imgRS232 = nullptr;
    QLabel* imgRH = nullptr;
    QLabel* MainD[4] = {};      // MainD2 .. MainD5

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* Picture(const QString& name, int tag, int left, int top, const QString& kind, bool visible);
    bool m_closed = false;
};
