#include "questionnaire/Questionnaire.h"

#include "text/NumericText.h"

QString Questionnaire::itemText(int number) const
{
    return isItem(number) ? items.at(number - 1).text : QString();
}

QString Questionnaire::keyedAnswer(int number) const
{
    return isItem(number) ? items.at(number - 1).keyed : QString();
}

QStringList Questionnaire::answerColumns() const
{
    QStringList columns;
    for (int item = 1; item <= itemCount(); ++item)
        columns << answerColumn(item);
    return columns;
}

int Questionnaire::score(const QStringList& answers) const
{
    int total = 0;
    for (int item = 1; item <= itemCount() && item <= answers.size(); ++item) {
        if (matchesKey(item, answers.at(item - 1)))
            ++total;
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

QuestionnaireScorer::QuestionnaireScorer(const Questionnaire& scale)
    : scale_(scale), verdicts_(scale.itemCount())
{}

int QuestionnaireScorer::score(const QStringList& answers)
{
    int total = 0;
    for (int item = 1; item <= scale_.itemCount() && item <= answers.size(); ++item) {
        total += earns(item, answers.at(item - 1)) ? 1 : 0;
    }
    return total;
}

bool QuestionnaireScorer::earns(int item, const QString& answer)
{
    QList<Verdict>& verdicts = verdicts_[item - 1];
    for (const Verdict& known : std::as_const(verdicts)) {
        if (known.answer == answer)
            return known.earns;
    }
    const bool earns = scale_.matchesKey(item, answer);
    if (verdicts.size() < Remembered)
        verdicts.append({answer, earns});
    return earns;
}

bool Questionnaire::matchesKey(int number, const QString& answer) const
{
    return !answer.isEmpty() && numericValue(answer) == numericValue(keyedAnswer(number));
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
    if (bands.isEmpty() || !isPlainWholeNumber(scoreText, &value) || value > bands.last().highest)
        return {};
    return bandText(value);
}
