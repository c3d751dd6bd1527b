#include "data/LatestResults.h"

#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/ScaleAnswers.h"
#include "data/Schema.h"
#include "data/SqlText.h"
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
    // A scale that Answer does not keep: its rows are the enrolment rows, each answer a row of
    // the query (grouped here by the row's key); whether the query stands on a row not yet taken.
    std::unique_ptr<ScaleAnswers::Places> places;
    bool pending = false;

    QString scale;

    QString resultTable() const
    {
        return places ? TableName::Subjects : Database::storedTable(file, TableName::Results);
    }

    // A scale that Answer does not keep: the enrolment rows (alias r) of the subjects given it,
    // each joined to its latest administration of it (alias a; the scale's id bound first).
    QString givenRows() const
    {
        return QStringLiteral("%1 AS r JOIN %2 AS a ON a.\"Scale\" = ? AND a.%3 = r.%3 AND %4")
            .arg(SqlText::quoted(resultTable()), SqlText::quoted(TableName::ScaleAdministrations),
                 Schema::quoted(SubjectColumn::Code),
                 ScaleAnswers::latestCondition(QStringLiteral("a")));
    }

    bool prepare(QSqlQuery& statement, const QString& sql, const QVariantList& first = {})
    {
        bool bindValue = false;
        const QString where = whereOf(rows, &bindValue);
        statement.prepare(QString(sql).replace(QLatin1String("%WHERE%"), where));
        for (const QVariant& value : first)
            statement.addBindValue(value);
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
    if (!ScaleAnswers::keptInAnswer(scale))
        reading_->places = std::make_unique<ScaleAnswers::Places>(scale);
    reading_->scale = scale.id;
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
    reading_->query = QSqlQuery(db);
    reading_->query.setForwardOnly(true);
    if (reading_->places) {
        // Each row's latest administration of the scale and its answers, one row per answer.
        reading_->prepare(
            reading_->query,
            QStringLiteral("SELECT %1, v.\"Item\", v.\"Value\" FROM %2 LEFT JOIN %3 AS v ON "
                           "v.\"Administration\" = a.\"ID\"%WHERE% ORDER BY r.%4")
                .arg(columns.join(QStringLiteral(", ")), reading_->givenRows(),
                     SqlText::quoted(TableName::ScaleAnswers), key),
            {scale.id});
        reading_->pending = reading_->query.next();
        return;
    }
    for (const QString& column : scale.answerColumns())
        columns << QStringLiteral("a.") + Schema::quoted(column);
    // Each row's answers through the code index: one look-up per row.
    reading_->prepare(reading_->query,
                      QStringLiteral("SELECT %1 FROM %2 AS r LEFT JOIN %3 AS a ON a.%4 = (SELECT "
                                     "x.%4 FROM %3 AS x WHERE x.%5 = r.%5 ORDER BY x.%4 LIMIT 1)"
                                     "%WHERE% ORDER BY r.%4")
                          .arg(columns.join(QStringLiteral(", ")),
                               Schema::quoted(reading_->resultTable()),
                               Schema::quoted(Database::storedTable(file, TableName::Answers)), key,
                               Schema::quoted(SubjectColumn::Code)));
}

LatestResults::~LatestResults() = default;

bool LatestResults::countRows(const QSqlDatabase& db)
{
    QSqlQuery counting(db);
    const bool prepared =
        reading_->places
            ? reading_->prepare(
                  counting,
                  QStringLiteral("SELECT COUNT(*) FROM %1%WHERE%").arg(reading_->givenRows()),
                  {reading_->scale})
            : reading_->prepare(counting, QStringLiteral("SELECT COUNT(*) FROM %1 AS r%WHERE%")
                                              .arg(Schema::quoted(reading_->resultTable())));
    if (!prepared)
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
    QSqlQuery& row = reading_->query;
    if (reading_->failure || !(reading_->places ? reading_->pending : row.next()))
        return false;
    line->code = row.value(1).toString();
    line->firstName = row.value(2).toString();
    line->lastName = row.value(3).toString();
    line->group = row.value(4).toString();
    line->answers = QStringList(reading_->items);
    if (!reading_->places) {
        for (int item = 0; item < reading_->items; ++item)
            line->answers[item] = row.value(5 + item).toString();
        return true;
    }
    const QVariant key = row.value(0);
    do {
        if (!row.isNull(5))
            reading_->places->put(line->answers, row.value(5).toString(), row.value(6).toString());
        reading_->pending = row.next();
    } while (reading_->pending && row.value(0) == key);
    return true;
}
