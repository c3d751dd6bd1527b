#include "backup/AutoBackup.h"

#include "actions/Backup.h"
#include "backup/BackupWords.h"
#include "calendar/SolarHijriDate.h"
#include "data/DurableFile.h"
#include "data/ProgramPaths.h"
#include "data/StoreSnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AutoBackup {

namespace {

constexpr int dailyKept = 7;
constexpr int weeklyKept = 4;
// Written into the header of every snapshot of ours ("SNVR"): with the exact name, the owner and
// the kind of file, what tells a snapshot this program wrote from a file that only looks like one.
constexpr quint32 applicationId = 0x534E5652;

QString temporarySuffix()
{
    return QStringLiteral(".partial");
}

const QRegularExpression& namePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^auto-(\d{4}-\d{2}-\d{2}) \([^()/]*\)\.mdbB$)"));
    return pattern;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The folders on the way to Back/auto, from the program folder.
QStringList foldersOnTheWay()
{
    return {QFileInfo(folder()).path(), folder()};
}

// Each folder on the way is a folder of this program folder, never a link to somewhere else
// (whose files are not ours to delete); a missing one is made owner-only. The empty text when
// the snapshots can be written.
QString prepareFolder()
{
    for (const QString& relative : foldersOnTheWay()) {
        const QString path = ProgramPaths::absolute(relative);
        const QFileInfo info(path);
        if (info.isSymLink())
            return QStringLiteral(
                       "«%1» پیوندی به پوشه‌ای دیگر است. نسخه‌های خودکار فقط در پوشه‌ای از "
                       "خود برنامه نوشته و پاک می‌شوند؛ به جای این پیوند پوشه‌ای معمولی "
                       "بگذارید.")
                .arg(relative);
        if (info.exists() && !info.isDir())
            return QStringLiteral(
                       "به جای پوشه «%1» پرونده‌ای با همین نام هست.")
                .arg(relative);
        if (!info.exists() && ::mkdir(QFile::encodeName(path).constData(), 0700) != 0 &&
            !QFileInfo(path).isDir())
            return QStringLiteral("پوشه «%1» ساخته نشد.").arg(relative);
    }
    return {};
}

// Whether the file at path is a regular file of this user's, looked at without following a link
// or waiting on a pipe.
bool isOwnRegularFile(const QString& path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status
    {
    };
    const bool own =
        ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
    ::close(fd);
    return own;
}

// A snapshot this program wrote: its exact name, a regular file of this user's, marked as ours
// by the store (or, from versions that did not mark them, holding exactly the store's schema).
bool isOurSnapshot(const QDir& dir, const QString& name)
{
    if (!dayOf(name).isValid())
        return false;
    const QString path = dir.absoluteFilePath(name);
    return isOwnRegularFile(path) && StoreSnapshot::isMarked(path, applicationId);
}

// The names a snapshot cut short leaves: its temporary file and the store's files beside it.
bool isOurLeftover(const QDir& dir, const QString& name)
{
    for (const char* companion : {"", "-journal", "-wal", "-shm"}) {
        const QString ending = temporarySuffix() + QLatin1String(companion);
        if (name.endsWith(ending) && dayOf(name.chopped(ending.size())).isValid())
            return isOwnRegularFile(dir.absoluteFilePath(name));
    }
    return false;
}

void removeLeftovers(const QDir& dir)
{
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isOurLeftover(dir, name))
            QFile::remove(dir.absoluteFilePath(name));
    }
}

// The days of our snapshots, up to today: one dated later was taken under a clock set wrong.
struct Snapshots
{
    QList<QDate> days;
    QList<QDate> later;
};

Snapshots snapshotsIn(const QDir& dir, const QDate& today)
{
    Snapshots found;
    for (const QString& name : dir.entryList({QStringLiteral("auto-*.mdbB")}, QDir::Files)) {
        if (!isOurSnapshot(dir, name))
            continue;
        const QDate day = dayOf(name);
        (day > today ? found.later : found.days) << day;
    }
    return found;
}

// Writes the snapshot under its exact temporary name (made new, never one already there), checks
// it (the store's integrity check, inside the snapshot), marks it as ours and puts it in place.
QString makeSnapshot(const QDir& dir, const QDate& day)
{
    const QString target = dir.absoluteFilePath(fileName(day));
    Backup backup(target);
    backup.buildIn(target + temporarySuffix(), applicationId);
    const FileFailure failure = backup.run();
    if (!failure)
        return {};
    removeLeftovers(dir);
    return BackupWords::problem(failure);
}

// Deletes our snapshots that are no longer kept. Those dated after today neither count nor push
// the others out; they go once the week's daily snapshots have all been taken since.
void deleteUnkept(const QDir& dir, const QDate& today)
{
    const Snapshots found = snapshotsIn(dir, today);
    const QList<QDate> kept = daysToKeep(found.days);
    QList<QDate> unkept;
    for (const QDate& day : found.days) {
        if (!kept.contains(day))
            unkept << day;
    }
    if (found.days.size() >= dailyKept)
        unkept << found.later;
    bool removed = false;
    for (const QDate& day : std::as_const(unkept))
        removed = QFile::remove(dir.absoluteFilePath(fileName(day))) || removed;
    if (removed)
        DurableFile::flushFolder(dir.absolutePath());
}

// Today's snapshot: made when there is none yet; a file under its name that is not ours is told.
QString snapshotToday(const QDir& dir, const QDate& today)
{
    const QString name = fileName(today);
    const QFileInfo there(dir.absoluteFilePath(name));
    if (!there.exists() && !there.isSymLink())
        return makeSnapshot(dir, today);
    if (isOurSnapshot(dir, name))
        return {};
    return QStringLiteral("«%1» را این برنامه ننوشته است؛ نسخه امروز روی آن نوشته نشد.")
        .arg(shown(dir.absoluteFilePath(name)));
}

} // namespace

QString folder()
{
    return ProgramPaths::autoBackupFolder();
}

QString fileName(const QDate& day)
{
    return QStringLiteral("auto-%1 (%2).mdbB")
        .arg(day.toString(Qt::ISODate), SolarHijriDate(QDateTime(day, QTime(12, 0)), 4));
}

QDate dayOf(const QString& name)
{
    const QRegularExpressionMatch match = namePattern().match(name);
    if (!match.hasMatch())
        return {};
    const QDate day = QDate::fromString(match.captured(1), Qt::ISODate);
    return day.isValid() && fileName(day) == name ? day : QDate();
}

QList<QDate> daysToKeep(QList<QDate> days)
{
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QList<QDate> kept = days.mid(0, dailyKept);
    QList<QPair<int, int>> weeksSeen;
    for (const QDate& day : std::as_const(days)) {
        int weekYear = 0;
        const QPair<int, int> week{day.weekNumber(&weekYear), weekYear};
        if (weeksSeen.contains(week))
            continue;
        if (weeksSeen.size() == weeklyKept)
            break;
        weeksSeen << week; // the newest day of each week comes first
        if (!kept.contains(day))
            kept << day;
    }
    std::sort(kept.begin(), kept.end(), std::greater<>());
    return kept;
}

QString runAtStart(const QDateTime& now)
{
    QString problem = prepareFolder();
    if (problem.isEmpty()) {
        const QDir dir(ProgramPaths::absolute(folder()));
        removeLeftovers(dir);
        problem = snapshotToday(dir, now.date());
        deleteUnkept(dir, now.date());
    }
    if (problem.isEmpty())
        return {};
    return QStringLiteral(
               "نسخه پشتیبان خودکار امروز در پوشه «%1» ساخته نشد.\n%2\n"
               "برنامه بدون آن باز می‌شود؛ از صفحه پشتیبان‌گیری نسخه بگیرید.")
        .arg(folder(), problem);
}

void runInBackground(const std::function<void(const QString&)>& told)
{
    auto problem = std::make_shared<QString>();
    const QDateTime now = QDateTime::currentDateTime();
    QThread* worker = QThread::create([problem, now] { *problem = runAtStart(now); });
    QObject::connect(worker, &QThread::finished, worker, [worker, problem, told] {
        worker->deleteLater();
        if (!problem->isEmpty())
            told(*problem);
    });
    // The application never ends with a snapshot half-written: it waits for the thread.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, worker,
                     [guard = QPointer<QThread>(worker)] {
                         if (guard)
                             guard->wait();
                     });
    worker->start(QThread::LowPriority);
}

} // namespace AutoBackup
