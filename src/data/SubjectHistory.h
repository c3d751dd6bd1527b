#pragma once

#include "data/Failure.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;
struct Questionnaire;

// Every administration of a scale to a subject, kept in tables ScaleAdministration and
// ScaleAnswer (the built-in scale's latest one also in Answer). All writes run on the subject
// store's connection, inside the caller's transaction.
namespace SubjectHistory {

struct Administration
{
    int number = 0;
    QString administeredAt; // ISO 8601, local time with its offset
    QStringList answers;    // answers[n - 1] is item n's answer as stored, or empty
    QString version = {};   // of the scale's definition it was given under
    QString checksum = {};  // of that definition (empty when none was kept)
};

// How a save of the test screen treats the answers in Answer.
enum class SaveKind
{
    Correction, // they correct the latest administration
    Retest      // they are a new administration given now
};

// A moment as stored: ISO 8601 local time with the offset from UTC.
QString momentText(const QDateTime& moment);
// The local time of a stored moment; invalid when the text is no such moment.
QDateTime momentOf(const QString& text);

// A stored moment as the screens show it: Solar Hijri date and HH:mm; the text itself when it
// is no such moment.
QString shownMoment(const QString& text);

// The moment of an enrolment from its Solar Hijri date text ("Y/MM/DD") and its clock text
// (e.g. "14:05:09" or "2:05:09 PM"); an unreadable time counts as midnight. When the date is
// unreadable, the fallback moment is taken.
QDateTime enrolmentMoment(const QString& date, const QString& time, const QDateTime& fallback);

// Gives every subject that has answers in Answer but no administration of the built-in scale its
// administration 1 from its Answer row, dated from its enrolment (or, when that date is
// unreadable, from now). Two statements over the code indexes (the administrations, then their
// answers); false with SQLite's reason when it fails.
bool seed(QSqlDatabase& db, Failure* error);

// The subject's administrations of the scale in their order (one read of the answers joined to
// their administrations); empty when there are none or reading failed (error then says why).
QList<Administration> administrations(const QString& code, const Questionnaire& scale,
                                      Failure* error = nullptr);

// The subject's details (the IDE row's columns, in the schema's order) as they stand now.
using SubjectDetails = QStringList;
SubjectDetails subjectDetails(const QString& code);
// Writes to the audit trail each detail that differs from before, as the given action
// (subject-edit; enrolment, with no details before).
bool recordDetails(const QString& action, const QString& code, const SubjectDetails& before,
                   Failure* error);

// Before a save of the test screen writes the subject's Answer row: a retest, which replaces
// the answers there, first makes them an administration if they are not one, so that the
// history keeps them. Answers another program wrote since the file was opened have none: they
// become administration 1, dated from the enrolment as the opening dates them. Answers that
// differ from the latest administration (another program changed them) correct it, as a save of
// the test screen would. Each changed answer is written to the audit trail. A correction keeps
// nothing: it changes the latest administration itself. False with the reason when a read or a
// write fails.
// For the scale whose latest answers Answer keeps (ScaleAnswers::keptInAnswer).
bool keepAnswersBeforeSave(const QString& code, const Questionnaire& scale, SaveKind kind,
                           const QDateTime& now, Failure* error);

// Records the answers the subject's Answer row now holds, after the test screen saved it:
// a retest adds the next administration dated now; a correction updates the latest one (an
// administration without any answer yet is dated now), or adds administration 1. Each changed
// answer is written to the audit trail. False with the reason when a write fails. For the scale
// whose latest answers Answer keeps.
bool recordAnswers(const QString& code, const Questionnaire& scale, SaveKind kind,
                   const QDateTime& now, Failure* error);

// The same for any other scale, whose answers are given here (answers[n - 1] is item n's): a
// retest adds the next administration, a correction updates the latest one or adds the first.
// The trail names the answers "scale.linkId". False with the reason when a read or write fails.
bool recordGiven(const QString& code, const Questionnaire& scale, SaveKind kind,
                 const QDateTime& now, const QStringList& answers, Failure* error);

} // namespace SubjectHistory
