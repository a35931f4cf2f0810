// Pieces shared by the file commands of the main window (UMainFiles.cpp, UGraphFiles.cpp).
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <cstdint>

#include "UMain.h"
#include "UScope.h"
#include "core/Conversions.h"
#include "core/PlainFile.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"

namespace filecmd {

inline const QString DataLoggerCaption = QStringLiteral("DataLogger");

inline QString StartFolder()
{
    return DataFolder.isEmpty() ? platform::ProgramFolder() : DataFolder;
}

inline bool CommaDecimal()
{
    return conv::DecimalSeparator() == QLatin1Char(',');
}

// The MDI frame around a child form, or the form itself when it has none.
inline QWidget* MdiFrame(QWidget* form)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    return sub ? static_cast<QWidget*>(sub) : form;
}

// Shows a child window normal-sized and in front of the others, as the active one.
inline void ShowInFront(QWidget* form)
{
    QWidget* frame = MdiFrame(form);
    frame->showNormal();
    frame->raise();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
}

inline std::int64_t MonotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// The extension with its dot, lower-cased: "" when the name has none.
inline QString LowerExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// A file named in File > Open that is no plain file: a pipe, a socket, a device or a folder.
// Reading a pipe or a device would wait for whatever writes to it, without end.
inline bool NotADataFile(const QString& path)
{
    const QFileInfo info(path);  // through links, to what they name
    return info.exists() && !info.isFile();
}

using conv::QuotedPath;

inline QString NotADataFileText(const QString& path)
{
    return QStringLiteral("Cannot open %1: %2.").arg(QuotedPath(path), plainfile::NotADataFileReason());
}

// The names a single data set is saved and opened under, as the user is told them: CSV
// where it is offered.
inline QString SingleFileExtensionsText(bool withCsv)
{
    return withCsv ? QStringLiteral(".ghf (graph file), .txt (tab-separated text) or .csv (comma-separated text)")
                   : QStringLiteral(".ghf (graph file) or .txt (tab-separated text)");
}

inline QString NotEnoughMemoryText(const QString& path)
{
    return QStringLiteral("There is not enough memory to open %1.").arg(QuotedPath(path));
}

inline QString CannotOpenText(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot open %1: %2.").arg(QuotedPath(path), reason);
}

// Graph and text files; CSV is offered only where the comma is no decimal separator.
inline QString SingleFileFilter()
{
    return CommaDecimal()
               ? QStringLiteral("Graph file(*.ghf,only for MX718)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT")
               : QStringLiteral("Graph file(*.ghf,only for MX718)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT|"
                                "EXCEL file format(*.CSV,seperated by comma)|*.CSV");
}

// Marks a file operation as running for as long as it is in scope. Nested ones (the chart
// style template read while a text file is read) leave the mark to the outermost.
class FileOperationScope {
public:
    explicit FileOperationScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~FileOperationScope() { flag_ = before_; }

private:
    bool& flag_;
    bool before_;
};

// The progress window of a text loop. It is modal to the whole program while it is shown,
// so nothing else can be started or closed from the windows; the loop still checks that
// its chart and its window live on after each round of events.
class ScopeWindow {
public:
    ScopeWindow(QWidget* owner, const QString& caption)
    {
        frmScope = new TfrmScope(owner);
        window_ = frmScope;
        frmScope->setWindowTitle(caption);
        frmScope->BitBtn2->setVisible(true);
    }
    ~ScopeWindow()
    {
        if (window_) {
            window_->close();
            delete window_.data();
        }
        frmScope = nullptr;
    }
    TfrmScope* operator->() const { return window_.data(); }
    void Show()
    {
        window_->setWindowModality(Qt::ApplicationModal);
        window_->ShowProgress();
    }
    // False once Cancel was pressed or the window was closed.
    bool Going() const
    {
        return window_ && window_->isVisible() && window_->ModalResult() != platform::mrCancel;
    }

private:
    QPointer<TfrmScope> window_;
};

}  // namespace filecmd
