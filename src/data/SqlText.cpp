/*
 * Composes SQL statement text in which identifiers are quoted and values appear only as ? marks.
 * insert and update are built from quoted, quotedList and marks. prepared binds values
 * positionally, so the caller must pass as many values as there are marks, in text order.
 */
#include "data/SqlText.h"

namespace SqlText {

// Each double quote inside is doubled before wrapping; for example my"t becomes "my""t".
QString quoted(const QString& identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The prefix stays outside the quotes: prefix t. with a and b gives t."a", t."b".
QString quotedList(const QStringList& identifiers, const QString& prefix)
{
    QStringList names;
    for (const QString& identifier : identifiers)
        names << prefix + quoted(identifier);
    return names.join(QStringLiteral(", "));
}

// A count of zero or less gives an empty string.
QString marks(qsizetype count)
{
    QStringList all;
    for (qsizetype i = 0; i < count; ++i)
        all << QStringLiteral("?");
    return all.join(QStringLiteral(", "));
}

// Columns, conditions and orderBy go in unquoted, as given; a limit of zero or less writes no
// LIMIT clause.
QString Select::text() const
{
    QString statement = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ") + from;
    if (!where.isEmpty())
        statement += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!orderBy.isEmpty())
        statement += QStringLiteral(" ORDER BY ") + orderBy;
    if (limit > 0)
        statement += QStringLiteral(" LIMIT ") + QString::number(limit);
    return statement;
}

// The tail is appended directly after the closing parenthesis, with no space added.
QString insert(const QString& table, const QStringList& columns, const QString& tail)
{
    return QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" (") +
           quotedList(columns) + QStringLiteral(") VALUES (") + marks(columns.size()) +
           QLatin1Char(')') + tail;
}

// The marks for the SET values come before any marks in where, so their values must be bound
// first.
QString update(const QString& table, const QStringList& columns, const QString& where)
{
    QStringList assignments;
    for (const QString& column : columns)
        assignments << quoted(column) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET ") +
           assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where;
}

// Whether prepare succeeded is not checked here; an error shows only when the query is run.
QSqlQuery prepared(QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    QSqlQuery query(db);
    query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query;
}

} // namespace SqlText
