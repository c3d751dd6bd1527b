#include "backup/CopyProgressBar.h"

void CopyProgressBar::follow(qint64 copied, qint64 total)
{
    constexpr qint64 RepaintEveryMs = 16;
    if (copied > 0 && copied < total && shown_.isValid() && shown_.elapsed() < RepaintEveryMs)
        return;
    shown_.start();
    setValue(total > 0 ? static_cast<int>(copied * 1000 / total) : 1000);
}
