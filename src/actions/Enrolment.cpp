/*
 * Keeps the checked entries and their fields in one table that both checkOrder and firstMissing
 * read, so the order reported and the order checked cannot drift apart. save goes through the
 * permission check, the missing entry, the taken code and then the write, stopping at the first
 * that fails.
 */
#include "actions/Enrolment.h"

#include "actions/Permissions.h"

#include <utility>

namespace {

using Subject = EnrolmentStore::NewSubject;

// Each checked entry and where the new subject holds it, in the order Save checks them.
const QList<std::pair<Enrolment::Entry, QString Subject::*>>& checkedEntries()
{
    using Entry = Enrolment::Entry;
    static const QList<std::pair<Entry, QString Subject::*>> entries{
        {Entry::Code, &Subject::code},         {Entry::FirstName, &Subject::firstName},
        {Entry::LastName, &Subject::lastName}, {Entry::Sex, &Subject::sex},
        {Entry::Age, &Subject::age},           {Entry::Marital, &Subject::marital},
        {Entry::Group, &Subject::group},       {Entry::Education, &Subject::education}};
    return entries;
}

} // namespace

const QList<Enrolment::Entry>& Enrolment::checkOrder()
{
    static const QList<Entry> order = [] {
        QList<Entry> entries;
        for (const auto& [entry, field] : checkedEntries())
            entries << entry;
        return entries;
    }();
    return order;
}

std::optional<Enrolment::Entry> Enrolment::firstMissing(const Subject& subject)
{
    for (const auto& [entry, field] : checkedEntries()) {
        if ((subject.*field).isEmpty())
            return entry;
    }
    return std::nullopt;
}

Enrolment::Outcome Enrolment::save(const Subject& subject)
{
    Outcome outcome;
    // The assignment inside the condition keeps the refusal in outcome.failure, while missing
    // stays empty.
    if ((outcome.failure = Permissions::check(Permissions::Action::Enrol)))
        return outcome;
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
    // A code found free still goes through enrol, whose own failure is what the outcome then
    // carries.
    outcome.failure = EnrolmentStore::enrol(subject);
    return outcome;
}
