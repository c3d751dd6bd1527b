#include "data/ServerSnapshot.h"

#include "data/Columns.h"
#include "data/Database.h"
#include "data/DurableFile.h"
#include "data/Schema.h"
#include "data/SchemaCopy.h"
#include "data/ServerStore.h"
#include "data/TrailChain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace ServerSnapshot {

namespace {

// Rows go to the target many to a statement: one round trip to the server per chunk.
constexpr int RowsPerStatement = 200;
// A whole registry is read or written in one transaction: its statements may take longer than
// a screen's (the network itself is still watched by the connection's keepalives).
constexpr int BulkStatementSeconds = 600;

FileFailure failed(const QString& step, const QString& file, const QString& detail = {})
{
    return FileFailure::of(Failure::Kind::Server, step, file, detail);
}

bool run(QSqlDatabase& db, const QStringList& statements, QString* error)
{
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

QStringList quotedColumns(const TableSchema& table)
{
    QStringList quoted;
    for (const QString& column : Database::columns(Database::File::Subjects, table.name))
        quoted << Schema::quoted(column);
    return quoted;
}

// How far the carrying has come, told after each chunk; and a value the target cannot hold.
struct Tally
{
    explicit Tally(const Progress& told) : progress(told) {}

    const Progress& progress;
    qint64 total = 0;
    qint64 done = 0;
    QString refusal; // the column, the table and the code of a text holding NUL: not carried

    void add(qint64 rows)
    {
        done += rows;
        if (progress)
            progress(done, total);
    }
};

// The tables a restore replaces: every subject table but the trail, which it only appends to.
QList<TableSchema> replacedTables()
{
    QList<TableSchema> tables = Schema::subjectTables();
    tables.removeIf([](const TableSchema& table) { return table.name == TableName::AuditTrail; });
    return tables;
}

qint64 rowsIn(QSqlDatabase& db, const QList<TableSchema>& tables, QString* error)
{
    qint64 total = 0;
    QSqlQuery query(db);
    for (const TableSchema& table : tables) {
        if (!query.exec(
                QStringLiteral("SELECT count(*) FROM %1").arg(Schema::quoted(table.name))) ||
            !query.next()) {
            *error = query.lastError().text();
            return -1;
        }
        total += query.value(0).toLongLong();
    }
    return total;
}

// Writes the rows of one table into another store in chunks, one statement per chunk.
class TableWriter
{
  public:
    TableWriter(QSqlDatabase& to, const TableSchema& table, Tally& tally)
        : to_(to), table_(table), columns_(quotedColumns(table)), tally_(tally), full_(to)
    {}

    qsizetype width() const { return columns_.size(); }

    bool add(const QSqlQuery& read, QString* error)
    {
        for (int column = 0; column < columns_.size(); ++column) {
            values_ << read.value(column);
            if (values_.last().typeId() == QMetaType::QString &&
                values_.last().toString().contains(QChar(0))) {
                tally_.refusal = holdsNul(read, column);
                *error = tally_.refusal;
                return false;
            }
        }
        return values_.size() < RowsPerStatement * columns_.size() || flush(error);
    }

    bool flush(QString* error)
    {
        const qsizetype rows = values_.size() / columns_.size();
        if (rows == 0)
            return true;
        QSqlQuery partial(to_);
        QSqlQuery& insert = rows == RowsPerStatement ? full_ : partial;
        if (rows != RowsPerStatement || !fullPrepared_) {
            if (!insert.prepare(statement(rows))) {
                *error = insert.lastError().text();
                return false;
            }
            fullPrepared_ = fullPrepared_ || rows == RowsPerStatement;
        }
        for (qsizetype i = 0; i < values_.size(); ++i)
            insert.bindValue(static_cast<int>(i), values_[i]);
        if (!insert.exec()) {
            *error = insert.lastError().text();
            return false;
        }
        values_.clear();
        tally_.add(rows);
        return true;
    }

  private:
    // A server stores no text holding the NUL character (a file of ours may): the subject and
    // the field are named, as a code held twice is, so that the text can be mended at its source.
    QString holdsNul(const QSqlQuery& read, int column) const
    {
        const qsizetype code = columns_.indexOf(Schema::quoted(SubjectColumn::Code));
        const QString shownCode = code < 0
                                      ? QString()
                                      : read.value(static_cast<int>(code))
                                            .toString()
                                            .replace(QChar(0), QChar(QChar::ReplacementCharacter));
        return QStringList{QString(columns_[column]).remove(QLatin1Char('"')), table_.name,
                           shownCode}
            .join(NulDetailSeparator);
    }

    QString statement(qsizetype rows) const
    {
        const QString row =
            QLatin1Char('(') +
            QStringList(columns_.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
            QLatin1Char(')');
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(Schema::quoted(table_.name), columns_.join(QStringLiteral(", ")),
                 QStringList(rows, row).join(QStringLiteral(", ")));
    }

    QSqlDatabase& to_;
    const TableSchema& table_;
    QStringList columns_;
    Tally& tally_;
    QSqlQuery full_; // the statement of a whole chunk, prepared once
    bool fullPrepared_ = false;
    QVariantList values_;
};

// Copies every row of the table from one store into the same table of the other, in ID order,
// IDs and values as they are. False with the store's reason.
bool carryTable(QSqlDatabase& from, QSqlDatabase& to, const TableSchema& table, Tally& tally,
                QString* error)
{
    TableWriter writer(to, table, tally);
    QSqlQuery read(from);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                       .arg(quotedColumns(table).join(QStringLiteral(", ")),
                            Schema::quoted(table.name), Schema::quoted(QStringLiteral("ID"))))) {
        *error = read.lastError().text();
        return false;
    }
    while (read.next()) {
        if (!writer.add(read, error))
            return false;
    }
    if (read.lastError().isValid()) {
        *error = read.lastError().text();
        return false;
    }
    return writer.flush(error);
}

bool carryAll(QSqlDatabase& from, QSqlDatabase& to, const QList<TableSchema>& tables, Tally& tally,
              QString* error)
{
    tally.total = rowsIn(from, tables, error);
    if (tally.total < 0)
        return false;
    for (const TableSchema& table : tables) {
        if (!carryTable(from, to, table, tally, error))
            return false;
    }
    return true;
}

void removeFile(const QString& path)
{
    QFile::remove(path);
    Database::removeCompanions(path);
}

// The snapshot of what server shows in its current transaction, written into a new file.
FileFailure fillFrom(QSqlDatabase& server, const QString& path, const Progress& progress)
{
    removeFile(path);
    QString error;
    bool carried = false;
    {
        ScopedConnection file(path, Database::Access::ReadWrite);
        QSqlDatabase& db = file.db();
        if (!file.isOpen()) {
            error = db.lastError().text();
        } else if (db.transaction()) {
            Tally tally{progress};
            carried = SchemaCopy::create(db, Schema::subjectTables(), &error) &&
                      carryAll(server, db, Schema::subjectTables(), tally, &error);
            if (carried && !db.commit()) {
                carried = false;
                error = db.lastError().text();
            }
            if (!carried)
                db.rollback();
            QSqlQuery check(db);
            if (carried && (!check.exec(QStringLiteral("PRAGMA integrity_check")) ||
                            !check.next() || check.value(0).toString() != QLatin1String("ok"))) {
                carried = false;
                error = check.lastError().text();
            }
        } else {
            error = db.lastError().text();
        }
    }
    if (carried) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return {};
    }
    removeFile(path);
    return failed(QStringLiteral("server-fill"), path, error);
}

QString temporaryBeside(const QString& target)
{
    const QFileInfo info(target);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part"));
}

// Puts the snapshot of what server shows into target by way of a temporary file.
FileFailure writeFrom(QSqlDatabase& server, const QString& target, const Progress& progress)
{
    if (QFileInfo(target).isDir())
        return failed(QStringLiteral("target-folder"), target);
    const QString temporary = temporaryBeside(target);
    if (const FileFailure failure = fillFrom(server, temporary, progress))
        return failure;
    QString error;
    if (DurableFile::replace(temporary, target, &error))
        return {};
    removeFile(temporary);
    return failed(QStringLiteral("server-place"), target, error);
}

QString bulkTimeout()
{
    return QStringLiteral("SET LOCAL statement_timeout = %1").arg(BulkStatementSeconds * 1000);
}

// Runs work inside one transaction on a connection of its own: committed when work returns no
// failure, else rolled back.
FileFailure inTransaction(const QString& begin,
                          const std::function<FileFailure(QSqlDatabase&)>& work)
{
    ServerStore::Connection server;
    if (server.problem())
        return failed(QStringLiteral("server-connect"), {}).after(server.problem());
    QString error;
    if (!run(server.db(), {begin, bulkTimeout()}, &error))
        return failed(QStringLiteral("server-begin"), {}, error);
    FileFailure failure = work(server.db());
    if (!failure && !run(server.db(), {QStringLiteral("COMMIT")}, &error))
        failure = failed(QStringLiteral("server-commit"), {}, error);
    if (failure)
        run(server.db(), {QStringLiteral("ROLLBACK")}, &error);
    return failure;
}

const QString readOnly = QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");

// Removes the server's subject rows and puts the file's in, the IDs the server hands out next
// following the highest one loaded.
FileFailure load(QSqlDatabase& file, QSqlDatabase& server, const Progress& progress)
{
    QStringList statements;
    for (const TableSchema& table : replacedTables())
        statements << QStringLiteral("DELETE FROM %1").arg(Schema::quoted(table.name));
    QString error;
    Tally tally{progress};
    if (run(server, statements, &error) &&
        carryAll(file, server, replacedTables(), tally, &error)) {
        statements.clear();
        for (const TableSchema& table : replacedTables()) {
            const QString name = Schema::quoted(table.name);
            statements << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'ID'), "
                                         "(SELECT coalesce(max(\"ID\"), 0) + 1 FROM %1), false)")
                              .arg(name);
            // The server plans its reads from these figures: without them, until its own
            // background pass, a look-up by name may read the whole table.
            statements << QStringLiteral("ANALYZE %1").arg(name);
        }
        if (run(server, statements, &error))
            return {};
    }
    if (!tally.refusal.isEmpty())
        return failed(QStringLiteral("server-nul"), {}, tally.refusal);
    return failed(QStringLiteral("server-load"), {}, error);
}

} // namespace

FileFailure fill(const QString& path, const Progress& progress)
{
    return inTransaction(readOnly,
                         [&](QSqlDatabase& server) { return fillFrom(server, path, progress); });
}

FileFailure replace(const QString& source, const QString& safetyCopy, const Progress& progress,
                    const KeepTrail& keepTrail)
{
    ScopedConnection file(source, Database::Access::ReadOnly);
    if (!file.isOpen())
        return failed(QStringLiteral("server-open"), source, file.db().lastError().text());
    QStringList tables;
    for (const TableSchema& table : replacedTables())
        tables << Schema::quoted(table.name);
    // The other workstations may read meanwhile, but not write: the safety copy is then
    // exactly what the load replaces.
    const QString lock =
        QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables.join(QStringLiteral(", ")));
    return inTransaction(QStringLiteral("BEGIN"), [&](QSqlDatabase& server) {
        QString error;
        QString head;
        if (!run(server, {lock}, &error) || !TrailChain::head(server, &head, &error))
            return failed(QStringLiteral("server-lock"), {}, error);
        QDir().mkpath(QFileInfo(safetyCopy).absolutePath());
        if (const FileFailure failure = writeFrom(server, safetyCopy, {}))
            return failure.within(QStringLiteral("server-safety"));
        if (const FileFailure failure = load(file.db(), server, progress))
            return failure;
        error = keepTrail(file.db(), server);
        return error.isEmpty() ? FileFailure() : failed(QStringLiteral("server-trail"), {}, error);
    });
}

} // namespace ServerSnapshot
