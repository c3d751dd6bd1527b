#include "data/LatestResults.h"

#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "questionnaire/Questionnaire.h"

#include <QSqlQuery>

ResultRows ResultRows::ofSubject(const QString& code)
{
    return {SubjectColumn::Code, code};
}

ResultRows ResultRows::ofGroup(const QString& group)
{
    return {SubjectColumn::Group, group};
}

namespace {

constexpr Database::File file = Database::File::Subjects;

// The rows' condition on the result rows (alias r); a server never holds a NUL, so a value with
// one matches nothing there. bindValue: whether the value is to be bound.
QString whereOf(const ResultRows& rows, bool* bindValue)
{
    *bindValue = false;
    if (rows.column.isEmpty())
        return {};
    if (Database::isServer(file) && rows.value.contains(QChar(0)))
        return QStringLiteral(" WHERE 1 = 0");
    *bindValue = true;
    return QStringLiteral(" WHERE r.%1 = ?").arg(Schema::quoted(rows.column));
}

} // namespace

struct LatestResults::Reading
{
    ResultRows rows;
    int items = 0;
    int total = 0;
    QSqlQuery query;
    Failure failure;

    bool prepare(QSqlQuery& statement, const QString& sql)
    {
        bool bindValue = false;
        const QString where = whereOf(rows, &bindValue);
        statement.prepare(QString(sql).replace(QLatin1String("%WHERE%"), where));
        if (bindValue)
            statement.addBindValue(rows.value);
        if (statement.exec())
            return true;
        failure = Failure::of(Failure::Kind::Unreadable, QStringLiteral("read-results"))
                      .after(DataFailure::ofStatement(statement));
        return false;
    }
};

LatestResults::LatestResults(const ResultRows& rows, const Questionnaire& scale)
    : reading_(std::make_unique<Reading>())
{
    reading_->rows = rows;
    reading_->items = scale.itemCount();
    QSqlDatabase db = Database::connection(file);
    if (!db.isOpen()) {
        reading_->failure = Failure::of(Failure::Kind::Unreadable, QStringLiteral("read-results"))
                                .after(Database::lastError(file));
        return;
    }
    // Counted first, and done with: a server's connection sends the rows of a forward-only
    // statement one at a time, and any other statement before they are all read (even the one
    // that frees a finished statement) would end their reading.
    if (!countRows(db))
        return;
    const QString key = Database::rowKey(file);
    QStringList columns{QStringLiteral("r.") + key};
    for (const QString& column : {SubjectColumn::Code, SubjectColumn::FirstName,
                                  SubjectColumn::LastName, SubjectColumn::Group})
        columns << QStringLiteral("r.") + Schema::quoted(column);
    for (const QString& column : scale.answerColumns())
        columns << QStringLiteral("a.") + Schema::quoted(column);
    // Each row's answers through the code index: one look-up per row.
    reading_->query = QSqlQuery(db);
    reading_->query.setForwardOnly(true);
    reading_->prepare(reading_->query,
                      QStringLiteral("SELECT %1 FROM %2 AS r LEFT JOIN %3 AS a ON a.%4 = (SELECT "
                                     "x.%4 FROM %3 AS x WHERE x.%5 = r.%5 ORDER BY x.%4 LIMIT 1)"
                                     "%WHERE% ORDER BY r.%4")
                          .arg(columns.join(QStringLiteral(", ")),
                               Schema::quoted(Database::storedTable(file, TableName::Results)),
                               Schema::quoted(Database::storedTable(file, TableName::Answers)), key,
                               Schema::quoted(SubjectColumn::Code)));
}

LatestResults::~LatestResults() = default;

bool LatestResults::countRows(const QSqlDatabase& db)
{
    QSqlQuery counting(db);
    if (!reading_->prepare(
            counting, QStringLiteral("SELECT COUNT(*) FROM %1 AS r%WHERE%")
                          .arg(Schema::quoted(Database::storedTable(file, TableName::Results)))))
        return false;
    reading_->total = counting.next() ? counting.value(0).toInt() : 0;
    return true;
}

Failure LatestResults::failure() const
{
    return reading_->failure;
}

int LatestResults::count() const
{
    return reading_->total;
}

bool LatestResults::next(ResultLine* line)
{
    if (reading_->failure || !reading_->query.next())
        return false;
    const QSqlQuery& row = reading_->query;
    line->code = row.value(1).toString();
    line->firstName = row.value(2).toString();
    line->lastName = row.value(3).toString();
    line->group = row.value(4).toString();
    line->answers.resize(reading_->items);
    for (int item = 0; item < reading_->items; ++item)
        line->answers[item] = row.value(5 + item).toString();
    return true;
}
