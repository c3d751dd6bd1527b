#pragma once

#include <QElapsedTimer>
#include <QProgressBar>

// The bar that follows a copy on the backup screen. It takes a new value by time, not by
// block: a copy reports thousands of blocks, and each new value repaints the bar at once.
class CopyProgressBar : public QProgressBar
{
  public:
    using QProgressBar::QProgressBar;

    // Shows copied of total, unless the bar took a value less than a frame ago; the start and
    // the end are always shown.
    void follow(qint64 copied, qint64 total);

  private:
    QElapsedTimer shown_; // when the bar last took a new value
};
