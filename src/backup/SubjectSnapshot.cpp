#include "backup/SubjectSnapshot.h"

#include "data/Database.h"
#include "data/DurableFile.h"
#include "ui/ApplicationEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

namespace SubjectSnapshot {

namespace {

// Pages copied per step of the online backup: a quarter of a megabyte of 4 KiB pages.
constexpr int PagesPerStep = 64;
// SQLite's virtual machine steps between two looks at whether the work should stop.
constexpr int StepsPerLook = 1000;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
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
    Snapshot(sqlite3* from, sqlite3* to, const QString& live, PacedWork::Pace& pace)
        : from_(from), to_(to), live_(live), pace_(pace)
    {}

    QString take()
    {
        if (!holdReadTransaction())
            return problem_;
        // The copy's own journal stays in memory: no file beside it that a kill could leave.
        if (sqlite3_exec(to_, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            failed(sqlite3_errcode(to_), to_);
        else
            copyPages();
        sqlite3_exec(from_, "ROLLBACK", nullptr, nullptr, nullptr);
        return problem_;
    }

    bool stopped() const { return pace_.stop; }

  private:
    bool fail(const QString& problem)
    {
        problem_ = problem;
        return false;
    }

    bool failed(int code, sqlite3* db)
    {
        if (busy(code))
            return fail(
                QStringLiteral("برنامه دیگری پرونده «%1» را برای نوشتن در دست گرفته و پس از %2 "
                               "ثانیه هم رها نکرد. پس از پایان کار آن برنامه دوباره تلاش کنید.")
                    .arg(shown(live_), QString::number(Database::BusyTimeoutMs / 1000)));
        // The connection's own words when it kept them, else those of the code.
        const QString words = sqlite3_errcode(db) == SQLITE_OK
                                  ? QString::fromUtf8(sqlite3_errstr(code))
                                  : errorOf(db);
        return fail(QStringLiteral("از پرونده «%1» نسخه برداشته نشد: %2").arg(shown(live_), words));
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
        return failed(code, from_);
    }

    void copyPages()
    {
        QString pageSize;
        if (!firstValue(from_, "PRAGMA page_size", &pageSize)) {
            failed(sqlite3_errcode(from_), from_);
            return;
        }
        sqlite3_backup* backup = sqlite3_backup_init(to_, "main", from_, "main");
        if (!backup) {
            failed(sqlite3_errcode(to_), to_);
            return;
        }
        int code = SQLITE_OK;
        while (code == SQLITE_OK && !stopped()) {
            code = sqlite3_backup_step(backup, PagesPerStep);
            const qint64 pages = sqlite3_backup_pagecount(backup);
            pace_.total = pages * pageSize.toLongLong();
            pace_.done = (pages - sqlite3_backup_remaining(backup)) * pageSize.toLongLong();
        }
        const int finished = sqlite3_backup_finish(backup);
        if (code != SQLITE_DONE && !stopped())
            failed(code, to_);
        else if (code == SQLITE_DONE && finished != SQLITE_OK)
            failed(finished, to_);
    }

    sqlite3* from_;
    sqlite3* to_;
    QString live_;
    PacedWork::Pace& pace_;
    QString problem_;
};

// The pages carry the live file's write-ahead-log mode in two bytes of the header, which would
// make the next reader give the copy a log and an index beside it. The copy is one file on its
// own: those bytes are set to the rollback journal's, as SQLite itself sets them when a file
// leaves that mode. Empty text, or why it failed.
QString standAlone(const QString& path)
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
    return QStringLiteral("نسخه «%1» آماده نشد: %2").arg(shown(path), copy.errorString());
}

// SQLite's integrity check of the copy, on a connection of its own that writes nothing.
QString checkCopy(const QString& path, PacedWork::Pace& pace)
{
    ScopedConnection copy(path, Database::Access::ReadOnly);
    sqlite3* db = Database::sqliteHandle(copy.db().driver());
    QString verdict;
    if (!db) {
        verdict = copy.db().lastError().text();
    } else {
        sqlite3_progress_handler(
            db, StepsPerLook,
            [](void* paced) { return static_cast<PacedWork::Pace*>(paced)->stop ? 1 : 0; }, &pace);
        QString mode;
        if (!firstValue(db, "PRAGMA journal_mode", &mode) || mode != QLatin1String("delete"))
            verdict = mode.isEmpty() ? errorOf(db) : mode;
        else if (!firstValue(db, "PRAGMA integrity_check", &verdict))
            verdict = errorOf(db);
    }
    if (verdict == QLatin1String("ok") || pace.stop)
        return {};
    return QStringLiteral("نسخه ساخته‌شده «%1» سالم نبود: %2")
        .arg(shown(path), verdict);
}

void removeFile(const QString& path)
{
    QFile::remove(path);
    Database::removeCompanions(path);
}

} // namespace

QString fill(const QString& path, PacedWork::Pace& pace)
{
    const QString live = Database::absolutePath(Database::File::Subjects);
    QString problem;
    if (!QFileInfo(live).isFile())
        problem = QStringLiteral("پرونده «%1» پیدا نشد.").arg(shown(live));
    bool stopped = false;
    if (problem.isEmpty()) {
        ScopedConnection from(live, Database::Access::ReadOnly);
        ScopedConnection to(path, Database::Access::ReadWrite);
        if (!from.isOpen())
            problem = QStringLiteral("پرونده «%1» باز نشد: %2")
                          .arg(shown(live), from.db().lastError().text());
        else if (!to.isOpen())
            problem = QStringLiteral("پرونده «%1» باز نشد: %2")
                          .arg(shown(path), to.db().lastError().text());
        else {
            Snapshot snapshot(Database::sqliteHandle(from.db().driver()),
                              Database::sqliteHandle(to.db().driver()), live, pace);
            problem = snapshot.take();
            stopped = snapshot.stopped();
        }
    }
    if (problem.isEmpty() && !stopped)
        problem = standAlone(path);
    if (problem.isEmpty() && !stopped) {
        problem = checkCopy(path, pace);
        stopped = pace.stop;
    }
    if (stopped || !problem.isEmpty()) {
        removeFile(path);
        return stopped ? QString() : problem;
    }
    return {};
}

bool write(const QString& target, const CopyProgress& progress, QString* problem)
{
    problem->clear();
    const QFileInfo info(target);
    if (info.isDir()) {
        *problem = QStringLiteral("«%1» یک پوشه است، نه پرونده.").arg(shown(target));
        return false;
    }
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".XXXXXX.part"));
    if (!temporary.open()) {
        *problem = QStringLiteral("در پوشه «%1» پرونده‌ای ساخته نشد: %2")
                       .arg(shown(info.absolutePath()), temporary.errorString());
        return false;
    }
    temporary.close(); // an empty owner-only file, of this run alone, that SQLite fills
    PacedWork::Pace pace;
    pace.total = QFileInfo(Database::absolutePath(Database::File::Subjects)).size();
    QString found;
    const bool placed = PacedWork::run(
        pace,
        [&](PacedWork::Pace& paced) {
            found = fill(temporary.fileName(), paced);
            if (!found.isEmpty() || paced.stop)
                return false;
            QString error;
            if (DurableFile::replace(temporary.fileName(), target, &error))
                return true;
            found = QStringLiteral("پرونده «%1» جایگزین نشد: %2").arg(shown(target), error);
            return false;
        },
        progress);
    temporary.setAutoRemove(false); // renamed into place, or removed here with its companions
    if (!placed)
        removeFile(temporary.fileName());
    *problem = ApplicationEnd::isEnding() ? QString() : found;
    return placed;
}

} // namespace SubjectSnapshot
