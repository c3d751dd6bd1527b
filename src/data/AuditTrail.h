#pragma once

#include "data/Failure.h"

#include <QList>
#include <QString>

class QSqlDatabase;

// The audit trail: one row per changed field of a subject, appended in the transaction of the
// change and never edited.
namespace AuditTrail {

// The fixed keys of the actions recorded.
namespace Action {
inline const QString Enrolment = QStringLiteral("enrolment");
inline const QString TestSave = QStringLiteral("test-save");
inline const QString Retest = QStringLiteral("retest");
inline const QString Scoring = QStringLiteral("scoring");
// The alerts of a scale's answers shown to the clinician at scoring.
inline const QString AlertShown = QStringLiteral("alert-shown");
inline const QString SubjectEdit = QStringLiteral("subject-edit");
inline const QString Restore = QStringLiteral("restore");
} // namespace Action

struct Change
{
    QString field;
    QString oldValue;
    QString newValue;

    bool operator==(const Change&) const = default;
};

struct Entry
{
    QString at; // ISO 8601 with offset
    QString user;
    QString host;
    QString action;
    QString code;
    Change change;
    qint64 id = 0;  // the row's place in the trail: later rows have larger ids
    QString origin; // empty: written here; OriginBackup: brought in from a backup by a restore

    bool operator==(const Entry&) const = default;
};

inline const QString OriginBackup = QStringLiteral("backup");

// The values of a row that switches something on or off (an account, an installed scale).
inline const QString StateOn = QStringLiteral("on");
inline const QString StateOff = QStringLiteral("off");

// The fields of a restore's rows beyond the first (which names the backup's file and holds the
// number of subjects before and after): the trail rows the registry and the backup held, and,
// for a backup of an earlier layout, that its rows were chained as they came in (how many came);
// for a backup whose chain was broken, restored all the same at the operator's word, its first
// broken row.
namespace RestoreField {
inline const QString TrailRows = QStringLiteral("AuditTrail");
inline const QString ChainedOnRestore = QStringLiteral("AuditTrail.Hash");
inline const QString BrokenAccepted = QStringLiteral("AuditTrail.Broken");
} // namespace RestoreField

// Whether the whole trail's hash chain holds: every row follows the one before it.
struct Verification
{
    bool read = false; // false: the trail could not be read (error says why)
    bool whole = false;
    qint64 rows = 0;
    qint64 brokenAt = 0;   // the first row (ID) that does not follow the one before it
    qint64 previous = 0;   // the row before it (0: it is the first)
    bool unhashed = false; // that row carries no hash at all
    Failure error;
};
// Reads and checks the subject store's whole trail (oldest first).
Verification verify();

// On a server: whether this workstation's login could change or remove trail rows (it owns the
// table, or may update, delete or truncate it). False on a file, and when it cannot be told.
bool rewritable();

// The fields whose values differ between before and after (matched by position).
QList<Change> changes(const QStringList& fields, const QStringList& before,
                      const QStringList& after);

// Appends one row per change on the subject file's connection (the caller's transaction
// holds it). False with the reason when a row is not written.
bool append(const QString& action, const QString& code, const QList<Change>& changes,
            Failure* error);

// The same on the given connection (a file not yet in place, inside its filling transaction).
bool append(QSqlDatabase& db, const QString& action, const QString& code,
            const QList<Change>& changes, Failure* error);

// The subject's trail, oldest first (an empty code: the rows of no subject, as a restore's);
// empty when there is none or reading failed.
QList<Entry> entries(const QString& code, Failure* error = nullptr);

// Up to limit rows of the whole registry's trail (restores included), newest first, all older
// than the row with id before (0: from the newest row). One indexed range read, whatever the
// trail's length. Empty when there are none or reading failed (error then says why).
QList<Entry> latest(qint64 before, int limit, Failure* error = nullptr);

// The operating-system user and the computer's name, as recorded.
QString currentUser();
QString currentHost();

} // namespace AuditTrail
