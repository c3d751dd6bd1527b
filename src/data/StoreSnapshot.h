#pragma once

#include "data/FileFailure.h"
#include "data/Pace.h"

#include <QString>

// A consistent snapshot of the subject store in a subject file of ours, whoever else works on
// it. Of the subject file: SQLite's online backup copies its pages as one read transaction sees
// them, so it holds every confirmed change (the write-ahead log's too) and nothing another
// program has not committed yet; a program that shuts every reader out (a write lock on a file
// in the old journal mode) is waited for a bounded time, and then told. Of a server: its subject
// tables read in one consistent transaction (ServerSnapshot). The copy is checked with SQLite's
// integrity check before it counts.
namespace StoreSnapshot {

// What the snapshot is expected to carry in all, for its progress from the start.
qint64 expectedSize();

// Writes the snapshot into the empty or new file at path, on the calling thread, telling its
// progress in pace and giving up when pace is told to stop (nothing is then left at path).
// Steps that fail: "snapshot-missing", "snapshot-open", "snapshot-busy", "snapshot-read",
// "snapshot-standalone", "snapshot-check"; on a server, those of ServerSnapshot::fill; or
// stopped.
FileFailure fill(const QString& path, Pace& pace);

// The same, built under a temporary name beside target through pacer and put in its place
// durably, owner-only, so that target is either the complete checked snapshot or left as it
// was. Further steps: "target-folder", "temporary", "place".
FileFailure write(const QString& target, const Pacer& pacer = {});

// Marks the snapshot at path with the application's id in its header ("snapshot-mark").
FileFailure mark(const QString& path, quint32 applicationId);

// Whether the file at path is a snapshot marked with applicationId or, from versions that did
// not mark them, an unmarked one holding exactly the subject store's schema. Only a regular file
// is read (never through a link, never waiting on a pipe); anything else is not a snapshot.
bool isMarked(const QString& path, quint32 applicationId);

} // namespace StoreSnapshot
