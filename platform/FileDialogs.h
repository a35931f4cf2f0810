// Open and save dialogs with the properties the forms were designed on. The filter is
// given in the designed form, pairs of description and patterns joined by '|':
// "Text (*.txt)|*.txt|All|*.*". FilterIndex counts from 1.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

class TFileDialog {
public:
    enum class Kind { Open, Save };
    explicit TFileDialog(Kind kind) : m_kind(kind) {}

    QString Filter;
    int FilterIndex = 1;
    QString DefaultExt;    // without the dot; added to a chosen name that has no extension
    QString InitialDir;    // where the dialog starts when FileName holds no folder
    QString FileName;      // the proposed name before, the chosen full path after Execute
    QString Title;         // empty: the usual "Open" / "Save As"
    // Save dialog: ask before replacing an existing file, under the name that is written
    // (with its extension); No shows the dialog again.
    bool OverwritePrompt = false;

    // Shows the dialog; true when the user chose a file (FileName and FilterIndex then hold
    // the choice), false on cancel (both keep their values).
    bool Execute(QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

    // The designed filter in Qt's form, e.g. "Text (*.txt) (*.txt *.TXT);;All (*.*)".
    // Patterns match in any letter case, as on the system the program was made for.
    static QString QtFilter(const QString& filter);
    // The extension to add to a chosen name: that of the selected filter when it names
    // exactly one, else DefaultExt; nothing when the name already has one.
    static QString WithExtension(const QString& path, const QString& filter, int filterIndex,
                                 const QString& defaultExt);

private:
    // One showing of the dialog: the name chosen as typed, and the filter it was chosen under.
    bool Show(QWidget* parent, const QString& proposed, int& index, QString& chosen) const;
    static bool ConfirmReplace(const QString& path);

    Kind m_kind;
};

class TOpenDialog : public TFileDialog {
public:
    TOpenDialog() : TFileDialog(Kind::Open) {}
};

class TSaveDialog : public TFileDialog {
public:
    TSaveDialog() : TFileDialog(Kind::Save) {}
};

// Seam for tests. While recording no dialog is shown: each Execute is recorded and
// answered with the next queued answer; with none queued it is a cancel.
struct FileDialogRequest {
    TFileDialog::Kind kind;
    QString title;
    QString filter;  // as the form set it
    int filterIndex;
    QString initialDir;
    QString defaultExt;
    QString fileName;
    bool overwritePrompt;
};

struct FileDialogSeam {
    static void StartRecording();
    static void StopRecording();
    static bool Recording();
    // A relative name is taken inside the folder the dialog starts in. filterIndex 0 keeps
    // the dialog's FilterIndex.
    static void QueueFileName(const QString& name, int filterIndex = 0);
    static void QueueCancel();
    static QList<FileDialogRequest> Requests();
    static void Clear();
};

}  // namespace platform
