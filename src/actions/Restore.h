#pragma once

#include "actions/PacedWork.h"
#include "data/FileFailure.h"

#include <QString>

// Restoring the subject store from a backup file, which is hostile until checked: only its rows
// come in, into our own schema, and the restore's trail row (the backup's file name, the
// subjects before and after) is written in the same transaction as they are. What the store
// held is kept at the safety copy first; anything refused or failed leaves the store as it was.
class Restore
{
  public:
    Restore(const QString& backupPath, const QString& safetyCopy);

    // Runs the copies on a thread of their own, telling progress as they go while the event
    // loop turns, and giving up once ending turns true; on a server, the rows carried are told
    // too. Without it everything runs on the calling thread.
    void followProgress(const PacedWork::Progress& progress, const PacedWork::Ending& ending = {});

    // A backup whose own trail chain is broken is restored all the same (the operator confirmed
    // it; the restore's trail says so) instead of being refused.
    void acceptBrokenTrail() { acceptBrokenTrail_ = true; }

    // The passphrase of a sealed backup.
    void unsealWith(const QString& passphrase) { passphrase_ = passphrase; }

    // Whether the backup at path is sealed and needs a passphrase.
    static bool isSealed(const QString& path);

    // Empty when the backup is in place; else what failed (steps of StoreReplace), or stopped.
    FileFailure run();

  private:
    QString backupPath_;
    QString safetyCopy_;
    PacedWork::Progress progress_;
    PacedWork::Ending ending_;
    bool paced_ = false;
    bool acceptBrokenTrail_ = false;
    QString passphrase_;
};
