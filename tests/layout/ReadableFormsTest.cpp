// Every window at its designed size, in English, German and French formats, on a real X server
// with a window manager (the run scripts give one; the screen scale comes from QT_SCALE_FACTOR):
// no two visible controls of a window overlap, none is cut off by its panel, every control in a
// group box lies inside its frame and below its title, and every label, field, button, tab and
// column is wide enough for its text in the font it is drawn in.
// With KORVANE_SHOTS set to a folder, each case also leaves a screenshot there.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <QElapsedTimer>
#include <cmath>
#include <functional>

#include "../logger/MainFixture.h"
#include "Artwork.h"
#include "UAbout.h"
#include "UAnnoEdit.h"
#include "UErr.h"
#include "UGraph.h"
#include "ULCD.h"
#include "UOpenSave.h"
#include "UPrintOption.h"
#include "UScope.h"
#include "USelectFile.h"
#include "USetup.h"
#include "platform/FileDialogs.h"
#include "USetupScale.h"
#include "core/Conversions.h"
#include "launcher/Unit1.h"
#include "launcher/TImage.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"

namespace {

// A window shown maximised takes the screen once the window manager gets to it, later on a
// busy machine; the resize then still has to reach the windows inside.
void WaitUntilMaximised(QWidget& w)
{
    const QRect avail = w.screen()->availableGeometry();
    QElapsedTimer t;
    t.start();
    while ((w.frameGeometry().width() < avail.width() - 16 || w.frameGeometry().height() < avail.height() - 16) &&
           t.elapsed() < qint64(kEventuallyMs))
        QTest::qWait(10);
    QTest::qWait(200);
}

// ---- what a reader needs of each control ----

QString Shown(QString text)
{
    // A mnemonic marker is not drawn; a doubled one shows one ampersand.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int Advance(const QWidget* w, const QString& text) { return w->fontMetrics().horizontalAdvance(Shown(text)); }

QString Describe(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    if (auto* l = qobject_cast<const QLabel*>(w))
        name += QStringLiteral(" \"%1\"").arg(l->text());
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        name += QStringLiteral(" \"%1\"").arg(b->text());
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        name += QStringLiteral(" \"%1\"").arg(e->text());
    return name;
}

// Controls are what a user reads or operates; the panels that hold them are not.
bool IsControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           w->inherits("PESGraph") || w->inherits("QProgressBar") || w->inherits("QPlainTextEdit");
}

// Text width checks; each problem found is added as a sentence.
void CheckText(const QWidget* w, QStringList& out)
{
    const auto tooNarrow = [&](const QString& what, int need, int have) {
        if (need > have)
            out << QStringLiteral("%1: %2 needs %3 px, has %4").arg(Describe(w), what).arg(need).arg(have);
    };
    QStyle* style = w->style();
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull() || Qt::mightBeRichText(l->text()))
            return;
        const int inner = l->contentsRect().width() - 2 * l->margin();
        tooNarrow(QStringLiteral("text"), Advance(l, l->text()), inner);
        tooNarrow(QStringLiteral("height"), l->fontMetrics().height() - 2, l->contentsRect().height());
    } else if (auto* c = qobject_cast<const QCheckBox*>(w)) {
        if (c->text().isEmpty())
            return;
        const int box = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
                        style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
        tooNarrow(QStringLiteral("caption"), box + Advance(c, c->text()), c->width());
    } else if (auto* r = qobject_cast<const QRadioButton*>(w)) {
        if (r->text().isEmpty())
            return;
        const int box = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, r) +
                        style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, r);
        tooNarrow(QStringLiteral("caption"), box + Advance(r, r->text()), r->width());
    } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            return;
        const auto* tool = qobject_cast<const QToolButton*>(b);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        tooNarrow(QStringLiteral("caption"), Advance(b, b->text()) + icon + 8, b->width());
    } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            return;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QMargins m = e->textMargins();
        const int inner = style->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - 4 - m.left() - m.right();
        tooNarrow(QStringLiteral("text"), Advance(e, e->text()), inner);
    } else if (auto* cb = qobject_cast<const QComboBox*>(w)) {
        if (cb->isEditable() || cb->currentText().isEmpty())
            return;   // the line edit inside is checked itself
        QStyleOptionComboBox opt;
        opt.initFrom(cb);
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, cb);
        tooNarrow(QStringLiteral("text"), Advance(cb, cb->currentText()), field.width());
    } else if (auto* t = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < t->count(); ++i)
            tooNarrow(QStringLiteral("tab \"%1\"").arg(t->tabText(i)), Advance(t, t->tabText(i)) + 8, t->tabRect(i).width());
    } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        tooNarrow(QStringLiteral("title"), Advance(g, g->title()) + 12, g->width());
    } else if (auto* v = qobject_cast<const QTableView*>(w)) {
        const QAbstractItemModel* model = v->model();
        if (!model)
            return;
        const int firstRow = std::max(0, v->rowAt(0));
        const int lastRow = v->rowAt(v->viewport()->height() - 1) < 0 ? model->rowCount() - 1
                                                                      : v->rowAt(v->viewport()->height() - 1);
        for (int c = 0; c < model->columnCount(); ++c) {
            if (v->isColumnHidden(c))
                continue;
            const int width = v->columnWidth(c);
            const QString head = model->headerData(c, Qt::Horizontal).toString();
            if (v->horizontalHeader()->isVisible() && !head.isEmpty())
                tooNarrow(QStringLiteral("column header \"%1\"").arg(head),
                          v->horizontalHeader()->fontMetrics().horizontalAdvance(head) + 8, width);
            for (int r = firstRow; r <= lastRow && r < firstRow + 60; ++r) {
                const QString cell = model->data(model->index(r, c)).toString();
                if (!cell.isEmpty())
                    tooNarrow(QStringLiteral("cell %1,%2 \"%3\"").arg(c).arg(r).arg(cell),
                              v->fontMetrics().horizontalAdvance(cell) + 6, width);
            }
        }
    }
}

// A window manager draws the title in a font of its own: most use the interface font made
// bold, and the bar's icon and buttons take about a square of the bar's height each. A window
// narrower than that shows its title cut.
void CheckTitle(const QWidget* w, QStringList& out)
{
    if (!w->isWindow() || w->windowTitle().isEmpty())
        return;
    const int bar = w->geometry().top() - w->frameGeometry().top();
    if (bar <= 0)
        return;   // no frame, so no title bar
    QFont font = QApplication::font();
    font.setBold(true);
    const int need = QFontMetrics(font).horizontalAdvance(w->windowTitle()) + 4 * bar;
    if (need > w->frameGeometry().width())
        out << QStringLiteral("title \"%1\" needs %2 px, the window is %3 px wide")
                   .arg(w->windowTitle())
                   .arg(need)
                   .arg(w->frameGeometry().width());
}

// The window or MDI child a control belongs to: controls of different windows may overlap.
const QWidget* PanelRoot(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<const QMdiSubWindow*>(p))
            return p;
    return nullptr;
}

// Part of the control that its panels leave visible, in the root's coordinates. `cut` tells
// whether a panel clips it; a scroll area's view does not count, as a user scrolls to the rest.
QRect VisiblePart(const QWidget* w, const QWidget* root, bool& cut)
{
    const QRect whole(w->mapTo(root, QPoint(0, 0)), w->size());
    QRect r = whole;
    cut = false;
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
        const QRect panel(p->mapTo(root, QPoint(0, 0)), p->size());
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        const bool view = area && area->viewport() == p;
        if (!view && !panel.contains(r))
            cut = true;
        r &= panel;
        if (r.isEmpty())
            return r;   // scrolled out of view
    }
    return r & root->rect();
}

bool InsideControl(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (IsControl(p))
            return true;
    return false;
}

// Pictures drawn inside another picture's frame (the battery's cells in its outline).
bool Nested(const QWidget* a, const QWidget* b, const QRect& ra, const QRect& rb)
{
    const auto* la = qobject_cast<const QLabel*>(a);
    const auto* lb = qobject_cast<const QLabel*>(b);
    return la && lb && !la->pixmap().isNull() && !lb->pixmap().isNull() && (ra.contains(rb) || rb.contains(ra));
}

// The designed overlay: an empty caption panel kept on the chart's top-left corner.
bool Overlay(const QWidget* w) { return w->objectName() == QLatin1String("Panel12"); }

// A control in a group box lies inside the box's frame and below its title. One designed
// wholly outside its box is out of sight on purpose.
void CheckInsideBox(const QWidget* w, QStringList& out)
{
    const auto* box = qobject_cast<const QGroupBox*>(w->parentWidget());
    if (!box || !box->isVisible() || !box->rect().intersects(w->geometry()))
        return;
    const QRect inner = box->contentsRect();
    const QRect r = w->geometry();
    if (!inner.contains(r))
        out << QStringLiteral("%1 sticks out of its box \"%2\": %3 px above, %4 px below, %5 px left, %6 px right")
                   .arg(Describe(w), box->title())
                   .arg(std::max(0, inner.top() - r.top()))
                   .arg(std::max(0, r.bottom() - inner.bottom()))
                   .arg(std::max(0, inner.left() - r.left()))
                   .arg(std::max(0, r.right() - inner.right()));
}

QStringList Problems(const QWidget* top)
{
    QStringList out;
    CheckTitle(top, out);
    struct Seen {
        const QWidget* w;
        const QWidget* root;
        QRect r;
    };
    std::vector<Seen> seen;
    const auto all = top->findChildren<QWidget*>();
    for (const QWidget* w : all) {
        if (!w->isVisible() || w->isWindow() || !IsControl(w))
            continue;
        CheckInsideBox(w, out);
        if (InsideControl(w) || Overlay(w))
            continue;
        const QWidget* root = PanelRoot(w);
        if (!root || !root->isVisible() || root->isMinimized())
            continue;
        bool cut = false;
        const QRect r = VisiblePart(w, root, cut);
        if (cut)
            out << QStringLiteral("%1 is cut off by its panel (%2 x %3 of %4 x %5 px shown)")
                       .arg(Describe(w))
                       .arg(r.width())
                       .arg(r.height())
                       .arg(w->width())
                       .arg(w->height());
        if (r.isEmpty())
            continue;
        CheckText(w, out);
        for (const Seen& s : seen)
            if (s.root == root && s.r.intersects(r) && !Nested(w, s.w, r, s.r))
                out << QStringLiteral("%1 overlaps %2").arg(Describe(w), Describe(s.w));
        seen.push_back({w, root, r});
    }
    return out;
}

// ---- the cases ----

struct LocaleCase {
    const char* name;
    QLocale locale;
};

const LocaleCase kLocales[] = {
    {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
    {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
    {"fr_FR", QLocale(QLocale::French, QLocale::France)},
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

constexpr double kSecond = 1.0 / 86400.0;

class ReadableForms : public MainFixture, public ::testing::WithParamInterface<LocaleCase> {
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        QLocale::setDefault(GetParam().locale);
        conv::SetFormatLocale(GetParam().locale);
    }
    void TearDown() override
    {
        conv::ResetFormatLocale();
        QLocale::setDefault(QLocale::system());
        MainFixture::TearDown();
    }

    // A recording of n points from a moment whose texts are long in every locale.
    static void Fill(TfrmGraph* g, int n)
    {
        const double start = conv::EncodeDateTime(2026, 12, 28, 20, 58, 58);
        std::vector<double> xs;
        std::vector<float> ys;
        for (int i = 0; i < n; ++i) {
            xs.push_back(start + i * 300 * kSecond);
            xs.push_back(start + i * 300 * kSecond);
            ys.push_back(float(std::round((55 + 12 * std::sin(i / 9.0)) * 10) / 10));
            ys.push_back(float(std::round((-21.5 + 2.5 * std::cos(i / 14.0)) * 10) / 10));
        }
        frmMain->SetupChart(g->PESGraph1, 2, 100.0f, -20.0f, xs.back() + 300 * kSecond, start, n);
        g->PESGraph1->SetAllX(xs.data(), xs.size());
        g->PESGraph1->SetAllY(ys.data(), ys.size());
        g->UpdateStatistics();
        g->FillDataList();
        g->ShowPointCursor(n / 2);
        g->Grid2->SetRowCount(2);
        const QString row[] = {QStringLiteral("1"), conv::DateToStr(start), conv::TimeToStr(start), QStringLiteral("05:00"),
                               QString::number(n), QStringLiteral("RH/T"), QStringLiteral("\u00b0C")};
        for (int c = 0; c < 7; ++c)
            g->Grid2->SetCells(c, 1, row[c]);
    }

    void Expect(const QWidget* w, const QString& what)
    {
        const QStringList problems = Problems(w);
        EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << " (" << GetParam().name << ", scale "
                                        << qApp->devicePixelRatio() << "):\n  "
                                        << problems.join(QStringLiteral("\n  ")).toStdString();
        const QString shots = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QString file = what;
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
            const QRect frame = w->frameGeometry();
            const QPixmap shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            shot.save(QStringLiteral("%1/%2-%3-x%4.png").arg(shots, file, QString::fromLatin1(GetParam().name))
                          .arg(qApp->devicePixelRatio()));
        }
    }

    static void Settle(int ms = 150)
    {
        // The window manager frames, places and maximises in its own time.
        QTest::qWait(ms);
        QApplication::processEvents();
    }

    template <typename Dialog>
    void ExpectDialog(const QString& what, const std::function<void(Dialog&)>& prepare = {})
    {
        Dialog d(window.get());
        if (prepare)
            prepare(d);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        Settle();
        Expect(&d, what);
        d.hide();
    }
};

TEST_P(ReadableForms, MainWindowWithGraphWindowsAsOpenedTiledAndCascaded)
{
    TfrmMain& w = MakeMain({});
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(WaitUntil([] { return LoggerGraph != nullptr; }));
    WaitUntilMaximised(w);
    Settle(400);
    ASSERT_NE(LcdWindow, nullptr);
    Fill(LoggerGraph, 288);
    // A port name as long as a link in the folder of virtual ports.
    w.ComboBoxDeviceName->setEditText(QStringLiteral("/tmp/korvane-ports-1000/mx718-sim"));
    Settle();
    Expect(&w, QStringLiteral("main window with DataLogger"));
    {
        // The port list opened: whole names, the box itself as wide as before.
        QComboBox* box = w.ComboBoxDeviceName;
        const int width = box->width();
        box->addItems({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/run/user/1000/korvane-ports/mx718-sim")});
        box->showPopup();
        Settle();
        QAbstractItemView* list = box->view();
        for (int i = 0; i < box->count(); ++i)
            EXPECT_GE(list->visualRect(list->model()->index(i, 0)).width(),
                      list->fontMetrics().horizontalAdvance(box->itemText(i)))
                << box->itemText(i).toStdString();
        Expect(list->window(), QStringLiteral("port list"));
        box->hidePopup();
        EXPECT_EQ(box->width(), width);
        box->clear();
        box->setEditText(QStringLiteral("/tmp/korvane-ports-1000/mx718-sim"));
    }

    // Single data files open windows of their own beside it; three tiles are shorter than
    // a graph window's panels.
    for (int k = 0; k < 2; ++k) {
        auto* more = new TfrmGraph(nullptr);
        QMdiSubWindow* sub = w.MdiArea->addSubWindow(more);
        more->setWindowTitle(QStringLiteral("data%1.txt").arg(k + 1));
        sub->show();
        Fill(more, 96);
        // The point list, but no data-set list: the file holds one set.
        more->pnlDataSets->setVisible(true);
        more->pnlDataList->setVisible(true);
        more->Grid2->setVisible(false);
        more->StaticText1->setVisible(false);
    }
    // Graph Option: the chart's own dialog, with its colour swatches.
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
            Settle();
            Expect(dlg, QStringLiteral("graph option dialog"));
            seen = true;
            dlg->close();
        });
        LoggerGraph->PESGraph1->PEactions(chart::sgCustomize);
        EXPECT_TRUE(seen);
    }

    w.Tile1Click();
    Settle();
    Expect(&w, QStringLiteral("main window tiled"));
    w.Cascade1Click();
    Settle();
    Expect(&w, QStringLiteral("main window cascaded"));
}

TEST_P(ReadableForms, SmallWindowsAndDialogs)
{
    MakeMain({});
    {
        TfrmLCD lcd(window.get());
        // Every symbol lit at once: none may lie on another.
        for (QLabel* l : lcd.findChildren<QLabel*>())
            l->setVisible(true);
        for (int k = 0; k < 4; ++k)
            lcd.MainD[k]->setPixmap(artwork::LcdDigit(8));
        lcd.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lcd));
        Settle();
        Expect(&lcd, QStringLiteral("LCD window"));
        // Painted at the screen's density, not scaled up from one pixel per point.
        const qreal ratio = lcd.devicePixelRatioF();
        for (QLabel* l : lcd.findChildren<QLabel*>()) {
            if (!l->pixmap().isNull()) {
                EXPECT_EQ(l->pixmap().devicePixelRatio(), ratio) << l->objectName().toStdString();
            }
        }
        EXPECT_EQ(artwork::ToolbarGlyph(QStringLiteral("open")).devicePixelRatio(), ratio);
        EXPECT_EQ(TfrmGraph::DrawToolbarGlyphs().front().devicePixelRatio(), ratio);
        EXPECT_EQ(artwork::ApplicationIcon().pixmap(QSize(16, 16), ratio).devicePixelRatio(), ratio);
    }
    {
        TfrmAbout about(window.get());
        about.Label4->setText(QStringLiteral("Search Logger On /dev/ttyUSB0"));
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        Settle();
        Expect(&about, QStringLiteral("splash"));
    }
    ExpectDialog<TfrmSetup>(QStringLiteral("set-up dialog"), [](TfrmSetup& d) {
        const TDateTime wide = conv::EncodeDateTime(2028, 12, 28, 20, 58, 58);
        QTimer::singleShot(0, &d, [&d, wide] {
            if (d.DataGrid1->rowCount() < 2)
                return;
            const QString row[] = {QStringLiteral("1"), conv::DateToStr(wide), conv::TimeToStr(wide), QStringLiteral("16000")};
            for (int c = 0; c < 4 && c < d.DataGrid1->columnCount(); ++c)
                d.DataGrid1->setItem(1, c, new QTableWidgetItem(row[c]));
        });
    });
    ExpectDialog<TfrmPrintOption>(QStringLiteral("print option window"));
    ExpectDialog<TfrmSetupScale>(QStringLiteral("Y range dialog"));
    ExpectDialog<TfrmAnnoEdit>(QStringLiteral("annotation text dialog"));
    // The one form serves two uses, each showing its own controls.
    ExpectDialog<TfrmScope>(QStringLiteral("download progress"), [](TfrmScope& d) {
        d.setWindowTitle(QStringLiteral("Data Retriving Progress"));
        for (QWidget* c : std::initializer_list<QWidget*>{d.Progress1, d.lblTotalBytes, d.lblBytesReceived,
                                                          d.SText1, d.SText2})
            c->setVisible(true);
        d.lblTotalBytes->setText(QStringLiteral("16777215"));
        d.lblBytesReceived->setText(QStringLiteral("16777215"));
    });
    ExpectDialog<TfrmScope>(QStringLiteral("range choice"), [](TfrmScope& d) {
        for (QWidget* c : std::initializer_list<QWidget*>{d.GroupBox1, d.BitBtn1, d.BitBtn2})
            c->setVisible(true);
        d.edtSelFrom->setText(QStringLiteral("1"));
        d.edtSelTo->setText(QStringLiteral("16000"));
    });
    ExpectDialog<TfrmSelectFile>(QStringLiteral("compare file chooser"));
    ExpectDialog<TfrmOpenSave>(QStringLiteral("open-save chooser"));
    ExpectDialog<TfrmErr>(QStringLiteral("error window"), [](TfrmErr& d) {
        d.Label1->setText(
            QStringLiteral("Data error ! Choose Try Again to reload or Fix Error to delete the error data set."));
        // Kept off its window's edges, as the buttons below it are.
        const QRect text = d.Label1->geometry();
        EXPECT_GE(text.left(), 8);
        EXPECT_GE(d.width() - 1 - text.right(), 8);
    });
    {
        // A question box: "Load default setup" asks "Continue ?" under the caption "Confirmation".
        platform::DialogSeam::StopRecording();
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            Settle();
            Expect(box, QStringLiteral("question box"));
            seen = true;
            box->close();
        });
        platform::MessageDlg(TfrmSetup::ContinueText, platform::TMsgDlgType::mtConfirmation,
                             platform::mbYes | platform::mbCancel);
        platform::DialogSeam::StartRecording();
        EXPECT_TRUE(seen);
    }
    {
        TForm1 launcher;
        launcher.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
        Settle();
        Expect(&launcher, QStringLiteral("setup launcher"));
        // Painted at the screen's density, as the logger's pictures are.
        const qreal ratio = launcher.devicePixelRatioF();
        EXPECT_EQ(launcher.Image1->Picture().devicePixelRatio(), ratio);
        EXPECT_EQ(launcher.TickBitmap.devicePixelRatio(), ratio);
        EXPECT_EQ(launcher.Image1->Picture().deviceIndependentSize().toSize(), launcher.Image1->size());
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, ReadableForms, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A text file of four million lines makes a point list far taller than the coordinates of the
// window system reach; scrolled anywhere, its rows stay inside the list, below the title.
TEST_F(MainFixture, PointListOfMillionsOfRowsStaysBelowItsTitle)
{
    TfrmMain& w = MakeMain({});
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(WaitUntil([] { return LoggerGraph != nullptr; }));
    WaitUntilMaximised(w);
    TfrmGraph* g = LoggerGraph;
    g->Grid3->SetRowCount(4000001);
    g->Grid3->SetCellSource([](int col, int row) { return QStringLiteral("%1:%2").arg(col).arg(row); });
    QTest::qWait(200);
    for (int top : {1, 2000000, 3999990, 123457}) {
        g->Grid3->SetTopRow(top);
        QTest::qWait(100);
        const QRect title(g->StaticText2->mapTo(g, QPoint(0, 0)), g->StaticText2->size());
        const QImage inWindow = g->grab(title).toImage();
        const QImage alone = g->StaticText2->grab().toImage();
        EXPECT_EQ(inWindow, alone) << "top row " << top;
        const QString shots = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shots.isEmpty())
            w.screen()->grabWindow(0).save(QStringLiteral("%1/pointlist-%2.png").arg(shots).arg(top));
    }
}

}  // namespace

namespace {

// "Starts maximised" holds with or without a window manager (the bare X server of xvfb-run),
// and the "DataLogger" window then lies inside the main window, its toolbar end included.
TEST_F(MainFixture, MainWindowTakesTheScreenAndHoldsTheGraphWindow)
{
    TfrmMain& w = MakeMain({});
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(WaitUntil([] { return LoggerGraph != nullptr; }));
    WaitUntilMaximised(w);
    const QRect avail = w.screen()->availableGeometry();
    EXPECT_GE(w.frameGeometry().width(), avail.width() - 16);
    EXPECT_GE(w.frameGeometry().height(), avail.height() - 16);

    auto* sub = qobject_cast<QMdiSubWindow*>(LoggerGraph->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_LE(sub->geometry().right(), w.MdiArea->viewport()->width() - 1);
    // The height follows the main window's client area below its menu bar.
    EXPECT_EQ(sub->height(), w.height() - w.menuBar()->height() - 50);
    const QRect autoScale(LoggerGraph->BitBtn1->mapTo(&w, QPoint(0, 0)), LoggerGraph->BitBtn1->size());
    EXPECT_TRUE(LoggerGraph->BitBtn1->isVisible() && w.rect().contains(autoScale)) << "Auto Scale off the window";

    // A window opened from a file is measured the same way, so it covers the "DataLogger"
    // window behind it instead of leaving that window's statistics showing below it.
    QDir().mkpath(WorkFolder());
    QFile text(WorkFolder() + QStringLiteral("points.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x\t1\t2\r\n");
    text.close();
    platform::FileDialogSeam::StartRecording();
    platform::FileDialogSeam::QueueFileName(text.fileName());
    w.OpenSingleDataFile();
    platform::FileDialogSeam::StopRecording();
    platform::FileDialogSeam::Clear();
    QMdiSubWindow* opened = w.MdiArea->activeSubWindow();
    ASSERT_TRUE(opened != nullptr && opened != sub);
    EXPECT_EQ(opened->windowTitle(), text.fileName());
    EXPECT_EQ(opened->height(), sub->height());
    frmGraph = nullptr;
}

}  // namespace
