/*
 * Runs a restore: permission first, then a StoreReplace configured from the options set
 * beforehand, which checks the backup and only then replaces the store.
 */
#include "actions/Restore.h"

#include "actions/Permissions.h"
#include "data/SealedBackup.h"
#include "data/StoreReplace.h"

#include <QFileInfo>

Restore::Restore(const QString& backupPath, const QString& safetyCopy)
    : backupPath_(backupPath), safetyCopy_(safetyCopy)
{}

void Restore::followProgress(const PacedWork::Progress& progress, const PacedWork::Ending& ending)
{
    progress_ = progress;
    ending_ = ending;
    paced_ = true;
}

bool Restore::isSealed(const QString& path)
{
    return SealedBackup::isSealed(path);
}

FileFailure Restore::run()
{
    if (const Failure refused = Permissions::check(Permissions::Action::Restore))
        return {refused, backupPath_};
    // An empty pacer when progress is not followed, so the work runs on the calling thread.
    const Pacer pacer = paced_ ? PacedWork::pacer(progress_, ending_) : Pacer();
    StoreReplace replacement(backupPath_);
    if (acceptBrokenTrail_)
        replacement.acceptBrokenTrail();
    replacement.unsealWith(passphrase_);
    if (const FileFailure refused = replacement.check(QFileInfo(backupPath_).fileName(), pacer))
        return refused;
    // Asked again between checking and replacing, so a stop here leaves the store as it was.
    if (ending_ && ending_())
        return FileFailure::stopped();
    return replacement.replace(safetyCopy_, pacer, progress_);
}
