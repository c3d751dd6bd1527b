#pragma once

#include "data/FileFailure.h"
#include "data/Pace.h"

#include <QString>

#include <functional>

// Puts a backup in place of the subject store without ever losing what it holds and without
// bringing in anything but rows. The backup (with its write-ahead log, if one lies beside it) is
// copied beside the live file and its rows are copied into a fresh file made with our own schema,
// with the restore's trail row, in one transaction, and checked. Then, on a subject file, every
// connection is released, the live file is kept as the safety copy and one durable rename puts
// the fresh file in place; on a server its subject tables are replaced by the file's rows in one
// transaction, after a safety copy of what they held. Anything refused leaves the store as it
// was, and no staging file stays behind.
class StoreReplace
{
  public:
    // Removes what an interrupted restore left, before this one begins.
    explicit StoreReplace(const QString& backupPath);
    // Removes this restore's staging files.
    ~StoreReplace();
    StoreReplace(const StoreReplace&) = delete;
    StoreReplace& operator=(const StoreReplace&) = delete;

    // Brings the backup's rows into a fresh file of ours, with the trail row of the restore
    // (action restore, no code, trailField as its field, the store's subjects before and the
    // file's after). The copy goes through pacer. Steps that fail: "restore-stage/…" (a copy
    // step), "restore-foreign" (detail: why the file is not a backup of ours),
    // "restore-foreign/restore-history", "restore-foreign/restore-trail"; or stopped.
    //
    // The trail: the store's rows are all kept as they are; the backup's rows the store lacks
    // follow them, marked as brought in from a backup; then the restore's rows (the subjects
    // before and after; the trail rows each side held; for a backup of a layout without a chain,
    // that its rows were chained as they came in). A backup whose own chain is broken is refused
    // ("restore-trail-broken", detail: the first row that breaks it) unless acceptBrokenTrail()
    // was called, when a further restore row names that row.
    //
    // A sealed backup (SealedBackup) is opened with the passphrase given to unsealWith() in
    // place of the copy: "restore-stage/unseal-…" (a step of SealedBackup::unseal), or
    // "restore-stage/unseal-needed" when no passphrase was given.
    FileFailure check(const QString& trailField, const Pacer& pacer = {});
    void acceptBrokenTrail() { acceptBroken_ = true; }
    void unsealWith(const QString& passphrase) { passphrase_ = passphrase; }

    // Replaces the store with the checked file, keeping what it held at safetyCopy first (that
    // copy goes through pacer; on a server, rows is told as rows are carried). Steps that fail:
    // "restore-release", "restore-safety/…" (a copy step), "place", "server-replace/…" (a step of
    // ServerSnapshot::replace); or stopped.
    using Rows = std::function<void(qint64 done, qint64 total)>;
    FileFailure replace(const QString& safetyCopy, const Pacer& pacer = {}, const Rows& rows = {});

  private:
    FileFailure replaceFile(const QString& safetyCopy, const Pacer& pacer);
    FileFailure replaceOnServer(const QString& safetyCopy, const Rows& rows);

    QString backupPath_;
    // The restore's trail: the backup's name, the subjects before, what the backup's own trail
    // was (chained; the first row that breaks it, 0 when whole).
    QString trailField_;
    QString subjectsBefore_;
    bool backupChained_ = false;
    qint64 backupBrokenAt_ = 0;
    bool acceptBroken_ = false;
    QString passphrase_;
    QString staged_;  // the backup's bytes, beside the live file
    QString rebuilt_; // the backup's rows in a file of ours
};
