#pragma once

#include "Measure.h"

// The backup a person takes from the backup screen, of the working folder's registry: plain, and
// sealed with a passphrase under the program's own key derivation, each into a new file; and the
// peak resident memory of the sealed ones alone, which must not grow with the registry. It
// starts the process's peak afresh: take the run's own peak before.
void measureBackups(QList<Series>& series);
