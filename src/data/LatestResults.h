#pragma once

#include "data/Failure.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSqlDatabase;

struct Questionnaire;

// Which result rows (Print1) a report lists: those of one subject's code, of one group, or all.
// The value is data, compared as text: a quote in it is just a character.
struct ResultRows
{
    QString column; // empty: every row
    QString value;

    static ResultRows all() { return {}; }
    static ResultRows ofSubject(const QString& code);
    static ResultRows ofGroup(const QString& group);
};

// One result row beside the answers of its subject's latest administration.
struct ResultLine
{
    QString code;
    QString firstName;
    QString lastName;
    QString group;
    QStringList answers; // item 1 first; empty texts when the subject has no answer row
};

// The result rows chosen, in table order, each beside the answers of its subject's latest
// administration: the subject's Answer row (the first, as the screens show it). For a scale other
// than the built-in one, whose results Print1 does not hold, the rows are the enrolment rows
// (IDE) of the subjects given that scale, each beside its latest administration of it. A printed
// result is scored from these answers, never from a score stored earlier, which a later test may
// have replaced. Read forward once, a row at a time; one look-up of the answers per row.
class LatestResults
{
  public:
    LatestResults(const ResultRows& rows, const Questionnaire& scale);
    ~LatestResults();
    LatestResults(const LatestResults&) = delete;
    LatestResults& operator=(const LatestResults&) = delete;

    // Why the rows could not be read; none when they can.
    Failure failure() const;
    // How many rows there are, counted before they are read (0 when they cannot be read).
    int count() const;
    // The next row into line; false after the last one.
    bool next(ResultLine* line);

  private:
    bool countRows(const QSqlDatabase& db);

    struct Reading;
    std::unique_ptr<Reading> reading_;
};
