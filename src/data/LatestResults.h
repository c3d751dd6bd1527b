#pragma once

#include <QSqlQuery>
#include <QString>

class RecordSet;

// The result rows a record set of Print1 shows, in its order, each beside the answers of its
// subject's latest administration: the subject's Answer row (the first, as the screens show
// it), nothing when there is none. A printed result is scored from these answers, never from a
// score stored earlier, which a later test may have replaced.
namespace LatestResults {

// The columns, in order: the row key, Code, FName, LName, Group, then the answers of items 1
// to n. An active query, or (on failure) why, in Persian, in error.
QSqlQuery select(const RecordSet& results, QString* error);

} // namespace LatestResults
