/*
 * Tells the admin, once per login and server, that the login this workstation uses can rewrite the
 * audit trail, and records that the notice was given. untold() acts only when the subjects file is
 * on a server and AuditTrail::rewritable() is true. It reads the login through loginOf(), then, in
 * one transaction on the settings file, counts the Notices rows with that key and inserts one if
 * there are none. Only a committed insert sets *tell, so a failed write leaves the notice to be
 * given next time.
 */
#include "data/TrailNotice.h"

#include "data/AuditTrail.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/SqlText.h"
#include "data/Transaction.h"

#include <QSqlQuery>
#include <QVariant>

namespace TrailNotice {

namespace {

const QString Table = QStringLiteral("Notices");
const QString Step = QStringLiteral("trail-notice");

// The login and the server it is on, e.g. "senvora@senvora@host:5432".
bool loginOf(QString* login, Failure* detail)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QSqlQuery query(db);
    // A failed statement and a result with no row both end here, with the statement's own error as
    // the detail.
    if (!query.exec(QStringLiteral("SELECT current_user")) || !query.next()) {
        *detail = DataFailure::ofStatement(query);
        return false;
    }
    *login = QStringLiteral("rewritable-trail ") + query.value(0).toString() + QLatin1Char('@') +
             SqlDialect::server().shownName(Database::File::Subjects);
    return true;
}

} // namespace

Failure untold(bool* tell)
{
    *tell = false;
    if (!Database::isServer(Database::File::Subjects) || !AuditTrail::rewritable())
        return Failure::none();
    QString login;
    Failure detail;
    if (!loginOf(&login, &detail))
        return DataFailure::within(Failure::Kind::Unreadable, Step, detail);
    Transaction transaction(Database::File::Settings);
    QSqlDatabase db = Database::connection(Database::File::Settings);
    QSqlQuery seen = SqlText::prepared(
        db,
        SqlText::Select{{QStringLiteral("count(*)")},
                        SqlText::quoted(Table),
                        {SqlText::quoted(QStringLiteral("Key")) + QStringLiteral(" = ?")}}
            .text(),
        {login});
    QSqlQuery note =
        SqlText::prepared(db, SqlText::insert(Table, {QStringLiteral("Key")}), {login});
    // The transaction is checked first so a begin failure is reported in its own words. Returning
    // early when the key already exists leaves the transaction uncommitted, and its destructor
    // rolls it back.
    if (!transaction.isActive())
        detail = transaction.failure();
    else if (!seen.exec() || !seen.next())
        detail = DataFailure::ofStatement(seen);
    else if (seen.value(0).toLongLong() > 0)
        return Failure::none();
    else if (!note.exec())
        detail = DataFailure::ofStatement(note);
    else if (!transaction.commit())
        detail = transaction.failure();
    else {
        *tell = true;
        return Failure::none();
    }
    return DataFailure::within(Failure::Kind::Unwritten, Step, detail);
}

} // namespace TrailNotice
