#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A scale described as data: its title, its items in order, the answer options each item offers
// with the value each adds to the score, the bands of the total score with their texts, the
// alerts its answers raise, and the version and checksum of the definition. The score is the sum
// of the values of the options chosen; an item scored in reverse counts each option's value
// mirrored within the item's range (lowest + highest - value). A yes/no scale with a keyed answer
// per item (the GDS-15) is the case of options yes (value 1) and no (value 0) with the items keyed
// "no" scored in reverse. An answer is stored as its option's code ("1" yes, "0" no for the
// GDS-15); the empty text is no answer.
struct QuestionnaireOption
{
    QString code;  // the answer as stored
    QString label; // exactly as shown
    int value = 0; // what choosing it adds to the score (before any reversal)

    bool operator==(const QuestionnaireOption&) const = default;
};

struct QuestionnaireItem
{
    QString text; // exactly as shown, blanks included
    // An item without options of its own or of the scale: the yes/no answer that scores one
    // point ("1" or "0").
    QString keyed;
    QString linkId = {};                     // the name it is stored and exported under
    QString codeSystem = {};                 // e.g. http://loinc.org; empty without a code
    QString code = {};                       // e.g. a LOINC item code; empty without one
    QList<QuestionnaireOption> options = {}; // its own; empty: the scale's
    bool reverse = false;                    // scored in reverse

    bool operator==(const QuestionnaireItem&) const = default;
};

struct QuestionnaireBand
{
    int lowest;
    int highest;
    QString text;        // exactly as shown and stored
    QString source = {}; // where the cut-offs come from

    bool operator==(const QuestionnaireBand&) const = default;
};

// An answer shown to the clinician at scoring: when the value of the option chosen for the item
// (as written in the definition, before any reversal) compares with the threshold as asked.
struct QuestionnaireAlert
{
    enum class Comparison
    {
        Above,
        AtLeast,
        Below,
        AtMost,
        Equal,
        NotEqual
    };

    QString linkId;
    Comparison comparison = Comparison::Above;
    int threshold = 0;
    QString text; // the clinic's words

    bool holdsFor(int value) const;
    // "value > 0" and its kin: the condition as a definition writes it, and back.
    QString condition() const;
    static std::optional<QuestionnaireAlert> withCondition(const QString& condition);

    bool operator==(const QuestionnaireAlert&) const = default;
};

struct Questionnaire;

// Scores many rows of answers by the scale's rule (Questionnaire::score), remembering each
// item's value of the first few answer texts it meets (the usual options and nothing), so that
// a row of the usual answers costs a few comparisons; any other text is judged afresh.
class QuestionnaireScorer
{
  public:
    explicit QuestionnaireScorer(const Questionnaire& scale);
    int score(const QStringList& answers);

  private:
    int valueOf(int item, const QString& answer);

    const Questionnaire& scale_;
    struct Verdict
    {
        QString answer;
        int value;
    };
    static constexpr qsizetype Remembered = 8;
    QList<QList<Verdict>> verdicts_; // per item: the answer texts met first, and their values
};

struct Questionnaire
{
    static inline const QString Yes = QStringLiteral("1");
    static inline const QString No = QStringLiteral("0");

    QString id;          // names the scale in the registry and in what is stored of it
    QString shortName;   // the report's document name and the prefix of its file names
    QString title;       // shown above the items on the test screen
    QString reportTitle; // the heading of the result report
    QList<QuestionnaireItem> items;
    QList<QuestionnaireBand> bands; // ascending, without overlap
    // The version of the definition the scale was given under, and the checksum of that
    // definition; both are stored with every administration.
    QString version = QStringLiteral("1");
    QString checksum;
    QString instruction = {};                // shown before the first item; may be empty
    QList<QuestionnaireOption> options = {}; // offered by every item without options of its own
    QList<QuestionnaireAlert> alerts = {};

    bool operator==(const Questionnaire&) const = default;

    int itemCount() const { return static_cast<int>(items.size()); }
    // Whether number names an item (1 to itemCount()).
    bool isItem(int number) const { return number >= 1 && number <= itemCount(); }
    // The item's text; empty for a number that names no item.
    QString itemText(int number) const;
    // The item as it is read aloud: its text, then, unless it offers yes and no, each of its
    // options' labels in order, one sentence each (the subject hears what they may answer).
    QString spokenItem(int number) const;
    // The answer that scores highest for item number (the point of a yes/no item); empty for no
    // item.
    QString keyedAnswer(int number) const;
    // The options item number offers, in order: its own, else the scale's, else yes and no by its
    // key. Empty for no item.
    QList<QuestionnaireOption> optionsOf(int number) const;
    // The yes/no options of a keyed item ("1" بلي, "0" خير), as the test screen labels them.
    static QList<QuestionnaireOption> yesNo();

    // The stored answer columns of the subject tables: item n is the column named by its number.
    static QString answerColumn(int number) { return QString::number(number); }
    QStringList answerColumns() const;
    // The name that item number is stored and exported under (its linkId).
    QString linkId(int number) const;
    // The item number of a linkId; 0 when no item has it.
    int itemNumber(const QString& linkId) const;

    // The sum of the answers' values; answers[n - 1] is item n's answer. An unanswered item, or
    // an answer that is none of its options, adds nothing.
    int score(const QStringList& answers) const;
    // What answer adds to the score for item number (reversal applied); nothing when it is empty
    // or none of the item's options. An answer is its option's code, or reads as the same number
    // the way the screens read boxes (" 1" is "1").
    std::optional<int> itemValue(int number, const QString& answer) const;
    // The lowest and the highest score the items allow.
    int lowestScore() const;
    int highestScore() const;
    // How many items have an answer (the scoring screen's warning lists the others): an
    // administration with fewer than itemCount() is incomplete.
    int answeredCount(const QStringList& answers) const;
    // Whether answer earns item number a point: a value above zero (the rule score() adds up).
    bool matchesKey(int number, const QString& answer) const;
    // The alerts the answers raise, in the definition's order.
    QList<QuestionnaireAlert> raisedAlerts(const QStringList& answers) const;
    // Their texts.
    QStringList alertsFor(const QStringList& answers) const;

    // The text of the band that value lies in; the null text when it lies in none (below the
    // first, above the last, or between two bands, such as 4.5).
    QString bandText(double value) const;
    // The band text of a score as it is stored: only the decimal text of a whole number within
    // the bands has one; any other text gives the null text.
    QString bandTextForStored(const QString& scoreText) const;

  private:
    const QuestionnaireOption* chosen(int number, const QString& answer,
                                      const QList<QuestionnaireOption>& offered) const;
    int mirrored(const QList<QuestionnaireOption>& offered, int value) const;
};
