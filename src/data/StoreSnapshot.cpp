#include "data/StoreSnapshot.h"

#include "data/Database.h"
#include "data/DurableFile.h"
#include "data/ServerSnapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StoreSnapshot {

namespace {

// Pages copied per step of the online backup: a quarter of a megabyte of 4 KiB pages.
constexpr int PagesPerStep = 64;
// SQLite's virtual machine steps between two looks at whether the work should stop.
constexpr int StepsPerLook = 1000;

FileFailure failed(const QString& step, const QString& file, const QString& detail = {},
                   Failure::Kind kind = Failure::Kind::Unwritten)
{
    return FileFailure::of(kind, step, file, detail);
}

bool busy(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString errorOf(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The first column of the first row sql gives, as text; false on an error.
bool firstValue(sqlite3* db, const char* sql, QString* value)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        *value =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return code == SQLITE_ROW;
}

class Snapshot
{
  public:
    Snapshot(sqlite3* from, sqlite3* to, const QString& live, Pace& pace)
        : from_(from), to_(to), live_(live), pace_(pace)
    {}

    FileFailure take()
    {
        if (!holdReadTransaction())
            return failure_;
        // The copy's own journal stays in memory: no file beside it that a kill could leave.
        if (sqlite3_exec(to_, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            fail(sqlite3_errcode(to_), to_);
        else
            copyPages();
        sqlite3_exec(from_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure_;
    }

  private:
    bool fail(int code, sqlite3* db)
    {
        if (busy(code)) {
            failure_ = failed(QStringLiteral("snapshot-busy"), live_,
                              QString::fromUtf8(sqlite3_errstr(code)), Failure::Kind::Busy);
            return false;
        }
        // The connection's own words when it kept them, else those of the code.
        const QString words = sqlite3_errcode(db) == SQLITE_OK
                                  ? QString::fromUtf8(sqlite3_errstr(code))
                                  : errorOf(db);
        failure_ = failed(QStringLiteral("snapshot-read"), live_, words);
        return false;
    }

    // One read transaction for the whole copy: every step then sees the same confirmed state,
    // and another program's commits meanwhile neither enter the copy nor restart it.
    bool holdReadTransaction()
    {
        const int code = sqlite3_exec(from_, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr,
                                      nullptr, nullptr);
        if (code == SQLITE_OK)
            return true;
        sqlite3_exec(from_, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(code, from_);
    }

    void copyPages()
    {
        QString pageSize;
        if (!firstValue(from_, "PRAGMA page_size", &pageSize)) {
            fail(sqlite3_errcode(from_), from_);
            return;
        }
        sqlite3_backup* backup = sqlite3_backup_init(to_, "main", from_, "main");
        if (!backup) {
            fail(sqlite3_errcode(to_), to_);
            return;
        }
        int code = SQLITE_OK;
        while (code == SQLITE_OK && !pace_.stop) {
            code = sqlite3_backup_step(backup, PagesPerStep);
            const qint64 pages = sqlite3_backup_pagecount(backup);
            pace_.total = pages * pageSize.toLongLong();
            pace_.done = (pages - sqlite3_backup_remaining(backup)) * pageSize.toLongLong();
        }
        const int finished = sqlite3_backup_finish(backup);
        if (code != SQLITE_DONE && !pace_.stop)
            fail(code, to_);
        else if (code == SQLITE_DONE && finished != SQLITE_OK)
            fail(finished, to_);
    }

    sqlite3* from_;
    sqlite3* to_;
    QString live_;
    Pace& pace_;
    FileFailure failure_;
};

// The pages carry the live file's write-ahead-log mode in two bytes of the header, which would
// make the next reader give the copy a log and an index beside it. The copy is one file on its
// own: those bytes are set to the rollback journal's, as SQLite itself sets them when a file
// leaves that mode.
FileFailure standAlone(const QString& path)
{
    constexpr qint64 versionsAt = 18;
    QFile copy(path);
    QByteArray versions;
    if (copy.open(QIODevice::ReadWrite) && copy.seek(versionsAt))
        versions = copy.read(2);
    if (versions == QByteArrayLiteral("\x01\x01"))
        return {};
    if (versions == QByteArrayLiteral("\x02\x02") && copy.seek(versionsAt) &&
        copy.write("\x01\x01", 2) == 2 && copy.flush())
        return {};
    return failed(QStringLiteral("snapshot-standalone"), path, copy.errorString());
}

// SQLite's integrity check of the copy, on a connection of its own that writes nothing.
FileFailure checkCopy(const QString& path, Pace& pace)
{
    ScopedConnection copy(path, Database::Access::ReadOnly);
    sqlite3* db = Database::sqliteHandle(copy.db().driver());
    QString verdict;
    if (!db) {
        verdict = copy.db().lastError().text();
    } else {
        sqlite3_progress_handler(
            db, StepsPerLook, [](void* paced) { return static_cast<Pace*>(paced)->stop ? 1 : 0; },
            &pace);
        QString mode;
        if (!firstValue(db, "PRAGMA journal_mode", &mode) || mode != QLatin1String("delete"))
            verdict = mode.isEmpty() ? errorOf(db) : mode;
        else if (!firstValue(db, "PRAGMA integrity_check", &verdict))
            verdict = errorOf(db);
    }
    if (pace.stop)
        return FileFailure::stopped();
    if (verdict == QLatin1String("ok"))
        return {};
    return failed(QStringLiteral("snapshot-check"), path, verdict);
}

void removeFile(const QString& path)
{
    QFile::remove(path);
    Database::removeCompanions(path);
}

// The snapshot of the subject file, by SQLite's online backup.
FileFailure fillFromFile(const QString& path, Pace& pace)
{
    const QString live = Database::absolutePath(Database::File::Subjects);
    if (!QFileInfo(live).isFile())
        return failed(QStringLiteral("snapshot-missing"), live, {}, Failure::Kind::Unreadable);
    FileFailure failure;
    {
        ScopedConnection from(live, Database::Access::ReadOnly);
        ScopedConnection to(path, Database::Access::ReadWrite);
        if (!from.isOpen())
            failure = failed(QStringLiteral("snapshot-open"), live, from.db().lastError().text(),
                             Failure::Kind::Unreadable);
        else if (!to.isOpen())
            failure = failed(QStringLiteral("snapshot-open"), path, to.db().lastError().text());
        else
            failure = Snapshot(Database::sqliteHandle(from.db().driver()),
                               Database::sqliteHandle(to.db().driver()), live, pace)
                          .take();
    }
    if (!failure && pace.stop)
        return FileFailure::stopped();
    if (!failure)
        failure = standAlone(path);
    if (!failure)
        failure = checkCopy(path, pace);
    return failure;
}

// The snapshot of the server's subject tables, read in one consistent transaction.
FileFailure fillFromServer(const QString& path, Pace& pace)
{
    removeFile(path); // the server's snapshot is a new file of its own
    return ServerSnapshot::fill(path, [&pace](qint64 done, qint64 total) {
        pace.total = total;
        pace.done = done;
    });
}

} // namespace

qint64 expectedSize()
{
    if (Database::isServer(Database::File::Subjects))
        return 0;
    return QFileInfo(Database::absolutePath(Database::File::Subjects)).size();
}

FileFailure fill(const QString& path, Pace& pace)
{
    const FileFailure failure = Database::isServer(Database::File::Subjects)
                                    ? fillFromServer(path, pace)
                                    : fillFromFile(path, pace);
    if (failure)
        removeFile(path);
    return failure;
}

FileFailure write(const QString& target, const Pacer& pacer)
{
    const QFileInfo info(target);
    if (info.isDir())
        return failed(QStringLiteral("target-folder"), target);
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".XXXXXX.part"));
    if (!temporary.open())
        return failed(QStringLiteral("temporary"), info.absolutePath(), temporary.errorString());
    temporary.close(); // an empty owner-only file, of this run alone, that the snapshot fills
    FileFailure failure;
    const bool placed = runPaced(pacer, expectedSize(), [&](Pace& pace) {
        failure = fill(temporary.fileName(), pace);
        if (failure || pace.stop)
            return false;
        QString error;
        if (DurableFile::replace(temporary.fileName(), target, &error))
            return true;
        failure = failed(QStringLiteral("place"), target, error);
        return false;
    });
    temporary.setAutoRemove(false); // renamed into place, or removed here with its companions
    if (!placed)
        removeFile(temporary.fileName());
    if (!placed && !failure)
        return FileFailure::stopped();
    return placed ? FileFailure::none() : failure;
}

FileFailure mark(const QString& path, quint32 applicationId)
{
    ScopedConnection snapshot(path, Database::Access::ReadWrite);
    QSqlQuery query(snapshot.db());
    if (!snapshot.isOpen())
        return failed(QStringLiteral("snapshot-mark"), path, snapshot.db().lastError().text());
    if (!query.exec(QStringLiteral("PRAGMA application_id = %1").arg(applicationId)))
        return failed(QStringLiteral("snapshot-mark"), path, query.lastError().text());
    return {};
}

bool isMarked(const QString& path, quint32 applicationId)
{
    // The first 100 bytes of the file are its header; the application id is at 68, big-endian.
    QByteArray header(100, '\0');
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status
    {
    };
    const bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                      ::read(fd, header.data(), header.size()) == header.size();
    ::close(fd);
    if (!read || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return false;
    const auto byte = [&header](int at) { return quint32(quint8(header.at(at))); };
    const quint32 marked = byte(68) << 24 | byte(69) << 16 | byte(70) << 8 | byte(71);
    if (marked == applicationId)
        return true;
    return marked == 0 && Database::hasOurSchema(Database::File::Subjects, path);
}

} // namespace StoreSnapshot
