#pragma once

#include "questionnaire/Questionnaire.h"

#include <QList>
#include <QString>

// The registry of the scales the program administers, asked by id. Screens, reports, history
// and exports are given the scale they work with; none of them names a scale itself. The built-in
// scale is always there; the scales a clinic installed (data/ScaleStore) are given to it at start
// (and again whenever the installed ones change). A scale once given stays where it is for the
// life of the program, so that its address may be kept; the registry may be read from any thread.
namespace Questionnaires {

// The id of the built-in fifteen-item geriatric depression scale.
inline const QString GeriatricDepressionId = QStringLiteral("gds15");

// Every scale offered, the built-in one first, then the installed ones switched on (the latest
// installed version of each id), in the order they were installed.
QList<const Questionnaire*> all();
// The scale with the id among all(); null when none has it.
const Questionnaire* byId(const QString& id);
// The scale with the id and version, switched on or not (a stored administration's); null when
// none has it.
const Questionnaire* byVersion(const QString& id, const QString& version);
// Every installed version the registry was given, switched on or not, in the order installed
// (never the built-in scale).
QList<const Questionnaire*> installed();
// The scale given when none is chosen: the first of all().
const Questionnaire& standard();

// The installed scales, in the order they were installed, with whether each is switched on.
struct Installed
{
    Questionnaire scale;
    bool enabled = true;
};
// Replaces the installed scales the registry offers (the built-in one is never replaced).
void setInstalled(const QList<Installed>& installed);

} // namespace Questionnaires
