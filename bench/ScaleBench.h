#pragma once

#include "Measure.h"

// A scale of the clinic's own beside the GDS-15, over the working folder: installing a 100-item
// definition from its file (read, checked, stored and offered), Next on its test screen (each a
// stored answer), and the export of a nine-item scale's administrations to CSV (one for each of
// the GDS-15's first administrations, up to a bound, so that the rows per second compare).
void measureScales(QList<Series>& series);
