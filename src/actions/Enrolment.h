#pragma once

#include "data/EnrolmentStore.h"
#include "data/Failure.h"

#include <QList>

#include <optional>

// Enrolling a subject, as the operator's Save does it: the entries are checked in their fixed
// order (the first missing one stops it), then the code must be free, then the subject's rows
// and their trail are written in one transaction. The screen words and shows what it returns.
class Enrolment
{
  public:
    // The entries Save checks, in the order it checks them. The date and time are not checked.
    enum class Entry
    {
        Code,
        FirstName,
        LastName,
        Sex,
        Age,
        Marital,
        Group,
        Education
    };
    static const QList<Entry>& checkOrder();

    struct Outcome
    {
        // The first missing entry, when one was missing (nothing was read or written then).
        std::optional<Entry> missing;
        // Kind::DuplicateCode when the code is taken; a failed check of the code (step
        // "check-code") or a failed write (step "enrol") otherwise.
        Failure failure;
        bool saved() const { return !missing && !failure; }
    };

    // The first of the entries, in checkOrder(), whose text is empty (a text of blanks is filled).
    static std::optional<Entry> firstMissing(const EnrolmentStore::NewSubject& subject);

    // Checks and, when everything is in order, writes the subject.
    static Outcome save(const EnrolmentStore::NewSubject& subject);
};
