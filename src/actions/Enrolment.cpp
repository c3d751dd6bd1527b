#include "actions/Enrolment.h"

namespace {

const QString& entryText(const EnrolmentStore::NewSubject& s, Enrolment::Entry entry)
{
    using Entry = Enrolment::Entry;
    switch (entry) {
    case Entry::Code:
        return s.code;
    case Entry::FirstName:
        return s.firstName;
    case Entry::LastName:
        return s.lastName;
    case Entry::Sex:
        return s.sex;
    case Entry::Age:
        return s.age;
    case Entry::Marital:
        return s.marital;
    case Entry::Group:
        return s.group;
    case Entry::Education:
        return s.education;
    }
    return s.code;
}

} // namespace

const QList<Enrolment::Entry>& Enrolment::checkOrder()
{
    static const QList<Entry> order{Entry::Code,  Entry::FirstName, Entry::LastName,
                                    Entry::Sex,   Entry::Age,       Entry::Marital,
                                    Entry::Group, Entry::Education};
    return order;
}

std::optional<Enrolment::Entry> Enrolment::firstMissing(const EnrolmentStore::NewSubject& subject)
{
    for (const Entry entry : checkOrder()) {
        if (entryText(subject, entry).isEmpty())
            return entry;
    }
    return std::nullopt;
}

Enrolment::Outcome Enrolment::save(const EnrolmentStore::NewSubject& subject)
{
    Outcome outcome;
    outcome.missing = firstMissing(subject);
    if (outcome.missing)
        return outcome;
    bool taken = false;
    outcome.failure = EnrolmentStore::isTaken(subject.code, &taken);
    if (outcome.failure)
        return outcome;
    if (taken) {
        outcome.failure = Failure::of(Failure::Kind::DuplicateCode, QStringLiteral("check-code"));
        return outcome;
    }
    outcome.failure = EnrolmentStore::enrol(subject);
    return outcome;
}
