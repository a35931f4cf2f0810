// The program's folder and the user's documents folder.
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {
std::optional<QString> g_programFolder;
bool g_documentsOverridden = false;
std::optional<QString> g_documentsFolder;
}  // namespace

QString ProgramFolder()
{
    if (g_programFolder)
        return *g_programFolder;
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

std::optional<QString> DocumentsFolder()
{
    if (g_documentsOverridden)
        return g_documentsFolder;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        return std::nullopt;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    // The documents folder always exists on the system the program was made for;
    // a fresh Linux account may lack it.
    if (!QFileInfo(dir).isDir())
        QDir().mkpath(dir);
    return dir;
}

void SetProgramFolderForTests(const QString& folder)
{
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    g_programFolder = f;
}

void SetDocumentsFolderForTests(std::optional<QString> folder)
{
    g_documentsOverridden = true;
    g_documentsFolder = std::move(folder);
}

void ResetFolderOverrides()
{
    g_programFolder.reset();
    g_documentsOverridden = false;
    g_documentsFolder.reset();
}

}  // namespace platform
