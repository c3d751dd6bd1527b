#include "questionnaire/ScaleCodes.h"

#include "questionnaire/Questionnaire.h"
#include "questionnaire/Questionnaires.h"

std::optional<ScaleCodes> ScaleCodes::of(const Questionnaire& scale)
{
    // Only the built-in definition itself: another scale installed under a look-alike id is not
    // the instrument these codes name.
    if (scale.id == Questionnaires::GeriatricDepressionId &&
        scale.checksum == Questionnaires::standard().checksum)
        return ScaleCodes{QStringLiteral("http://loinc.org"), QStringLiteral("48543-3"),
                          QStringLiteral("48545-8")};
    return std::nullopt;
}
