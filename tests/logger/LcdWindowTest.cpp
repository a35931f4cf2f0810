// The LCD window: its pictures, the list of them by mask bit, and how frames reach it.
#include "MainFixture.h"

#include <QLabel>
#include <QPointer>

#include "ULCD.h"

namespace {

// Checks the LCD window against the globals that the main window's decoder fills. Show passes an
// eight-byte payload to DecodeLiveFrame, which updates the shared state, and then RefreshLcd
// brings the pictures in line with it. DigitsShown and Lit read the result back from the labels,
// so the tests compare what is displayed and not how it was drawn. Both need an open LcdWindow, so
// MakeWithLcd must come first. The later tests cover closing the window and destroying its owner.
const std::array<uint8_t, 8> Celsius235{235, 0, 194, 1, 3, 2, 0x01, 0};
// Bytes 2 and 3 hold the humidity, low byte first, in tenths: 5 reads as 0.5.
const std::array<uint8_t, 8> Humidity05{0, 0, 5, 0, 0, 0, 0x00, 0};
// The temperature is a signed 16-bit value in tenths, low byte first: -52 is 0xFFCC, sent as 0xCC
// 0xFF and read as -5.2.
const std::array<uint8_t, 8> FahrenheitMinus52{uint8_t(-52 & 0xFF), 0xFF, 0, 0, 5, 8, 0x0A, 0};

class LcdWindowTest : public MainFixture {
protected:
    TfrmMain& MakeWithLcd()
    {
        TfrmMain& w = MakeMain();
        w.CreateLcdWindow();
        return w;
    }

    void Show(TfrmMain& w, const std::array<uint8_t, 8>& payload)
    {
        w.DecodeLiveFrame(payload.data());
        // LcdWindow is null once the window has been closed. The frame is still decoded then, and
        // only the drawing is left out.
        if (LcdWindow)
            w.RefreshLcd();
    }

    // Which digit code each of the four digit pictures shows.
    static std::array<int, 4> DigitsShown()
    {
        std::array<int, 4> out{};
        for (int k = 0; k < 4; ++k) {
            // -1 stays when the picture matches no bitmap, as with a cleared label.
            out[k] = -1;
            const QImage img = LcdWindow->MainD[k]->pixmap().toImage();
            for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 11}) {
                if (img == DigitBitmaps[code]->toImage()) {
                    out[k] = code;
                    break;
                }
            }
        }
        return out;
    }

    static QStringList Lit()
    {
        QStringList names;
        for (QLabel* img : LcdWindow->Panel1->findChildren<QLabel*>()) {
            // isVisibleTo asks whether the picture would show if the panel did, so the LCD window
            // need not be on screen. The digit pictures are left out because DigitsShown covers
            // them.
            if (img->isVisibleTo(LcdWindow->Panel1) && !img->objectName().startsWith(QLatin1String("MainD")))
                names << img->objectName();
        }
        names.sort();
        return names;
    }
};

}  // namespace

TEST_F(LcdWindowTest, PicturesSitWhereTheDisplayHasThem)
{
    TfrmLCD lcd;
    EXPECT_EQ(lcd.windowTitle(), QStringLiteral("LCD"));
    EXPECT_EQ(lcd.size(), QSize(276, 100));
    EXPECT_TRUE(lcd.windowFlags() & Qt::WindowStaysOnTopHint);
    // For the listed symbols the tag is the mask bit plus one: imgMCell0 has tag 1 for bit 0,
    // imgBCell0 tag 21 for bit 20. Pictures outside that list read as tag 0.
    const struct {
        const char* name;
        int tag, left, top, width, height;
    } pictures[] = {
        {"imgMCell0", 1, 28, 87, 16, 7},   {"imgMCell7", 8, 28, 24, 16, 7},   {"imgMEM", 9, 28, 8, 15, 12},
        {"imgT1Minus", 10, 49, 62, 16, 9}, {"imgINTV", 11, 121, 8, 38, 17},   {"imgRec", 12, 164, 8, 27, 15},
        {"imgMPoint4", 13, 188, 81, 10, 13}, {"imgC", 14, 239, 27, 17, 15},   {"imgF", 15, 239, 43, 16, 16},
        {"imgBATEmpty", 16, 202, 7, 55, 17}, {"imgBCell4", 17, 211, 11, 7, 9}, {"imgBCell0", 21, 247, 11, 7, 9},
        {"imgRS232", 0, 61, 8, 55, 16},    {"imgRH", 0, 240, 64, 22, 27},     {"MainD2", 0, 74, 32, 33, 62},
        {"MainD5", 0, 198, 32, 33, 62},
    };
    for (const auto& p : pictures) {
        auto* img = lcd.findChild<QLabel*>(QLatin1String(p.name));
        ASSERT_NE(img, nullptr) << p.name;
        EXPECT_EQ(img->property("Tag").toInt(), p.tag) << p.name;
        EXPECT_EQ(img->geometry(), QRect(p.left, p.top, p.width, p.height)) << p.name;
    }
    // Tags 1..21 each exactly once.
    std::array<int, 22> seen{};
    for (QLabel* img : lcd.findChildren<QLabel*>()) {
        const int t = img->property("Tag").toInt();
        if (t > 0 && t < 40) {
            // Stops the test before a tag of 22 to 39 could index past the end of seen.
            ASSERT_LT(t, 22);
            ++seen[t];
        }
    }
    for (int t = 1; t <= 21; ++t)
        EXPECT_EQ(seen[t], 1) << t;
}

TEST_F(LcdWindowTest, SegmentListFollowsTheMaskBitsAndIsWrittenOut)
{
    TfrmMain& w = MakeWithLcd();
    ASSERT_EQ(SegmentImages->size(), 21);
    const char* names[21] = {"imgMCell0", "imgMCell1", "imgMCell2", "imgMCell3", "imgMCell4", "imgMCell5", "imgMCell6",
                             "imgMCell7", "imgMEM",    "imgT1Minus", "imgINTV",  "imgRec",    "imgMPoint4", "imgC",
                             "imgF",      "imgBATEmpty", "imgBCell4", "imgBCell3", "imgBCell2", "imgBCell1", "imgBCell0"};
    QByteArray expected;
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ((*SegmentImages)[i]->objectName(), QLatin1String(names[i]));
        // Each line is the bit number, a tab, the name and CR LF, so the first is "0", tab,
        // "imgMCell0". The file is opened without text translation to compare the line ends too.
        expected += QByteArray::number(i) + '\t' + names[i] + "\r\n";
    }
    QFile f(WorkFolder() + QStringLiteral("lcdtag.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    ASSERT_EQ(DigitImages->size(), 4);
    EXPECT_EQ((*DigitImages)[0], LcdWindow->MainD[0]);
    EXPECT_EQ(DigitsShown(), (std::array<int, 4>{11, 11, 11, 11}));
    (void)w;
}

TEST_F(LcdWindowTest, FramesLightTheSymbolsAndDigits)
{
    TfrmMain& w = MakeWithLcd();
    EXPECT_TRUE(Lit().isEmpty());  // nothing until the first frame

    // The frames run in this order on one window, so each must also put out what the one before
    // lit: the humidity frame has to clear imgC and the battery and memory cells. Battery 3 lights
    // imgBCell0 to imgBCell2, and a negative value lights imgT1Minus instead of using up a digit.
    const struct {
        const char* name;
        std::array<uint8_t, 8> payload;
        std::array<int, 4> digits;
        QStringList lit;
    } frames[] = {
        {"23.5 C", Celsius235, {11, 2, 3, 5},
         {"imgBATEmpty", "imgBCell0", "imgBCell1", "imgBCell2", "imgC", "imgMCell0", "imgMCell1", "imgMEM", "imgMPoint4"}},
        {"0.5 %RH", Humidity05, {11, 11, 0, 5}, {"imgBATEmpty", "imgMEM", "imgMPoint4", "imgRH"}},
        {"-5.2 F recording", FahrenheitMinus52, {11, 11, 5, 2},
         {"imgBATEmpty", "imgBCell0", "imgBCell1", "imgBCell2", "imgBCell3", "imgBCell4", "imgF", "imgMCell0",
          "imgMCell1", "imgMCell2", "imgMCell3", "imgMCell4", "imgMCell5", "imgMCell6", "imgMCell7", "imgMEM",
          "imgMPoint4", "imgRec", "imgT1Minus"}},
    };
    for (const auto& f : frames) {
        Show(w, f.payload);
        EXPECT_EQ(DigitsShown(), f.digits) << f.name;
        QStringList lit = f.lit;
        lit.sort();
        EXPECT_EQ(Lit(), lit) << f.name;
    }
    EXPECT_EQ(LoggerRecording, 1);
    EXPECT_EQ(LiveUnit & 1, 0);
}

TEST_F(LcdWindowTest, AnUnchangedDisplayTouchesNoPicture)
{
    TfrmMain& w = MakeWithLcd();
    Show(w, Celsius235);
    // Pictures the refresh has no reason to touch keep whatever they show.
    LcdWindow->imgMEM->setVisible(false);
    // Index 1 is the tens digit, the 2 of 23.5. An empty label here shows later whether a refresh
    // has drawn it again.
    LcdWindow->MainD[1]->clear();
    Show(w, Celsius235);
    EXPECT_FALSE(LcdWindow->imgMEM->isVisibleTo(LcdWindow->Panel1));
    EXPECT_TRUE(LcdWindow->MainD[1]->pixmap().isNull());
    // 23.5 to 24.5 redraws the ones digit only.
    auto p = Celsius235;
    // Only the low temperature byte changes, from 235 to 245, so the tens digit stays 2 and its
    // picture must remain empty, which DigitsShown reports as -1.
    p[0] = uint8_t(245);
    Show(w, p);
    EXPECT_TRUE(LcdWindow->MainD[1]->pixmap().isNull());
    EXPECT_EQ(DigitsShown(), (std::array<int, 4>{11, -1, 4, 5}));
}

TEST_F(LcdWindowTest, ClosedWindowIsNotDrawnButFramesStillCount)
{
    TfrmMain& w = MakeWithLcd();
    QPointer<TfrmLCD> lcd = LcdWindow;
    EXPECT_TRUE(lcd->close());
    EXPECT_EQ(LcdWindow, nullptr);
    // The object is deleted through a posted event, which has to be delivered by hand because no
    // event loop runs here. LcdWindow is already null before that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lcd.isNull());

    Show(w, FahrenheitMinus52);
    EXPECT_EQ(LoggerRecording, 1);
    EXPECT_EQ(LiveUnit & 1, 0);
    Show(w, Celsius235);
    EXPECT_EQ(LoggerRecording, 0);
    EXPECT_EQ(LiveUnit & 1, 1);
}

TEST_F(LcdWindowTest, MainWindowFreesAnOpenLcdWindow)
{
    MakeWithLcd();
    QPointer<TfrmLCD> lcd = LcdWindow;
    // The fixture owns the main window, so this runs its destructor while the LCD window is still
    // open.
    window.reset();
    EXPECT_TRUE(lcd.isNull());
    EXPECT_EQ(LcdWindow, nullptr);
}
