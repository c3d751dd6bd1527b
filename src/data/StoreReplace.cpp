#include "data/StoreReplace.h"

#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/DurableFile.h"
#include "data/FileCopy.h"
#include "data/SchemaCopy.h"
#include "data/ServerSnapshot.h"
#include "data/SubjectHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    const FileFailure staging = stage(backupPath_, staged_, pacer);
    if (staging) {
        removeStaged(staged_);
        return staging.within(QStringLiteral("restore-stage"));
    }
    // The trail row of the restore, written into the fresh file in the transaction that fills
    // it; a server is given its administrations here, with the rows (a local file is given them
    // when it is opened).
    FileFailure noted;
    const auto note = [&, before = liveSubjectCount(),
                       onServer = Database::isServer(Database::File::Subjects)](QSqlDatabase& db) {
        Failure error;
        if (onServer && !SubjectHistory::seed(db, &error)) {
            noted = failed(QStringLiteral("restore-history"), backupPath_).after(error);
            return error;
        }
        const AuditTrail::Change change{trailField, before, subjectCount(db)};
        if (!AuditTrail::append(db, AuditTrail::Action::Restore, QString(), {change}, &error)) {
            noted = failed(QStringLiteral("restore-trail"), backupPath_).after(error);
            return error;
        }
        return Failure::none();
    };
    const Failure refused = SchemaCopy::copySubjects(staged_, rebuilt_, note);
    removeStaged(staged_);
    if (!refused)
        return {};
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
    return ServerSnapshot::replace(rebuilt_, safetyCopy, rows)
        .within(QStringLiteral("server-replace"));
}
