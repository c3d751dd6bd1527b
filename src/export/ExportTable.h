#pragma once

#include "data/ExportCursor.h"

#include <QList>
#include <QString>
#include <QStringList>

struct Questionnaire;

// The table an export writes: one row per administration of a scale, ordered by subject code and
// then administration number, in a fixed list of columns that the scale's items complete. Every
// format reads the same rows.
namespace ExportTable {

// What a column holds, which decides how each format stores it.
enum class Kind
{
    Text,   // any text, kept as it is
    Number, // a whole number as text; empty (or not a number) when unknown
    Answer, // "1" yes, "0" no, empty unanswered
    Coded,  // one of a short list of texts (gender, marital status)
};

struct ValueLabel
{
    double value;
    QString text;
};

struct Column
{
    QString name; // the column's name (an ASCII variable name)
    Kind kind;
    QString label;            // its description in the file's dictionary
    QList<ValueLabel> values; // the labelled values of Answer and Coded columns
};

// The columns of the scale's export in order: Code, FName, LName, Sen, Jens, Taahol, Tahsil,
// Date, Time, Group, Administration, AdministeredAt, AdministeredDate, q1 … qN (one per item of
// the scale), Answered, Score, Band.
QList<Column> columns(const Questionnaire& scale);
QStringList namesOf(const QList<Column>& columns);

// The stored text of a Coded column as its code; -1 for an empty text and 0 for a text that is
// not one of the column's values.
int codeOf(const Column& column, const QString& text);

// Which administrations to export.
using Filter = ExportCursor::Filter;

// One row: the texts of every column, in column order.
using Row = QStringList;

// The row of an administration read from the store: its texts, the day of its moment on the
// Solar Hijri calendar, and the band of its score when every item is answered.
void fill(Row& row, const Questionnaire& scale, const ExportCursor::Record& record);

// The longest text (UTF-8 bytes) of each column, from the store's widths and the scale's.
QList<int> widths(const Questionnaire& scale, const ExportCursor::Widths& stored);

} // namespace ExportTable
