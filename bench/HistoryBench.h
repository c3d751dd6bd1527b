#pragma once

#include "Measure.h"

#include <QList>

// A subject's history screen filled (its administrations, chart and trail) and shown to its first
// painted frame, for subjects spread over the registry, and the group picture of the largest
// group the same way, each built as the screens build them over the working folder.
void measureHistory(QList<Series>& series, int subjects);
