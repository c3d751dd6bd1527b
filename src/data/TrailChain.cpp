/*
 * Builds, checks and extends the audit trail's hash chain over a Qt SQL connection. hashOf feeds
 * SHA-256 a fixed prefix, the previous row's hash and each field as its UTF-8 length and bytes.
 * readAll loads the rows in ID order, and verify recomputes each hash from the one before it,
 * stopping at the first mismatch. To append, a caller gets the last hash from head, which on a
 * shared server first takes a lock held until the transaction ends, and passes it to append, which
 * replaces it with the new row's hash so that successive appends chain. bringIn and chainUnhashed
 * build on these to merge a backup's rows and to fill in missing hashes.
 */
#include "data/TrailChain.h"

#include "data/Columns.h"
#include "data/Dialect.h"
#include "data/SqlText.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace TrailChain {

namespace {

// The lock every workstation of a server takes before it appends to the trail ("SnvTrail").
constexpr qint64 AppendLock = 0x536e76547261696c;
// Written first into every hash: a chain of this trail is never mistaken for another's.
const QByteArray Domain = QByteArrayLiteral("senvora-audit-trail-1\n");

bool onServer(const QSqlDatabase& db)
{
    return SqlDialect::of(db.driver()).isShared();
}

// Always returns false, so that callers can report the driver's text and fail in one statement.
bool failed(const QSqlQuery& query, QString* error)
{
    *error = query.lastError().text();
    return false;
}

QString table()
{
    return SqlText::quoted(TableName::AuditTrail);
}

// One value as its length and bytes: "-;" for a missing value, "<bytes>:<UTF-8>;" otherwise.
void encode(QByteArray& into, const QVariant& value)
{
    // A null becomes "-;" while an empty text becomes "0:;", so a missing value and an empty one
    // never hash alike.
    if (value.isNull()) {
        into += "-;";
        return;
    }
    const QByteArray bytes = value.toString().toUtf8();
    // The length counts UTF-8 bytes, not characters: "abc" is written as "3:abc;".
    into += QByteArray::number(bytes.size()) + ':' + bytes + ';';
}

} // namespace

const QStringList& hashedColumns()
{
    using namespace AuditColumn;
    // This order fixes what each hash covers and the column order of the reads and inserts;
    // reordering it would make every stored hash fail verification.
    static const QStringList columns{At,    User,     Host,     Action, SubjectColumn::Code,
                                     Field, OldValue, NewValue, Origin};
    return columns;
}

QString hashOf(const QString& previous, const QList<QVariant>& fields)
{
    QByteArray data = Domain;
    encode(data, previous);
    for (const QVariant& field : fields)
        encode(data, field);
    // The 32-byte digest is written as 64 hex characters, the form stored in the Hash column.
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

bool readAll(QSqlDatabase& db, QList<Row>* rows, QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QStringList columns =
        QStringList{SubjectColumn::Id} + hashedColumns() + QStringList{AuditColumn::Hash};
    if (!query.exec(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(SqlText::quotedList(columns), table(), SqlText::quoted(SubjectColumn::Id))))
        return failed(query, error);
    // The ID comes first in the select, so the hashed fields are at positions 1 to fields and the
    // hash is at fields + 1.
    const int fields = int(hashedColumns().size());
    while (query.next()) {
        Row row;
        row.id = query.value(0).toLongLong();
        for (int i = 1; i <= fields; ++i) {
            const QVariant value = query.value(i);
            // Each non-null value is read back as text, the same text encode hashes; a null stays
            // null, so "-;" is written for it as at append time.
            row.fields << (value.isNull() ? QVariant() : QVariant(value.toString()));
        }
        row.hash = query.value(fields + 1).toString();
        rows->append(row);
    }
    // An error met while stepping through the rows ends the loop like the end of the result, so it
    // is checked here.
    if (query.lastError().isValid())
        return failed(query, error);
    return true;
}

Verdict verify(const QList<Row>& rows)
{
    Verdict verdict;
    verdict.rows = rows.size();
    // The first row is hashed after the empty text, as head reports for an empty trail.
    QString previous;
    qint64 previousId = 0;
    for (const Row& row : rows) {
        if (row.hash != hashOf(previous, row.fields)) {
            verdict.whole = false;
            verdict.brokenAt = row.id;
            verdict.previous = previousId;
            verdict.unhashed = row.hash.isEmpty();
            return verdict;
        }
        previous = row.hash;
        previousId = row.id;
    }
    return verdict;
}

bool head(QSqlDatabase& db, QString* hash, QString* error)
{
    QSqlQuery query(db);
    if (onServer(db)) {
        // The advisory lock is transaction-scoped, so it serialises appenders only when the caller
        // is inside a transaction.
        query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
        query.addBindValue(AppendLock);
        if (!query.exec())
            return failed(query, error);
    }
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT 1")
                        .arg(SqlText::quoted(AuditColumn::Hash), table(),
                             SqlText::quoted(SubjectColumn::Id))))
        return failed(query, error);
    *hash = query.next() ? query.value(0).toString() : QString();
    return true;
}

bool append(QSqlDatabase& db, const QList<QVariant>& fields, QString* previous, QString* error)
{
    const QString hash = hashOf(*previous, fields);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table(),
                            SqlText::quotedList(hashedColumns() + QStringList{AuditColumn::Hash}),
                            QStringList(hashedColumns().size() + 1, QStringLiteral("?"))
                                .join(QStringLiteral(", "))));
    for (const QVariant& field : fields)
        insert.addBindValue(field.isNull() ? QVariant(QMetaType(QMetaType::QString)) : field);
    insert.addBindValue(hash);
    if (!insert.exec())
        return failed(insert, error);
    *previous = hash;
    return true;
}

bool insertAsTheyAre(QSqlDatabase& db, const QList<Row>& rows, QString* error)
{
    const QStringList columns =
        QStringList{SubjectColumn::Id} + hashedColumns() + QStringList{AuditColumn::Hash};
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table(), SqlText::quotedList(columns),
                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    for (const Row& row : rows) {
        insert.addBindValue(row.id);
        for (const QVariant& field : row.fields)
            insert.addBindValue(field.isNull() ? QVariant(QMetaType(QMetaType::QString)) : field);
        insert.addBindValue(row.hash);
        if (!insert.exec())
            return failed(insert, error);
    }
    return true;
}

bool bringIn(QSqlDatabase& db, const QList<Row>& rows, const QString& origin, Kept* kept,
             QString* error)
{
    // A row is the same as one held when its fields are, whatever its origin and place.
    const auto content = [](const Row& row) { return hashOf(QString(), row.fields.mid(0, 8)); };
    QString previous;
    QList<Row> held;
    // head runs first so that, on a server, the lock is held before the held rows are read.
    if (!head(db, &previous, error) || !readAll(db, &held, error))
        return false;
    QHash<QString, int> unmatched;
    // The held rows are counted as a multiset: if the store holds a row twice and the backup has
    // it three times, exactly one copy is appended.
    for (const Row& row : std::as_const(held))
        ++unmatched[content(row)];
    kept->held = held.size();
    for (const Row& row : rows) {
        int& count = unmatched[content(row)];
        if (count > 0) {
            --count;
            continue;
        }
        QList<QVariant> fields = row.fields.mid(0, 8);
        fields << origin;
        if (!append(db, fields, &previous, error))
            return false;
        ++kept->brought;
    }
    return true;
}

bool chainUnhashed(QSqlDatabase& db, QString* error)
{
    QList<Row> rows;
    if (!readAll(db, &rows, error))
        return false;
    QSqlQuery update(db);
    update.prepare(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
            .arg(table(), SqlText::quoted(AuditColumn::Hash), SqlText::quoted(SubjectColumn::Id)));
    QString previous;
    for (const Row& row : std::as_const(rows)) {
        // Rows that already carry a hash keep it unchecked, and the chain continues from it; only
        // empty ones are computed.
        if (row.hash.isEmpty()) {
            const QString hash = hashOf(previous, row.fields);
            update.addBindValue(hash);
            update.addBindValue(row.id);
            if (!update.exec())
                return failed(update, error);
            previous = hash;
        } else {
            previous = row.hash;
        }
    }
    return true;
}

} // namespace TrailChain
