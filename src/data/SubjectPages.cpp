#include "data/SubjectPages.h"

#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/RecordSet.h"
#include "data/Schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace SubjectPages {

namespace {

constexpr Database::File file = Database::File::Subjects;

const QString ReadStep = QStringLiteral("read-subjects");

Failure failureOf(const Failure& cause)
{
    return DataFailure::within(Failure::Kind::Unreadable, ReadStep, cause);
}

// The distinct values of an indexed column in ascending order, found by stepping from one value
// to the next through the index (one seek a value) rather than reading every row. first is the
// condition on the first value, next an extra condition on the following ones; "%1" in either
// stands for the column.
QString distinctValuesSql(const QString& column, const QString& first, const QString& next)
{
    const QString c = Schema::quoted(column);
    const QString t = Schema::quoted(Database::storedTable(file, TableName::Subjects));
    return QStringLiteral("WITH RECURSIVE v(x) AS (SELECT min(%1) FROM %2 WHERE %1 %3 "
                          "UNION ALL SELECT (SELECT min(%1) FROM %2 WHERE %1 > v.x%4) FROM v "
                          "WHERE v.x IS NOT NULL) SELECT x FROM v WHERE x IS NOT NULL")
        .arg(c, t, QString(first).replace(QLatin1String("%1"), c),
             QString(next).replace(QLatin1String("%1"), c));
}

// The texts a prepared read gives.
Failure valuesOf(QSqlQuery& query, QStringList* values)
{
    values->clear();
    if (!query.exec()) {
        Database::noteFailure(file, query.lastError());
        return failureOf(DataFailure::ofStatement(query));
    }
    while (query.next())
        *values << query.value(0).toString();
    return Failure::none();
}

// The column as the table names it; empty when the table has none such.
QString storedColumn(const QString& column)
{
    for (const QString& known : Database::columns(file, TableName::Subjects)) {
        if (known.compare(column, Qt::CaseInsensitive) == 0)
            return known;
    }
    return {};
}

} // namespace

Rows::Rows() : records_(std::make_unique<RecordSet>(file, TableName::Subjects)) {}

Rows::~Rows() = default;

Failure Rows::attempt(const std::function<bool()>& steps) const
{
    if (steps())
        return Failure::none();
    return failureOf(records_->lastError());
}

Failure Rows::showAll()
{
    return attempt([this] { return records_->refresh(); });
}

Failure Rows::filter(const QString& column, const QString& value)
{
    return attempt([&] { return records_->setFilter(column, value); });
}

Failure Rows::page(const QStringList& columns, const QVariant& after, int limit, Page* page) const
{
    *page = Page();
    page->lastKey = after;
    return attempt([&] {
        QSqlQuery query = records_->selectPage(columns, after, limit);
        if (!query.isActive())
            return false;
        while (query.next()) {
            page->lastKey = query.value(0);
            QVariantList row;
            row.reserve(columns.size());
            for (int i = 1; i <= columns.size(); ++i)
                row << query.value(i);
            page->rows << row;
        }
        return true;
    });
}

QString Rows::firstRow(const QString& column) const
{
    return records_->bof() ? QString() : records_->field(column);
}

Failure distinctValues(const QString& column, QStringList* values)
{
    QSqlDatabase db = Database::connection(file);
    if (!db.isOpen())
        return failureOf(Database::lastError(file));
    QSqlQuery query(db);
    query.prepare(
        distinctValuesSql(storedColumn(column), QStringLiteral("IS NOT NULL"), QString()));
    return valuesOf(query, values);
}

Failure valuesWithPrefix(const QString& column, const QString& prefix, int limit,
                         QStringList* values)
{
    QSqlDatabase db = Database::connection(file);
    if (!db.isOpen())
        return failureOf(Database::lastError(file));
    // Every text with the prefix sorts below the prefix followed by the last code point.
    const QString below = Database::isServer(file) ? QStringLiteral("< ? || chr(1114111)")
                                                   : QStringLiteral("< ? || char(1114111)");
    QSqlQuery query(db);
    query.prepare(distinctValuesSql(storedColumn(column), QStringLiteral(">= ? AND %1 ") + below,
                                    QStringLiteral(" AND %1 ") + below) +
                  QStringLiteral(" LIMIT %1").arg(limit));
    query.addBindValue(prefix);
    query.addBindValue(prefix);
    query.addBindValue(prefix);
    return valuesOf(query, values);
}

} // namespace SubjectPages
