#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The audit trail's hash chain. Each row carries the SHA-256 of the hash of the row before it
// (by ID; the first row follows the empty text) and of its own fields, each written as its length
// in UTF-8 bytes and its bytes (a missing value apart from an empty one), so that no two rows
// encode alike. Editing a field, removing a row or putting one in between breaks the chain at that
// row or the next; the verification names the first row that does not follow. Times take no part
// in the order: a clock set backwards changes nothing.
namespace TrailChain {

// The columns hashed, in order: the trail's fields and the row's origin.
const QStringList& hashedColumns();

struct Row
{
    qint64 id = 0;
    QList<QVariant> fields; // hashedColumns(), as stored (a null value stays null)
    QString hash;
};

// The hash of a row with these fields after the row whose hash is previous.
QString hashOf(const QString& previous, const QList<QVariant>& fields);

// Every row of the trail on db, oldest first. False with the driver's words.
bool readAll(QSqlDatabase& db, QList<Row>* rows, QString* error);

struct Verdict
{
    bool whole = true;
    qint64 brokenAt = 0;   // the first row that does not follow (its ID)
    qint64 previous = 0;   // the row before it (0: none)
    bool unhashed = false; // that row carries no hash at all
    qint64 rows = 0;
};
Verdict verify(const QList<Row>& rows);

// Takes the trail's append lock on a server (held to the end of the transaction, so that rows
// from several workstations follow one another) and reads the hash of the last row. False with
// the driver's words.
bool head(QSqlDatabase& db, QString* hash, QString* error);

// Appends a row after the one whose hash is *previous (which becomes the new row's). id 0: the
// store numbers it.
bool append(QSqlDatabase& db, const QList<QVariant>& fields, QString* previous, QString* error);

// Gives every row without a hash one, in ID order, continuing the chain of the rows before it
// (an older trail brought to the chained layout, a backup of an earlier layout brought in).
bool chainUnhashed(QSqlDatabase& db, QString* error);

// Puts rows into db's trail exactly as they are (IDs and hashes kept): another store's trail
// carried whole.
bool insertAsTheyAre(QSqlDatabase& db, const QList<Row>& rows, QString* error);

// A restore's meeting of two trails: the rows the store held and the rows a backup brought.
struct Kept
{
    qint64 held = 0;    // rows in the store's trail before
    qint64 brought = 0; // rows of the backup the store lacked, appended
};
// Appends to db's trail (under its append lock) the rows it lacks, compared by their fields as
// many times as each occurs, marked with origin and chained after its last row. False with the
// driver's words.
bool bringIn(QSqlDatabase& db, const QList<Row>& rows, const QString& origin, Kept* kept,
             QString* error);

} // namespace TrailChain
