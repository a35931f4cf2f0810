// The mirror of the logger's display: decoding each live frame and drawing only what
// changed into the LCD window.
#include "UMain.h"

#include <QLabel>
#include <QPixmap>

#include "Artwork.h"
#include "ULCD.h"
#include "core/LcdDecode.h"
#include "core/SafeSave.h"

void TfrmMain::CreateLcdWindow()
{
    LcdWindow = new TfrmLCD(this);
    LcdWindow->move(x() + 5, y() + height() - LcdWindow->height() - 30);
    LcdWindow->show();

    delete DigitImages;
    DigitImages = new QList<QLabel*>();
    delete SegmentImages;
    SegmentImages = new QList<QLabel*>();
    BuildLcdSegmentLists(*SegmentImages);
}

void TfrmMain::LoadDigitBitmaps()
{
    for (int n = 0; n < 16; ++n) {
        delete DigitBitmaps[n];
        DigitBitmaps[n] = new QPixmap(artwork::LcdDigit(n));
    }
}

void TfrmMain::DecodeLiveFrame(const uint8_t* payload)
{
    lcd::LiveDisplay d;
    d.DisplayDigits = DisplayDigits;
    d.LiveUnit = LiveUnit;
    d.LoggerRecording = LoggerRecording;
    lcd::DecodeLiveFrame(payload, d);
    SegmentMask = d.SegmentMask;
    DisplayDigits = d.DisplayDigits;
    LiveUnit = d.LiveUnit;
    LoggerRecording = d.LoggerRecording;
}

void TfrmMain::RefreshLcd()
{
    if (!LcdWindow || !SegmentImages || !DigitImages)
        return;
    const uint32_t changed = SegmentMask ^ PreviousSegmentMask;
    for (int i = 0; i < SegmentImages->size() && i < 32; ++i) {
        QLabel* img = (*SegmentImages)[i];
        if (img && (changed & (1u << i)))
            img->setVisible((SegmentMask >> i) & 1u);
    }
    PreviousSegmentMask = SegmentMask;
    for (int i = lcd::FirstShownDigit; i <= 6; ++i) {
        const int slot = i - lcd::FirstShownDigit;
        if (DisplayDigits[i] != PreviousDigits[i] && slot < DigitImages->size()) {
            const QPixmap* bm = DigitBitmaps[DisplayDigits[i] & 0x0F];
            if (bm)
                (*DigitImages)[slot]->setPixmap(*bm);
        }
        PreviousDigits[i] = DisplayDigits[i];
    }
    const bool unitShown = LcdWindow->imgC->isVisibleTo(LcdWindow->Panel1) || LcdWindow->imgF->isVisibleTo(LcdWindow->Panel1);
    LcdWindow->imgRH->setVisible(!unitShown);
}

void TfrmMain::BuildLcdSegmentLists(QList<QLabel*>& list)
{
    list.clear();
    if (DigitImages)
        DigitImages->clear();
    if (!LcdWindow)
        return;
    const QList<QLabel*> pictures = LcdWindow->findChildren<QLabel*>();
    for (QLabel* img : pictures) {
        const int t = img->property("Tag").toInt();
        if (t > 0 && t < 40)
            list.append(nullptr);
    }
    for (QLabel* img : pictures) {
        const int t = img->property("Tag").toInt();
        if (t > 0 && t < 40 && t - 1 < list.size())
            list[t - 1] = img;
    }
    if (DigitImages) {
        for (QLabel* d : LcdWindow->MainD) {
            DigitImages->append(d);
            if (DigitBitmaps[lcd::BlankCode])
                d->setPixmap(*DigitBitmaps[lcd::BlankCode]);
        }
    }

    // A list of which picture each mask bit drives, for whoever checks the display. It goes
    // into whatever folder the program was started in: a link placed there under its name
    // is replaced, never the file it points at, and a folder it cannot go into keeps quiet.
    QByteArray lines;
    for (int i = 0; i < list.size(); ++i) {
        const QString name = list[i] ? list[i]->objectName() : QString();
        lines += QStringLiteral("%1\t%2\r\n").arg(i).arg(name).toLatin1();
    }
    safesave::WriteFile(QStringLiteral("lcdtag.txt"), lines, nullptr, safesave::Links::Replace);
}
