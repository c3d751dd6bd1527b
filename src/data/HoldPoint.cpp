/*
 * Stops the process with SIGSTOP when SENVORA_HOLD_AT names this point.
 */
#include "data/HoldPoint.h"

#include <QByteArray>
#include <QtGlobal>

#include <csignal>

namespace HoldPoint {

void reach(const char* name)
{
    if (qgetenv("SENVORA_HOLD_AT") == QByteArray(name))
        std::raise(SIGSTOP);
}

} // namespace HoldPoint
