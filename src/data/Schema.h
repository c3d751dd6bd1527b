#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Table definitions of the two database files as this version holds them (how earlier layouts
// reach them is the frozen list in Migrations).
struct TableSchema
{
    QString name;
    QStringList columns; // without the database-assigned ID
    bool hasId;
    QHash<QString, QString> declared = {}; // column -> its declaration, when not plain TEXT
    QString constraint = {};               // a table constraint, e.g. UNIQUE(...)
    QStringList later = {}; // columns a later layout added: a file of an earlier one lacks them
};

namespace Schema {

// The two kinds of store: the SQLite files, and a PostgreSQL server holding the subject tables.
enum class Dialect
{
    SQLite,
    PostgreSQL
};

// The version of the layout a server holds (table SenvoraSchema), numbered as earlier programs
// numbered it (Migrations::serverLayout()); a program refuses a server whose version is newer
// than its own and brings an older one up to its own through Migrations. Version 1 held the
// subject tables; version 2 added the clinic's shared name and address (table Clinic); version 3
// keys each look-up index by its column and then the row number; version 4 added the installed
// scales (table Scale); version 5 holds the administrations of any scale (ScaleAdministration,
// ScaleAnswer, the view Administration); version 6 chains the trail; version 7 holds the people
// who sign in; version 8 keeps whether an account is switched off; version 9 the export secret;
// version 10 the electronic signatures of results (Signature).
inline constexpr int Version = 10;
inline const QString VersionTable = QStringLiteral("SenvoraSchema");

QList<TableSchema> settingsTables();
QList<TableSchema> subjectTables();
// The server's table of the clinic's name and address (one row).
TableSchema clinicTable();
// Every table of ours a server holds at this version: the subject tables and the clinic's.
QList<TableSchema> serverTables();
// On SQLite the statements are kept word for word as earlier versions wrote them, so that the
// schema stored in existing files stays recognisably ours. On a server the subject codes are
// unique and every text compares by code point, as SQLite compares.
QStringList createStatements(const QList<TableSchema>& tables, Dialect dialect = Dialect::SQLite);
// Adds one of the table's columns to a file that lacks it (SQLite).
QString addColumnStatement(const TableSchema& table, const QString& column);
QStringList indexStatements(const QList<TableSchema>& tables, Dialect dialect = Dialect::SQLite);
// On a server, replaces each look-up index but the unique one on the subject codes by one on
// the column and then the row number: the rows of one value are then read in table order straight
// from the index (a page of a grid, a first row), where an index on the column alone makes the
// server gather and sort every row of that value. SQLite's indexes end with the row number anyway.
QStringList serverRowOrderIndexStatements(const QList<TableSchema>& tables);
// "name": always an identifier, never a string, in both dialects.
QString quoted(const QString& identifier);

} // namespace Schema
