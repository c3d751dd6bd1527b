/*
 * Scores a subject by one scale, each entry point asking the role table for scoring before it
 * touches ResultStore. find() reads the subject's latest answers and derives the unanswered items,
 * the count, the score and its band; store() writes what find() produced, and run() chains the
 * two, storing only when finding succeeded.
 */
#include "actions/Scoring.h"

#include "actions/Permissions.h"
#include "questionnaire/Questionnaire.h"

Scoring::Scoring(const Questionnaire& scale) : scale_(scale) {}

ScoringOutcome Scoring::find(const QString& typedCode) const
{
    ScoringOutcome outcome;
    // The failure is assigned and tested at once; a refused scoring returns an outcome with every
    // other field left at its default.
    if ((outcome.failure = Permissions::check(Permissions::Action::Score)))
        return outcome;
    outcome.failure = ResultStore::find(typedCode, scale_, &outcome.sheet);
    if (outcome.failure)
        return outcome;
    const QStringList& answers = outcome.sheet.answers;
    // Items count from 1 while answers index from 0; value() gives an empty string past the list's
    // end, so missing answers count as unanswered. Three items with answers {"Yes", "", "No"} give
    // unanswered {2}.
    for (int item = 1; item <= scale_.itemCount(); ++item) {
        if (answers.value(item - 1).isEmpty())
            outcome.unanswered << item;
    }
    outcome.answered = scale_.answeredCount(answers);
    outcome.score = scale_.score(answers);
    outcome.band = scale_.bandText(outcome.score);
    return outcome;
}

void Scoring::store(ScoringOutcome& outcome) const
{
    // The score goes in as text, with the band found in find(), so the outcome must come from a
    // successful find().
    outcome.failure = ResultStore::storeScore(scale_, outcome.sheet.code,
                                              QString::number(outcome.score), outcome.band);
}

ScoringOutcome Scoring::run(const QString& typedCode) const
{
    ScoringOutcome outcome = find(typedCode);
    if (!outcome.failure)
        store(outcome);
    return outcome;
}

QString Scoring::bandOf(const QString& scoreText) const
{
    return scale_.bandTextForStored(scoreText);
}

Failure Scoring::storeTyped(const QString& code, const QString& scoreText) const
{
    if (Failure refused = Permissions::check(Permissions::Action::Score))
        return refused;
    // The band is derived from the typed text, so text that is not a whole number within the bands
    // is stored with no band.
    return ResultStore::storeScore(scale_, code, scoreText, bandOf(scoreText));
}

QList<QuestionnaireAlert> Scoring::alertsOf(const ScoringOutcome& outcome) const
{
    // No permission is asked here; it reads only the answers find() already fetched.
    return scale_.raisedAlerts(outcome.sheet.answers);
}

Failure Scoring::recordAlertsShown(const ScoringOutcome& outcome,
                                   const QList<QuestionnaireAlert>& shown) const
{
    if (Failure refused = Permissions::check(Permissions::Action::Score))
        return refused;
    return ResultStore::recordAlertsShown(scale_, outcome.sheet.code, shown);
}

Failure Scoring::firstRows(ResultStore::Sheet* sheet) const
{
    if (Failure refused = Permissions::check(Permissions::Action::Score))
        return refused;
    return ResultStore::firstRows(scale_, sheet);
}
