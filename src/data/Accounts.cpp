/*
 * Keeps sign-in accounts and the idle-lock setting in tables of whichever store store() names,
 * with passwords held only as libsodium Argon2id strings. check() reads an account, enforces the
 * wait that grows with wrong passwords in a row, verifies the password and records the new count.
 * Every change of the store goes through writeTrailed, which holds the accounts table against
 * other writers and writes the change and its audit trail row together or not at all. signIn adds
 * its own trail row and then sets a mutex-guarded session, which signedInRole reports only while
 * Operator still names the same person.
 */
#include "data/Accounts.h"

#include "data/AuditTrail.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Operator.h"
#include "data/SqlText.h"
#include "data/Transaction.h"

#include <QMutex>
#include <QSqlQuery>
#include <QVariant>

#include <sodium.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace Accounts {

namespace {

const QString Table = QStringLiteral("Accounts");
const QString SettingsTable = QStringLiteral("SignIn");

// The connection that holds the accounts: the server's when the subjects are on one, else the
// workstation's settings file.
Database::File store()
{
    // Asked anew on every call, so the transactions and reads of one operation all ask the same
    // question.
    return Database::isServer(Database::File::Subjects) ? Database::File::Subjects
                                                        : Database::File::Settings;
}

QString moment(const QDateTime& at)
{
    // Stored as UTC ISO text with milliseconds; read reads it back with Qt::ISODate.
    return at.toUTC().toString(Qt::ISODateWithMs);
}

bool ready()
{
    // A function-local static, so sodium_init runs once on the first call. If it failed, every
    // later hash comes out empty and every verification fails.
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

// Argon2id with libsodium's interactive limits; empty when the memory was not there.
QString hashed(const QString& password)
{
    const QByteArray bytes = password.toUtf8();
    // crypto_pwhash_str writes a NUL-terminated ASCII string into this buffer, which is why it is
    // read with fromLatin1.
    char out[crypto_pwhash_STRBYTES];
    if (!ready() ||
        crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool matches(const QString& hash, const QString& password)
{
    const QByteArray stored = hash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    // An empty stored hash never matches, and libsodium is not even asked.
    return ready() && !stored.isEmpty() &&
           crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

// A hash of no one's password, checked for an unknown name so that its answer takes as long.
const QString& decoy()
{
    static const QString hash = hashed(QStringLiteral("senvora-no-such-person"));
    return hash;
}

bool nameUsable(const QString& name)
{
    // Trimming happens in the callers; this refuses only an empty name or one that holds a NUL
    // character.
    return !name.isEmpty() && !name.contains(QChar(0));
}

struct Stored
{
    // Stays false both when no row has the name and when the row's role text is not one of the
    // known keys, so such a row counts as no account.
    bool found = false;
    Role role = Role::Researcher;
    QString hash;
    int failures = 0;
    QDateTime next;
    bool active = true;
};

// The account of name, read on db; false (and detail set) when reading failed.
bool read(QSqlDatabase& db, const QString& name, Stored* into, Failure* detail)
{
    QSqlQuery query = SqlText::prepared(
        db,
        SqlText::Select{{SqlText::quotedList(
                            {"Role", "PasswordHash", "FailedAttempts", "NextAttempt", "Active"})},
                        SqlText::quoted(Table),
                        {SqlText::quoted(QStringLiteral("Name")) + QStringLiteral(" = ?")}}
            .text(),
        {name});
    if (!query.exec()) {
        *detail = DataFailure::ofStatement(query);
        return false;
    }
    // No row is not an error: true is returned with into->found left false.
    if (!query.next())
        return true;
    const std::optional<Role> role = roleOf(query.value(0).toString());
    into->found = role.has_value();
    into->role = role.value_or(Role::Researcher);
    into->hash = query.value(1).toString();
    into->failures = query.value(2).toInt();
    // An empty NextAttempt, which is what is written when there is no wait, parses to an invalid
    // QDateTime, and check then skips the waiting branch.
    into->next = QDateTime::fromString(query.value(3).toString(), Qt::ISODate);
    into->active = query.value(4).toInt() != 0;
    return true;
}

bool countAccounts(QSqlDatabase& db, qint64* count, Failure* detail)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM ") + SqlText::quoted(Table)) ||
        !query.next()) {
        *detail = DataFailure::ofStatement(query);
        return false;
    }
    *count = query.value(0).toLongLong();
    return true;
}

// Records the attempt's outcome on the account: the count of wrong passwords in a row and the
// moment the next attempt is allowed.
bool recordAttempt(const QString& name, int failures, const QDateTime& next, Failure* detail)
{
    // The transaction is opened before the statement is prepared. Whether it began is checked only
    // afterwards, so a failed begin is reported rather than running the update outside a
    // transaction.
    Transaction transaction(store());
    QSqlDatabase db = Database::connection(store());
    QSqlQuery update = SqlText::prepared(
        db,
        SqlText::update(Table, {QStringLiteral("FailedAttempts"), QStringLiteral("NextAttempt")},
                        SqlText::quoted(QStringLiteral("Name")) + QStringLiteral(" = ?")),
        {failures, next.isValid() ? moment(next) : QString(QStringLiteral("")), name});
    if (!transaction.isActive()) {
        *detail = transaction.failure();
        return false;
    }
    if (!update.exec()) {
        *detail = DataFailure::ofStatement(update);
        return false;
    }
    if (transaction.commit())
        return true;
    *detail = transaction.failure();
    return false;
}

// One change of the accounts' store with its row of the trail, all of it or nothing: on a server
// both are one transaction; with the files, the trail's transaction is open beside the
// accounts' and a trail row not written rolls the change back. The write runs first, once the
// accounts are held from other writers, and fills in the trail's change (its old value read
// under that hold); a refusal it returns is given back as it is, any other failure as the
// accounts' store not written.
using Write = std::function<Failure(QSqlDatabase&, AuditTrail::Change*)>;
Failure writeTrailed(const QString& action, const Write& write)
{
    Failure problem;
    {
        Transaction accounts(store());
        // With the files, the trail lives in the subjects store, so it needs a transaction of its
        // own. On a server the accounts' transaction already covers it.
        std::optional<Transaction> trail;
        if (store() != Database::File::Subjects)
            trail.emplace(Database::File::Subjects);
        QSqlDatabase db = Database::connection(store());
        // The dialect may give no lock statement at all; the locking step is then skipped.
        const QString lock = SqlDialect::of(store()).writersLock(Table);
        QSqlQuery locking(db);
        AuditTrail::Change change;
        if (!accounts.isActive())
            problem = accounts.failure();
        else if (trail && !trail->isActive())
            problem = trail->failure();
        else if (!lock.isEmpty() && !locking.exec(lock))
            problem = DataFailure::ofStatement(locking);
        else if (!(problem = write(db, &change)) &&
                 AuditTrail::append(action, QString(), {change}, &problem)) {
            // The accounts are committed first, then the trail; only when both commit is success
            // returned.
            if (!accounts.commit())
                problem = accounts.failure();
            else if (trail && !trail->commit())
                problem = trail->failure();
            else
                return Failure::none();
        }
    }
    // The block above has ended, so both transactions are already gone. A refusal keeps its own
    // step so the caller can tell which rule said no; everything else is wrapped as Unwritten at
    // WriteStep.
    if (problem.kind == Failure::Kind::Refused)
        return problem;
    return DataFailure::within(Failure::Kind::Unwritten, WriteStep, problem);
}

// Runs one statement of a write; its failure when it did not run.
Failure executed(QSqlQuery query)
{
    return query.exec() ? Failure::none() : DataFailure::ofStatement(query);
}

// The account of name, read inside a write: a refusal when there is none.
Failure existing(QSqlDatabase& db, const QString& name, Stored* into)
{
    Failure detail;
    if (!read(db, name, into, &detail))
        return detail;
    // An account that is missing, or whose role is unknown, is refused at UnknownStep with the
    // name attached.
    return into->found ? Failure::none() : Failure::of(Failure::Kind::Refused, UnknownStep, name);
}

// Whether an active admin other than name remains; a refusal when none does.
Failure anotherAdmin(QSqlDatabase& db, const QString& name)
{
    // Counts the active admins whose name differs from name. The query runs inside the caller's
    // held transaction, so the count cannot change before the write that depends on it.
    QSqlQuery query = SqlText::prepared(
        db,
        SqlText::Select{{QStringLiteral("count(*)")},
                        SqlText::quoted(Table),
                        {SqlText::quoted(QStringLiteral("Role")) + QStringLiteral(" = ?"),
                         SqlText::quoted(QStringLiteral("Active")) + QStringLiteral(" = 1"),
                         SqlText::quoted(QStringLiteral("Name")) + QStringLiteral(" <> ?")}}
            .text(),
        {key(Role::Admin), name});
    if (!query.exec() || !query.next())
        return DataFailure::ofStatement(query);
    return query.value(0).toLongLong() > 0
               ? Failure::none()
               : Failure::of(Failure::Kind::Refused, LastAdminStep, name);
}

// Sets columns of the account of name to values.
Failure updated(QSqlDatabase& db, const QString& name, const QStringList& columns,
                QVariantList values)
{
    // The name goes last because the WHERE placeholder follows those of the SET columns.
    values << name;
    return executed(SqlText::prepared(
        db,
        SqlText::update(Table, columns,
                        SqlText::quoted(QStringLiteral("Name")) + QStringLiteral(" = ?")),
        values));
}

// Every read or write of name and role holds lock.
struct Session
{
    QMutex lock;
    QString name;
    Role role = Role::Researcher;
};

Session& session()
{
    static Session current;
    return current;
}

} // namespace

const QList<Role>& roles()
{
    // This order is also the order roleOf tries the keys.
    static const QList<Role> all{Role::Admin, Role::Clinician, Role::Operator, Role::Researcher};
    return all;
}

QString key(Role role)
{
    switch (role) {
    case Role::Admin:
        return QStringLiteral("admin");
    case Role::Clinician:
        return QStringLiteral("clinician");
    case Role::Operator:
        return QStringLiteral("operator");
    case Role::Researcher:
        // Researcher falls through to the return below the switch, as does any value the switch
        // does not list.
        break;
    }
    return QStringLiteral("researcher");
}

std::optional<Role> roleOf(const QString& text)
{
    for (Role role : roles()) {
        if (key(role) == text)
            return role;
    }
    // Unknown text gives nullopt: list() leaves such rows out, and read() treats them as no
    // account.
    return std::nullopt;
}

Failure any(bool* exists)
{
    *exists = false;
    QSqlDatabase db = Database::connection(store());
    if (!db.isOpen())
        return DataFailure::within(Failure::Kind::Unreadable, ReadStep,
                                   Database::lastError(store()));
    qint64 count = 0;
    Failure detail;
    if (!countAccounts(db, &count, &detail))
        return DataFailure::within(Failure::Kind::Unreadable, ReadStep, detail);
    *exists = count > 0;
    return Failure::none();
}

Failure add(const QString& typedName, Role role, const QString& password)
{
    // check and signIn trim the same way, so "ann " and "ann" name one account.
    const QString name = typedName.trimmed();
    if (!nameUsable(name))
        return Failure::of(Failure::Kind::Refused, NameStep);
    // Hashed before writeTrailed, so the costly Argon2id work runs outside the held transaction.
    const QString hash = hashed(password);
    if (hash.isEmpty())
        return Failure::of(Failure::Kind::Unwritten, HashStep);
    return writeTrailed(TrailAction::AddAccount, [&](QSqlDatabase& db, AuditTrail::Change* change) {
        Stored existing;
        qint64 count = 0;
        Failure detail;
        if (!read(db, name, &existing, &detail) || !countAccounts(db, &count, &detail))
            return detail;
        if (existing.found)
            return Failure::of(Failure::Kind::Refused, TakenStep, name);
        // While the table is empty, only an admin may be the first account.
        if (count == 0 && role != Role::Admin)
            return Failure::of(Failure::Kind::Refused, FirstAdminStep);
        *change = {name, QString(), key(role)};
        return executed(SqlText::prepared(
            db,
            SqlText::insert(Table, {QStringLiteral("Name"), QStringLiteral("Role"),
                                    QStringLiteral("PasswordHash"), QStringLiteral("Created")}),
            {name, key(role), hash, moment(QDateTime::currentDateTimeUtc())}));
    });
}

Failure list(QList<Account>* into)
{
    into->clear();
    QSqlDatabase db = Database::connection(store());
    QSqlQuery query =
        SqlText::prepared(db, SqlText::Select{{SqlText::quotedList({"Name", "Role", "Active"})},
                                              SqlText::quoted(Table),
                                              {},
                                              SqlText::quoted(QStringLiteral("Name"))}
                                  .text());
    if (!db.isOpen() || !query.exec())
        return DataFailure::within(Failure::Kind::Unreadable, ReadStep,
                                   db.isOpen() ? DataFailure::ofStatement(query)
                                               : Database::lastError(store()));
    while (query.next()) {
        const std::optional<Role> role = roleOf(query.value(1).toString());
        // Rows whose role text is unknown are left out of the list.
        if (role)
            into->append({query.value(0).toString(), *role, query.value(2).toInt() != 0});
    }
    return Failure::none();
}

Failure setRole(const QString& name, Role role)
{
    return writeTrailed(TrailAction::ChangeRole, [&](QSqlDatabase& db, AuditTrail::Change* change) {
        Stored account;
        if (Failure problem = existing(db, name, &account))
            return problem;
        // Only demoting an active admin needs another active admin to remain; demoting an inactive
        // one is always allowed.
        if (account.role == Role::Admin && account.active && role != Role::Admin) {
            if (Failure problem = anotherAdmin(db, name))
                return problem;
        }
        *change = {name, key(account.role), key(role)};
        return updated(db, name, {QStringLiteral("Role")}, {key(role)});
    });
}

Failure setActive(const QString& name, bool active)
{
    return writeTrailed(
        TrailAction::ChangeState, [&](QSqlDatabase& db, AuditTrail::Change* change) {
            Stored account;
            if (Failure problem = existing(db, name, &account))
                return problem;
            if (account.role == Role::Admin && account.active && !active) {
                if (Failure problem = anotherAdmin(db, name))
                    return problem;
            }
            *change = {name, account.active ? StateOn : StateOff, active ? StateOn : StateOff};
            return updated(db, name, {QStringLiteral("Active")}, {active ? 1 : 0});
        });
}

Failure setPassword(const QString& name, const QString& password)
{
    const QString hash = hashed(password);
    if (hash.isEmpty())
        return Failure::of(Failure::Kind::Unwritten, HashStep);
    return writeTrailed(
        TrailAction::ResetPassword, [&](QSqlDatabase& db, AuditTrail::Change* change) {
            Stored account;
            if (Failure problem = existing(db, name, &account))
                return problem;
            *change = {name, QString(), QString()};
            return updated(db, name,
                           {QStringLiteral("PasswordHash"), QStringLiteral("FailedAttempts"),
                            QStringLiteral("NextAttempt")},
                           {hash, 0, QStringLiteral("")});
        });
}

qint64 waitAfter(int failures)
{
    // Two slips are free; from the third on the wait doubles, up to ten minutes.
    constexpr int Free = 2;
    constexpr qint64 Longest = 600;
    if (failures <= Free)
        return 0;
    // The shift is capped at 10 so a huge count cannot overflow. Worked numbers: 3 failures wait 2
    // s, 4 wait 4 s, 11 wait 512 s, and 12 gives 1024, capped to 600.
    return std::min<qint64>(qint64(1) << std::min(failures - Free, 10), Longest);
}

Attempt check(const QString& typedName, const QString& password, const QDateTime& now)
{
    Attempt attempt;
    const QString name = typedName.trimmed();
    QSqlDatabase db = Database::connection(store());
    Stored account;
    Failure detail;
    if (!db.isOpen() || !read(db, name, &account, &detail)) {
        attempt.failure = DataFailure::within(Failure::Kind::Unreadable, ReadStep,
                                              detail ? detail : Database::lastError(store()));
        return attempt;
    }
    if (!account.found || !account.active) {
        matches(decoy(), password); // as long as a known name takes
        attempt.result = Attempt::Result::Wrong;
        return attempt;
    }
    if (account.next.isValid() && account.next > now) {
        // A clock set back does not make the wait longer than the longest one.
        attempt.result = Attempt::Result::Waiting;
        // Rounded up to whole seconds: 1500 ms left becomes 2 s.
        const qint64 left = (now.msecsTo(account.next) + 999) / 1000; // whole seconds, up
        attempt.waitSeconds = std::min(left, waitAfter(account.failures));
        // When the cap comes out as 0 (two or fewer failures with an old moment still stored), the
        // attempt goes on to the password check.
        if (attempt.waitSeconds > 0)
            return attempt;
    }
    const bool right = matches(account.hash, password);
    // A right password resets the run to zero; a wrong one adds one.
    const int failures = right ? 0 : account.failures + 1;
    const qint64 wait = waitAfter(failures);
    // Something is written only when the count changes or a stored moment must be replaced or
    // cleared. A right password with no failures and no moment writes nothing.
    if ((failures != account.failures || account.next.isValid()) &&
        !recordAttempt(name, failures, wait > 0 ? now.addSecs(wait) : QDateTime(), &detail)) {
        // If the outcome cannot be recorded, the attempt is Failed, even when the password was
        // right.
        attempt.result = Attempt::Result::Failed;
        attempt.failure = DataFailure::within(Failure::Kind::Unwritten, WriteStep, detail);
        return attempt;
    }
    attempt.result = right ? Attempt::Result::Accepted : Attempt::Result::Wrong;
    attempt.role = account.role;
    // The wait this attempt has now imposed, 0 when there is none.
    attempt.waitSeconds = wait;
    return attempt;
}

Attempt signIn(const QString& typedName, const QString& password)
{
    Attempt attempt = check(typedName, password);
    if (attempt.result != Attempt::Result::Accepted)
        return attempt;
    const QString name = typedName.trimmed();
    const QString before = Operator::signedIn();
    // Switching means another person was still signed in; signing in again under the same name
    // counts as a plain sign-in.
    const bool switching = !before.isEmpty() && before != name;
    // The trail's row names the person coming in; a row not written leaves the one before.
    Operator::signIn(name);
    if (const Failure failure = writeTrailed(switching ? TrailAction::Switch : TrailAction::SignIn,
                                             [&](QSqlDatabase&, AuditTrail::Change* change) {
                                                 *change = {QStringLiteral("User"), before, name};
                                                 return Failure::none();
                                             })) {
        // Puts back whoever was signed in before, so a failed trail write changes nothing.
        Operator::signIn(before);
        attempt.result = Attempt::Result::Failed;
        attempt.failure = failure;
        return attempt;
    }
    // The session is set only after the trail row is written.
    Session& current = session();
    const QMutexLocker locker(&current.lock);
    current.name = name;
    current.role = attempt.role;
    return attempt;
}

void signOut()
{
    Session& current = session();
    const QMutexLocker locker(&current.lock);
    current.name.clear();
    // Operator is cleared as well, so signedInRole answers nullopt from now on.
    Operator::signOut();
}

std::optional<Role> signedInRole()
{
    Session& current = session();
    const QMutexLocker locker(&current.lock);
    // A session whose name no longer matches Operator's current person reports no role.
    if (current.name.isEmpty() || current.name != Operator::signedIn())
        return std::nullopt;
    return current.role;
}

Failure idleLockMinutes(int* minutes)
{
    *minutes = DefaultIdleLockMinutes;
    QSqlDatabase db = Database::connection(store());
    QSqlQuery query(db);
    if (!db.isOpen() ||
        !query.exec(QStringLiteral("SELECT ") + SqlText::quoted(QStringLiteral("IdleLockMinutes")) +
                    QStringLiteral(" FROM ") + SqlText::quoted(SettingsTable)))
        return DataFailure::within(Failure::Kind::Unreadable, ReadStep,
                                   db.isOpen() ? DataFailure::ofStatement(query)
                                               : Database::lastError(store()));
    if (query.next())
        *minutes = std::max(0, query.value(0).toInt());
    return Failure::none();
}

Failure setIdleLockMinutes(int minutes)
{
    const int stored = std::max(0, minutes);
    int before = DefaultIdleLockMinutes;
    // The current value is read first, so the trail row can show it as the old value. A read
    // failure is returned as it is, and nothing is written.
    if (const Failure unread = idleLockMinutes(&before))
        return unread;
    return writeTrailed(TrailAction::IdleLock, [&](QSqlDatabase& db, AuditTrail::Change* change) {
        *change = {QStringLiteral("IdleLockMinutes"), QString::number(before),
                   QString::number(stored)};
        // The UPDATE has no WHERE clause, so it sets the column on every row of the settings
        // table.
        return executed(SqlText::prepared(
            db,
            QStringLiteral("UPDATE ") + SqlText::quoted(SettingsTable) + QStringLiteral(" SET ") +
                SqlText::quoted(QStringLiteral("IdleLockMinutes")) + QStringLiteral(" = ?"),
            {stored}));
    });
}

} // namespace Accounts
