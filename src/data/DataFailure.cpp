/*
 * Sorts failed database steps and statements into Failures, telling apart a SQLite file held by
 * another program. Both within and ofStatement rely on isBusy's matching of the driver's text; on
 * a shared server, ofStatement reports every failure as Server instead.
 */
#include "data/DataFailure.h"

#include "data/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace DataFailure {

bool isBusy(const QString& detail)
{
    return detail.contains(QLatin1String("database is locked")) ||
           detail.contains(QLatin1String("database table is locked")) ||
           detail.contains(QLatin1String("database schema is locked"));
}

Failure within(Failure::Kind kind, const QString& step, const Failure& cause)
{
    // Busy wins over the given kind when the cause was Busy or its innermost detail reads as a
    // lock.
    const bool busy = cause.kind == Failure::Kind::Busy || isBusy(cause.innermost().detail);
    return Failure::of(busy ? Failure::Kind::Busy : kind, step).after(cause);
}

Failure ofStatement(const QSqlQuery& query)
{
    const QString words = query.lastError().text();
    // Only file connections are checked for locks.
    if (!SqlDialect::of(query.driver()).isShared())
        return Failure::words(isBusy(words) ? Failure::Kind::Busy : Failure::Kind::Unreadable,
                              words);
    return Failure::of(Failure::Kind::Server, QStringLiteral("server-statement"), words);
}

} // namespace DataFailure
