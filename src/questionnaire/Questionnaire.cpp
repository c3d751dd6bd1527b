/*
 * Scores answers to a scale that is described as data. optionsOf() settles which options an item
 * offers, chosen() matches a stored answer to one of them by code or by number, and itemValue()
 * turns the match into points, mirrored for an item scored in reverse. score(), the score bounds,
 * keyedAnswer() and matchesKey() all go through itemValue(), while raisedAlerts() uses chosen()
 * with the value as written. QuestionnaireScorer keeps a small per-item memory of itemValue()
 * results for scoring many rows.
 */
#include "questionnaire/Questionnaire.h"

#include "text/NumericText.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Whether a code is a whole number as written (an optional minus and digits): an answer that
// reads as the same number chooses it.
bool isNumberCode(const QString& code)
{
    // A code such as "01" or "-3" matches; "1.5" or "a" does not, so such codes can be chosen only
    // by their exact text.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    return number.match(code).hasMatch();
}

struct Spelling
{
    QuestionnaireAlert::Comparison comparison;
    const char* text;
};

// One spelling per comparison, so condition() and withCondition() turn each comparison into the
// same text and back.
constexpr Spelling Spellings[] = {
    {QuestionnaireAlert::Comparison::AtLeast, ">="},
    {QuestionnaireAlert::Comparison::AtMost, "<="},
    {QuestionnaireAlert::Comparison::NotEqual, "!="},
    {QuestionnaireAlert::Comparison::Above, ">"},
    {QuestionnaireAlert::Comparison::Below, "<"},
    {QuestionnaireAlert::Comparison::Equal, "="},
};

} // namespace

bool QuestionnaireAlert::holdsFor(int value) const
{
    switch (comparison) {
    case Comparison::Above:
        return value > threshold;
    case Comparison::AtLeast:
        return value >= threshold;
    case Comparison::Below:
        return value < threshold;
    case Comparison::AtMost:
        return value <= threshold;
    case Comparison::Equal:
        return value == threshold;
    case Comparison::NotEqual:
        // NotEqual leaves the switch and is answered by the comparison after it.
        break;
    }
    return value != threshold;
}

QString QuestionnaireAlert::condition() const
{
    for (const Spelling& spelling : Spellings) {
        if (spelling.comparison == comparison)
            return QStringLiteral("value %1 %2").arg(QLatin1String(spelling.text)).arg(threshold);
    }
    return {};
}

std::optional<QuestionnaireAlert> QuestionnaireAlert::withCondition(const QString& condition)
{
    static const QRegularExpression shape(
        QStringLiteral("^value ?(>=|<=|!=|>|<|=) ?(-?[0-9]{1,6})$"));
    const QRegularExpressionMatch match = shape.match(condition);
    if (!match.hasMatch())
        return std::nullopt;
    for (const Spelling& spelling : Spellings) {
        if (match.captured(1) == QLatin1String(spelling.text)) {
            QuestionnaireAlert alert;
            alert.comparison = spelling.comparison;
            alert.threshold = match.captured(2).toInt();
            return alert;
        }
    }
    return std::nullopt;
}

QString Questionnaire::itemText(int number) const
{
    return isItem(number) ? items.at(number - 1).text : QString();
}

QString Questionnaire::spokenItem(int number) const
{
    const QList<QuestionnaireOption> offered = optionsOf(number);
    // Compares whole options (codes, labels and values); only an exact match with the plain yes/no
    // pair leaves the labels unspoken.
    if (offered == yesNo())
        return itemText(number);
    QStringList sentences{itemText(number)};
    for (const QuestionnaireOption& option : offered)
        sentences << option.label;
    return sentences.join(QStringLiteral(".\n"));
}

QList<QuestionnaireOption> Questionnaire::yesNo()
{
    return {{Yes, QStringLiteral("بلي"), 1}, {No, QStringLiteral("خير"), 0}};
}

QList<QuestionnaireOption> Questionnaire::optionsOf(int number) const
{
    if (!isItem(number))
        return {};
    const QuestionnaireItem& item = items.at(number - 1);
    if (!item.options.isEmpty())
        return item.options;
    if (!options.isEmpty())
        return options;
    QList<QuestionnaireOption> keyedYesNo = yesNo();
    for (QuestionnaireOption& option : keyedYesNo)
        option.value =
            !item.keyed.isEmpty() && numericValue(option.code) == numericValue(item.keyed) ? 1 : 0;
    return keyedYesNo;
}

QString Questionnaire::keyedAnswer(int number) const
{
    if (!isItem(number))
        return {};
    if (!items.at(number - 1).keyed.isEmpty())
        return items.at(number - 1).keyed;
    const QList<QuestionnaireOption> offered = optionsOf(number);
    QString best;
    int highest = 0;
    for (const QuestionnaireOption& option : offered) {
        const int value = itemValue(number, option.code).value_or(0);
        // The null check takes the first option whatever its value; after that only a strictly
        // higher value replaces it, so a tie keeps the earlier option.
        if (best.isNull() || value > highest) {
            best = option.code;
            highest = value;
        }
    }
    return best;
}

QStringList Questionnaire::answerColumns() const
{
    QStringList columns;
    for (int item = 1; item <= itemCount(); ++item)
        columns << answerColumn(item);
    return columns;
}

QString Questionnaire::linkId(int number) const
{
    if (isItem(number) && !items.at(number - 1).linkId.isEmpty())
        return items.at(number - 1).linkId;
    return answerColumn(number);
}

int Questionnaire::itemNumber(const QString& name) const
{
    for (int item = 1; item <= itemCount(); ++item) {
        if (linkId(item) == name)
            return item;
    }
    return 0;
}

const QuestionnaireOption* Questionnaire::chosen(int number, const QString& answer,
                                                 const QList<QuestionnaireOption>& offered) const
{
    Q_UNUSED(number);
    if (answer.isEmpty())
        return nullptr;
    for (const QuestionnaireOption& option : offered) {
        // An exact code wins before any numeric reading, even where another code reads as the same
        // number.
        if (option.code == answer)
            return &option;
    }
    // Read as the screens read a number in a box: " 1" and "1.0" are "1".
    const double read = numericValue(answer);
    for (const QuestionnaireOption& option : offered) {
        if (isNumberCode(option.code) && numericValue(option.code) == read)
            return &option;
    }
    return nullptr;
}

int Questionnaire::mirrored(const QList<QuestionnaireOption>& offered, int value) const
{
    const auto [lowest, highest] =
        std::minmax_element(offered.cbegin(), offered.cend(),
                            [](const QuestionnaireOption& a, const QuestionnaireOption& b) {
                                return a.value < b.value;
                            });
    // Mirrors within the item's range of values: with values 0 to 3, a chosen 1 counts 0 + 3 - 1 =
    // 2, and a chosen 0 counts 3.
    return lowest->value + highest->value - value;
}

std::optional<int> Questionnaire::itemValue(int number, const QString& answer) const
{
    const QList<QuestionnaireOption> offered = optionsOf(number);
    const QuestionnaireOption* option = chosen(number, answer, offered);
    if (!option)
        return std::nullopt;
    // Reached only for a number that names an item, since optionsOf() offers nothing otherwise and
    // chosen() then finds no option.
    return items.at(number - 1).reverse ? mirrored(offered, option->value) : option->value;
}

int Questionnaire::score(const QStringList& answers) const
{
    int total = 0;
    // Stops at the shorter of items and answers: answers past the last item are ignored, and items
    // without an answer add nothing.
    for (int item = 1; item <= itemCount() && item <= answers.size(); ++item)
        total += itemValue(item, answers.at(item - 1)).value_or(0);
    return total;
}

int Questionnaire::lowestScore() const
{
    int total = 0;
    for (int item = 1; item <= itemCount(); ++item) {
        const QList<QuestionnaireOption> offered = optionsOf(item);
        int lowest = 0;
        for (qsizetype i = 0; i < offered.size(); ++i) {
            const int value = itemValue(item, offered.at(i).code).value_or(0);
            // The first option seeds the minimum, so an item whose values all exceed zero does not
            // count as zero; an item without options adds 0.
            lowest = i == 0 ? value : std::min(lowest, value);
        }
        total += lowest;
    }
    return total;
}

int Questionnaire::highestScore() const
{
    int total = 0;
    for (int item = 1; item <= itemCount(); ++item) {
        int highest = 0;
        for (const QuestionnaireOption& option : optionsOf(item))
            highest = std::max(highest, itemValue(item, option.code).value_or(0));
        total += highest;
    }
    return total;
}

int Questionnaire::answeredCount(const QStringList& answers) const
{
    int answered = 0;
    for (int item = 1; item <= itemCount() && item <= answers.size(); ++item)
        answered += answers.at(item - 1).isEmpty() ? 0 : 1;
    return answered;
}

bool Questionnaire::matchesKey(int number, const QString& answer) const
{
    return isItem(number) && itemValue(number, answer).value_or(0) > 0;
}

QList<QuestionnaireAlert> Questionnaire::raisedAlerts(const QStringList& answers) const
{
    QList<QuestionnaireAlert> raised;
    for (const QuestionnaireAlert& alert : alerts) {
        const int number = itemNumber(alert.linkId);
        // Skips an alert whose linkId names no item, or whose item has no answer in the list.
        if (number == 0 || number > answers.size())
            continue;
        const QList<QuestionnaireOption> offered = optionsOf(number);
        if (const QuestionnaireOption* option = chosen(number, answers.at(number - 1), offered);
            option && alert.holdsFor(option->value))
            raised << alert;
    }
    return raised;
}

QStringList Questionnaire::alertsFor(const QStringList& answers) const
{
    QStringList texts;
    for (const QuestionnaireAlert& alert : raisedAlerts(answers))
        texts << alert.text;
    return texts;
}

QuestionnaireScorer::QuestionnaireScorer(const Questionnaire& scale)
    : scale_(scale), verdicts_(scale.itemCount())
{}

int QuestionnaireScorer::score(const QStringList& answers)
{
    int total = 0;
    for (int item = 1; item <= scale_.itemCount() && item <= answers.size(); ++item)
        total += valueOf(item, answers.at(item - 1));
    return total;
}

int QuestionnaireScorer::valueOf(int item, const QString& answer)
{
    // Lists are sized at construction from the scale's item count; score() only passes items 1 to
    // itemCount().
    QList<Verdict>& verdicts = verdicts_[item - 1];
    for (const Verdict& known : std::as_const(verdicts)) {
        if (known.answer == answer)
            return known.value;
    }
    const int value = scale_.itemValue(item, answer).value_or(0);
    // Past Remembered distinct texts for an item, new texts are judged each time and not stored; a
    // remembered value stays as first computed.
    if (verdicts.size() < Remembered)
        verdicts.append({answer, value});
    return value;
}

QString Questionnaire::bandText(double value) const
{
    for (const QuestionnaireBand& band : bands) {
        if (value >= band.lowest && value <= band.highest)
            return band.text;
    }
    return {};
}

QString Questionnaire::bandTextForStored(const QString& scoreText) const
{
    int value = -1;
    // A text that is not a plain whole number, or that exceeds the last band's top, has no band;
    // one below the first band is left to bandText(), which finds none. With bands 0-4 and 5-15,
    // "7" gives the second band's text.
    if (bands.isEmpty() || !isPlainWholeNumber(scoreText, &value) || value > bands.last().highest)
        return {};
    return bandText(value);
}
