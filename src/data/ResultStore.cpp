/*
 * Reads a subject's sheet from the subject file's tables and writes scoring and alert rows to
 * them. Each public call runs its steps through attempt(), so any step's failure comes back under
 * one kind and step name. The built-in scale (keptInAnswer) takes its answers from the Answer
 * table and its score from the result table, both matched by the stored code. Any other scale
 * reads the enrolment row and takes its answers from SubjectHistory's latest administration. The
 * write functions open a Transaction and append their AuditTrail row before committing, so the
 * data row and the trail row are committed together.
 */
#include "data/ResultStore.h"

#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/RecordSet.h"
#include "data/ScaleAnswers.h"
#include "data/SubjectHistory.h"
#include "data/Transaction.h"
#include "questionnaire/Questionnaire.h"

#include <functional>

namespace ResultStore {

namespace {

using File = Database::File;

// Runs the steps of one read or write; a step that failed becomes the failure of the given kind
// (Busy when another program holds the file), following from the store's own.
Failure attempt(Failure::Kind kind, const QString& step, const std::function<Failure()>& steps)
{
    if (const Failure failed = steps())
        return DataFailure::within(kind, step, failed);
    return Failure::none();
}

// The enrolment row's details, under the names the code gives its columns.
void readDetails(const RecordSet& subjects, Sheet* sheet)
{
    // Cleared first so that a sheet read without a current row keeps no details from before; bof()
    // true means there is no row to read.
    sheet->details.clear();
    if (subjects.bof())
        return;
    namespace S = SubjectColumn;
    for (const QString& column : {S::Id, S::Code, S::FirstName, S::LastName, S::Age, S::Sex,
                                  S::Marital, S::Education, S::Date, S::Time, S::Group}) {
        // Only columns the table actually has are copied, so a column the table lacks gets no key
        // in details.
        if (!subjects.canonicalColumn(column).isEmpty())
            sheet->details.insert(column, subjects.field(column));
    }
}

void readAnswers(const RecordSet& answers, const Questionnaire& scale, Sheet* sheet)
{
    // With no answer row the sheet still gets itemCount() empty answers, so every item can be
    // indexed; otherwise the row's answer columns are read in the scale's order.
    sheet->answers =
        answers.bof() ? QStringList(scale.itemCount()) : answers.fields(scale.answerColumns());
}

// A scale that Answer does not keep: the latest administration of the subject whose code the
// sheet holds (none answered when there is none). False when it could not be read.
Failure readLatestGiven(const Questionnaire& scale, Sheet* sheet)
{
    Failure problem;
    // The history is looked up by the stored code already put on the sheet, not by the typed one.
    const QList<SubjectHistory::Administration> all =
        SubjectHistory::administrations(sheet->code, scale, &problem);
    if (problem)
        return problem;
    // An empty history gives itemCount() empty answers; otherwise the last administration in the
    // returned list is taken as the latest.
    sheet->answers = all.isEmpty() ? QStringList(scale.itemCount()) : all.last().answers;
    return Failure::none();
}

void readResult(const RecordSet& results, Sheet* sheet)
{
    // Every field falls back to an empty string when the result table has no current row, so an
    // empty resultCode marks a subject without a result row.
    const bool shown = !results.bof();
    sheet->resultCode = shown ? results.field(SubjectColumn::Code) : QString();
    sheet->resultId = shown ? results.field(SubjectColumn::Id) : QString();
    sheet->score = shown ? results.field(ResultColumn::Score) : QString();
    sheet->comment = shown ? results.field(ResultColumn::Comment) : QString();
}

} // namespace

Failure find(const QString& typedCode, const Questionnaire& scale, Sheet* sheet)
{
    *sheet = Sheet();
    // Reset first, with one empty answer per item, so every return, including NotFound and
    // failures, leaves a sheet of the expected size.
    sheet->answers = QStringList(scale.itemCount());
    const bool inAnswer = ScaleAnswers::keptInAnswer(scale);
    bool found = false;
    // found is set inside the lambda and read after attempt() returns, so the NotFound outcome is
    // decided outside attempt() and is not wrapped as Unreadable.
    const Failure failure = attempt(Failure::Kind::Unreadable, QStringLiteral("find-subject"), [&] {
        // The built-in scale is looked up in its answer table and any other scale in the enrolment
        // table; both tables are in the subject file.
        RecordSet first(File::Subjects, inAnswer ? TableName::Answers : TableName::Subjects);
        // A false return means the filter could not be applied; finding no rows is not an error
        // here and becomes NotFound below.
        if (!first.setCodeFilter(typedCode))
            return first.lastError();
        found = first.hasRows();
        if (!found)
            return Failure::none();
        // From here on the stored spelling of the code is used, which may differ from what was
        // typed.
        sheet->code = first.filterValue();
        if (!inAnswer) {
            readDetails(first, sheet);
            return readLatestGiven(scale, sheet);
        }
        readAnswers(first, scale, sheet);
        // The enrolment and result rows are looked up by the exact stored code, each in its own
        // record set, so a subject missing one of them still gets a sheet with those parts empty.
        RecordSet subjects(File::Subjects, TableName::Subjects);
        RecordSet results(File::Subjects, TableName::Results);
        if (!subjects.setFilter(SubjectColumn::Code, sheet->code))
            return subjects.lastError();
        if (!results.setFilter(SubjectColumn::Code, sheet->code))
            return results.lastError();
        readDetails(subjects, sheet);
        readResult(results, sheet);
        return Failure::none();
    });
    // A read failure takes precedence over NotFound, and a found subject returns Failure::none().
    if (failure || found)
        return failure;
    return Failure::of(Failure::Kind::NotFound, QStringLiteral("find-subject"));
}

Failure firstRows(const Questionnaire& scale, Sheet* sheet)
{
    *sheet = Sheet();
    sheet->answers = QStringList(scale.itemCount());
    const bool inAnswer = ScaleAnswers::keptInAnswer(scale);
    return attempt(Failure::Kind::Unreadable, QStringLiteral("first-rows"), [&] {
        RecordSet subjects(File::Subjects, TableName::Subjects);
        if (!subjects.refresh())
            return subjects.lastError();
        readDetails(subjects, sheet);
        // The code is taken from the enrolment row and is empty when the table has no rows.
        sheet->code = subjects.field(SubjectColumn::Code);
        if (!inAnswer)
            return subjects.bof() ? Failure::none() : readLatestGiven(scale, sheet);
        RecordSet answers(File::Subjects, TableName::Answers);
        RecordSet results(File::Subjects, TableName::Results);
        // Each table is refreshed on its own and shows its own first row, so the answers and the
        // result may belong to a different subject than the details.
        for (RecordSet* table : {&answers, &results}) {
            if (!table->refresh())
                return table->lastError();
        }
        readAnswers(answers, scale, sheet);
        readResult(results, sheet);
        return Failure::none();
    });
}

Failure firstResult(Sheet* sheet)
{
    *sheet = Sheet();
    return attempt(Failure::Kind::Unreadable, QStringLiteral("first-rows"), [&] {
        RecordSet results(File::Subjects, TableName::Results);
        if (!results.refresh())
            return results.lastError();
        readResult(results, sheet);
        return Failure::none();
    });
}

Failure storeScore(const Questionnaire& scale, const QString& code, const QString& score,
                   const QString& comment)
{
    if (!ScaleAnswers::keptInAnswer(scale))
        return Failure::none(); // the result rows are the built-in scale's
    return attempt(Failure::Kind::Unwritten, QStringLiteral("store-score"), [&] {
        // The transaction is opened before the row is read, so the read, the write and the trail
        // append all fall inside it; any return before commit() leaves it uncommitted.
        Transaction transaction(File::Subjects);
        if (!transaction.isActive())
            return transaction.failure();
        RecordSet results(File::Subjects, TableName::Results);
        if (!results.setFilter(SubjectColumn::Code, code))
            return results.lastError();
        // When there is no result row for the code, nothing is written and Failure::none() is
        // returned.
        if (results.bof())
            return Failure::none();
        // The stored score is kept before it is overwritten, so the trail row can show both the
        // old and the new value.
        const QString before = results.field(ResultColumn::Score);
        // A setter or commitRow() can fail without setting lastError(); in that case an Unwritten
        // failure with an empty detail is returned, so the failure is not dropped.
        if (!results.setField(ResultColumn::Score, score) ||
            !results.setField(ResultColumn::Comment, comment) || !results.commitRow())
            return results.lastError() ? results.lastError()
                                       : Failure::of(Failure::Kind::Unwritten, QString());
        Failure problem;
        // The trail row is appended inside the same transaction and before commit(), so a failed
        // append returns before the score is committed.
        if (!AuditTrail::append(AuditTrail::Action::Scoring, code,
                                AuditTrail::changes({ResultColumn::Score}, {before}, {score}),
                                &problem))
            return problem;
        return transaction.commit() ? Failure::none() : transaction.failure();
    });
}

Failure recordAlertsShown(const Questionnaire& scale, const QString& code,
                          const QList<QuestionnaireAlert>& shown)
{
    // With no alerts the function returns at once, without opening a transaction or writing a
    // trail row.
    if (shown.isEmpty())
        return Failure::none();
    return attempt(Failure::Kind::Unwritten, QStringLiteral("record-alerts"), [&] {
        Transaction transaction(File::Subjects);
        if (!transaction.isActive())
            return transaction.failure();
        QList<AuditTrail::Change> rows;
        for (const QuestionnaireAlert& alert : shown)
            rows << AuditTrail::Change{scale.id + QLatin1Char('.') + alert.linkId, {}, alert.text};
        Failure problem;
        // All alerts are written in one append call and committed together.
        if (!AuditTrail::append(AuditTrail::Action::AlertShown, code, rows, &problem))
            return problem;
        return transaction.commit() ? Failure::none() : transaction.failure();
    });
}

} // namespace ResultStore
