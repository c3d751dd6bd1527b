#pragma once

#include <QString>

struct Failure;

// A handler's write of one setting through the clinic's settings: a value that was not stored is
// told to the user once, in Persian, and never passes for a stored one.
namespace SettingsCommit {

// Tells a failed write under the headline; true when nothing failed.
bool told(const QString& headline, const Failure& failure);

} // namespace SettingsCommit
