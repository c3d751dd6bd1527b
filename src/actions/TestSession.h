#pragma once

#include "data/Failure.h"
#include "data/TestSessionStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

struct Questionnaire;

// One run of the test screen for one subject: the scale's items put one at a time, the answers
// held here until a save stores them. Opened for the code the operator typed; every save goes
// through the store's one write of a session (answers, latest administration and their trail
// together). Nothing is stored but by the saves.
class TestSession
{
  public:
    // The clock of the saves (the moment a retest's administration is dated); the system's own
    // by default.
    using Clock = std::function<QDateTime()>;

    explicit TestSession(const Questionnaire& scale, Clock clock = {});

    // Whether the subject store can be read now (before the operator is asked for a code).
    static Failure checkStore();

    // Finds the subject the typed code names and takes its stored answers and details; the
    // current item is the first. NotFound when no subject has the code.
    Failure open(const QString& typedCode);
    bool isOpen() const { return open_; }

    const Questionnaire& scale() const { return *scale_; }
    // The subject's code as stored.
    QString code() const { return subject_.code; }
    // The number of the subject's Answer row.
    QString answerRow() const { return subject_.answerRow; }

    QString detail(const QString& column) const { return subject_.details.value(column); }
    void setDetail(const QString& column, const QString& value);

    // The item whose answer Yes and No set (1 to the scale's item count).
    int item() const { return item_; }
    void setItem(int item);

    // Item n's answer: Questionnaire::Yes, Questionnaire::No or empty while unanswered.
    QString answer(int item) const { return answers_.value(item - 1); }
    QString answer() const { return answer(item_); }
    void setAnswer(const QString& answer);
    QStringList answers() const { return answers_; }

    // Whether every item of the latest administration is answered, as the store holds it when
    // the session opened: a retest can then begin.
    bool canRetest() const;
    bool isRetest() const { return retest_; }
    // Begins a new administration: every answer empty, the first item current. Nothing is
    // stored until saveAll().
    void startRetest();

    // Next and Previous: the answers are stored when they changed since the last save; a
    // retest keeps them here until saveAll().
    Failure saveAnswers();
    // Save and exit (and the window's own close control): the answers and the changed details,
    // a retest as the subject's next administration.
    Failure saveAll();

    // Why the next save changes a signed result. A save that would change what a signature in
    // force signed is refused without one (Signatures::needsReason tells the failure); with one,
    // it supersedes the signature, trailed. Used by that one save.
    void setCorrectionReason(const QString& reason) { correctionReason_ = reason; }

  private:
    Failure store(bool withDetails);
    QHash<QString, QString> changedDetails() const;

    const Questionnaire* scale_;
    Clock clock_;
    bool open_ = false;
    TestSessionStore::Subject subject_;
    // What the store holds of the session, as of the opening or the last save.
    TestSessionStore::Subject stored_;
    QStringList answers_;
    int item_ = 1;
    bool retest_ = false;
    QString correctionReason_;
};
