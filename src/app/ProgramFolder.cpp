/*
 * Chooses the program's working folder and prepares it, so that later relative paths resolve
 * inside it.
 */
#include "app/ProgramFolder.h"

#include "appearance/ThemeFiles.h"
#include "data/ProgramPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ProgramFolder {

QString locate()
{
    // Order of choice: a non-empty SENVORA_HOME first, then the executable's folder if it already
    // holds the database folder, else the per-user generic data location with /Senvora added.
    const QString home = qEnvironmentVariable("SENVORA_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    const QDir executableFolder(QCoreApplication::applicationDirPath());
    if (executableFolder.exists(ProgramPaths::databaseFolder()))
        return executableFolder.absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Senvora");
}

// Creates the folder itself ("."), then its database and backup subfolders, makes it the current
// directory, and copies missing theme files; returns empty on success, or a Persian message naming
// the folder that failed.
QString prepare(const QString& folder)
{
    QDir dir(folder);
    for (const QString& sub :
         {QStringLiteral("."), ProgramPaths::databaseFolder(), ProgramPaths::backupFolderName()}) {
        if (!dir.mkpath(sub))
            return QStringLiteral("پوشه «%1» ساخته نشد.").arg(dir.absoluteFilePath(sub));
    }
    if (!QDir::setCurrent(dir.absolutePath()))
        return QStringLiteral("پوشه «%1» باز نشد.").arg(dir.absolutePath());
    ThemeFiles::installMissing(dir.absolutePath(),
                               ThemeFiles::defaultsFolder(QCoreApplication::applicationDirPath()));
    return {};
}

} // namespace ProgramFolder
