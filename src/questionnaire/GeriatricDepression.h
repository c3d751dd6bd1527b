#pragma once

#include "questionnaire/Questionnaires.h"

// The built-in fifteen-item geriatric depression scale: only the registry (Questionnaires)
// names it; everything else is given the scale it works with.
namespace Questionnaires {

const Questionnaire& geriatricDepression();

} // namespace Questionnaires
