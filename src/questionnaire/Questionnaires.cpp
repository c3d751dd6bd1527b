#include "questionnaire/Questionnaires.h"

#include "questionnaire/GeriatricDepression.h"

namespace Questionnaires {

QList<const Questionnaire*> all()
{
    return {&geriatricDepression()};
}

const Questionnaire* byId(const QString& id)
{
    for (const Questionnaire* scale : all()) {
        if (scale->id == id)
            return scale;
    }
    return nullptr;
}

const Questionnaire& standard()
{
    return *all().constFirst();
}

} // namespace Questionnaires
