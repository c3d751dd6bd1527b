#pragma once

#include "questionnaire/DefinitionProblem.h"
#include "questionnaire/Questionnaire.h"

#include <QJsonObject>

// A FHIR R4 Questionnaire resource read as a scale. Questions of type choice (or coding) whose
// answerOptions each carry a score (the ordinalValue or itemWeight extension, on the option or on
// its valueCoding) become items, in order, groups flattened; display items and computed
// (read-only or calculated) items are passed over; anything else a respondent answers (free
// text, numbers, dates, enableWhen logic, repeats, options by value set) is refused naming the
// item. Bands and alerts come in extensions of our own (docs/scales.md).
namespace FhirQuestionnaire {

inline const QString BandExtension = QStringLiteral("urn:senvora:fhir:scale-band");
inline const QString AlertExtension = QStringLiteral("urn:senvora:fhir:scale-alert");

// The scale, not yet checked by ScaleDefinition::check (read() does both).
DefinitionProblem read(const QJsonObject& resource, Questionnaire* scale);

} // namespace FhirQuestionnaire
