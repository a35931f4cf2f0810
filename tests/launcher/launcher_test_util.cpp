/*
 * Writes small shell scripts into a temporary folder to play the installers, and reads back the
 * log.txt they share so that tests can check what ran and in what order.
 */
#include "launcher_test_util.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

InstallerFolder::InstallerFolder()
{
    EXPECT_TRUE(dir_.isValid());
}

QString InstallerFolder::Path() const
{
    return dir_.path() + QLatin1Char('/');
}

// Code in extra that exits, such as "exit 7", skips the pause and the end line.
void InstallerFolder::AddStandIn(const QString& name, const QString& extra)
{
    QFile file(Path() + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString log = Path() + QStringLiteral("log.txt");
    QTextStream out(&file);
    // The pause gives a launcher that does not wait the chance to start the next one early.
    out << "#!/bin/sh\n"
        << "echo \"" << name << " start\" >> '" << log << "'\n"
        << extra << "\n"
        << "sleep 0.2\n"
        << "echo \"" << name << " end\" >> '" << log << "'\n"
        << "exit 3\n";
    out.flush();
    file.close();
    // The execute bits are added only once the script is complete and closed.
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
}

void InstallerFolder::AddNotExecutable(const QString& name)
{
    QFile file(Path() + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Leaves a "ran" line in the log if it is started after all.
    file.write(QStringLiteral("#!/bin/sh\necho \"%1 ran\" >> '%2log.txt'\n").arg(name, Path()).toUtf8());
}

QStringList InstallerFolder::Log() const
{
    QFile file(Path() + QStringLiteral("log.txt"));
    // No log file means no script has written yet, which reads as an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
