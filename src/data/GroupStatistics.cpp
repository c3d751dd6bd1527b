/*
 * Computes statistics of one scale over the enrolled subjects, or over one group of them: how many
 * subjects answered every item, some items or none; how many scored each score and each band; and
 * the mean and sample standard deviation of the complete scores. GroupStatistics::of opens the
 * subjects' connection and picks one of two readers by where ScaleAnswers keeps the scale's
 * answers. Each reader streams a forward-only query and passes a tally callback one answer list
 * per row (the Answer table) or per subject (latest administrations). The callback changes only
 * the local totals, which are turned into bands, mean and deviation at the end.
 */
#include "data/GroupStatistics.h"

#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/ScaleAnswers.h"
#include "data/Schema.h"
#include "data/SqlText.h"
#include "questionnaire/Questionnaire.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <functional>

namespace {

// The latest answers of each subject, one list of answers (item 1 first) at a time.
using Each = std::function<void(const QStringList&)>;

// The built-in scale: the rows of Answer (of the group's subjects).
bool readAnswerRows(QSqlDatabase& db, const Questionnaire& scale, const QString& group,
                    const Each& each, Failure* error)
{
    // Each column is prefixed with the alias "a", which the statement gives the Answer table.
    QStringList columns;
    for (const QString& column : scale.answerColumns())
        columns << QStringLiteral("a.") + Schema::quoted(column);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM \"%2\" AS a%3")
                      .arg(columns.join(QStringLiteral(", ")), TableName::Answers,
                           group.isEmpty()
                               ? QString()
                               : QStringLiteral(" WHERE a.\"Code\" IN (SELECT \"Code\" FROM \"%1\" "
                                                "WHERE \"Group\" = ?)")
                                     .arg(TableName::Subjects)));
    if (!group.isEmpty())
        query.addBindValue(group);
    if (!query.exec()) {
        *error = DataFailure::ofStatement(query);
        return false;
    }
    // One list is refilled and reused for every row; every item is overwritten each time, so
    // nothing carries over from the row before.
    QStringList answers(scale.itemCount());
    while (query.next()) {
        for (int i = 0; i < scale.itemCount(); ++i)
            answers[i] = query.value(i).toString();
        each(answers);
    }
    return true;
}

// Another scale: each enrolled subject (of the group) with its latest administration of the
// scale, none answered when it has none; one read of the answers joined to them.
bool readLatestAdministrations(QSqlDatabase& db, const Questionnaire& scale, const QString& group,
                               const Each& each, Failure* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT s.\"ID\", v.\"Item\", v.\"Value\" FROM %1 AS s LEFT JOIN %2 AS a ON "
                       "a.\"Scale\" = ? AND a.\"Code\" = s.\"Code\" AND %3 LEFT JOIN %4 AS v ON "
                       "v.\"Administration\" = a.\"ID\"%5 ORDER BY s.\"ID\"")
            .arg(SqlText::quoted(TableName::Subjects),
                 SqlText::quoted(TableName::ScaleAdministrations),
                 ScaleAnswers::latestCondition(QStringLiteral("a")),
                 SqlText::quoted(TableName::ScaleAnswers),
                 group.isEmpty() ? QString() : QStringLiteral(" WHERE s.\"Group\" = ?")));
    query.addBindValue(scale.id);
    if (!group.isEmpty())
        query.addBindValue(group);
    if (!query.exec()) {
        *error = DataFailure::ofStatement(query);
        return false;
    }
    const ScaleAnswers::Places places(scale);
    QStringList answers;
    QVariant subject;
    while (query.next()) {
        // The rows come ordered by subject ID, so a new ID closes the previous subject's list. On
        // the first row the subject is still invalid and nothing is passed on.
        if (query.value(0) != subject) {
            if (subject.isValid())
                each(answers);
            subject = query.value(0);
            answers = QStringList(scale.itemCount());
        }
        // A subject with no administration, or one with no answers, still yields one row through
        // the left joins, with a null item; its list stays empty and it is tallied as unanswered.
        if (!query.isNull(1))
            places.put(answers, query.value(1).toString(), query.value(2).toString());
    }
    // The last subject's list is only passed on here, after the loop; no rows at all pass on
    // nothing.
    if (subject.isValid())
        each(answers);
    return true;
}

} // namespace

bool GroupStatistics::of(const Questionnaire& scale, const QString& group,
                         GroupStatistics* statistics, Failure* error)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    if (!db.isOpen()) {
        *error = Database::lastError(Database::File::Subjects);
        return false;
    }
    GroupStatistics result;
    // One counter for each score from 0 to highestScore.
    result.perScore = QList<int>(scale.highestScore() + 1, 0);
    result.perBand = QList<int>(scale.bands.size(), 0);
    double sum = 0;
    double squares = 0;
    QuestionnaireScorer scorer(scale);
    const Each tally = [&](const QStringList& answers) {
        const int answered = scale.answeredCount(answers);
        // Only a list with every item answered is scored: with five items, 0 answered counts as
        // unanswered and 3 as incomplete.
        if (answered < scale.itemCount()) {
            ++(answered == 0 ? result.unanswered : result.incomplete);
            return;
        }
        const int score = scorer.score(answers);
        ++result.count;
        ++result.perScore[score];
        sum += score;
        squares += double(score) * score;
    };
    if (!(ScaleAnswers::keptInAnswer(scale)
              ? readAnswerRows(db, scale, group, tally, error)
              : readLatestAdministrations(db, scale, group, tally, error)))
        return false;
    for (qsizetype band = 0; band < scale.bands.size(); ++band) {
        // A band's range is clipped to the scores counted, so a band reaching past highestScore
        // reads no counter beyond the list.
        for (int score = scale.bands[band].lowest;
             score <= scale.bands[band].highest && score < result.perScore.size(); ++score)
            result.perBand[band] += result.perScore[score];
    }
    if (result.count > 0)
        result.mean = sum / result.count;
    // Sample deviation, dividing by count minus one. For scores 2 and 4: sum 6, squares 20, (20 −
    // 36/2)/1 = 2, so about 1.41. qMax keeps a value that rounding makes slightly negative at
    // zero.
    if (result.count > 1)
        result.standardDeviation =
            std::sqrt(qMax(0.0, (squares - sum * sum / result.count) / (result.count - 1)));
    *statistics = result;
    return true;
}
