#pragma once

// The subjects and administrations the export tests write and read back: ordinary ones and
// hostile texts, several administrations of one subject, a subject with none, and an
// administration whose subject is missing. expectedRows() is the table an export must give.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct Questionnaire;

namespace ExportFixture {

struct Person
{
    QStringList details; // Code, FName, LName, Sen, Jens, Taahol, Tahsil, Date, Time, Group
};

struct Administration
{
    QString code;
    int number;
    QString at;      // ISO 8601 with offset
    QString answers; // fifteen characters: '1', '0', ' ' (empty) or 'x' (a stray text)
};

QList<Person> people();
QList<Administration> administrations();

// Writes people() and administrations() into the subject file of the working folder.
void write();
// Adds one subject.
void addPerson(const Person& person);
// Adds one administration.
void add(const Administration& administration);
// The administrations written so far become those of the scale with the given id (they are
// written as the built-in scale's).
void giveTo(const QString& scaleId);
// Adds count administrations of codes P0, P1, … with no subject row, in one transaction.
void addMany(int count, const QString& at, const QString& answers);

// The rows an export of the group (null: all) between the days (invalid: open) must hold, in
// order, as texts: an unanswered item empty, Answered, Score and Band as the scale defines.
QList<QStringList> expectedRows(const QString& group = QString(), QDate from = {}, QDate to = {});

// The column names in order.
QStringList header();

// ---- another scale ----------------------------------------------------------------------------

// Installs the scale of a definition file of the tests' scales folder (as --add-scale does) and
// gives the registry the installed scales; the scale as the registry holds it.
const Questionnaire& install(const QString& fileName);
// The same with the file's text edited: each pair's first text replaced by its second.
const Questionnaire& installEdited(const QString& fileName,
                                   const QList<QPair<QString, QString>>& edits);

// An administration of another scale: answers has one character per item: a digit (the option
// of that code), ' ' (unanswered) or 'x' (a stray text).
struct ScaleAdministration
{
    QString code;
    int number;
    QString at;
    QString answers;
};
// Adds it under the scale's id, version and checksum.
void add(const Questionnaire& scale, const ScaleAdministration& administration);

// What the program said and how it ended, run headless (no display) on the program folder home.
struct ProgramRun
{
    int status = -1; // the exit code; -1 when it crashed or did not finish
    QString out;
    QString err;
};
ProgramRun runProgram(const QString& executable, const QString& home, const QStringList& arguments);

} // namespace ExportFixture
