/*
 * Turns the program's fixed folder and file names into paths. Most are relative names joined with
 * "/". backupFolder, reportsFolder, folder and absolute resolve against the process's current
 * working folder at the moment of each call, so changing that folder changes every absolute path
 * handed out afterwards.
 */
#include "data/ProgramPaths.h"

#include "calendar/SolarHijriDate.h"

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

// The names of the safety copies are file names the clinic finds in Back: they are in Persian.
const QString BeforeRebuild = QStringLiteral("پیش از بازسازی");

QString safetyCopyStem(const QString& label, const QDateTime& now)
{
    // The time is written H.mm.ss with dots, as Windows file names cannot hold a colon: 9:05:07
    // becomes "9.05.07", the hour without a leading zero.
    return label + QStringLiteral(" %1 ساعت %2")
                       .arg(SolarHijriDate(now, 4), now.time().toString(u"H.mm.ss"));
}

} // namespace ProgramPaths
