// A launcher folder with executable stand-ins for the installers, each of which appends
// "<name> start" and "<name> end" to a shared log with a short pause in between.
#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class InstallerFolder {
public:
    InstallerFolder();
    // Folder ending with '/', as the launcher's own folder is given.
    QString Path() const;
    // An executable stand-in; `extra` is shell code run between start and end.
    void AddStandIn(const QString& name, const QString& extra = {});
    // A file of that name that cannot be run as a program.
    void AddNotExecutable(const QString& name);
    QStringList Log() const;

private:
    QTemporaryDir dir_;
};
