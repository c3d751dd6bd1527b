#include "data/Accounts.h"

#include "data/AuditTrail.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/Operator.h"
#include "data/SqlText.h"
#include "data/Transaction.h"

#include <QMutex>
#include <QSqlQuery>
#include <QVariant>

#include <sodium.h>

#include <algorithm>

namespace Accounts {

namespace {

const QString Table = QStringLiteral("Accounts");
const QString SettingsTable = QStringLiteral("SignIn");

// The connection that holds the accounts: the server's when the subjects are on one, else the
// workstation's settings file.
Database::File store()
{
    return Database::isServer(Database::File::Subjects) ? Database::File::Subjects
                                                        : Database::File::Settings;
}

QString moment(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

bool ready()
{
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

// Argon2id with libsodium's interactive limits; empty when the memory was not there.
QString hashed(const QString& password)
{
    const QByteArray bytes = password.toUtf8();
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

QSqlQuery prepared(QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    QSqlQuery query(db);
    query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query;
}

bool nameUsable(const QString& name)
{
    return !name.isEmpty() && !name.contains(QChar(0));
}

struct Stored
{
    bool found = false;
    Role role = Role::Researcher;
    QString hash;
    int failures = 0;
    QDateTime next;
};

// The account of name, read on db; false (and detail set) when reading failed.
bool read(QSqlDatabase& db, const QString& name, Stored* into, Failure* detail)
{
    QSqlQuery query = prepared(
        db,
        SqlText::Select{
            {SqlText::quotedList({"Role", "PasswordHash", "FailedAttempts", "NextAttempt"})},
            SqlText::quoted(Table),
            {SqlText::quoted(QStringLiteral("Name")) + QStringLiteral(" = ?")}}
            .text(),
        {name});
    if (!query.exec()) {
        *detail = DataFailure::ofStatement(query);
        return false;
    }
    if (!query.next())
        return true;
    const std::optional<Role> role = roleOf(query.value(0).toString());
    into->found = role.has_value();
    into->role = role.value_or(Role::Researcher);
    into->hash = query.value(1).toString();
    into->failures = query.value(2).toInt();
    into->next = QDateTime::fromString(query.value(3).toString(), Qt::ISODate);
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
    Transaction transaction(store());
    QSqlDatabase db = Database::connection(store());
    QSqlQuery update = prepared(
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

// One row of the trail on the subject store, in a transaction of its own.
Failure trail(const QString& action, const QString& field, const QString& before,
              const QString& after)
{
    Failure problem;
    {
        Transaction transaction(Database::File::Subjects);
        if (!transaction.isActive())
            problem = transaction.failure();
        else if (AuditTrail::append(action, QString(), {{field, before, after}}, &problem) &&
                 transaction.commit())
            return Failure::none();
        else if (!problem)
            problem = transaction.failure();
    }
    return DataFailure::within(Failure::Kind::Unwritten, WriteStep, problem);
}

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
    const QString name = typedName.trimmed();
    if (!nameUsable(name))
        return Failure::of(Failure::Kind::Refused, NameStep);
    const QString hash = hashed(password);
    if (hash.isEmpty())
        return Failure::of(Failure::Kind::Unwritten, HashStep);
    Failure refusal;
    Failure detail;
    bool written = false;
    {
        Transaction transaction(store());
        QSqlDatabase db = Database::connection(store());
        Stored existing;
        qint64 count = 0;
        if (!transaction.isActive())
            detail = transaction.failure();
        written = transaction.isActive() && read(db, name, &existing, &detail) &&
                  countAccounts(db, &count, &detail);
        if (written && existing.found)
            refusal = Failure::of(Failure::Kind::Refused, TakenStep, name);
        else if (written && count == 0 && role != Role::Admin)
            refusal = Failure::of(Failure::Kind::Refused, FirstAdminStep);
        if (written && !refusal) {
            QSqlQuery insert = prepared(
                db,
                SqlText::insert(Table, {QStringLiteral("Name"), QStringLiteral("Role"),
                                        QStringLiteral("PasswordHash"), QStringLiteral("Created")}),
                {name, key(role), hash, moment(QDateTime::currentDateTimeUtc())});
            written = insert.exec();
            if (!written)
                detail = DataFailure::ofStatement(insert);
        }
        written = written && !refusal && transaction.commit();
        if (!written && !refusal && !detail)
            detail = transaction.failure();
    }
    if (refusal)
        return refusal;
    if (!written)
        return DataFailure::within(Failure::Kind::Unwritten, WriteStep, detail);
    return trail(TrailAction::AddAccount, name, QString(), key(role));
}

qint64 waitAfter(int failures)
{
    // Two slips are free; from the third on the wait doubles, up to ten minutes.
    constexpr int Free = 2;
    constexpr qint64 Longest = 600;
    if (failures <= Free)
        return 0;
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
    if (!account.found) {
        matches(decoy(), password); // as long as a known name takes
        attempt.result = Attempt::Result::Wrong;
        return attempt;
    }
    if (account.next.isValid() && account.next > now) {
        // A clock set back does not make the wait longer than the longest one.
        attempt.result = Attempt::Result::Waiting;
        const qint64 left = (now.msecsTo(account.next) + 999) / 1000; // whole seconds, up
        attempt.waitSeconds = std::min(left, waitAfter(account.failures));
        if (attempt.waitSeconds > 0)
            return attempt;
    }
    const bool right = matches(account.hash, password);
    const int failures = right ? 0 : account.failures + 1;
    const qint64 wait = waitAfter(failures);
    if ((failures != account.failures || account.next.isValid()) &&
        !recordAttempt(name, failures, wait > 0 ? now.addSecs(wait) : QDateTime(), &detail)) {
        attempt.result = Attempt::Result::Failed;
        attempt.failure = DataFailure::within(Failure::Kind::Unwritten, WriteStep, detail);
        return attempt;
    }
    attempt.result = right ? Attempt::Result::Accepted : Attempt::Result::Wrong;
    attempt.role = account.role;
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
    const bool switching = !before.isEmpty() && before != name;
    // The trail's row names the person coming in; a row not written leaves the one before.
    Operator::signIn(name);
    if (const Failure failure = trail(switching ? TrailAction::Switch : TrailAction::SignIn,
                                      QStringLiteral("User"), before, name)) {
        Operator::signIn(before);
        attempt.result = Attempt::Result::Failed;
        attempt.failure = failure;
        return attempt;
    }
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
    Operator::signOut();
}

std::optional<Role> signedInRole()
{
    Session& current = session();
    const QMutexLocker locker(&current.lock);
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
    Failure problem;
    bool written = false;
    {
        Transaction transaction(store());
        QSqlDatabase db = Database::connection(store());
        QSqlQuery update = prepared(
            db,
            QStringLiteral("UPDATE ") + SqlText::quoted(SettingsTable) + QStringLiteral(" SET ") +
                SqlText::quoted(QStringLiteral("IdleLockMinutes")) + QStringLiteral(" = ?"),
            {std::max(0, minutes)});
        written = transaction.isActive() && update.exec();
        if (!written)
            problem =
                transaction.isActive() ? DataFailure::ofStatement(update) : transaction.failure();
        else if (!transaction.commit()) {
            written = false;
            problem = transaction.failure();
        }
    }
    if (written)
        return Failure::none();
    return DataFailure::within(Failure::Kind::Unwritten, WriteStep, problem);
}

} // namespace Accounts
