#pragma once

#include "backup/CopyFileInBlocks.h"

#include <QtGlobal>

#include <atomic>
#include <functional>

// Long work on a file (a copy, a snapshot) done on a thread of its own while the calling thread
// tells its progress block by block and lets the event loop run every few milliseconds, so the
// windows keep painting and the clock keeps ticking to the end.
namespace PacedWork {

// Shared between the work and the calling thread.
struct Pace
{
    std::atomic<qint64> done = 0;   // bytes done so far
    std::atomic<qint64> total = 0;  // bytes in all (may be set or corrected by the work)
    std::atomic<bool> stop = false; // set when the application ends: the work should give up
};

// Runs work on a thread of its own and returns its result once it is over; progress is told
// every whole block of 4048 bytes, and the end. The event loop runs once before the work starts;
// when the application ends (before or meanwhile) the work is asked to stop and false returned.
bool run(Pace& pace, const std::function<bool(Pace&)>& work, const CopyProgress& progress);

} // namespace PacedWork
