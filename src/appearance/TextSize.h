#pragma once

#include <QList>
#include <QString>

// The size of the test screen's text, a clinic setting for subjects who read poorly: the
// designed size or larger, in percent. Stored as its number in the settings row.
namespace TextSize {

inline constexpr int Designed = 100;

// The sizes offered, smallest first.
const QList<int>& choices();

// The size a stored text names; anything else (empty, hostile, from another version) is the
// designed size.
int fromStored(const QString& stored);

// The caption of a size for the screens, e.g. "150 درصد".
QString caption(int percent);

} // namespace TextSize
