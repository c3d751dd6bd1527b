#include "data/ProgramPaths.h"

#include <QDir>

namespace ProgramPaths {

QString databaseFolder()
{
    return QStringLiteral("DBM");
}

QString settingsDatabase()
{
    return databaseFolder() + QStringLiteral("/DB.mdb");
}

QString subjectsDatabase()
{
    return databaseFolder() + QStringLiteral("/DB2.mdb");
}

QString serverChoice()
{
    return databaseFolder() + QStringLiteral("/Server.uri");
}

QString backupFolderName()
{
    return QStringLiteral("Back");
}

QString autoBackupFolder()
{
    return backupFolderName() + QStringLiteral("/auto");
}

QString backupFolder()
{
    return absolute(backupFolderName());
}

QString reportsFolder()
{
    return absolute(QStringLiteral("Reports"));
}

QString folder()
{
    return QDir::currentPath();
}

QString absolute(const QString& relative)
{
    return QDir::current().absoluteFilePath(relative);
}

} // namespace ProgramPaths
