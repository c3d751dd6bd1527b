#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The one way the store writes an identifier into a statement, and the few shapes of statement it
// composes. Names (tables, columns) are quoted here; values never enter the text: each stands as
// a ? mark and is bound to the query.
namespace SqlText {

// "name": always an identifier, never a string, in both stores.
QString quoted(const QString& identifier);
// "a", "b", … for a list of names.
QString quotedList(const QStringList& identifiers, const QString& prefix = {});
// ?, ?, … : one mark for each value bound.
QString marks(qsizetype count);

// SELECT columns FROM table [WHERE condition AND …] [ORDER BY orderBy] [LIMIT limit]: the
// columns and conditions are expressions as given (quote names with quoted()). The limit is the
// code's own count, written as a number so that a server plans for it (0: none).
struct Select
{
    QStringList columns;
    QString from;
    QStringList where = {};
    QString orderBy = {};
    int limit = 0;

    QString text() const;
};

// INSERT INTO table (columns) VALUES (?, …)[tail], the names quoted here.
QString insert(const QString& table, const QStringList& columns, const QString& tail = {});
// UPDATE table SET column = ?, … WHERE where, the names quoted here.
QString update(const QString& table, const QStringList& columns, const QString& where);

// A query on db prepared with statement, the values bound to its marks in order; not yet run.
QSqlQuery prepared(QSqlDatabase& db, const QString& statement, const QVariantList& values = {});

} // namespace SqlText
