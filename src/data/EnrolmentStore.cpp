#include "data/EnrolmentStore.h"

#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/RecordSet.h"
#include "data/SubjectHistory.h"
#include "data/Transaction.h"

#include <QList>

#include <utility>

namespace EnrolmentStore {

namespace {

using Fields = QList<std::pair<QString, QString>>;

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

// Adds the row to the table; false when it was not written (the collector holds why).
bool addRow(RecordSet& table, const Fields& fields)
{
    table.addNew();
    for (const auto& [column, value] : fields)
        table.setField(column, value);
    return table.commitRow();
}

bool codeTaken(const QString& code, bool* taken)
{
    RecordSet enrolled(subjectFile, TableName::Subjects);
    if (!enrolled.setCodeFilter(code))
        return false;
    *taken = !enrolled.bof();
    return true;
}

} // namespace

Failure isTaken(const QString& code, bool* taken)
{
    DataFailure::Collector failures;
    *taken = false;
    if (codeTaken(code, taken) && !failures.failed())
        return Failure::none();
    return Failure::of(Failure::Kind::Unreadable, QStringLiteral("check-code"), failures.message());
}

Failure hasSubjects(bool* any)
{
    DataFailure::Collector failures;
    RecordSet answers(subjectFile, TableName::Answers);
    const bool read = answers.refresh() && !failures.failed();
    *any = read && answers.hasRows();
    if (read)
        return Failure::none();
    return Failure::of(Failure::Kind::Unreadable, QStringLiteral("any-subject"),
                       failures.message());
}

// The answer row, the report row and the subject row in that order, then the trail: the
// transaction commits all of them or none.
Failure enrol(const NewSubject& subject)
{
    DataFailure::Collector failures;
    RecordSet answers(subjectFile, TableName::Answers);
    RecordSet report(subjectFile, TableName::Results);
    RecordSet subjects(subjectFile, TableName::Subjects);
    bool taken = false;
    bool written = false;
    {
        Transaction transaction(subjectFile);
        written = transaction.isActive() && codeTaken(subject.code, &taken) && !taken &&
                  addRow(answers, answerRow(subject)) && addRow(report, reportRow(subject)) &&
                  addRow(subjects, subjectRow(subject));
        if (written) {
            QString problem;
            written = SubjectHistory::recordDetails(AuditTrail::Action::Enrolment, subject.code, {},
                                                    &problem);
            if (!written)
                failures.note(problem);
        }
        written = written && transaction.commit();
    }
    if (written && !failures.failed())
        return Failure::none();
    if (taken || answers.refusedDuplicate() || report.refusedDuplicate() ||
        subjects.refusedDuplicate())
        return Failure::of(Failure::Kind::DuplicateCode, QStringLiteral("enrol"),
                           failures.message());
    return Failure::of(Failure::Kind::Unwritten, QStringLiteral("enrol"), failures.message());
}

} // namespace EnrolmentStore
