#pragma once

#include "data/Failure.h"
#include "data/ResultStore.h"

#include <QList>
#include <QString>

struct Questionnaire;
struct QuestionnaireAlert;

// What a scoring gives: the subject as stored, its latest answers and which items are
// unanswered, the score of the keyed answers and its band text, as stored in its result row.
struct ScoringOutcome
{
    Failure failure;
    ResultStore::Sheet sheet; // the subject found, its result row as it stood before the scoring
    QList<int> unanswered;    // the item numbers with no answer, ascending
    int answered = 0;
    int score = 0;
    QString band; // the band text stored with the score

    bool complete() const { return unanswered.isEmpty(); }
};

// Scoring a subject by a scale: finds the subject by the code typed, counts the answers that
// match their keys, and stores the score with its band text and its trail row in one
// transaction. The screen shows the subject between finding and storing (its warning about
// unanswered items comes first); run() does both at once.
class Scoring
{
  public:
    explicit Scoring(const Questionnaire& scale);

    // The subject of the typed code, scored but not stored yet: kind NotFound when no subject
    // has answers under the code.
    ScoringOutcome find(const QString& typedCode) const;
    // Stores a found subject's score and band; the failure, when it is not stored, in outcome.
    void store(ScoringOutcome& outcome) const;
    // find() and store().
    ScoringOutcome run(const QString& typedCode) const;

    // A score typed in place of the counted one, stored as typed: the band of a whole number
    // within the bands, none for any other text. Returns the band text stored.
    QString bandOf(const QString& scoreText) const;
    Failure storeTyped(const QString& code, const QString& scoreText) const;

    // The alerts a found subject's answers raise, in the definition's order: what the clinician
    // is to be shown.
    QList<QuestionnaireAlert> alertsOf(const ScoringOutcome& outcome) const;
    // Records in the trail that those alerts were shown (one transaction; nothing for none).
    Failure recordAlertsShown(const ScoringOutcome& outcome,
                              const QList<QuestionnaireAlert>& shown) const;

    const Questionnaire& scale() const { return scale_; }

    // The first stored rows, shown before a subject is searched.
    Failure firstRows(ResultStore::Sheet* sheet) const;

  private:
    const Questionnaire& scale_;
};
