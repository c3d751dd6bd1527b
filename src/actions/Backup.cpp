/*
 * Runs a backup in one of two ways. With no temporary file set, it checks the person's permission,
 * writes the plain or sealed snapshot straight to the target and trails it. With one set, it skips
 * the permission check and the trail, and passphrase_ plays no part: it fills a fresh temporary
 * file, marks it and moves it onto the target. pacer() decides whether either way reports
 * progress.
 */
#include "actions/Backup.h"

#include "actions/Permissions.h"
#include "data/DurableFile.h"
#include "data/OutgoingTrail.h"
#include "data/SealedBackup.h"
#include "data/StoreSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

Backup::Backup(const QString& target) : target_(target) {}

void Backup::followProgress(const PacedWork::Progress& progress, const PacedWork::Ending& ending)
{
    progress_ = progress;
    ending_ = ending;
    paced_ = true;
}

void Backup::buildIn(const QString& temporary, quint32 applicationId)
{
    temporary_ = temporary;
    applicationId_ = applicationId;
}

Pacer Backup::pacer() const
{
    return paced_ ? PacedWork::pacer(progress_, ending_) : Pacer();
}

FileFailure Backup::run()
{
    // The automatic daily snapshot (built in a temporary file of its own) is the program's duty,
    // not a person's action.
    if (temporary_.isEmpty()) {
        // A refusal comes back naming the target as its file.
        if (const Failure refused = Permissions::check(Permissions::Action::Backup))
            return {refused, target_};
        const FileFailure failure = passphrase_.isEmpty()
                                        ? StoreSnapshot::write(target_, pacer())
                                        : SealedBackup::write(target_, passphrase_, pacer());
        // Only a written backup is trailed; a trail that fails is kept in untrailed_, and run
        // still reports success.
        if (!failure)
            trail();
        return failure;
    }
    return buildInTemporary();
}

void Backup::trail()
{
    const QString destination = QDir::toNativeSeparators(QFileInfo(target_).absoluteFilePath());
    const Failure unwritten =
        OutgoingTrail::record(OutgoingTrail::Action::Backup, destination,
                              passphrase_.isEmpty() ? OutgoingTrail::Plain : OutgoingTrail::Sealed);
    if (unwritten)
        untrailed_ =
            FileFailure::of(Failure::Kind::Unwritten, QStringLiteral("backup-trail"), target_)
                .after(unwritten);
}

// The temporary file is made new (a file already under its name is never touched), and what a
// failure leaves of it goes.
FileFailure Backup::buildInTemporary()
{
    {
        // The file is opened only to create it and is closed at the end of this scope, before fill
        // works on it by name.
        QFile file(temporary_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return FileFailure::of(Failure::Kind::Unwritten, QStringLiteral("snapshot-create"),
                                   temporary_, file.errorString());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const FileFailure failure = fillTemporary();
    // Removing it cannot touch an older file, since NewOnly made sure this one was created here.
    if (failure)
        QFile::remove(temporary_);
    return failure;
}

FileFailure Backup::fillTemporary()
{
    FileFailure failure;
    const bool filled = runPaced(pacer(), StoreSnapshot::expectedSize(), [&](Pace& pace) {
        failure = StoreSnapshot::fill(temporary_, pace);
        return !failure;
    });
    // A false from runPaced with no failure recorded means the ending stopped it.
    if (!filled)
        return failure ? failure : FileFailure::stopped();
    if (const FileFailure marked = StoreSnapshot::mark(temporary_, applicationId_))
        return marked;
    // Owner-only is set again just before the rename, so the target arrives with those
    // permissions.
    QFile::setPermissions(temporary_, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    if (!DurableFile::replace(temporary_, target_, &error))
        return FileFailure::of(Failure::Kind::Unwritten, QStringLiteral("place"), target_, error);
    return {};
}
