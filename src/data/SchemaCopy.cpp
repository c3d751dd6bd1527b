#include "data/SchemaCopy.h"

#include "data/Columns.h"
#include "data/Database.h"
#include "data/Migrations.h"
#include "data/SqlText.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace SchemaCopy {

namespace {

Failure refusal(const QString& step)
{
    return Failure::of(Failure::Kind::Refused, step);
}

bool run(QSqlDatabase& db, const QString& statement, QString* error,
         const QVariantList& values = {})
{
    QSqlQuery query = SqlText::prepared(db, statement, values);
    if (query.exec())
        return true;
    *error = query.lastError().text();
    return false;
}

QStringList firstColumn(QSqlDatabase& db, const QString& statement, const QVariantList& values = {})
{
    QSqlQuery query = SqlText::prepared(db, statement, values);
    QStringList rows;
    if (query.exec()) {
        while (query.next())
            rows << query.value(0).toString();
    }
    return rows;
}

// Every schema object as one text: type, name, table and the statement that made it.
QSet<QString> objectsOf(QSqlDatabase& db)
{
    QSet<QString> objects;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM main.sqlite_master")))
        return {QStringLiteral("<unreadable>")};
    while (query.next()) {
        QStringList parts;
        for (int column = 0; column < 4; ++column)
            parts << query.value(column).toString();
        objects << parts.join(QLatin1Char('\n'));
    }
    return objects;
}

std::optional<Migrations::Store> storeOf(const QList<TableSchema>& tables);

// The objects a file of ours may hold, made once in memory: for a whole file, those of every
// version of its layout (an earlier version's file holds objects a later step replaced).
const QSet<QString>& referenceObjects(const QList<TableSchema>& tables)
{
    static QHash<QString, QSet<QString>> made;
    QStringList names;
    for (const TableSchema& table : tables)
        names << table.name;
    const QString key = names.join(QLatin1Char(','));
    if (!made.contains(key)) {
        ScopedConnection memory(QStringLiteral(":memory:"), Database::Access::ReadWrite);
        QString ignored;
        QSet<QString> objects;
        if (const auto store = storeOf(tables)) {
            for (const Migrations::Step& step : Migrations::steps()) {
                for (const QString& statement : Migrations::statements(step, *store))
                    run(memory.db(), statement, &ignored);
                objects.unite(objectsOf(memory.db()));
            }
        } else {
            create(memory.db(), tables, &ignored);
            objects = objectsOf(memory.db());
        }
        made.insert(key, objects);
    }
    return made[key];
}

// The objects a file of ours holds at a version of its layouts, made once in memory.
const QSet<QString>& versionObjects(Migrations::Store store, int version)
{
    static QMutex lock;
    static QHash<int, QSet<QString>> made;
    const QMutexLocker locker(&lock);
    const int key = int(store) * 1000 + version;
    if (!made.contains(key)) {
        ScopedConnection memory(QStringLiteral(":memory:"), Database::Access::ReadWrite);
        QString ignored;
        for (int step = 0; step < version; ++step) {
            for (const QString& statement :
                 Migrations::statements(Migrations::steps()[step], store))
                run(memory.db(), statement, &ignored);
        }
        made.insert(key, objectsOf(memory.db()));
    }
    return made[key];
}

// A table of the source file read in place of one of ours: its real name and, for each of our
// columns, the source's column of that name.
struct SourceTable
{
    QString name;
    QStringList columns;
    bool hasId = false;
};

// Finds our table among the source's real tables (a view, a virtual table or a computed
// column of that name is not read). Empty name when the table is missing; problem is set when
// it is present but lacks a column of ours.
SourceTable findTable(QSqlDatabase& db, const TableSchema& ours, Failure* problem)
{
    SourceTable found;
    const QStringList names =
        firstColumn(db,
                    QStringLiteral("SELECT name FROM src.sqlite_master WHERE type = 'table' "
                                   "AND name = ? COLLATE NOCASE AND sql NOT LIKE 'CREATE "
                                   "VIRTUAL%'"),
                    {ours.name});
    if (names.isEmpty())
        return found;
    found.name = names.first();
    QHash<QString, QString> plain; // lower-case name -> the source's name
    QSqlQuery info(db);
    info.exec(QStringLiteral("PRAGMA src.table_xinfo(") + SqlText::quoted(found.name) +
              QLatin1Char(')'));
    while (info.next()) {
        if (info.value(6).toInt() == 0)
            plain.insert(info.value(1).toString().toLower(), info.value(1).toString());
    }
    found.hasId = ours.hasId && plain.contains(QStringLiteral("id"));
    for (const QString& column : ours.columns) {
        const QString name = plain.value(column.toLower());
        if (name.isEmpty() && ours.later.contains(column)) {
            found.columns << QString(); // a file of an earlier layout: read as missing
            continue;
        }
        if (name.isEmpty()) {
            *problem = refusal(QStringLiteral("column-missing")).naming({column, ours.name});
            return found;
        }
        found.columns << name;
    }
    return found;
}

Failure notFitting(const QString& table, const QString& error)
{
    return Failure::of(Failure::Kind::Refused, QStringLiteral("rows-unfit"), error).naming({table});
}

Failure copyTable(QSqlDatabase& db, const TableSchema& ours, const SourceTable& source)
{
    QStringList targets;
    QStringList values;
    if (source.hasId) {
        const QString id = QStringLiteral("s.") + SqlText::quoted(QStringLiteral("ID"));
        targets << QStringLiteral("ID");
        values << QStringLiteral("CASE WHEN typeof(") + id + QStringLiteral(") = 'integer' THEN ") +
                      id + QStringLiteral(" END");
    }
    for (qsizetype i = 0; i < ours.columns.size(); ++i) {
        targets << ours.columns[i];
        values << (source.columns[i].isEmpty()
                       ? QStringLiteral("NULL")
                       : QStringLiteral("CAST(s.") + SqlText::quoted(source.columns[i]) +
                             QStringLiteral(" AS TEXT)"));
    }
    QString error;
    if (run(db,
            QStringLiteral("INSERT INTO main.") + SqlText::quoted(ours.name) +
                QStringLiteral(" (") + SqlText::quotedList(targets) + QStringLiteral(") ") +
                SqlText::Select{values, QStringLiteral("src.") + SqlText::quoted(source.name) +
                                            QStringLiteral(" AS s")}
                    .text(),
            &error))
        return Failure::none();
    return notFitting(ours.name, error);
}

// Codes that the registry holds twice (e.g. "0", "00" and "000" stored as one number).
Failure duplicateCodeProblem(QSqlDatabase& db)
{
    const QStringList twice =
        firstColumn(db, QStringLiteral("SELECT \"Code\" FROM main.\"IDE\" WHERE \"Code\" IS NOT "
                                       "NULL GROUP BY \"Code\" HAVING count(*) > 1 LIMIT 1"));
    if (twice.isEmpty())
        return Failure::none();
    return refusal(QStringLiteral("code-twice")).naming({twice.first()});
}

// A file of versions 2 to 5 keeps its administrations in a table Administration: they are moved
// into ours as the layouts' own step moves them (new IDs where the file's are no whole numbers).
Failure moveAdministrations(QSqlDatabase& db)
{
    using namespace AdministrationColumn;
    TableSchema earlier{
        TableName::Administrations, {SubjectColumn::Code, Number, AdministeredAt}, true};
    for (int item = 1; item <= 15; ++item)
        earlier.columns << QString::number(item);
    Failure problem;
    const SourceTable source = findTable(db, earlier, &problem);
    if (source.name.isEmpty() || problem)
        return Failure::none();
    const QString id = QStringLiteral("s.") + SqlText::quoted(SubjectColumn::Id);
    QString error;
    for (const QString& statement : Migrations::movedAdministrations(
             QStringLiteral("src.") + SqlText::quoted(source.name),
             QStringLiteral("CASE WHEN typeof(%1) = 'integer' THEN %1 END").arg(id))) {
        if (!run(db, statement, &error))
            return notFitting(TableName::Administrations, error);
    }
    return Failure::none();
}

Failure copyInto(QSqlDatabase& db, const QString& source, const InTransaction& beforeCommit)
{
    QString error;
    if (!run(db, QStringLiteral("ATTACH DATABASE ? AS src"), &error, {source}) ||
        !run(db, QStringLiteral("SELECT count(*) FROM src.sqlite_master"), &error))
        return refusal(QStringLiteral("file-not-database"));
    if (firstColumn(db, QStringLiteral("PRAGMA src.quick_check")) != QStringList{"ok"})
        return refusal(QStringLiteral("file-damaged"));
    const QList<TableSchema> tables = Schema::subjectTables();
    QList<SourceTable> sources;
    for (const TableSchema& table : tables) {
        Failure problem;
        sources << findTable(db, table, &problem);
        if (problem)
            return problem;
    }
    if (sources.first().name.isEmpty())
        return refusal(QStringLiteral("table-missing")).naming({tables.first().name});
    if (!db.transaction())
        return Failure::words(Failure::Kind::Unwritten, db.lastError().text());
    Failure problem;
    if (QString unmade; !create(db, tables, &unmade))
        problem =
            Failure::of(Failure::Kind::Unwritten, QStringLiteral("fresh-file-unmade"), unmade);
    for (qsizetype i = 0; !problem && i < tables.size(); ++i) {
        if (!sources[i].name.isEmpty())
            problem = copyTable(db, tables[i], sources[i]);
    }
    if (!problem)
        problem = moveAdministrations(db);
    if (!problem)
        problem = duplicateCodeProblem(db);
    if (!problem && beforeCommit)
        problem = beforeCommit(db);
    if (problem) {
        db.rollback();
        return problem;
    }
    if (!db.commit())
        return Failure::words(Failure::Kind::Unwritten, db.lastError().text());
    run(db, QStringLiteral("DETACH DATABASE src"), &error);
    if (firstColumn(db, QStringLiteral("PRAGMA main.integrity_check")) != QStringList{"ok"})
        return refusal(QStringLiteral("copy-unsound"));
    return Failure::none();
}

// The tables among schema objects ("type\nname\n…"), lower case;
// SQLite's own tables left out.
QSet<QString> tablesIn(const QSet<QString>& objects)
{
    QSet<QString> tables;
    for (const QString& object : objects) {
        const QString name = object.section(QLatin1Char('\n'), 1, 1).toLower();
        if (object.startsWith(QLatin1String("table\n")) &&
            !name.startsWith(QLatin1String("sqlite_")))
            tables << name;
    }
    return tables;
}

// The file the tables are the whole of, if they are.
std::optional<Migrations::Store> storeOf(const QList<TableSchema>& tables)
{
    const auto names = [](const QList<TableSchema>& of) {
        QStringList all;
        for (const TableSchema& table : of)
            all << table.name;
        return all;
    };
    if (names(tables) == names(Schema::subjectTables()))
        return Migrations::Store::SubjectFile;
    if (names(tables) == names(Schema::settingsTables()))
        return Migrations::Store::SettingsFile;
    return std::nullopt;
}

} // namespace

bool create(QSqlDatabase& db, const QList<TableSchema>& tables, QString* error)
{
    // A whole file of ours is made by the list of layouts, so that it knows its version.
    if (const auto store = storeOf(tables))
        return Migrations::upgradeFile(db, *store, 0, error);
    for (const QString& statement :
         Schema::createStatements(tables) + Schema::indexStatements(tables)) {
        if (!run(db, statement, error))
            return false;
    }
    return true;
}

bool matches(QSqlDatabase& db, const QList<TableSchema>& tables)
{
    const QSet<QString> present = objectsOf(db);
    const QSet<QString> held = tablesIn(present);
    const auto store = storeOf(tables);
    if (!store)
        return referenceObjects(tables).contains(present) &&
               held == tablesIn(referenceObjects(tables));
    // An earlier version's file holds that version's objects (its tables as that version wrote
    // them, an index perhaps missing), not some of the tables added since.
    for (int version = 1; version <= Migrations::latest(); ++version) {
        const QSet<QString>& objects = versionObjects(*store, version);
        if (objects.contains(present) && held == tablesIn(objects))
            return true;
    }
    return false;
}

Failure copySubjects(const QString& source, const QString& target,
                     const InTransaction& beforeCommit)
{
    QFile::remove(target);
    Database::removeCompanions(target);
    Failure problem;
    {
        ScopedConnection fresh(target, Database::Access::ReadWrite);
        problem = fresh.isOpen()
                      ? copyInto(fresh.db(), source, beforeCommit)
                      : Failure::of(Failure::Kind::Unwritten, QStringLiteral("fresh-file-unmade"),
                                    fresh.db().lastError().text());
    }
    if (!problem) {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        QFile::remove(target);
        Database::removeCompanions(target);
    }
    return problem;
}

} // namespace SchemaCopy
