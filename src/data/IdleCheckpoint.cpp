#include "data/IdleCheckpoint.h"

#include "data/Database.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>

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

// A passive checkpoint through a connection of its own, closed at once. The window's
// connection usually has a query still open (a list a screen reads as it scrolls, a report
// being drawn), and SQLite refuses a checkpoint to a connection that is reading; a connection
// beside it only has to leave alone the frames a reader still needs. True when every frame of
// the log is in the file.
bool checkpointBeside(const char* path)
{
    sqlite3* own = nullptr;
    int logged = 0;
    int carried = 0;
    // The first read opens the log; synchronous=FULL flushes the log before the pages are
    // written and the file after, so the log may be restarted only once they are on the disk.
    const bool complete =
        path && *path && sqlite3_open_v2(path, &own, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_db_config(own, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK &&
        sqlite3_db_config(own, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK &&
        sqlite3_exec(own, "PRAGMA synchronous = FULL; PRAGMA schema_version", nullptr, nullptr,
                     nullptr) == SQLITE_OK &&
        sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &carried) ==
            SQLITE_OK &&
        carried >= logged;
    sqlite3_close(own);
    return complete;
}

} // namespace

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
    sqlite3* handle = Database::sqliteHandle(driver);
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
        checkpointBeside(sqlite3_db_filename(handle, name));
    else if (pages >= self->policy_.idlePages || self->timer_.isActive())
        self->timer_.start();
    return SQLITE_OK;
}

void IdleCheckpoint::runWhenIdle()
{
    // A connection closed meanwhile (its driver still held elsewhere) is left alone.
    if (Database::sqliteHandle(qobject_cast<QSqlDriver*>(parent())) != handle_)
        return;
    // SQLITE_BUSY, or frames a reader still needs: nothing lost, they stay in the log.
    if (!checkpointBeside(sqlite3_db_filename(handle_, "main")))
        tryAgainLater();
}

void IdleCheckpoint::tryAgainLater()
{
    if (attemptsLeft_-- > 0)
        timer_.start();
}
