#pragma once

#include "data/Failure.h"
#include "questionnaire/Questionnaire.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace ScaleAnswers {
class Places;
}

// The store's side of an export: the administrations of one scale with their subjects' details,
// read on a private read-only connection in one read transaction (the count and the rows see the
// same state of the store), one row at a time from a forward-only query, so that memory does not
// grow with the number of rows. The subject file and the server differ only in here. Each row is
// one administration of the scale with its answers gathered by the store into one object (item
// linkId -> value), placed here by the scale's linkIds: a scale of any number of items is read
// alike, in one ordered read.
class ExportCursor
{
  public:
    // Which administrations: one group (all when null) and administrations between two days of
    // the local calendar, inclusive (open where invalid).
    struct Filter
    {
        QString group;
        QDate from;
        QDate to;
    };

    // One administration as stored, ordered by code and then number.
    struct Record
    {
        // In the order of subjectColumns(): the code is the administration's own, the other
        // details those of the first subject row of that code (empty when there is none).
        QStringList subject;
        QString number;         // the administration's number
        QString administeredAt; // its moment, ISO 8601 with offset, as stored
        QStringList answers;    // per item: Questionnaire::Yes, ::No or empty (any other text)
        int answered = 0;       // how many items have an answer
        int score = 0;          // the scale's score of the answers
    };

    // The longest stored text of each read column, in UTF-8 bytes (a text holding NUL counted
    // thrice, as it is written as U+FFFD).
    struct Widths
    {
        QList<int> subject; // in the order of subjectColumns()
        int number = 0;
        int administeredAt = 0;
    };

    explicit ExportCursor(const Questionnaire& scale);
    ~ExportCursor();
    ExportCursor(const ExportCursor&) = delete;
    ExportCursor& operator=(const ExportCursor&) = delete;

    // Starts the read: Server (step ConnectStep, following from the store's own) when the
    // server cannot be reached; Unreadable or Server (step ReadStep, the driver's words) when
    // the store cannot be read.
    Failure open(const Filter& filter);

    // How many administrations the filter selects, and the widths of their texts.
    int rowCount() const { return rowCount_; }
    const Widths& widths() const { return widths_; }

    // The next administration into record; false at the end.
    bool next(Record& record);

    // The groups of the enrolled subjects, each once (none when the store cannot be read).
    static QStringList enrolledGroups();

    // The subject's columns as a record holds them: Code, FName, LName, Sen, Jens, Taahol,
    // Tahsil, Date, Time, Group.
    static QStringList subjectColumns();
    // The store as a failure names it: the subject file's relative path, or the server.
    static QString storeName();

    static inline const QString ConnectStep = QStringLiteral("export-connect");
    static inline const QString ReadStep = QStringLiteral("export-read");

  private:
    struct Store;
    Failure readFailure(const QString& detail) const;
    bool beginRead(QString* reason);
    bool measure(const Filter& filter, QString* reason);

    const Questionnaire& scale_;
    QuestionnaireScorer scorer_;
    std::unique_ptr<ScaleAnswers::Places> places_;
    std::unique_ptr<Store> store_;
    int rowCount_ = 0;
    Widths widths_;
};
