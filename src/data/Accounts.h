#pragma once

#include "data/AuditTrail.h"
#include "data/Failure.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The people who may use Senvora, each with a role and a password, kept where the registry's
// shared settings are: the workstation's settings file, or the server when the subjects are on
// one (so that a person has one account in every room). With no account, sign-in is off and the
// program works as it always did; the first account switches it on.
//
// A password is kept only as libsodium's Argon2id hash (salted, memory-hard), never in clear.
// Wrong passwords make the next attempt wait, longer each time, and the wait is stored with the
// account, so that closing the program does not end it.
namespace Accounts {

enum class Role
{
    Admin,      // people, settings, the server, restores
    Clinician,  // everything clinical, identified exports
    Operator,   // enrol, administer tests, print
    Researcher, // de-identified exports and statistics
};

// Every role, in the order above, and each one's fixed key ("admin", "clinician", …).
const QList<Role>& roles();
QString key(Role role);
std::optional<Role> roleOf(const QString& key);

// The trail's keys of what is done with accounts.
namespace TrailAction {
inline const QString SignIn = QStringLiteral("sign-in");
inline const QString Switch = QStringLiteral("switch-person");
inline const QString AddAccount = QStringLiteral("add-account");
inline const QString ChangeRole = QStringLiteral("account-role");        // old role → new role
inline const QString ChangeState = QStringLiteral("account-state");      // "on" / "off"
inline const QString ResetPassword = QStringLiteral("account-password"); // no values
inline const QString IdleLock = QStringLiteral("idle-lock");             // old → new minutes
} // namespace TrailAction

// Fixed steps of the refusals.
inline const QString NameStep = QStringLiteral("account-name");            // Refused: empty or NUL
inline const QString TakenStep = QStringLiteral("account-taken");          // Refused: name in use
inline const QString FirstAdminStep = QStringLiteral("account-first");     // Refused: not an admin
inline const QString WriteStep = QStringLiteral("account-write");          // Unwritten
inline const QString ReadStep = QStringLiteral("account-read");            // Unreadable
inline const QString HashStep = QStringLiteral("account-hash");            // Unwritten: no memory
inline const QString UnknownStep = QStringLiteral("account-unknown");      // Refused: no such name
inline const QString LastAdminStep = QStringLiteral("account-last-admin"); // Refused

// The values of the trail's account-state rows.
using AuditTrail::StateOff;
using AuditTrail::StateOn;

// Whether any account exists (sign-in is on). Kind::Unreadable when the store was not read.
Failure any(bool* exists);

// Makes an account, in one transaction: all of it or nothing. The name is trimmed; an empty
// name, one holding NUL, or one already in use is refused, and so is a first account that is not
// an admin (sign-in must start with someone who can manage people). The trail records it.
Failure add(const QString& name, Role role, const QString& password);

// One account as the people screen lists it.
struct Account
{
    QString name;
    Role role = Role::Researcher;
    bool active = true;
};

// Every account, by name. Kind::Unreadable when the store was not read.
Failure list(QList<Account>* into);

// Changes an account, each in one transaction with its trail row: all of it or nothing. A name
// that is no account is refused (UnknownStep); so is a change that would leave no active admin
// (LastAdminStep): the last active admin is neither demoted nor switched off. An account is
// never deleted (the trail names it): it is switched off, and then signs in no more. A change
// applies from the person's next sign-in.
Failure setRole(const QString& name, Role role);
Failure setActive(const QString& name, bool active);
// A new password (kept only as its hash; the trail records that it was reset, not what to); the
// count of wrong passwords and the wait after them end.
Failure setPassword(const QString& name, const QString& password);

// What a sign-in attempt came to.
struct Attempt
{
    enum class Result
    {
        Accepted,
        Wrong,   // no such person, an account switched off, or a wrong password (not told apart)
        Waiting, // too soon after wrong passwords: waitSeconds to go
        Failed,  // the store failed (failure says why)
    };
    Result result = Result::Failed;
    Role role = Role::Researcher;
    qint64 waitSeconds = 0;
    Failure failure;
};

// How long the next attempt must wait after `failures` wrong passwords in a row.
qint64 waitAfter(int failures);

// Checks a name and password at the moment now, counting a wrong password against the account
// and clearing the count on a right one (both written at once).
Attempt check(const QString& name, const QString& password,
              const QDateTime& now = QDateTime::currentDateTimeUtc());

// Checks and, when accepted, makes the person the one signed in (Operator) and trails it: a
// sign-in, or a switch when another person was signed in. A trail row that cannot be written
// refuses the sign-in.
Attempt signIn(const QString& name, const QString& password);
// No one is signed in any more.
void signOut();
// The role of the person signed in; nothing when no one signed in through here.
std::optional<Role> signedInRole();

// The minutes of no input after which the window locks (0: never). 15 until an admin sets it.
inline constexpr int DefaultIdleLockMinutes = 15;
Failure idleLockMinutes(int* minutes);
// Stores the minutes (below 0: 0) with its trail row.
Failure setIdleLockMinutes(int minutes);

} // namespace Accounts
