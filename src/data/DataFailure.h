#pragma once

#include "data/Failure.h"

#include <QString>

class QSqlQuery;

// What the store's code asks of a failed read or write before it returns it as a Failure.
namespace DataFailure {

// Whether a database error says another program holds the file (SQLite's "busy" or "locked"),
// after the connection's bounded wait for it.
bool isBusy(const QString& detail);

// The failure of a step of the store's public face that failed because of cause: of the given
// kind, or Busy when another program holds the file.
Failure within(Failure::Kind kind, const QString& step, const Failure& cause);

// A statement that failed, with the driver's words: on a server a failure of the server, on a
// file the driver's words alone (the caller's own step goes before them).
Failure ofStatement(const QSqlQuery& query);

} // namespace DataFailure
