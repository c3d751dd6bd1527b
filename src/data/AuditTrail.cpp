/*
 * Writes and reads the subject store's audit trail. append() fetches the chain's head once and
 * links each new row to the one before it through TrailChain. entries() and latest() share one
 * prepared SELECT that differs only in its condition and order. verify() reads every row and hands
 * the whole list to TrailChain's check. rewritable() asks a server whether this login holds rights
 * that could alter the table.
 */
#include "data/AuditTrail.h"

#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/Operator.h"
#include "data/SubjectHistory.h"
#include "data/TrailChain.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace AuditTrail {

// The loop follows fields; value() gives an empty string past a list's end, so a shorter before or
// after counts as empty there. Example: fields {A,B}, before {"1","2"}, after {"1","3"} gives only
// B: 2 → 3.
QList<Change> changes(const QStringList& fields, const QStringList& before,
                      const QStringList& after)
{
    QList<Change> changed;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString old = before.value(i);
        const QString now = after.value(i);
        if (old != now)
            changed << Change{fields[i], old, now};
    }
    return changed;
}

bool append(const QString& action, const QString& code, const QList<Change>& changes,
            Failure* error)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    return append(db, action, code, changes, error);
}

bool append(QSqlDatabase& db, const QString& action, const QString& code,
            const QList<Change>& changes, Failure* error)
{
    // Nothing to write: the chain's head is not even read, and the call succeeds.
    if (changes.isEmpty())
        return true;
    QString previous;
    QString problem;
    // previous holds the last row's link and each TrailChain::append moves it on, so the rows of
    // one call chain in order; a failed head read skips the loop.
    bool written = TrailChain::head(db, &previous, &problem);
    // Taken once, so every row of one call carries the same moment.
    const QString at = SubjectHistory::momentText(QDateTime::currentDateTime());
    const auto text = [](const QString& value) {
        return QVariant(value.isNull() ? QStringLiteral("") : value); // never NULL
    };
    // Stops at the first row not written; rows already appended stay inside the caller's
    // transaction.
    for (qsizetype i = 0; written && i < changes.size(); ++i) {
        const Change& change = changes[i];
        written = TrailChain::append(
            db,
            {text(at), text(currentUser()), text(currentHost()), text(action), text(code),
             text(change.field), text(change.oldValue), text(change.newValue), text(QString())},
            &previous, &problem);
    }
    // TrailChain's own words become the failure's detail under the step "store-write".
    if (!written && error)
        *error = Database::failureOf(Database::File::Subjects, Failure::Kind::Unwritten,
                                     QStringLiteral("store-write"), problem);
    return written;
}

namespace {

// The rows the statement selects (text as given; bound values already added), in its order.
QList<Entry> read(const QString& condition, const QString& order, const QVariantList& values,
                  Failure* error)
{
    // condition and order are spliced into the statement's text, so condition must begin with a
    // space; only the values are bound, in placeholder order.
    QList<Entry> all;
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    if (!db.isOpen()) {
        if (error)
            *error = Database::lastError(Database::File::Subjects);
        return all;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT \"At\", \"User\", \"Host\", \"Action\", \"Code\", \"Field\", "
                       "\"OldValue\", \"NewValue\", \"ID\", \"Origin\" FROM \"%1\"%2 ORDER BY %3")
            .arg(TableName::AuditTrail, condition, order));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = DataFailure::ofStatement(query);
        return all;
    }
    while (query.next()) {
        const auto text = [&query](int column) { return query.value(column).toString(); };
        // Columns follow the SELECT's order: 5 to 7 make the Change, 8 is the id, 9 the origin.
        all << Entry{text(0),
                     text(1),
                     text(2),
                     text(3),
                     text(4),
                     {text(5), text(6), text(7)},
                     query.value(8).toLongLong(),
                     text(9)};
    }
    return all;
}

} // namespace

QList<Entry> entries(const QString& code, Failure* error)
{
    // A null code is bound as an empty string, because "= NULL" matches nothing in SQL and the
    // restore rows could not be found.
    return read(QStringLiteral(" WHERE \"Code\" = ?"), QStringLiteral("\"ID\""),
                {code.isNull() ? QStringLiteral("") : code}, error);
}

// Bound values follow the placeholders: before first, then limit. Example: before 500, limit 50
// gives up to 50 rows, ids 499 downward; before 0 gives the newest 50.
QList<Entry> latest(qint64 before, int limit, Failure* error)
{
    QVariantList values;
    if (before > 0)
        values << before;
    values << limit;
    return read(before > 0 ? QStringLiteral(" WHERE \"ID\" < ?") : QString(),
                QStringLiteral("\"ID\" DESC LIMIT ?"), values, error);
}

Verification verify()
{
    Verification result;
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QList<TrailChain::Row> rows;
    if (!db.isOpen()) {
        result.error = Database::lastError(Database::File::Subjects);
        return result;
    }
    // A failed read is Unreadable with "store-read"; read stays false, so the verdict fields mean
    // nothing.
    if (QString problem; !TrailChain::readAll(db, &rows, &problem)) {
        result.error = Database::failureOf(Database::File::Subjects, Failure::Kind::Unreadable,
                                           QStringLiteral("store-read"), problem);
        return result;
    }
    const TrailChain::Verdict verdict = TrailChain::verify(rows);
    result.read = true;
    result.whole = verdict.whole;
    result.rows = verdict.rows;
    result.brokenAt = verdict.brokenAt;
    result.previous = verdict.previous;
    result.unhashed = verdict.unhashed;
    return result;
}

bool rewritable()
{
    if (!Database::isServer(Database::File::Subjects))
        return false;
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT has_table_privilege(?, 'UPDATE') OR "
                                 "has_table_privilege(?, 'DELETE') OR "
                                 "has_table_privilege(?, 'TRUNCATE')"));
    // The name is passed as text, so it keeps its double quotes to match the table's quoted
    // identifier; the same value fills all three placeholders.
    const QString table = QLatin1Char('"') + TableName::AuditTrail + QLatin1Char('"');
    for (int i = 0; i < 3; ++i)
        query.addBindValue(table);
    // A closed connection or a failed query answers false.
    return db.isOpen() && query.exec() && query.next() && query.value(0).toBool();
}

QString currentUser()
{
    return Operator::name();
}

QString currentHost()
{
    return Operator::host();
}

} // namespace AuditTrail
