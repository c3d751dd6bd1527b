#pragma once

#include "data/Failure.h"
#include "questionnaire/DefinitionProblem.h"

#include <QString>

struct Questionnaire;

// The clinic's own scales, changed from the scales screen: a checked definition installed, an
// installed version switched on or off. Each asks the role table first (only an admin may) and,
// once the store holds the change, gives the registry the scales as now installed, so that Run
// test offers them at once. Reading the list and the definitions needs no permission.
namespace ScaleSetup {

// Installs the checked scale (ScaleStore::install): *refused tells a definition the store
// refuses (another content under an installed version, the built-in scale's id); *already is
// set when the same definition was installed before.
Failure install(const Questionnaire& scale, DefinitionProblem* refused, bool* already = nullptr);

// Switches an installed version on or off. The built-in scale is always offered: it has no
// switch (NotFound).
Failure setEnabled(const QString& id, const QString& version, bool enabled);

} // namespace ScaleSetup
