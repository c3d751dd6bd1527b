#pragma once

#include <QDateTime>
#include <QString>

// Where the program keeps its files, inside the program folder (the working folder). Every
// other part of the program names these places through here.
namespace ProgramPaths {

// The folder of the two database files, "DBM", and of the workstation's choice of server.
QString databaseFolder();
// The settings database ("DBM/DB.mdb") and the subjects database ("DBM/DB2.mdb"), relative.
QString settingsDatabase();
QString subjectsDatabase();
// The stored choice of a server ("DBM/Server.uri"), relative.
QString serverChoice();
// The folder of the backups, "Back", relative; and of the automatic backups in it ("Back/auto").
QString backupFolderName();
QString autoBackupFolder();
// Absolute folders of the backups ("Back") and of the reports written as PDF ("Reports").
QString backupFolder();
QString reportsFolder();
// The program folder itself, absolute.
QString folder();
// An absolute path for a path relative to the program folder.
QString absolute(const QString& relative);

// The name of a copy of the subject file kept in "Back" before it is replaced, without its
// extension: why it was kept (one of the labels), the Solar Hijri day and the time.
QString safetyCopyStem(const QString& label, const QDateTime& now);
// The label of the copy kept before a foreign file was rebuilt as ours.
extern const QString BeforeRebuild;

} // namespace ProgramPaths
