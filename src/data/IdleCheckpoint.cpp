#include "data/IdleCheckpoint.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

namespace {

IdleCheckpoint::Policy& currentPolicy()
{
    static IdleCheckpoint::Policy policy;
    return policy;
}

// A checkpoint kept from finishing by a reader is tried this many times before the next
// commit schedules it again.
constexpr int Attempts = 10;

} // namespace

sqlite3* sqliteHandleOf(const QSqlDriver* driver)
{
    if (!driver || !driver->isOpen())
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

IdleCheckpoint::Policy IdleCheckpoint::policy()
{
    return currentPolicy();
}

void IdleCheckpoint::setPolicy(const Policy& policy)
{
    currentPolicy() = policy;
}

void IdleCheckpoint::attach(const QSqlDatabase& db)
{
    QSqlDriver* driver = db.driver();
    const QCoreApplication* application = QCoreApplication::instance();
    sqlite3* handle = sqliteHandleOf(driver);
    if (!handle || !application || QThread::currentThread() != application->thread() ||
        driver->thread() != application->thread())
        return;
    new IdleCheckpoint(handle, driver);
}

// The driver closes its SQLite connection before it deletes its children, so the hook never
// outlives this object: it goes with the connection it was set on.
IdleCheckpoint::IdleCheckpoint(sqlite3* handle, QSqlDriver* driver)
    : QObject(driver), handle_(handle), policy_(currentPolicy())
{
    timer_.setSingleShot(true);
    timer_.setInterval(policy_.idleDelayMs);
    connect(&timer_, &QTimer::timeout, this, &IdleCheckpoint::runWhenIdle);
    sqlite3_wal_hook(handle_, &IdleCheckpoint::committed, this);
}

int IdleCheckpoint::committed(void* watcher, sqlite3* handle, const char* name, int pages)
{
    auto* self = static_cast<IdleCheckpoint*>(watcher);
    self->attemptsLeft_ = Attempts;
    if (pages >= self->policy_.limitPages)
        sqlite3_wal_checkpoint_v2(handle, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else if (pages >= self->policy_.idlePages || self->timer_.isActive())
        self->timer_.start();
    return SQLITE_OK;
}

void IdleCheckpoint::runWhenIdle()
{
    // A connection closed meanwhile (its driver still held elsewhere) is left alone.
    if (sqliteHandleOf(qobject_cast<QSqlDriver*>(parent())) != handle_)
        return;
    // Inside a transaction (a box open in the middle of an action) the log is not carried.
    if (!sqlite3_get_autocommit(handle_)) {
        tryAgainLater();
        return;
    }
    int logged = 0;
    int carried = 0;
    const int result =
        sqlite3_wal_checkpoint_v2(handle_, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &carried);
    if (result != SQLITE_OK || carried < logged)
        tryAgainLater(); // SQLITE_BUSY or a reader's snapshot: nothing lost, the log stays
}

void IdleCheckpoint::tryAgainLater()
{
    if (attemptsLeft_-- > 0)
        timer_.start();
}
