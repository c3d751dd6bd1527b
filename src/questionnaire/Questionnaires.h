#pragma once

#include "questionnaire/Questionnaire.h"

#include <QList>
#include <QString>

// The registry of the scales the program administers, asked by id. Screens, reports, history
// and exports are given the scale they work with; none of them names a scale itself.
namespace Questionnaires {

// The id of the built-in fifteen-item geriatric depression scale.
inline const QString GeriatricDepressionId = QStringLiteral("gds15");

// Every scale offered, the built-in one first.
QList<const Questionnaire*> all();
// The scale with the id; null when none has it.
const Questionnaire* byId(const QString& id);
// The scale given when none is chosen: the first of all().
const Questionnaire& standard();

} // namespace Questionnaires
