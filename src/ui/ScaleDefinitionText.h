#pragma once

#include "questionnaire/DefinitionProblem.h"

#include <QString>

// A refused scale definition worded for the user: in Persian for the screens, and in English
// after it on the command line. Each names the field the problem is in.
namespace ScaleDefinitionText {

QString persian(const DefinitionProblem& problem);
QString english(const DefinitionProblem& problem);

} // namespace ScaleDefinitionText
