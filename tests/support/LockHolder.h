#pragma once

#include "data/ServerStore.h"

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

// Over a connection of its own to the server, holds a table locked until a workstation (a session
// of this program) waits for it, then runs `meanwhile` on that connection while the workstation
// still waits, and lets the workstation go on. It runs in a thread of its own: the workstation's
// statement holds the test's thread.
class LockHolder
{
  public:
    LockHolder(const ServerStore::Address& address, const QString& table,
               std::function<bool(QSqlDatabase&)> meanwhile);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool locked() const { return locked_; }
    // Waits for the thread: whether a workstation waited and `meanwhile` succeeded.
    bool done();

    // Ends the sessions of this program that wait for a lock (as a server restart would).
    static bool endWaitingWorkstations(QSqlDatabase& db);

  private:
    void hold(const ServerStore::Address& address, const QString& table);

    std::function<bool(QSqlDatabase&)> meanwhile_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> locked_ = false;
    bool done_ = false;
};
