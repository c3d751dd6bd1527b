#pragma once

#include "data/Failure.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct Questionnaire;
struct QuestionnaireAlert;

// The scoring side of the subject store: a subject's enrolment row, latest answers and result row
// as one sheet, and the result row's score and band text written with their trail row.
namespace ResultStore {

struct Sheet
{
    QString code;                    // as stored (the result row's, when only that is read)
    QHash<QString, QString> details; // the enrolment row, by column name (IDE)
    QStringList answers;             // the latest answers, item 1 first (Answer)
    QString score;                   // the result row's Score as stored (Print1)
    QString comment;                 // the result row's Comment as stored
    QString resultCode;              // the code of the result row read; empty when there is none
    QString resultId;                // the result row's ID
};

// The sheet of the subject whose code was typed: for the built-in scale found by its answer row,
// the digits of any script being one code, as RecordSet::setCodeFilter() chooses the stored
// spelling; the enrolment and result rows are that stored code's. Kind NotFound when no answer
// row has it. For another scale found by its enrolment row, its answers those of its latest
// administration of the scale, without a result row (Print1 holds the built-in scale's).
Failure find(const QString& typedCode, const Questionnaire& scale, Sheet* sheet);

// The first row of each of the three tables, in table order, each on its own (what is shown
// before a subject is searched): they may be rows of different subjects. For another scale than
// the built-in one: the first enrolment row with its latest administration of the scale.
Failure firstRows(const Questionnaire& scale, Sheet* sheet);
// Only the first result row, in table order (its code, ID, score and comment).
Failure firstResult(Sheet* sheet);

// Writes score and comment into the result row of code and, when the score changed, the trail
// row of the scoring, in one transaction: both or neither. A code with no result row writes
// nothing, nor does a scale other than the built-in one (the result rows are its own).
Failure storeScore(const Questionnaire& scale, const QString& code, const QString& score,
                   const QString& comment);

// Records that the alerts the subject's answers raised were shown to the clinician: one trail row
// per alert (field "scale.linkId", the new value its text), all in one transaction.
Failure recordAlertsShown(const Questionnaire& scale, const QString& code,
                          const QList<QuestionnaireAlert>& shown);

} // namespace ResultStore
