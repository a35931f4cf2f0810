// Open and save dialogs over QFileDialog.
#include "platform/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>

namespace platform {

namespace {

struct Answer {
    bool cancel = true;
    QString name;
    int filterIndex = 0;
};

struct SeamState {
    bool recording = false;
    QQueue<Answer> answers;
    QList<FileDialogRequest> requests;
};

SeamState& seam()
{
    static SeamState s;
    return s;
}

struct FilterEntry {
    QString description;
    QStringList patterns;
};

QList<FilterEntry> parseFilter(const QString& filter)
{
    QList<FilterEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        FilterEntry e;
        e.description = parts[i];
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            e.patterns << p.trimmed();
        entries << e;
    }
    return entries;
}

// A proposed name with a folder starts there; otherwise the dialog starts in InitialDir.
QString startDir(const TFileDialog& d)
{
    if (d.FileName.contains(QLatin1Char('/')))
        return QFileInfo(d.FileName).path();
    return d.InitialDir;
}

}  // namespace

QString TFileDialog::QtFilter(const QString& filter)
{
    QStringList out;
    for (const FilterEntry& e : parseFilter(filter)) {
        QStringList patterns;
        for (const QString& p : e.patterns) {
            for (const QString& v : {p, p.toLower(), p.toUpper()}) {
                if (!patterns.contains(v))
                    patterns << v;
            }
        }
        out << e.description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString TFileDialog::WithExtension(const QString& path, const QString& filter, int filterIndex,
                                   const QString& defaultExt)
{
    if (defaultExt.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    QString ext = defaultExt;
    const QList<FilterEntry> entries = parseFilter(filter);
    if (filterIndex >= 1 && filterIndex <= entries.size()) {
        const QStringList& ps = entries[filterIndex - 1].patterns;
        if (ps.size() == 1 && ps[0].startsWith(QLatin1String("*."))) {
            const QString candidate = ps[0].mid(2);
            if (!candidate.isEmpty() && !candidate.contains(QLatin1Char('*')) && !candidate.contains(QLatin1Char('?')))
                ext = candidate;
        }
    }
    return path + QLatin1Char('.') + ext;
}

bool TFileDialog::Execute(QWidget* parent)
{
    const QList<FilterEntry> entries = parseFilter(Filter);
    const int index = (FilterIndex >= 1 && FilterIndex <= entries.size()) ? FilterIndex : 1;
    QString chosen;
    int chosenIndex = index;

    if (seam().recording) {
        seam().requests << FileDialogRequest{m_kind,      Title,      Filter,   FilterIndex,
                                             InitialDir, DefaultExt, FileName, OverwritePrompt};
        const Answer a = seam().answers.isEmpty() ? Answer{} : seam().answers.dequeue();
        if (a.cancel)
            return false;
        chosen = a.name;
        if (!chosen.contains(QLatin1Char('/')) && !startDir(*this).isEmpty())
            chosen = QDir(startDir(*this)).filePath(chosen);
        if (a.filterIndex > 0)
            chosenIndex = a.filterIndex;
    } else {
        QFileDialog dlg(parent, Title);
        dlg.setAcceptMode(m_kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // Also an open dialog takes the name of a file that is not there: the command that
        // asked decides what that means.
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !OverwritePrompt);
        const QStringList qtFilters = QtFilter(Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        if (!qtFilters.isEmpty()) {
            dlg.setNameFilters(qtFilters);
            dlg.selectNameFilter(qtFilters.value(index - 1));
        }
        if (!startDir(*this).isEmpty())
            dlg.setDirectory(startDir(*this));
        const QString proposed = QFileInfo(FileName).fileName();
        if (!proposed.isEmpty())
            dlg.selectFile(proposed);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        chosen = dlg.selectedFiles().constFirst();
        const int sel = qtFilters.indexOf(dlg.selectedNameFilter());
        if (sel >= 0)
            chosenIndex = sel + 1;
    }

    FileName = WithExtension(chosen, Filter, chosenIndex, DefaultExt);
    FilterIndex = chosenIndex;
    return true;
}

void FileDialogSeam::StartRecording() { seam().recording = true; }
void FileDialogSeam::StopRecording() { seam().recording = false; }
bool FileDialogSeam::Recording() { return seam().recording; }

void FileDialogSeam::QueueFileName(const QString& name, int filterIndex)
{
    seam().answers.enqueue(Answer{false, name, filterIndex});
}

void FileDialogSeam::QueueCancel() { seam().answers.enqueue(Answer{}); }
QList<FileDialogRequest> FileDialogSeam::Requests() { return seam().requests; }

void FileDialogSeam::Clear()
{
    seam().answers.clear();
    seam().requests.clear();
}

}  // namespace platform
