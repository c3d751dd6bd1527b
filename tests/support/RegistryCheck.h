#pragma once

// What a subject store must hold after workstations worked on it (and were killed or raced
// each other), read with queries of our own, on a subject file or on a server alike. Each check
// returns a line per fault found; an empty list is a sound store.

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

namespace RegistryCheck {

// The first column of every row sql gives on db; a failed query gives the one row
// "<error> " and the reason.
QStringList column(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// SQLite's integrity check of a subject file (a server keeps its own pages): the empty list
// when it says "ok".
QStringList damage(QSqlDatabase& db);
// Codes enrolled more than once.
QStringList duplicateCodes(QSqlDatabase& db);
// Codes that are not in all three of IDE, Answer and Print1.
QStringList partialSubjects(QSqlDatabase& db);
// Administrations and trail that disagree: Answer not holding its subject's latest
// administration, an administration after the first without its retest row in the trail
// (Number from n - 1 to n), or such a row without its administration.
QStringList inconsistentAdministrations(QSqlDatabase& db);

// The actions of a log of confirmed actions that the store does not hold, a line each:
//   enrol CODE            the subject is enrolled
//   answers CODE ANSWERS  administration 1 holds the answers ("1" and "0" in item order)
//   retest CODE ANSWERS   administration 2 holds them
//   score CODE SCORE      the result row holds the score
//   sign CODE             administration 2's result has a signature in force
QStringList lostActions(QSqlDatabase& db, const QStringList& actions);

// Signatures without the trail row that records them (a line each).
QStringList unmatchedSignatures(QSqlDatabase& db);

// The fifteen answers of administration number of the subject, as in the log's lines.
QString administeredAnswers(QSqlDatabase& db, const QString& code, int number);

} // namespace RegistryCheck
