#pragma once

#include "data/Failure.h"
#include "questionnaire/Questionnaire.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>

// The store's side of an export, read on a private read-only connection in one read transaction
// (the count and the rows see the same state of the store), one row at a time from a
// forward-only query, so that memory does not grow with the number of rows. The subject file and
// the server differ only in here. It reads one of two kinds of rows:
// - Administrations: one row per administration of one scale with its subject's details and its
//   answers gathered by the store into one object (item linkId -> value), placed here by the
//   scale's linkIds: a scale of any number of items is read alike, in one ordered read.
// - Answers: one row per answer given, of one scale or of every scale.
// Each administration's answers are read, counted and scored by the definition it was given under
// (its scale's id and version, when the registry has that version; else the scale's current one):
// installing a new version of a scale changes no stored administration's score.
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

    enum class Rows
    {
        Administrations, // ordered by code and then number
        Answers,         // ordered by code, scale, number and then the order they were saved in
    };

    // One row as stored.
    struct Record
    {
        // Administrations: in the order of subjectColumns(); the code is the administration's
        // own, the other details those of the first subject row of that code (empty when there
        // is none). Answers: the code alone.
        QStringList subject;
        QString scale;          // the scale's id
        QString version;        // the version and checksum of the definition it was given under
        QString checksum;       //
        QString number;         // the administration's number
        QString administeredAt; // its moment, ISO 8601 with offset, as stored

        // Administrations: per item of the scale read, the code of the option chosen (as the
        // definition has it; empty when unanswered or when the stored text is none of the
        // item's options); how many of the definition's items have an answer, and its score.
        QStringList answers;
        int answered = 0;
        int score = 0;
        // The definition the answers were read by (null for an answer of a scale the registry
        // does not know).
        const Questionnaire* definition = nullptr;

        // Answers: the item's linkId and the answer: its option's code when it is one of the
        // item's options, else the text as stored.
        QString item;
        QString value;
    };

    // The longest stored text of each read column, in UTF-8 bytes (a text holding NUL counted
    // thrice, as it is written as U+FFFD).
    struct Widths
    {
        QList<int> subject; // in the order of Record::subject
        int scale = 0;
        int version = 0;
        int checksum = 0;
        int number = 0;
        int administeredAt = 0;
        int item = 0;
        int value = 0;
        // Rows of answers: whether every answer is stored as a whole number ("3", "-1"; true
        // when there is none).
        bool valuesWhole = true;
    };

    // The administrations of the scale.
    explicit ExportCursor(const Questionnaire& scale);
    // The rows of the scale (null: of every scale; only for Answers).
    ExportCursor(const Questionnaire* scale, Rows rows);
    ~ExportCursor();
    ExportCursor(const ExportCursor&) = delete;
    ExportCursor& operator=(const ExportCursor&) = delete;

    // Starts the read: Server (step ConnectStep, following from the store's own) when the
    // server cannot be reached; Unreadable or Server (step ReadStep, the driver's words) when
    // the store cannot be read.
    Failure open(const Filter& filter);

    // How many rows the filter selects, and the widths of their texts.
    int rowCount() const { return rowCount_; }
    const Widths& widths() const { return widths_; }

    // The next row into record; false at the end.
    bool next(Record& record);

    // The groups of the enrolled subjects, each once (none when the store cannot be read).
    static QStringList enrolledGroups();
    // The ids of the scales that have administrations, each once, in order (none when the
    // store cannot be read).
    static QStringList administeredScales();

    // The subject's columns as a record holds them: Code, FName, LName, Sen, Jens, Taahol,
    // Tahsil, Date, Time, Group.
    static QStringList subjectColumns();
    // The store as a failure names it: the subject file's relative path, or the server.
    static QString storeName();

    static inline const QString ConnectStep = QStringLiteral("export-connect");
    static inline const QString ReadStep = QStringLiteral("export-read");

  private:
    struct Store;
    class Reading;
    Failure readFailure(const QString& detail) const;
    bool beginRead(QString* reason);
    bool measure(const Filter& filter, QString* reason);
    QStringList selected() const;
    Reading* readingOf(const QString& scale, const QString& version);
    void readAdministration(Record& record, const QString& answers);
    QStringList given_; // the answers of a row in its definition's items
    void readAnswer(Record& record);

    const Questionnaire* scale_;
    const Rows rows_;
    std::unique_ptr<Store> store_;
    // How each definition met reads its answers, by scale id and version, and the last one met.
    std::map<std::pair<QString, QString>, std::unique_ptr<Reading>> readings_;
    std::pair<QString, QString> lastKey_;
    Reading* last_ = nullptr;
    int rowCount_ = 0;
    Widths widths_;
};
