/*
 * Runs a thread that opens its own server connection, takes an ACCESS EXCLUSIVE lock on the table
 * inside a transaction, and then polls every 10 ms for up to 30 s until a session of this program
 * waits on a lock. It then runs meanwhile on the locking connection and commits, which releases
 * the lock. locked() can be read while the thread runs. done() and the destructor both join the
 * thread first, so done_ is only read after the thread has written it.
 */
#include "support/LockHolder.h"

#include "data/Schema.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace {

// This is the shared tail of both queries. It matches sessions tagged with this program's
// application name that are blocked on a lock. Prefixed with "SELECT count(*) " it counts them;
// prefixed with pg_terminate_backend it ends them.
const QString WaitingWorkstations =
    QStringLiteral("FROM pg_stat_activity WHERE application_name = 'senvora' "
                   "AND wait_event_type = 'Lock'");

} // namespace

LockHolder::LockHolder(const ServerStore::Address& address, const QString& table,
                       std::function<bool(QSqlDatabase&)> meanwhile)
    : meanwhile_(std::move(meanwhile)),
      thread_(QThread::create([this, address, table] { hold(address, table); }))
{
    thread_->start();
}

LockHolder::~LockHolder()
{
    thread_->wait();
}

bool LockHolder::done()
{
    thread_->wait();
    return done_;
}

bool LockHolder::endWaitingWorkstations(QSqlDatabase& db)
{
    QSqlQuery end(db);
    // Only the first row decides the result. With no waiting session the query yields no row, so
    // the result is false.
    return end.exec(QStringLiteral("SELECT pg_terminate_backend(pid) ") + WaitingWorkstations) &&
           end.next() && end.value(0).toBool();
}

void LockHolder::hold(const ServerStore::Address& address, const QString& table)
{
    ServerStore::Connection connection(address);
    QSqlDatabase& db = connection.db();
    QSqlQuery lock(db);
    // If the transaction or the lock fails, locked_ and done_ both stay false and the thread ends.
    if (!db.transaction() ||
        !lock.exec(
            QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(Schema::quoted(table))))
        return;
    locked_ = true;
    QSqlQuery waiting(db);
    QElapsedTimer clock;
    clock.start();
    // The workstation's statement holds the test's thread, so this one looks, until it waits.
    while (clock.elapsed() < 30000 &&
           waiting.exec(QStringLiteral("SELECT count(*) ") + WaitingWorkstations) &&
           waiting.next() && waiting.value(0).toInt() == 0)
        QThread::msleep(10);
    // The loop ends when a waiter appears, when a query fails, or after 30000 ms. A timeout (count
    // still 0) or a failed query gives false without calling meanwhile_.
    done_ = waiting.isActive() && waiting.value(0).toInt() > 0 && meanwhile_(db);
    // Committing ends the transaction, which releases the lock and lets the waiting workstation go
    // on.
    db.commit();
}
