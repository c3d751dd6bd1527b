/*
 * Each check runs one or more SQL queries through column(), and their first column becomes the
 * fault lines. The messages are built in SQL with ||, so a sound store yields no rows at all.
 * onServer picks what differs between a subject file and a server: damage runs SQLite's integrity
 * check only on a file, and the answer comparison uses IS NOT on SQLite but IS DISTINCT FROM on
 * the server. lostActions replays a log of confirmed actions line by line against the store.
 */
#include "support/RegistryCheck.h"

#include "data/Dialect.h"
#include "data/SqlText.h"

#include <QSqlError>
#include <QSqlQuery>

namespace RegistryCheck {

namespace {

bool onServer(const QSqlDatabase& db)
{
    return SqlDialect::of(db.driver()).isShared();
}

// The fifteen answer columns of the table named alias read as one text, "1" and "0" in item
// order; an unanswered item (empty or NULL) adds nothing.
QString joinedAnswers(const QString& alias)
{
    QStringList items;
    for (int i = 1; i <= 15; ++i)
        items << QStringLiteral("coalesce(%1.\"%2\", '')").arg(alias).arg(i);
    return items.join(QStringLiteral(" || "));
}

} // namespace

QStringList column(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = SqlText::prepared(db, sql, values);
    QStringList rows;
    if (query.exec()) {
        while (query.next())
            rows << query.value(0).toString();
    } else {
        // A failed query yields an error row instead of an empty list, so a check cannot pass just
        // because its query failed.
        rows << QStringLiteral("<error> ") + query.lastError().text();
    }
    return rows;
}

QStringList damage(QSqlDatabase& db)
{
    if (onServer(db))
        return {};
    const QStringList said = column(db, QStringLiteral("PRAGMA integrity_check"));
    // Any answer other than the single row "ok", including an error row, is returned as the fault
    // list.
    return said == QStringList{QStringLiteral("ok")} ? QStringList() : said;
}

QStringList duplicateCodes(QSqlDatabase& db)
{
    return column(db, QStringLiteral("SELECT 'code enrolled twice ' || \"Code\" FROM \"IDE\" "
                                     "GROUP BY \"Code\" HAVING count(*) > 1"));
}

QStringList partialSubjects(QSqlDatabase& db)
{
    // The UNION gathers every code found in any of the three tables, once each. A code missing
    // from even one table is reported once.
    return column(
        db, QStringLiteral("SELECT 'partial subject ' || \"Code\" FROM (SELECT \"Code\" FROM "
                           "\"IDE\" UNION SELECT \"Code\" FROM \"Answer\" UNION SELECT \"Code\" "
                           "FROM \"Print1\") AS c WHERE \"Code\" NOT IN (SELECT \"Code\" FROM "
                           "\"IDE\") OR \"Code\" NOT IN (SELECT \"Code\" FROM \"Answer\") OR "
                           "\"Code\" NOT IN (SELECT \"Code\" FROM \"Print1\")"));
}

QStringList inconsistentAdministrations(QSqlDatabase& db)
{
    // Each Answer row is joined to its code's highest-numbered administration. A code with no
    // administration has no joined row and is not reported by this query.
    const QString latest =
        QStringLiteral(
            "SELECT 'answer of ' || a.\"Code\" FROM \"Answer\" AS a JOIN \"Administration\" AS m "
            "ON m.\"Code\" = a.\"Code\" AND m.\"Number\" = (SELECT max(\"Number\") FROM "
            "\"Administration\" WHERE \"Code\" = a.\"Code\") WHERE (%1) %2 (%3)")
            .arg(joinedAnswers(QStringLiteral("a")),
                 onServer(db) ? QStringLiteral("IS DISTINCT FROM") : QStringLiteral("IS NOT"),
                 joinedAnswers(QStringLiteral("m")));
    // For administration 3 of a code, the trail must hold a retest row with Field "Number",
    // OldValue "2" and NewValue "3". The first administration needs no such row.
    const QString unrecorded = QStringLiteral(
        "SELECT 'administration without its trail ' || m.\"Code\" || ' ' || m.\"Number\" "
        "FROM \"Administration\" AS m WHERE m.\"Number\" > 1 AND NOT EXISTS (SELECT 1 FROM "
        "\"AuditTrail\" AS t WHERE t.\"Action\" = 'retest' AND t.\"Code\" = m.\"Code\" AND "
        "t.\"Field\" = 'Number' AND t.\"OldValue\" = CAST(m.\"Number\" - 1 AS TEXT) AND "
        "t.\"NewValue\" = CAST(m.\"Number\" AS TEXT))");
    // A restore keeps the trail of what it took back: only retests after the latest restore must
    // still have their administration.
    const QString unadministered = QStringLiteral(
        "SELECT 'trail without its administration ' || t.\"Code\" || ' ' || t.\"NewValue\" "
        "FROM \"AuditTrail\" AS t WHERE t.\"Action\" = 'retest' AND t.\"Field\" = 'Number' AND "
        "t.\"ID\" > (SELECT coalesce(max(r.\"ID\"), 0) FROM \"AuditTrail\" AS r WHERE "
        "r.\"Action\" = 'restore') AND NOT EXISTS (SELECT 1 FROM \"Administration\" AS m WHERE "
        "m.\"Code\" = t.\"Code\" AND CAST(m.\"Number\" AS TEXT) = t.\"NewValue\")");
    // The faults come in order: latest-answer mismatches, then administrations without trail, then
    // trail without administration.
    return column(db, latest) + column(db, unrecorded) + column(db, unadministered);
}

QString administeredAnswers(QSqlDatabase& db, const QString& code, int number)
{
    return column(db,
                  QStringLiteral("SELECT %1 FROM \"Administration\" AS m WHERE m.\"Code\" = ? "
                                 "AND m.\"Number\" = ?")
                      .arg(joinedAnswers(QStringLiteral("m"))),
                  {code, number})
        .value(0);
}

QStringList lostActions(QSqlDatabase& db, const QStringList& actions)
{
    QStringList lost;
    for (const QString& line : actions) {
        // For example, "answers A1001 101010101010101" splits into action, code and answers.
        // Missing parts read as empty through value(), and split always gives at least parts[0].
        const QStringList parts = line.split(QLatin1Char(' '));
        const QString& code = parts.value(1);
        bool kept = true;
        if (parts[0] == QLatin1String("enrol")) {
            kept = !column(db, QStringLiteral("SELECT \"Code\" FROM \"IDE\" WHERE \"Code\" = ?"),
                           {code})
                        .isEmpty();
        } else if (parts[0] == QLatin1String("answers") || parts[0] == QLatin1String("retest")) {
            // answers is checked against administration 1 and retest against administration 2.
            const int number = parts[0] == QLatin1String("answers") ? 1 : 2;
            kept = administeredAnswers(db, code, number) == parts.value(2);
        } else if (parts[0] == QLatin1String("sign")) {
            // sign counts as kept when any signed signature of the code is tied to a scale
            // administration numbered 2.
            kept =
                !column(db,
                        QStringLiteral(
                            "SELECT s.\"ID\" FROM \"Signature\" AS s JOIN "
                            "\"ScaleAdministration\" AS a ON a.\"ID\" = s.\"Administration\" "
                            "WHERE s.\"Code\" = ? AND s.\"State\" = 'signed' AND a.\"Number\" = 2"),
                        {code})
                     .isEmpty();
        } else if (parts[0] == QLatin1String("score")) {
            // score compares the first Print1 Score as text. With no row the text is empty and
            // differs from any logged score.
            kept = column(db, QStringLiteral("SELECT \"Score\" FROM \"Print1\" WHERE \"Code\" = ?"),
                          {code})
                       .value(0) == parts.value(2);
        }
        // A line with an unknown action keeps kept true and is never reported.
        if (!kept)
            lost << line;
    }
    return lost;
}

QStringList unmatchedSignatures(QSqlDatabase& db)
{
    // A signature matches a sign row with the same code, a User equal to its Person, and Field
    // "Signature.<Scale>.<Number>", for example "Signature.X.2".
    return column(db, QStringLiteral(
                          "SELECT 'signature without its trail row: ' || s.\"Code\" || ' ' || "
                          "CAST(s.\"Number\" AS TEXT) FROM \"Signature\" AS s WHERE NOT EXISTS "
                          "(SELECT 1 FROM \"AuditTrail\" AS t WHERE t.\"Action\" = 'sign' AND "
                          "t.\"Code\" = s.\"Code\" AND t.\"User\" = s.\"Person\" AND t.\"Field\" = "
                          "'Signature.' || s.\"Scale\" || '.' || CAST(s.\"Number\" AS TEXT))"));
}

} // namespace RegistryCheck
