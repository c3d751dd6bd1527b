#include "data/LatestResults.h"

#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "questionnaire/Questionnaires.h"

namespace LatestResults {

namespace {

// The record set's filter, on the result rows (alias r); a server never holds a NUL, so a
// value with one matches nothing there.
QString filterOf(const RecordSet& results, bool* bindValue)
{
    *bindValue = false;
    if (!results.hasFilter())
        return {};
    if (Database::isServer(results.file()) && results.filterValue().contains(QChar(0)))
        return QStringLiteral(" WHERE 1 = 0");
    *bindValue = true;
    return QStringLiteral(" WHERE r.%1 = ?").arg(Schema::quoted(results.filterColumn()));
}

} // namespace

QSqlQuery select(const RecordSet& results, QString* error)
{
    const Database::File file = results.file();
    QSqlDatabase db = Database::connection(file);
    QSqlQuery query(db);
    if (!db.isOpen()) {
        *error = Database::lastError(file);
        return query;
    }
    const QString key = Database::rowKey(file);
    QStringList columns{QStringLiteral("r.") + key};
    for (const QString& column : {SubjectColumn::Code, SubjectColumn::FirstName,
                                  SubjectColumn::LastName, SubjectColumn::Group})
        columns << QStringLiteral("r.") + Schema::quoted(column);
    for (const QString& column : Questionnaires::standard().answerColumns())
        columns << QStringLiteral("a.") + Schema::quoted(column);
    bool bindValue = false;
    const QString where = filterOf(results, &bindValue);
    // Each row's answers through the code index: one look-up per printed row.
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 AS r LEFT JOIN %3 AS a ON a.%4 = (SELECT "
                                 "x.%4 FROM %3 AS x WHERE x.%5 = r.%5 ORDER BY x.%4 LIMIT 1)%6 "
                                 "ORDER BY r.%4")
                      .arg(columns.join(QStringLiteral(", ")),
                           Schema::quoted(Database::storedTable(file, TableName::Results)),
                           Schema::quoted(Database::storedTable(file, TableName::Answers)), key,
                           Schema::quoted(SubjectColumn::Code), where));
    if (bindValue)
        query.addBindValue(results.filterValue());
    if (!query.exec())
        *error = QStringLiteral("نتیجه‌ها از «%1» خوانده نشد.\n%2")
                     .arg(Database::shownName(file), DataFailure::ofStatement(query));
    return query;
}

} // namespace LatestResults
