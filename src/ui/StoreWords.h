#pragma once

#include "data/Failure.h"

#include <QString>

// The words of the store's own failures: what a failed step of the store (a file that cannot be
// used, a server that cannot be reached, a table or column missing, a read or save that did not
// happen…) tells the user, worded from its step, the things it names and the failure it follows
// from. The store returns the values; only this file words them.
namespace StoreWords {

// The failure as the user is told it: its step's words, with the failure it follows from (or the
// technical detail) where they belong; a step of no words of its own tells its cause, else its
// detail.
QString told(const Failure& failure);

// Why the failure happened, as the store tells it: the failure it follows from, else its detail.
QString reason(const Failure& failure);

// The words before the driver's own text, which a message about the server keeps on its last line
// (it is in English, for whoever looks after the server).
inline const QString TechnicalDetail = QStringLiteral("جزئیات فنی: ");

// The driver's words as the last line of a message: a line break, TechnicalDetail and the words
// on one line; nothing when there are none.
QString technicalLine(const QString& detail);

// A failure of the database server as the user is told of it: what failed (headline), that
// nothing was stored half-way nor lost, what to do about it, and last the driver's words,
// marked as technical detail (left out when detail is empty).
QString serverFailure(const QString& headline, const QString& detail);

// A save that did not happen, told once: the headline (what was not saved, without a full stop),
// that nothing changed — unless the cause says so already, as a failure of the server does —
// and the cause on the lines after it.
QString unsaved(const QString& headline, const QString& cause);

// A failure told to the user with, when another program holds the file, that this is why and that
// nothing was stored half-way.
QString withBusyNote(const QString& text);

} // namespace StoreWords
