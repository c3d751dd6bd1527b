#pragma once

#include <QObject>
#include <QTimer>

struct sqlite3;
class QSqlDatabase;
class QSqlDriver;

// Carries a connection's write-ahead log into its database file while the user is idle, so
// that a confirmed action waits for the one flush of its commit and no checkpoint (a flush of
// the log, the pages written, a flush of the file) falls inside it. Each commit reports the
// log's length: past idlePages a checkpoint is scheduled idleDelayMs after the last commit (a
// later commit postpones it, so a burst of actions is never interrupted); past limitPages it
// runs inside the commit, as SQLite's automatic checkpoint would, so that the log stays bounded
// when the program is never idle. The checkpoint runs on a connection of its own beside the
// watched one, which may be reading; one that cannot finish (a reader still needs frames of
// the log, another checkpoint running) is tried again after the same idle time.
class IdleCheckpoint : public QObject
{
    Q_OBJECT

  public:
    struct Policy
    {
        int idlePages = 100;
        int idleDelayMs = 1000;
        int limitPages = 10000;
    };

    static Policy policy();
    // For tests: applies to connections attached afterwards.
    static void setPolicy(const Policy& policy);

    // Watches db's commits from now on. Only connections used on the application's own thread,
    // whose event loop runs the timer; the watcher belongs to db's driver and goes with it.
    static void attach(const QSqlDatabase& db);

  private:
    IdleCheckpoint(sqlite3* handle, QSqlDriver* driver);
    static int committed(void* watcher, sqlite3* handle, const char* name, int pages);
    void runWhenIdle();
    void tryAgainLater();

    sqlite3* handle_;
    Policy policy_;
    QTimer timer_;
    int attemptsLeft_ = 0;
};
