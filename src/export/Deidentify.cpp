/*
 * Turns identified export rows into de-identified ones and writes the codebook that describes the
 * result. The constructor drops the name and education columns and gives each remaining column a
 * treatment. sources_ maps each output column to its input column, and columns_ holds the output
 * columns in the same order. apply() rebuilds one row at a time: the subject code becomes a
 * pseudonym, and dates and the administration moment move by a day shift. Both come from
 * Pseudonyms::Keys for the row's code and are reused while consecutive rows share that code.
 */
#include "export/Deidentify.h"

#include "calendar/SolarHijriDate.h"
#include "data/Columns.h"
#include "export/CsvWriter.h"
#include "text/NumericText.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using ExportTable::Column;
using ExportTable::Kind;

// The file's dictionary (the codebook's header and types), not messages to the user.
namespace Dictionary {
const QString Pseudonym = QStringLiteral("کد مستعار آزمودنی");
const QString Text = QStringLiteral("text");
const QString Number = QStringLiteral("number");
const QString Coded = QStringLiteral("coded");
} // namespace Dictionary

const QString AdministeredAt = QStringLiteral("AdministeredAt");
const QString AdministeredDate = QStringLiteral("AdministeredDate");

// The columns of free text or names: never written.
bool isLeftOut(const QString& name)
{
    using namespace SubjectColumn;
    return name == FirstName || name == LastName || name == Education;
}

QString shiftedDay(const QString& text, int days)
{
    // An unreadable date gives an empty cell rather than the stored one, so no unshifted day is
    // written.
    const QDate day = ParseSolarHijriDate(text.trimmed());
    if (!day.isValid())
        return {};
    return SolarHijriDate(day.addDays(days).startOfDay(), 0);
}

QString clockTime(const QString& text)
{
    static const QRegularExpression time(QStringLiteral("^\\d{1,2}:\\d{2}(:\\d{2})?$"));
    // asciiDigits() is applied first; only h:mm or h:mm:ss passes, e.g. "9:05" stays and "9.05"
    // becomes empty.
    const QString plain = asciiDigits(text.trimmed());
    return time.match(plain).hasMatch() ? plain : QString();
}

QString age(const QString& text)
{
    int years = 0;
    if (!isPlainWholeNumber(asciiDigits(text.trimmed()), &years))
        return {};
    // An age above Deidentify::OldestAge is written as OldestAge, and a non-number gives an empty
    // cell.
    return QString::number(std::min(years, Deidentify::OldestAge));
}

QString choice(const Column& column, const QString& text)
{
    if (text.isEmpty())
        return {};
    QString other;
    // A text matching one of the column's labels is kept. Any other text becomes the label of
    // value 0 if the column has one, otherwise it is left empty.
    for (const ExportTable::ValueLabel& value : column.values) {
        if (value.text == text)
            return text;
        if (value.value == 0)
            other = value.text;
    }
    return other;
}

QString typeOf(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return Dictionary::Number;
    case Kind::Answer:
    case Kind::Coded:
        return Dictionary::Coded;
    case Kind::Text:
        break;
    }
    return Dictionary::Text;
}

QString valuesOf(const Column& column)
{
    QStringList values;
    // Each labelled value is written as value=label and the pairs are joined by "; ", e.g. "0=no;
    // 1=yes".
    for (const ExportTable::ValueLabel& value : column.values)
        values << QString::number(value.value) + QLatin1Char('=') + value.text;
    return values.join(QStringLiteral("; "));
}

} // namespace

Deidentify::Deidentify(const QList<Column>& identified, Pseudonyms::Keys keys)
    : keys_(std::move(keys))
{
    using namespace SubjectColumn;
    // i counts the identified columns, so codeColumn_, momentColumn_ and each Source refer to
    // positions in the identified row.
    for (int i = 0; i < identified.size(); ++i) {
        Column column = identified.at(i);
        if (isLeftOut(column.name))
            continue;
        Treatment treatment = Treatment::Keep;
        if (column.name == Code) {
            treatment = Treatment::Code;
            column.label = Dictionary::Pseudonym;
            codeColumn_ = i;
        } else if (column.name == Age) {
            treatment = Treatment::Age;
        } else if (column.name == Date) {
            treatment = Treatment::Day;
        } else if (column.name == Time) {
            treatment = Treatment::ClockTime;
        } else if (column.name == Group) {
            treatment = Treatment::Group;
        } else if (column.name == AdministeredAt) {
            treatment = Treatment::Moment;
            momentColumn_ = i;
        } else if (column.name == AdministeredDate) {
            treatment = Treatment::MomentDay;
        } else if (column.kind == Kind::Coded) {
            treatment = Treatment::Choice;
        }
        columns_ << column;
        sources_ << Source{i, treatment};
    }
}

QList<int> Deidentify::widths(const QList<int>& identified) const
{
    // A pseudonym is 32 digits; a shifted moment or day as long as the stored one, or a digit
    // longer (a date of 9 days becomes one of 10).
    QList<int> list;
    for (const Source& source : sources_) {
        const int width = identified.value(source.column);
        list << (source.treatment == Treatment::Code ? 32 : width + 2);
    }
    return list;
}

void Deidentify::follow(const QString& code)
{
    // The empty-pseudonym test makes the first call compute the values even when the code equals
    // code_'s starting value.
    if (code == code_ && !pseudonym_.isEmpty())
        return;
    code_ = code;
    pseudonym_ = keys_.pseudonym(code);
    shift_ = keys_.dayShift(code);
}

QString Deidentify::shiftedMoment(const QString& moment) const
{
    const QDateTime at = QDateTime::fromString(moment, Qt::ISODate);
    if (!at.isValid())
        return {};
    // The day moves, the clock time and its offset stay as stored.
    QDateTime shifted = at;
    shifted.setDate(at.date().addDays(shift_));
    return shifted.toString(Qt::ISODate);
}

void Deidentify::apply(const ExportTable::Row& identified, ExportTable::Row& row)
{
    // Without a code column the code is empty, and every row gets the pseudonym and shift of the
    // empty code.
    follow(codeColumn_ >= 0 ? identified.value(codeColumn_) : QString());
    row.clear();
    row.reserve(sources_.size());
    QString moment;
    for (int i = 0; i < sources_.size(); ++i) {
        const QString& text = identified.at(sources_.at(i).column);
        switch (sources_.at(i).treatment) {
        case Treatment::Keep:
            row << text;
            break;
        case Treatment::Code:
            row << pseudonym_;
            break;
        case Treatment::Age:
            row << age(text);
            break;
        case Treatment::Day:
            row << shiftedDay(text, shift_);
            break;
        case Treatment::Moment:
            moment = shiftedMoment(text);
            row << moment;
            break;
        case Treatment::MomentDay:
            // The moment carries from the Moment column to the MomentDay column of the same row.
            // If the day column comes first, the moment is shifted here from its own column, and
            // the Moment column later recomputes it from its stored text.
            if (moment.isEmpty() && momentColumn_ >= 0)
                moment = shiftedMoment(identified.value(momentColumn_));
            row << (moment.isEmpty() ? QString()
                                     : SolarHijriDate(QDateTime::fromString(moment, Qt::ISODate)));
            break;
        case Treatment::Choice:
            // columns_ and sources_ share indices, so i finds the output column with its value
            // labels.
            row << choice(columns_.at(i), text);
            break;
        case Treatment::Group:
            row << (subjectGroups().contains(text) ? text : QString());
            break;
        case Treatment::ClockTime:
            row << clockTime(text);
            break;
        }
    }
}

QString Deidentify::codebookPath(const QString& target)
{
    const QFileInfo file(target);
    // e.g. /out/results.csv gets /out/results.codebook.csv as its codebook.
    const QString path =
        file.absoluteDir().filePath(file.completeBaseName() + QStringLiteral(".codebook.csv"));
    // An export named like a codebook keeps its own name; its codebook goes on after it.
    return path == file.absoluteFilePath() ? path + QStringLiteral(".codebook.csv") : path;
}

bool Deidentify::writeCodebook(const QList<Column>& columns, int descriptor, QString* reason)
{
    const auto text = [](const QString& name) { return Column{name, Kind::Text, name, {}}; };
    // Four text columns whose name and label are both the header text.
    CsvWriter writer({text(QStringLiteral("Variable")), text(QStringLiteral("Label")),
                      text(QStringLiteral("Type")), text(QStringLiteral("Values"))});
    bool written = writer.begin(descriptor, static_cast<int>(columns.size()), {});
    // The loop stops at the first failed write, and end() runs only when every write succeeded, so
    // reason holds the first error.
    for (const Column& column : columns) {
        if (!written)
            break;
        written = writer.write({column.name, column.label, typeOf(column.kind), valuesOf(column)});
    }
    written = written && writer.end();
    if (!written)
        *reason = writer.error();
    return written;
}
