/*
 * Builds a temporary table in the earlier administration layout, then empties it through the
 * migration statements and drops it, running each statement in order.
 */
#include "EarlierAdministrations.h"

#include "data/Migrations.h"
#include "data/SqlText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace EarlierAdministrations {

namespace {

// Stops at the first failing statement and leaves the earlier ones applied; error must then be
// writable, and an empty list returns true.
bool run(QSqlDatabase& db, const QStringList& statements, QString* error)
{
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

bool begin(QSqlDatabase& db, QString* error)
{
    QStringList columns{QStringLiteral("\"Code\" TEXT"), QStringLiteral("\"Number\" INTEGER"),
                        QStringLiteral("\"AdministeredAt\" TEXT")};
    for (int item = 1; item <= 15; ++item)
        columns << QStringLiteral("\"%1\" TEXT").arg(item);
    return run(db,
               {QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)")
                    .arg(SqlText::quoted(Table), columns.join(QStringLiteral(", ")))},
               error);
}

bool move(QSqlDatabase& db, QString* error)
{
    // The drop is appended last, so the table stays if any moving statement fails.
    return run(db,
               Migrations::movedAdministrations(SqlText::quoted(Table), QString())
                   << QStringLiteral("DROP TABLE %1").arg(SqlText::quoted(Table)),
               error);
}

} // namespace EarlierAdministrations
