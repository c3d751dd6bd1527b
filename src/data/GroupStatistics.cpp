#include "data/GroupStatistics.h"

#include "data/Columns.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "questionnaire/Questionnaires.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

const Questionnaire& scale()
{
    return Questionnaires::geriatricDepression();
}

// The answers a screen writes: yes, no, and nothing (empty or NULL).
const QStringList& plainAnswers()
{
    static const QStringList plain{Questionnaire::Yes, Questionnaire::No, QString()};
    return plain;
}

QString column(int item)
{
    return QStringLiteral("a.") + Schema::quoted(Questionnaire::answerColumn(item));
}

// One statement, so that both parts read the same moment of the store: the rows whose answers
// are all plain are counted by the store per score, each plain answer scored beforehand by the
// scale's own rule (matchesKey); every other row comes back whole, to be scored here.
class GroupQuery
{
  public:
    explicit GroupQuery(const QString& group)
    {
        const QString rows =
            QStringLiteral(" FROM \"%1\" AS a").arg(TableName::Answers) +
            (group.isEmpty() ? QStringLiteral(" WHERE ")
                             : QStringLiteral(" WHERE a.\"Code\" IN (SELECT \"Code\" FROM \"%1\" "
                                              "WHERE \"Group\" = ?) AND ")
                                   .arg(TableName::Subjects));
        QStringList points;
        QStringList nulls;
        QStringList columns;
        QStringList plain;
        QVariantList pointValues;
        QVariantList plainValues;
        for (int item = 1; item <= scale().itemCount(); ++item) {
            points << pointOf(item, &pointValues);
            nulls << QStringLiteral("NULL");
            columns << column(item);
            plain << QStringLiteral("coalesce(%1, '') IN (?, ?, ?)").arg(column(item));
            for (const QString& answer : plainAnswers())
                plainValues << (answer.isNull() ? QStringLiteral("") : answer);
        }
        const QString allPlain = plain.join(QStringLiteral(" AND "));
        text_ = QStringLiteral("SELECT s, count(*), %1 FROM (SELECT %2 AS s%3%4) AS p GROUP BY s "
                               "UNION ALL SELECT -1, 1, %5%3NOT (%4)")
                    .arg(nulls.join(QStringLiteral(", ")), points.join(QStringLiteral(" + ")), rows,
                         allPlain, columns.join(QStringLiteral(", ")));
        const QVariantList groupValue =
            group.isEmpty() ? QVariantList() : QVariantList{QVariant(group)};
        values_ = pointValues + groupValue + plainValues + groupValue + plainValues;
    }

    const QString& text() const { return text_; }
    // The values of the text's placeholders, in order.
    const QVariantList& values() const { return values_; }

  private:
    // 1 when item's plain answer earns its point, else 0; the answers that earn it are added to
    // values.
    static QString pointOf(int item, QVariantList* values)
    {
        QStringList marks;
        for (const QString& answer : plainAnswers()) {
            if (scale().matchesKey(item, answer)) {
                marks << QStringLiteral("?");
                *values << answer;
            }
        }
        if (marks.isEmpty())
            return QStringLiteral("0");
        return QStringLiteral("CASE WHEN %1 IN (%2) THEN 1 ELSE 0 END")
            .arg(column(item), marks.join(QStringLiteral(", ")));
    }

    QString text_;
    QVariantList values_;
};

} // namespace

bool GroupStatistics::of(const QString& group, GroupStatistics* statistics, QString* error)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    if (!db.isOpen()) {
        *error = Database::lastError(Database::File::Subjects);
        return false;
    }
    const GroupQuery statement(group);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement.text());
    for (const QVariant& value : statement.values())
        query.addBindValue(value);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    GroupStatistics result;
    result.perScore = QList<int>(scale().itemCount() + 1, 0);
    result.perBand = QList<int>(scale().bands.size(), 0);
    double sum = 0;
    double squares = 0;
    QStringList answers(scale().itemCount());
    while (query.next()) {
        int score = query.value(0).toInt();
        const int subjects = query.value(1).toInt();
        if (score < 0) {
            for (int i = 0; i < scale().itemCount(); ++i)
                answers[i] = query.value(i + 2).toString();
            score = scale().score(answers);
        }
        result.count += subjects;
        result.perScore[score] += subjects;
        sum += double(score) * subjects;
        squares += double(score) * score * subjects;
    }
    for (qsizetype band = 0; band < scale().bands.size(); ++band) {
        for (int score = scale().bands[band].lowest;
             score <= scale().bands[band].highest && score < result.perScore.size(); ++score)
            result.perBand[band] += result.perScore[score];
    }
    if (result.count > 0)
        result.mean = sum / result.count;
    if (result.count > 1)
        result.standardDeviation =
            std::sqrt(qMax(0.0, (squares - sum * sum / result.count) / (result.count - 1)));
    *statistics = result;
    return true;
}
