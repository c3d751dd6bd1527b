/*
 * Checks whether a subject code is taken and whether any subject exists, and enrols a subject.
 * enrol() opens one transaction on the subject file, checks the code inside it, then adds the
 * answer, report and subject rows and the history entry. The steps are chained with &&, so the
 * first one that fails stops the rest and leaves its reason in failed. Commit is called only when
 * every step succeeded. A duplicate is reported whether the check found it or the store refused a
 * row.
 */
#include "data/EnrolmentStore.h"

#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/RecordSet.h"
#include "data/SubjectHistory.h"
#include "data/Transaction.h"

#include <QList>

#include <utility>

namespace EnrolmentStore {

namespace {

using Fields = QList<std::pair<QString, QString>>;

// Every function here reads or writes the subject file's store.
constexpr Database::File subjectFile = Database::File::Subjects;

Fields subjectRow(const NewSubject& s)
{
    using namespace SubjectColumn;
    return {{Code, s.code}, {FirstName, s.firstName}, {LastName, s.lastName},   {Age, s.age},
            {Sex, s.sex},   {Marital, s.marital},     {Education, s.education}, {Date, s.date},
            {Time, s.time}, {Group, s.group}};
}

Fields answerRow(const NewSubject& s)
{
    return {{SubjectColumn::Code, s.code}, {SubjectColumn::Group, s.group}};
}

Fields reportRow(const NewSubject& s)
{
    using namespace SubjectColumn;
    return {{Code, s.code}, {FirstName, s.firstName}, {LastName, s.lastName}, {Group, s.group}};
}

// Adds the row to the table; false when it was not written, with why in *failed.
bool addRow(RecordSet& table, const Fields& fields, Failure* failed)
{
    // failed is written only when the row is not committed; on success the caller's value is left
    // as it was.
    table.addNew();
    for (const auto& [column, value] : fields)
        table.setField(column, value);
    if (table.commitRow())
        return true;
    *failed = table.lastError();
    return false;
}

bool codeTaken(const QString& code, bool* taken, Failure* failed)
{
    RecordSet enrolled(subjectFile, TableName::Subjects);
    if (!enrolled.setCodeFilter(code)) {
        *failed = enrolled.lastError();
        return false;
    }
    *taken = !enrolled.bof();
    return true;
}

} // namespace

Failure isTaken(const QString& code, bool* taken)
{
    *taken = false;
    Failure failed;
    if (codeTaken(code, taken, &failed))
        return Failure::none();
    return Failure::of(Failure::Kind::Unreadable, QStringLiteral("check-code")).after(failed);
}

Failure hasSubjects(bool* any)
{
    RecordSet answers(subjectFile, TableName::Answers);
    const bool read = answers.refresh();
    *any = read && answers.hasRows();
    if (read)
        return Failure::none();
    return Failure::of(Failure::Kind::Unreadable, QStringLiteral("any-subject"))
        .after(answers.lastError());
}

// The answer row, the report row and the subject row in that order, then the trail: the
// transaction commits all of them or none.
Failure enrol(const NewSubject& subject)
{
    RecordSet answers(subjectFile, TableName::Answers);
    RecordSet report(subjectFile, TableName::Results);
    RecordSet subjects(subjectFile, TableName::Subjects);
    bool taken = false;
    bool written = false;
    Failure failed;
    {
        // The code check runs inside the transaction, together with the writes that depend on it.
        Transaction transaction(subjectFile);
        failed = transaction.failure();
        // Example: if the code is already enrolled, codeTaken returns true with taken set, !taken
        // is false, no row is added, and the duplicate branch below is taken.
        written =
            transaction.isActive() && codeTaken(subject.code, &taken, &failed) && !taken &&
            addRow(answers, answerRow(subject), &failed) &&
            addRow(report, reportRow(subject), &failed) &&
            addRow(subjects, subjectRow(subject), &failed) &&
            SubjectHistory::recordDetails(AuditTrail::Action::Enrolment, subject.code, {}, &failed);
        // The assignment records commit's result; on failure the transaction supplies the reason.
        if (written && !(written = transaction.commit()))
            failed = transaction.failure();
    }
    if (written)
        return Failure::none();
    // A duplicate can also show up only at insert, as a refused row, when another workstation
    // enrolled the code after the check.
    if (taken || answers.refusedDuplicate() || report.refusedDuplicate() ||
        subjects.refusedDuplicate())
        return Failure::of(Failure::Kind::DuplicateCode, QStringLiteral("enrol")).after(failed);
    return Failure::of(Failure::Kind::Unwritten, QStringLiteral("enrol")).after(failed);
}

} // namespace EnrolmentStore
