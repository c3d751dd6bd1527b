// Any bytes as a scale definition (our format or a FHIR Questionnaire): refused with a field, or
// read into a scale that keeps every rule, whose checksum is its canonical form's, that is read
// back from what it writes unchanged, and whose scores of any answers stay within its range and
// find a band when it has bands.
#include "FuzzSupport.h"
#include "questionnaire/ScaleDefinition.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Questionnaire scale;
    scale.id = QStringLiteral("untouched");
    const DefinitionProblem problem = ScaleDefinition::read(bytes, &scale);
    if (problem) {
        check(scale.id == QStringLiteral("untouched"));
        return 0;
    }
    check(!ScaleDefinition::check(scale));
    check(scale.checksum == ScaleDefinition::checksumOf(scale));
    Questionnaire again;
    check(!ScaleDefinition::read(ScaleDefinition::write(scale), &again));
    check(again == scale);
    // Answers drawn from the input: each item's first, last or no option, or a stray text.
    QStringList answers;
    for (int item = 1; item <= scale.itemCount(); ++item) {
        const QList<QuestionnaireOption> options = scale.optionsOf(item);
        const int pick = size > 0 ? data[item % size] % 4 : 0;
        answers << (pick == 0   ? QString()
                    : pick == 1 ? options.first().code
                    : pick == 2 ? options.last().code
                                : QStringLiteral(" 1"));
    }
    const int score = scale.score(answers);
    check(score >= 0 && score <= scale.highestScore());
    check(scale.bands.isEmpty() || !scale.bandText(score).isNull() || score < scale.lowestScore());
    scale.alertsFor(answers);
    return 0;
}
