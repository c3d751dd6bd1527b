#pragma once

#include "backup/CopyFileInBlocks.h"
#include "backup/PacedWork.h"

#include <QString>

// A consistent snapshot of the live subject file, whoever else has it open: SQLite's online
// backup copies its pages as one read transaction sees them, so it holds every confirmed change
// (the write-ahead log's too) and nothing another program has not committed yet. A program that
// shuts every reader out (a write lock on a file in the old journal mode) is waited for a bounded
// time, and then told. The copy is checked with SQLite's integrity check before it counts.
namespace SubjectSnapshot {

// Writes the snapshot into the empty or new file at path, on the calling thread, telling its
// progress in pace and giving up when pace is told to stop. Empty text when done, else the
// Persian reason (nothing is then left at path; empty too when it stopped).
QString fill(const QString& path, PacedWork::Pace& pace);

// The same, built under a temporary name beside target on a thread of its own while the windows
// keep painting and progress is told block by block, and put in its place durably, owner-only,
// so that target is either the complete checked snapshot or left as it was. False with the
// Persian reason (empty when the application ended meanwhile).
bool write(const QString& target, const CopyProgress& progress, QString* problem);

} // namespace SubjectSnapshot
