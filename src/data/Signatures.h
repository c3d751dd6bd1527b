#pragma once

#include "data/Failure.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The electronic signatures of administrations' results, kept with the subjects (table
// Signature). A signature names the administration, who signed it and when (as the clock said),
// what it means, the scale's version and checksum, and a hash of what was signed: the
// administration's scale, version, checksum, code, number, moment and answers. At most one
// signature of an administration is in force ("signed"); a correction that changes a signed
// result marks its signature "superseded", with the reason given, until it is signed again.
namespace Signatures {

// The states of a signature.
inline const QString Signed = QStringLiteral("signed");
inline const QString Superseded = QStringLiteral("superseded");

// What a signature means (a fixed key; the screens word it).
inline const QString ReviewedAndApproved = QStringLiteral("reviewed-approved");

// The trail's keys of what is done with signatures. The field names the administration as
// "Signature.<scale>.<number>".
namespace TrailAction {
inline const QString Sign = QStringLiteral("sign");
inline const QString Refused = QStringLiteral("sign-refused");      // new value: why (a key)
inline const QString Supersede = QStringLiteral("sign-superseded"); // new value: the reason
} // namespace TrailAction

// The fixed steps of the failures.
inline const QString ReadStep = QStringLiteral("signature-read");   // Unreadable
inline const QString WriteStep = QStringLiteral("signature-write"); // Unwritten
// Refused: the administration is signed already (fields: who, when as stored).
inline const QString TakenStep = QStringLiteral("signature-taken");
// Refused: the administration changed since it was shown (its content differs).
inline const QString ChangedStep = QStringLiteral("signature-changed");
// NotFound: no such administration.
inline const QString GoneStep = QStringLiteral("signature-administration-gone");
// Refused: a save would change a signed result and no reason was given.
inline const QString ReasonStep = QStringLiteral("signature-reason");

struct Signature
{
    qint64 id = 0;
    qint64 administration = 0;
    QString code;
    QString scale;
    QString version;
    QString checksum;
    int number = 0;
    QString person;
    QString signedAt; // ISO 8601 local time with offset, as stored
    QString meaning;
    QString content; // the hash of what was signed
    QString state;
    QString reason; // why it was superseded
    QString changedAt;
    QString changedBy;

    bool inForce() const { return state == Signed; }
    bool operator==(const Signature&) const = default;
};

// One administration as its signatures see it.
struct Administration
{
    qint64 id = 0;
    QString code;
    QString scale;
    QString version;
    QString checksum;
    int number = 0;
    QString administeredAt;
    QString content;             // the hash of what it holds now
    QList<Signature> signatures; // oldest first
    // The signature in force, if any (nullptr when none).
    const Signature* inForce() const;
    // Whether the signature in force signed what the administration holds now.
    bool intact() const;
};

// The subject's administrations of the scale with their signatures, by number. Unreadable (step
// ReadStep) when the store could not be read.
Failure ofSubject(const QString& code, const QString& scale, QList<Administration>* into);

// The administration with the given ID (NotFound, step GoneStep, when there is none).
Failure administration(qint64 id, Administration* into);

// For a report: the latest administration of the scale of every subject that has a signature in
// force on it, by code.
Failure signedLatest(const QString& scale, QHash<QString, Administration>* into);

// A signature to be made.
struct Request
{
    qint64 administration = 0;
    QString shownContent; // the content the signer was shown (empty: not compared)
    QString person;
    QString meaning = ReviewedAndApproved;
    QDateTime now;
};

// Signs the administration, in one transaction with its trail row: the administration's row is
// locked first, so that of two rooms signing it at once the second waits and is then refused
// (TakenStep, naming who signed and when). ChangedStep when its content is no longer the content
// shown; GoneStep when it is gone. made (when given) gets the signature.
Failure sign(const Request& request, Signature* made = nullptr);

// Trails a refused attempt to sign the administration (why: a fixed key), in a transaction of its
// own.
Failure trailRefusal(const Administration& administration, const QString& why);

// Within the caller's transaction on the subject store, after a save changed the subject's
// answers of the scale: each signature in force whose administration no longer holds what it
// signed is superseded, with the reason, the moment and the person, and trailed. With no reason
// given such a change is refused (ReasonStep) and the caller rolls back. False with why.
bool supersedeChanged(const QString& code, const QString& scale, const QString& reason,
                      const QDateTime& now, Failure* error);

// Whether the failure (or one it follows from) is a change of a signed result without a reason.
bool needsReason(const Failure& failure);

} // namespace Signatures
