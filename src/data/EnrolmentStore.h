#pragma once

#include "data/Failure.h"

#include <QString>

// The store's side of enrolling a subject: whether a code is taken, whether any subject is
// there to test, and the subject's three rows with their trail, written together.
namespace EnrolmentStore {

// A new subject as it is stored: IDE's columns; the answer row and the report row take the
// code, the names and the group from it.
struct NewSubject
{
    QString code;
    QString firstName;
    QString lastName;
    QString age;
    QString sex;
    QString marital;
    QString education;
    QString date;
    QString time;
    QString group;
};

// Whether a subject with the code is enrolled: codes that differ only in the script of their
// digits are one code, and the code is a value (quotes and all). Kind::Unreadable (step
// "check-code") when the store could not be read.
Failure isTaken(const QString& code, bool* taken);

// Whether the store holds any subject's answer row (anyone to test, score or look up).
// Kind::Unreadable (step "any-subject") when it could not be read.
Failure hasSubjects(bool* any);

// Writes the subject's IDE row, its empty Answer row, its Print1 row and the trail's rows of the
// enrolment in one transaction: all of them or none. Kind::DuplicateCode when the store already
// holds the code (also when another workstation enrolled it a moment before: the server refuses
// the second row); Kind::Unwritten (step "enrol") when a write or the commit failed.
Failure enrol(const NewSubject& subject);

} // namespace EnrolmentStore
