#pragma once

#include "data/Failure.h"

#include <QDateTime>
#include <QString>

// The store's public face for the program's start and its backups: what the layers above the
// store need of it beyond the store functions of each feature, in the store's own terms (its
// kind of files, its server and its connections stay inside data/).
namespace Store {

// How long a read or write waits for another program that holds the subject file busy before
// it gives up (the messages that tell of it name the same number).
inline constexpr int BusyWaitSeconds = 5;

// Checks the settings file and the subject store as every start does: a missing file is
// created, one of an earlier version is brought to this program's layout, what an interrupted
// restore left is removed. On failure the kind is Server when the subjects' server failed and
// Unreadable otherwise; the step says which ("settings" or "subjects"), and it follows from the
// store's first problem, which names its file (ui/StoreWords words it).
Failure verify();

// A free name in Back/ for a copy of the subject file kept before it is replaced; label says
// why (the caller's words, part of the name).
QString safetyCopyPath(const QString& label, const QDateTime& now);

} // namespace Store
