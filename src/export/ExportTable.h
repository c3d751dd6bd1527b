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
    QString code = {}; // the labelled text of a Text column (value unused)
};

struct Column
{
    QString name; // the column's name (an ASCII variable name)
    Kind kind;
    QString label;            // its description in the file's dictionary
    QList<ValueLabel> values; // the labelled values of Answer and Coded columns
};

// What an export writes: the rows of one scale (null: of every scale, with rows of answers
// only), one per administration or one per answer.
struct Layout
{
    const Questionnaire* scale = nullptr;
    bool perAnswer = false;
};
// One row per administration of the scale.
inline Layout administrationsOf(const Questionnaire& scale)
{
    return {&scale, false};
}

// Whether rows of administrations of the scale name the definition each was given under: every
// scale's but the built-in one's, whose columns stay as they always were (it has one version).
bool namesVersions(const Questionnaire& scale);

// The name of the column of an item: "q" and its linkId, with the characters a statistics
// program does not take in a name ("/", "-", a final ".") as "_", at most 64 characters. The
// built-in scale's items "1" … "15" are q1 … q15. Names that two items would share (in any case)
// get "_2", "_3", … in the later item.
QStringList itemColumnNames(const Questionnaire& scale);

// The columns in order. Rows of administrations: Code, FName, LName, Sen, Jens, Taahol, Tahsil,
// Date, Time, Group, Administration, AdministeredAt, AdministeredDate, an item column per item of
// the scale (itemColumnNames), Answered, Score, Band, and where namesVersions() Version and
// Checksum. Rows of answers: Code, Scale, Version, Administration, AdministeredAt, Item, Value;
// valuesWhole: whether Value holds whole numbers only (else it is text).
QList<Column> columns(const Questionnaire& scale);
QList<Column> columns(const Layout& layout, bool valuesWhole = true);
QStringList namesOf(const QList<Column>& columns);

// The stored text of a Coded column as its code; -1 for an empty text and 0 for a text that is
// not one of the column's values.
int codeOf(const Column& column, const QString& text);

// Which administrations to export.
using Filter = ExportCursor::Filter;

// One row: the texts of every column, in column order.
using Row = QStringList;

// The row of a record read from the store. An administration: its texts, the day of its moment
// on the Solar Hijri calendar, and the band of its score (by the definition it was given under)
// when every item of that definition is answered. An answer: its texts.
void fill(Row& row, const Layout& layout, const ExportCursor::Record& record);

// The longest text (UTF-8 bytes) of each column, from the store's widths and the scale's (and
// of the other versions of the scale its administrations may have been given under).
QList<int> widths(const Layout& layout, const ExportCursor::Widths& stored,
                  const QList<const Questionnaire*>& versions = {});

} // namespace ExportTable
