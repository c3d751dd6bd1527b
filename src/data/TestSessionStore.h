#pragma once

#include "data/Failure.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

struct Questionnaire;

// The subject store's side of a test session: finding the subject a typed code names, and the
// one write through which every save of a session goes.
namespace TestSessionStore {

// A subject as a test session starts from it.
struct Subject
{
    QString code;                    // as stored (the typed code may spell its digits otherwise)
    QString answerRow;               // the number of the subject's Answer row (the built-in
                                     // scale's; empty for another scale)
    QHash<QString, QString> details; // the IDE row: column -> value
    QStringList answers;             // answers[n - 1] is item n's stored answer (the latest)
};

// Whether the subject tables (Answer and IDE) can be read now; Unreadable with the reason when
// not.
Failure checkReadable();

// The subject a typed code names, with its latest answers of the scale: codes that differ only
// in the script of their digits are one code (the stored spelling is found as the code finder
// finds it). For the built-in scale the answers are the subject's Answer row, and NotFound when
// it has none; for another scale they are its latest administration of that scale (none
// answered when there is none), and NotFound when the subject is not enrolled. Unreadable with
// the reason when the store could not be read.
Failure find(const QString& typedCode, const Questionnaire& scale, Subject* subject);

// One save of a test session.
struct Save
{
    QString code;
    const Questionnaire* scale = nullptr; // the scale the answers are given to
    QStringList answers;                  // answers[n - 1] is item n's
    // Whether the save stores the subject's details too (Save and exit): the IDE row is then read
    // first and gets the columns the session changed.
    bool withDetails = false;
    QHash<QString, QString> changedDetails; // IDE columns the session changed -> their values
    // A retest's answers are the subject's next administration; else they correct the latest.
    bool retest = false;
    QDateTime now;
    // Why a signed result is changed: a save that changes what a signature in force signed
    // supersedes it with this reason, and is refused without one.
    QString correctionReason = {};
};

// The one write of a test session, in one transaction of the subject store: for the built-in
// scale the subject's Answer row gets every answer of the session (another workstation's answers
// saved meanwhile are never mixed into them; on a server its save is waited for), with the details
// the IDE row the changed ones, the latest administration the answers (a retest adds the next one,
// dated now; answers another program wrote since become history first), and the audit trail a row
// for every answer and detail that changed. Another scale's answers go to its administrations alone
// (Answer holds only the built-in scale's). A signature whose result the save changed is
// superseded (data/Signatures), and without a reason the save is refused. All of it or nothing:
// Unwritten with the reason when any step fails, and the store is as it was.
Failure save(const Save& save);

} // namespace TestSessionStore
