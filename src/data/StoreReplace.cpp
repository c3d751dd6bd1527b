#include "data/StoreReplace.h"

#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/DurableFile.h"
#include "data/FileCopy.h"
#include "data/SchemaCopy.h"
#include "data/SealedBackup.h"
#include "data/ServerSnapshot.h"
#include "data/SubjectHistory.h"
#include "data/TrailChain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

FileFailure failed(const QString& step, const QString& file, const QString& detail = {},
                   Failure::Kind kind = Failure::Kind::Unwritten)
{
    return FileFailure::of(kind, step, file, detail);
}

void removeStaged(const QString& staged)
{
    QFile::remove(staged);
    Database::removeCompanions(staged);
}

// How many subjects the database holds, as text; empty when it cannot be read.
QString subjectCount(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(TableName::Subjects)) &&
        query.next())
        return query.value(0).toString();
    return {};
}

QString liveSubjectCount()
{
    if (!Database::isServer(Database::File::Subjects) &&
        !QFileInfo::exists(Database::absolutePath(Database::File::Subjects)))
        return QStringLiteral("0");
    return subjectCount(Database::connection(Database::File::Subjects));
}

// The staged copy of the backup, with the write-ahead log that holds the rest of its content
// when the file was left in that mode.
FileFailure stage(const QString& backupPath, const QString& staged, const Pacer& pacer)
{
    if (const FileFailure failure = FileCopy::copy(backupPath, staged, pacer))
        return failure;
    const QString log = backupPath + QStringLiteral("-wal");
    if (!QFileInfo(log).isFile())
        return {};
    return FileCopy::copy(log, staged + QStringLiteral("-wal"));
}

// The staged plain copy of a sealed backup, opened with its passphrase.
FileFailure unsealStaged(const QString& backupPath, const QString& staged,
                         const QString& passphrase, const Pacer& pacer)
{
    if (passphrase.isEmpty())
        return FileFailure::of(Failure::Kind::Refused, QStringLiteral("unseal-needed"), backupPath);
    FileFailure failure;
    const bool opened = runPaced(pacer, QFileInfo(backupPath).size(), [&](Pace& pace) {
        failure = SealedBackup::unseal(backupPath, staged, passphrase, pace);
        return !failure;
    });
    return opened || failure ? failure : FileFailure::stopped();
}

// Whether the backup's trail (attached as src) carries the chain: a backup of an earlier layout
// has no hash column.
bool carriesChain(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT count(*) FROM pragma_table_info(?, 'src') WHERE "
                                 "lower(name) = lower(?)"));
    query.addBindValue(TableName::AuditTrail);
    query.addBindValue(AuditColumn::Hash);
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

// The restore's rows: the backup and the subjects before and after; the trail rows each side
// held; a backup chained as it came in; a broken chain the operator accepted.
struct RestoreNote
{
    QString field;
    QString subjectsBefore;
    bool backupChained = false;
    qint64 brokenAt = 0;
};

// The backup's own trail as copied into the fresh file: a chain that must be whole (or accepted
// broken), or, from an earlier layout, rows chained as they come in.
FileFailure examineTrail(QSqlDatabase& db, const QString& backupPath, bool acceptBroken,
                         bool* chained, qint64* brokenAt)
{
    *chained = carriesChain(db);
    *brokenAt = 0;
    if (!*chained)
        return {};
    QList<TrailChain::Row> rows;
    QString error;
    if (!TrailChain::readAll(db, &rows, &error))
        return failed(QStringLiteral("restore-trail"), backupPath, error);
    const TrailChain::Verdict verdict = TrailChain::verify(rows);
    *brokenAt = verdict.whole ? 0 : verdict.brokenAt;
    if (verdict.whole || acceptBroken)
        return {};
    return failed(QStringLiteral("restore-trail-broken"), backupPath,
                  QString::number(verdict.brokenAt), Failure::Kind::Refused);
}

// The backup's trail rows follow the store's (those it lacks), then the restore's rows.
QString keepTrail(QSqlDatabase& into, const QList<TrailChain::Row>& backupRows,
                  const RestoreNote& note)
{
    QString error;
    TrailChain::Kept kept;
    if (!TrailChain::bringIn(into, backupRows, AuditTrail::OriginBackup, &kept, &error))
        return error;
    const QString brought = QString::number(backupRows.size());
    QList<AuditTrail::Change> changes{
        {note.field, note.subjectsBefore, subjectCount(into)},
        {AuditTrail::RestoreField::TrailRows, QString::number(kept.held), brought}};
    if (!note.backupChained && !backupRows.isEmpty())
        changes << AuditTrail::Change{
            AuditTrail::RestoreField::ChainedOnRestore, {}, QString::number(kept.brought)};
    if (note.brokenAt > 0)
        changes << AuditTrail::Change{
            AuditTrail::RestoreField::BrokenAccepted, {}, QString::number(note.brokenAt)};
    Failure unwritten;
    if (!AuditTrail::append(into, AuditTrail::Action::Restore, QString(), changes, &unwritten))
        return unwritten.innermost().detail;
    return {};
}

// On a subject file, the fresh file's trail becomes the live file's, whole and as it is, and
// the backup's rows it lacks follow.
QString keepLiveTrail(QSqlDatabase& fresh, const RestoreNote& note)
{
    QString error;
    QList<TrailChain::Row> backupRows;
    QList<TrailChain::Row> liveRows;
    if (QFileInfo::exists(Database::absolutePath(Database::File::Subjects))) {
        QSqlDatabase live = Database::connection(Database::File::Subjects);
        if (!live.isOpen())
            return Database::lastError(Database::File::Subjects).innermost().detail;
        if (!TrailChain::readAll(live, &liveRows, &error))
            return error;
    }
    QSqlQuery emptied(fresh);
    if (!TrailChain::readAll(fresh, &backupRows, &error))
        return error;
    if (!emptied.exec(QStringLiteral("DELETE FROM main.\"%1\"").arg(TableName::AuditTrail)))
        return emptied.lastError().text();
    if (!TrailChain::insertAsTheyAre(fresh, liveRows, &error))
        return error;
    return keepTrail(fresh, backupRows, note);
}

} // namespace

StoreReplace::StoreReplace(const QString& backupPath)
    : backupPath_(backupPath), staged_(Database::stagingPath()),
      rebuilt_(Database::stagingPath(QStringLiteral("-ours")))
{
    Database::removeLeftovers();
    QDir().mkpath(QFileInfo(Database::absolutePath(Database::File::Subjects)).absolutePath());
}

StoreReplace::~StoreReplace()
{
    removeStaged(staged_);
    removeStaged(rebuilt_);
}

FileFailure StoreReplace::check(const QString& trailField, const Pacer& pacer)
{
    const FileFailure staging = SealedBackup::isSealed(backupPath_)
                                    ? unsealStaged(backupPath_, staged_, passphrase_, pacer)
                                    : stage(backupPath_, staged_, pacer);
    if (staging) {
        removeStaged(staged_);
        return staging.within(QStringLiteral("restore-stage"));
    }
    // The trail rows of the restore, written into the fresh file in the transaction that fills
    // it (on a server, into the server as the rows are loaded); a server is given its
    // administrations here, with the rows (a local file is given them when it is opened).
    trailField_ = trailField;
    subjectsBefore_ = liveSubjectCount();
    FileFailure noted;
    const auto note = [&,
                       onServer = Database::isServer(Database::File::Subjects)](QSqlDatabase& db) {
        Failure error;
        if (onServer && !SubjectHistory::seed(db, &error)) {
            noted = failed(QStringLiteral("restore-history"), backupPath_).after(error);
            return error;
        }
        if (const FileFailure broken =
                examineTrail(db, backupPath_, acceptBroken_, &backupChained_, &backupBrokenAt_)) {
            noted = broken;
            return broken.failure;
        }
        const QString trailError = onServer ? QString()
                                            : keepLiveTrail(db, {trailField_, subjectsBefore_,
                                                                 backupChained_, backupBrokenAt_});
        if (trailError.isEmpty())
            return Failure::none();
        noted = failed(QStringLiteral("restore-trail"), backupPath_, trailError);
        return noted.failure;
    };
    const Failure refused = SchemaCopy::copySubjects(staged_, rebuilt_, note);
    removeStaged(staged_);
    if (!refused)
        return {};
    if (noted && noted.failure.step == QLatin1String("restore-trail-broken"))
        return noted;
    if (noted)
        return noted.within(QStringLiteral("restore-foreign"));
    return failed(QStringLiteral("restore-foreign"), backupPath_, {}, Failure::Kind::Refused)
        .after(refused);
}

FileFailure StoreReplace::replace(const QString& safetyCopy, const Pacer& pacer, const Rows& rows)
{
    return Database::isServer(Database::File::Subjects) ? replaceOnServer(safetyCopy, rows)
                                                        : replaceFile(safetyCopy, pacer);
}

FileFailure StoreReplace::replaceFile(const QString& safetyCopy, const Pacer& pacer)
{
    const QString live = Database::absolutePath(Database::File::Subjects);
    if (Failure held; !Database::release(Database::File::Subjects, &held))
        return failed(QStringLiteral("restore-release"), live, {}, Failure::Kind::Busy).after(held);
    QString problem;
    Database::closeAll();
    if (QFileInfo::exists(live)) {
        QDir().mkpath(QFileInfo(safetyCopy).absolutePath());
        if (const FileFailure copied = FileCopy::copy(live, safetyCopy, pacer))
            return copied.within(QStringLiteral("restore-safety"));
    }
    // A journal or log left beside the old file belongs to it and must never meet the new one.
    Database::removeCompanions(live);
    if (!DurableFile::replace(rebuilt_, live, &problem))
        return failed(QStringLiteral("place"), live, problem);
    return {};
}

// The server's subject tables replaced by the rows of the checked file, in one transaction,
// after a safety snapshot of what it held.
FileFailure StoreReplace::replaceOnServer(const QString& safetyCopy, const Rows& rows)
{
    const RestoreNote note{trailField_, subjectsBefore_, backupChained_, backupBrokenAt_};
    const auto trail = [&note](QSqlDatabase& file, QSqlDatabase& server) {
        QList<TrailChain::Row> backupRows;
        QString error;
        if (!TrailChain::readAll(file, &backupRows, &error))
            return error;
        return keepTrail(server, backupRows, note);
    };
    return ServerSnapshot::replace(rebuilt_, safetyCopy, rows, trail)
        .within(QStringLiteral("server-replace"));
}
