#pragma once

#include "data/Failure.h"

#include <QString>

// The trail rows of data that leaves the registry: who took it (the trail's user and computer)
// and where to. One row of no subject, in a transaction of its own: the action's key, the
// destination as its field and how it went as its new value.
namespace OutgoingTrail {

// The fixed keys of what is recorded, and how a backup went.
namespace Action {
inline const QString Backup = QStringLiteral("backup");
inline const QString Export = QStringLiteral("export");
} // namespace Action
inline const QString Plain = QStringLiteral("plain");
inline const QString Sealed = QStringLiteral("sealed");
// How an export went: with names and codes, or de-identified.
inline const QString Identified = QStringLiteral("identified");
inline const QString Deidentified = QStringLiteral("de-identified");

// Writes the row; on failure ("outgoing-trail") nothing is written.
Failure record(const QString& action, const QString& destination, const QString& how);

} // namespace OutgoingTrail
