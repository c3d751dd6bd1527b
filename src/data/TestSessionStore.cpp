#include "data/TestSessionStore.h"

#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/RecordSet.h"
#include "data/ScaleAnswers.h"
#include "data/Schema.h"
#include "data/Signatures.h"
#include "data/SubjectHistory.h"
#include "data/Transaction.h"
#include "questionnaire/Questionnaire.h"

namespace TestSessionStore {

namespace {

const QString SaveStep = QStringLiteral("save-test-session");
const QString ReadStep = QStringLiteral("read-subject");

// The IDE row's columns, as the schema names them.
QStringList detailColumns()
{
    for (const TableSchema& table : Schema::subjectTables()) {
        if (table.name == TableName::Subjects)
            return table.columns;
    }
    return {};
}

Failure unreadable(const RecordSet& records)
{
    return Failure::of(Failure::Kind::Unreadable, ReadStep).after(records.lastError());
}

// Writes values into the subject's first row of table (the row the screens show); the columns
// alwaysWritten even when they hold these values already. A subject without such a row has
// nothing to write. False with why in *failed.
bool writeRow(const QString& table, const QString& code, const QHash<QString, QString>& values,
              const QStringList& alwaysWritten, Failure* failed)
{
    RecordSet row(Database::File::Subjects, table);
    if (!row.setFilter(SubjectColumn::Code, code)) {
        *failed = row.lastError();
        return false;
    }
    if (row.bof())
        return true;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.setField(it.key(), it.value());
    if (row.commitRow(alwaysWritten))
        return true;
    *failed = row.lastError();
    return false;
}

QHash<QString, QString> answerValues(const Save& save)
{
    QHash<QString, QString> values;
    const QStringList columns = save.scale->answerColumns();
    for (qsizetype i = 0; i < columns.size(); ++i)
        values.insert(columns.at(i), save.answers.value(i));
    return values;
}

// The answers of the session into the store: the built-in scale's through its Answer row (kept
// as history first, recorded after), another scale's into its administrations alone.
bool writeAnswers(const Save& save, SubjectHistory::SaveKind kind, Failure* problem)
{
    const Questionnaire& scale = *save.scale;
    if (!ScaleAnswers::keptInAnswer(scale))
        return SubjectHistory::recordGiven(save.code, scale, kind, save.now, save.answers, problem);
    return SubjectHistory::keepAnswersBeforeSave(save.code, scale, kind, save.now, problem) &&
           writeRow(TableName::Answers, save.code, answerValues(save), scale.answerColumns(),
                    problem);
}

bool recordAnswers(const Save& save, SubjectHistory::SaveKind kind, Failure* problem)
{
    return !ScaleAnswers::keptInAnswer(*save.scale) ||
           SubjectHistory::recordAnswers(save.code, *save.scale, kind, save.now, problem);
}

// The subject's latest administration of a scale that Answer does not keep.
bool readLatestGiven(const QString& code, const Questionnaire& scale, QStringList* answers,
                     Failure* problem)
{
    const QList<SubjectHistory::Administration> all =
        SubjectHistory::administrations(code, scale, problem);
    *answers = all.isEmpty() ? QStringList(scale.itemCount()) : all.last().answers;
    return !problem->failed();
}

// The details that changed and their lines of the trail.
bool writeDetails(const Save& save, const SubjectHistory::SubjectDetails& before, Failure* problem)
{
    if (!save.withDetails)
        return true;
    return (save.changedDetails.isEmpty() ||
            writeRow(TableName::Subjects, save.code, save.changedDetails, {}, problem)) &&
           SubjectHistory::recordDetails(AuditTrail::Action::SubjectEdit, save.code, before,
                                         problem);
}

} // namespace

Failure checkReadable()
{
    RecordSet answers(Database::File::Subjects, TableName::Answers);
    RecordSet subjects(Database::File::Subjects, TableName::Subjects);
    if (!answers.refresh())
        return unreadable(answers);
    if (!subjects.refresh())
        return unreadable(subjects);
    return Failure::none();
}

Failure find(const QString& typedCode, const Questionnaire& scale, Subject* subject)
{
    const bool inAnswer = ScaleAnswers::keptInAnswer(scale);
    RecordSet found(Database::File::Subjects, inAnswer ? TableName::Answers : TableName::Subjects);
    if (!found.setCodeFilter(typedCode))
        return unreadable(found);
    if (found.bof())
        return Failure::of(Failure::Kind::NotFound, ReadStep);
    subject->code = found.filterValue();
    subject->answerRow = inAnswer ? found.field(QStringLiteral("ID")) : QString();
    if (inAnswer) {
        subject->answers = found.fields(scale.answerColumns());
    } else if (Failure problem;
               !readLatestGiven(subject->code, scale, &subject->answers, &problem)) {
        return Failure::of(Failure::Kind::Unreadable, ReadStep).after(problem);
    }
    RecordSet details(Database::File::Subjects, TableName::Subjects);
    if (!details.setFilter(SubjectColumn::Code, subject->code))
        return unreadable(details);
    subject->details.clear();
    for (const QString& column : detailColumns())
        subject->details.insert(column, details.field(column));
    return Failure::none();
}

Failure save(const Save& save)
{
    const SubjectHistory::SaveKind kind =
        save.retest ? SubjectHistory::SaveKind::Retest : SubjectHistory::SaveKind::Correction;
    Failure problem;
    {
        Transaction transaction(Database::File::Subjects);
        problem = transaction.failure();
        // Nothing more is asked of a server that did not begin the save: each question would
        // wait for it again.
        const SubjectHistory::SubjectDetails before =
            transaction.isActive() && save.withDetails ? SubjectHistory::subjectDetails(save.code)
                                                       : SubjectHistory::SubjectDetails();
        if (transaction.isActive() && writeAnswers(save, kind, &problem) &&
            writeDetails(save, before, &problem) && recordAnswers(save, kind, &problem) &&
            Signatures::supersedeChanged(save.code, save.scale->id, save.correctionReason, save.now,
                                         &problem)) {
            if (transaction.commit())
                return Failure::none();
            problem = transaction.failure();
        }
    }
    return Failure::of(Failure::Kind::Unwritten, SaveStep).after(problem);
}

} // namespace TestSessionStore
