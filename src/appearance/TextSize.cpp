/*
 * Holds the offered text sizes in a static list, maps a stored settings text back to one of them,
 * and captions a size.
 */
#include "appearance/TextSize.h"

namespace TextSize {

const QList<int>& choices()
{
    static const QList<int> sizes{Designed, 125, 150, 200};
    return sizes;
}

int fromStored(const QString& stored)
{
    bool number = false;
    const int percent = stored.trimmed().toInt(&number);
    // For example, " 150 " trims to 150, which is offered. "130" parses but is not offered, so it
    // gives Designed.
    return number && choices().contains(percent) ? percent : Designed;
}

QString caption(int percent)
{
    return QStringLiteral("%1 درصد").arg(percent);
}

} // namespace TextSize
