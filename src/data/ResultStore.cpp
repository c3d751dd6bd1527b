#include "data/ResultStore.h"

#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/RecordSet.h"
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
    sheet->details.clear();
    if (subjects.bof())
        return;
    namespace S = SubjectColumn;
    for (const QString& column : {S::Id, S::Code, S::FirstName, S::LastName, S::Age, S::Sex,
                                  S::Marital, S::Education, S::Date, S::Time, S::Group}) {
        if (!subjects.canonicalColumn(column).isEmpty())
            sheet->details.insert(column, subjects.field(column));
    }
}

void readAnswers(const RecordSet& answers, const Questionnaire& scale, Sheet* sheet)
{
    sheet->answers =
        answers.bof() ? QStringList(scale.itemCount()) : answers.fields(scale.answerColumns());
}

void readResult(const RecordSet& results, Sheet* sheet)
{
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
    sheet->answers = QStringList(scale.itemCount());
    bool found = false;
    const Failure failure = attempt(Failure::Kind::Unreadable, QStringLiteral("find-subject"), [&] {
        RecordSet answers(File::Subjects, TableName::Answers);
        if (!answers.setCodeFilter(typedCode))
            return answers.lastError();
        found = answers.hasRows();
        if (!found)
            return Failure::none();
        sheet->code = answers.filterValue();
        readAnswers(answers, scale, sheet);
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
    if (failure || found)
        return failure;
    return Failure::of(Failure::Kind::NotFound, QStringLiteral("find-subject"));
}

Failure firstRows(const Questionnaire& scale, Sheet* sheet)
{
    *sheet = Sheet();
    sheet->answers = QStringList(scale.itemCount());
    return attempt(Failure::Kind::Unreadable, QStringLiteral("first-rows"), [&] {
        RecordSet answers(File::Subjects, TableName::Answers);
        RecordSet subjects(File::Subjects, TableName::Subjects);
        RecordSet results(File::Subjects, TableName::Results);
        for (RecordSet* table : {&answers, &subjects, &results}) {
            if (!table->refresh())
                return table->lastError();
        }
        readAnswers(answers, scale, sheet);
        readDetails(subjects, sheet);
        readResult(results, sheet);
        sheet->code = subjects.field(SubjectColumn::Code);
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

Failure storeScore(const QString& code, const QString& score, const QString& comment)
{
    return attempt(Failure::Kind::Unwritten, QStringLiteral("store-score"), [&] {
        Transaction transaction(File::Subjects);
        if (!transaction.isActive())
            return transaction.failure();
        RecordSet results(File::Subjects, TableName::Results);
        if (!results.setFilter(SubjectColumn::Code, code))
            return results.lastError();
        if (results.bof())
            return Failure::none();
        const QString before = results.field(ResultColumn::Score);
        if (!results.setField(ResultColumn::Score, score) ||
            !results.setField(ResultColumn::Comment, comment) || !results.commitRow())
            return results.lastError() ? results.lastError()
                                       : Failure::of(Failure::Kind::Unwritten, QString());
        Failure problem;
        if (!AuditTrail::append(AuditTrail::Action::Scoring, code,
                                AuditTrail::changes({ResultColumn::Score}, {before}, {score}),
                                &problem))
            return problem;
        return transaction.commit() ? Failure::none() : transaction.failure();
    });
}

} // namespace ResultStore
