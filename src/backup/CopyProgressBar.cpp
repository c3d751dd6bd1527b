#include "backup/CopyProgressBar.h"

void CopyProgressBar::follow(qint64 copied, qint64 total)
{
    constexpr qint64 RepaintEveryMs = 16;
    if (copied > 0 && copied < total && shown_.isValid() && shown_.elapsed() < RepaintEveryMs)
        return;
    shown_.start();
    // Nothing to go by yet (a server's rows not counted): the bar stays at its start.
    if (total <= 0)
        setValue(copied > 0 ? 1000 : 0);
    else
        setValue(static_cast<int>(copied * 1000 / total));
}
