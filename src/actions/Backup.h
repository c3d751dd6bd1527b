#pragma once

#include "actions/PacedWork.h"
#include "data/FileFailure.h"

#include <QString>

// Backing the subject store up into a file: a consistent, checked snapshot of every confirmed
// row, whoever else works on the store, put in place durably and owner-only, so that the target
// is either the complete backup or left as it was. With a passphrase the backup is sealed
// (SealedBackup). It changes no subject data; a person's backup is trailed (who took it and
// where to), the automatic daily one is not.
class Backup
{
  public:
    explicit Backup(const QString& target);

    // Runs the snapshot on a thread of its own, telling progress as it goes while the event
    // loop turns, and giving up once ending turns true. Without it the snapshot runs on the
    // calling thread.
    void followProgress(const PacedWork::Progress& progress, const PacedWork::Ending& ending = {});

    // Builds the snapshot in the file temporary (made new, owner-only: never one already there)
    // and marks it with applicationId before it is renamed to the target: a backup cut short
    // then leaves only that exact name behind.
    void buildIn(const QString& temporary, quint32 applicationId);

    // Seals the backup with the passphrase; empty: a plain backup.
    void sealWith(const QString& passphrase) { passphrase_ = passphrase; }

    // Empty when the backup is in place; else what failed (steps of StoreSnapshot or
    // SealedBackup::write, and "snapshot-create" for the temporary file), or stopped.
    FileFailure run();

    // After a backup put in place: why its trail row was not written ("backup-trail"); empty
    // when it was. The backup is kept all the same (it may be the rescue of a failing disk, or
    // another program may hold the registry's file locked for writing).
    const FileFailure& untrailed() const { return untrailed_; }

  private:
    Pacer pacer() const;
    FileFailure buildInTemporary();
    FileFailure fillTemporary();
    void trail();

    QString target_;
    QString temporary_;
    QString passphrase_;
    FileFailure untrailed_;
    quint32 applicationId_ = 0;
    PacedWork::Progress progress_;
    PacedWork::Ending ending_;
    bool paced_ = false;
};
