// Message boxes over QMessageBox, with captions and buttons like the class library's.
#include "platform/Dialogs.h"

#include <new>

#include "platform/ComPort.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QQueue>
#include <QSpacerItem>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

// Shared by the public box functions and DialogSeam. While recording is set, boxes are logged here
// instead of opening; nothing locks it.
struct SeamState {
    bool recording = false;
    // First in, first out. Only a box that returns a choice takes one, and unused answers stay
    // queued until Clear.
    QQueue<TModalResult> answers;
    QList<ShownBox> shown;
};

// A function-local static is built on first use, so calls made during static initialisation also
// find it ready.
SeamState& seam()
{
    static SeamState s;
    return s;
}

QString applicationTitle()
{
    QString t = QGuiApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("MX718") : t;
}

// The order matters: where several buttons are offered, the first match here decides the fallback
// default and the unscripted answer. Each flag needs its Qt button and result in the same row,
// since showBox translates both ways through it.
const struct {
    TMsgDlgBtn button;
    QMessageBox::StandardButton qt;
    TModalResult result;
} kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};

// The requested button wins only if it is offered, then OK, then table order. With mbYes | mbNo
// and nothing requested this gives mbYes; with mbYes | mbOK it gives mbOK, although Yes stands
// earlier in the table.
TMsgDlgBtn defaultButtonOf(unsigned buttons, TMsgDlgBtn asked)
{
    if (asked && (buttons & asked))
        return asked;
    if (buttons & mbOK)
        return mbOK;
    for (const auto& b : kButtons) {
        if (buttons & b.button)
            return b.button;
    }
    // An empty set ends here, matching the lone OK button showBox adds in that case.
    return mbOK;
}

TModalResult record(const QString& text, TMsgDlgType type, unsigned buttons, bool answers,
                    TMsgDlgBtn defaultButton = TMsgDlgBtn(0))
{
    SeamState& s = seam();
    s.shown.append(ShownBox{text, type, buttons, defaultButtonOf(buttons, defaultButton)});
    // Plain messages return before the queue is touched, so they never use up an answer meant for
    // a later question.
    if (!answers)
        return mrOk;
    if (!s.answers.isEmpty())
        return s.answers.dequeue();
    // With nothing queued, the first offered button in table order answers, not the default: mbYes
    // | mbNo with mbNo as default logs mbNo but returns mrYes.
    for (const auto& b : kButtons) {
        if (buttons & b.button)
            return b.result;
    }
    return mrOk;
}

TModalResult showBox(const QString& text, TMsgDlgType type, unsigned buttons, const QString& caption,
                     TMsgDlgBtn defaultButton = TMsgDlgBtn(0))
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type) {
    case TMsgDlgType::mtWarning: icon = QMessageBox::Warning; break;
    case TMsgDlgType::mtError: icon = QMessageBox::Critical; break;
    case TMsgDlgType::mtInformation: icon = QMessageBox::Information; break;
    case TMsgDlgType::mtConfirmation: icon = QMessageBox::Question; break;
    case TMsgDlgType::mtCustom: break;
    }
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    bool any = false;
    for (const auto& b : kButtons) {
        if (buttons & b.button) {
            box.addButton(b.qt);
            any = true;
        }
    }
    if (!any)
        box.addButton(QMessageBox::Ok);
    // A short question under a longer caption ("Confirmation"): the box takes the caption's width,
    // or the title bar cuts the caption. A spacer is the width the box's own layout keeps.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The layout adds its margins around the spacer, so they come off the width asked for.
        const QMargins m = grid->contentsMargins();
        grid->addItem(new QSpacerItem(TitleBarWidth(caption) - m.left() - m.right(), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    const TMsgDlgBtn enter = defaultButtonOf(buttons, defaultButton);
    for (const auto& b : kButtons) {
        if (b.button == enter)
            box.setDefaultButton(b.qt);
    }
    // exec runs a nested event loop, so timers and notifiers still fire while the box is up. For a
    // box opened inside a receive handler, TComPort keeps its notifier off until that handler
    // returns.
    const int answer = box.exec();
    for (const auto& b : kButtons) {
        if (answer == b.qt)
            return b.result;
    }
    // An answer outside the table counts as a cancel, even if no Cancel button was offered.
    return mrCancel;
}

QString captionFor(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirmation");
    case TMsgDlgType::mtCustom: break;
    }
    return applicationTitle();
}

}  // namespace

// An estimate in pixels: a title 100 wide in a font 20 high gives 100 + 4 * 20 + 16 = 196.
int TitleBarWidth(const QString& title)
{
    // The desktop's title font where the platform names one; window managers commonly draw
    // titles in the interface font made bold, so the wider of the two is taken.
    const QFontMetrics titleFont(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    QFont bold = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    bold.setBold(true);
    const QFontMetrics boldFont(bold);
    const QFontMetrics& fm = titleFont.horizontalAdvance(title) >= boldFont.horizontalAdvance(title) ? titleFont : boldFont;
    // The bar holds the window's icon and up to three buttons, each about as wide as the bar
    // is high, with a little room at the ends.
    return fm.horizontalAdvance(title) + 4 * fm.height() + 16;
}

// Only ever widens. A window 200 wide that needs 300 grows by 100, and its direct children move
// right by 50 to stay centred as a group.
void WidenForTitle(QWidget* window)
{
    const int need = TitleBarWidth(window->windowTitle());
    const int extra = need - window->width();
    if (extra <= 0)
        return;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Child windows such as dialogs have positions of their own on the screen, so they stay
        // put.
        if (!child->isWindow())
            child->move(child->x() + extra / 2, child->y());
    }
    // Equal limits mean a fixed width, which would hold back a plain resize; the limits have to
    // move too.
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(need);
    else
        window->resize(need, window->height());
}

void ShowMessage(const QString& text)
{
    if (seam().recording) {
        record(text, TMsgDlgType::mtCustom, mbOK, false);
        return;
    }
    showBox(text, TMsgDlgType::mtCustom, mbOK, applicationTitle());
}

TModalResult MessageDlg(const QString& text, TMsgDlgType type, unsigned buttons, TMsgDlgBtn defaultButton)
{
    if (seam().recording)
        return record(text, type, buttons, true, defaultButton);
    return showBox(text, type, buttons, captionFor(type), defaultButton);
}

void ShowExceptionText(const QString& text)
{
    // Like the class library, a message that does not end in punctuation gets a full stop.
    QString msg = text;
    // This compares character codes: letters and digits lie above the full stop, so "failed"
    // becomes "failed." while "failed." and "failed!" stay as they are.
    if (!msg.isEmpty() && msg.back() > QLatin1Char('.'))
        msg += QLatin1Char('.');
    if (seam().recording) {
        record(msg, TMsgDlgType::mtError, mbOK, false);
        return;
    }
    showBox(msg, TMsgDlgType::mtError, mbOK, applicationTitle());
}

void ShowException(const std::exception& e)
{
    // The library's own name for it ("std::bad_alloc") tells a user nothing.
    if (dynamic_cast<const std::bad_alloc*>(&e)) {
        ShowExceptionText(QStringLiteral("There is not enough memory to finish this command. "
                                         "It was abandoned; what was there before is kept."));
        return;
    }
    // TComPort::reportError stores its text through toStdString, which is UTF-8, so device names
    // survive the trip back.
    ShowExceptionText(QString::fromUtf8(e.what()));
}

// Keeps a handler's exceptions from escaping into Qt's event loop; TComPort::onReadable runs the
// receive handler and its own error report through it. An empty handler is ignored.
void CallGuarded(const std::function<void()>& handler)
{
    if (!handler)
        return;
    try {
        // EAbort derives from std::exception, so its catch has to stay first, or a silent abort
        // would open an error box.
        handler();
    } catch (const EAbort&) {
        // silent by design
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowExceptionText(QStringLiteral("Unknown error"));
    }
}

void DialogSeam::StartRecording() { seam().recording = true; }
// Stopping keeps the log and the queued answers, so they can still be read afterwards.
void DialogSeam::StopRecording() { seam().recording = false; }
bool DialogSeam::Recording() { return seam().recording; }
void DialogSeam::QueueAnswer(TModalResult answer) { seam().answers.enqueue(answer); }

QStringList DialogSeam::Shown()
{
    QStringList texts;
    for (const ShownBox& b : seam().shown)
        texts << b.text;
    return texts;
}

QList<ShownBox> DialogSeam::ShownBoxes() { return seam().shown; }

// Leaves the recording flag alone, so one recording can be emptied between steps.
void DialogSeam::Clear()
{
    seam().shown.clear();
    seam().answers.clear();
}

}  // namespace platform
