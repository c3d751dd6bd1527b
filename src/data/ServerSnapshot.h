#pragma once

#include "data/FileFailure.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class QSqlDatabase;

// The subject tables of the chosen server carried to and from a subject file of ours: the same
// SQLite file, in the same schema, as a backup of the local registry, so that it can be restored
// on a workstation without a server, carried to another clinic, or loaded into a server.
// Rows keep their IDs and every value as stored.
namespace ServerSnapshot {

// Told as rows are carried: rows so far and the rows in all.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Writes what the server's subject tables hold, read in one consistent read-only transaction,
// into a new owner-only file at path (which must not exist yet), checked with SQLite's
// integrity check. Nothing is left at path when it fails. Steps that fail: "server-connect"
// (detail: why the server was not reached), "server-begin", "server-commit", "server-fill".
FileFailure fill(const QString& path, const Progress& progress = {});

// Replaces every row of the server's subject tables with the rows of the subject file at
// source (a file of our own schema, already checked), in one transaction that holds the other
// workstations' writes off meanwhile. What the server held is first written to safetyCopy as
// fill() writes a snapshot (under a temporary name beside it, put in place durably), inside that
// same transaction, so it is exactly what was replaced. The server is as it was when it fails.
// Further steps: "server-open", "server-lock", "server-safety/…" (a step of the snapshot,
// "target-folder" or "server-place"), "server-load", and "server-nul": a text holding the NUL
// character, which a server cannot store (detail: the column, the table and the subject's code,
// in that order, separated by NulDetailSeparator).
//
// The trail is never replaced, only appended to (the workstations' login may have no other
// right on it): its rows stay as they are, the others' appends wait on its append lock, and
// keepTrail, given the file and the server, appends what the restore brings (its error text
// fails the restore, step "server-trail").
using KeepTrail = std::function<QString(QSqlDatabase& file, QSqlDatabase& server)>;
FileFailure replace(const QString& source, const QString& safetyCopy, const Progress& progress,
                    const KeepTrail& keepTrail);

inline constexpr QChar NulDetailSeparator = QChar(0x1f);

} // namespace ServerSnapshot
