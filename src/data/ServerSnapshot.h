#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The subject tables of the chosen server carried to and from a subject file of ours: the same
// SQLite file, in the same schema, as a backup of the local registry, so that it can be restored
// on a workstation without a server, carried to another clinic, or loaded into a server.
// Rows keep their IDs and every value as stored.
namespace ServerSnapshot {

// Told as rows are carried: rows so far and the rows in all.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Writes what the server's subject tables hold, read in one consistent read-only transaction,
// into a new owner-only file at path (which must not exist yet), checked with SQLite's
// integrity check. Empty text when done, else the Persian reason (nothing is then left at
// path).
QString fill(const QString& path, const Progress& progress = {});

// The same, built under a temporary name beside target and put in its place durably, so that
// target is either the complete snapshot or left as it was. False with the Persian reason.
bool write(const QString& target, const Progress& progress, QString* problem);

// Replaces every row of the server's subject tables with the rows of the subject file at
// source (a file of our own schema, already checked), in one transaction that holds the other
// workstations' writes off meanwhile. What the server held is first written to safetyCopy as
// write() writes a snapshot, inside that same transaction, so it is exactly what was replaced.
// Empty text when done, else the Persian reason; the server is then as it was.
QString replace(const QString& source, const QString& safetyCopy, const Progress& progress = {});

} // namespace ServerSnapshot
