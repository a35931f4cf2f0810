#include "UErr.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/Dialogs.h"

TfrmErr* frmErr = nullptr;
std::function<int(TfrmErr&)> TfrmErr::AnswerForTests;

namespace {
// A caption wider in this font than in the design's widens its button about the same centre.
QPushButton* MakeButton(QWidget* parent, const QString& caption, int x, int y, int w, int h) {
    auto* b = new QPushButton(caption, parent);
    const int extra = std::max(0, b->fontMetrics().horizontalAdvance(caption) + 16 - w);
    b->setGeometry(x - extra / 2, y, w + extra, h);
    return b;
}
}  // namespace

TfrmErr::TfrmErr(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Error Message"));
    setFixedSize(346, 97);
    QFont f = font();
    f.setFamily(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    setFont(f);

    Label1 = new QLabel(this);
    // The message keeps the margins the buttons below keep from the window's edges.
    Label1->setGeometry(16, 8, 346 - 2 * 16, 50);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Button1 = MakeButton(this, QStringLiteral("Fixed the error "), 104, 64, 105, 25);
    Button2 = MakeButton(this, QStringLiteral("Try Again"), 16, 64, 73, 25);
    Button3 = MakeButton(this, QStringLiteral("Cancel"), 224, 64, 105, 25);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    connect(Button1, &QPushButton::clicked, this, [this] { done(platform::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(platform::mrRetry); });
    connect(Button3, &QPushButton::clicked, this, [this] { done(platform::mrCancel); });
}

TfrmErr::~TfrmErr() = default;

int TfrmErr::ShowModal() {
    if (AnswerForTests) return AnswerForTests(*this);
    const int r = exec();
    // Closing the dialog by its close box counts as Cancel.
    return r == QDialog::Rejected ? int(platform::mrCancel) : r;
}
