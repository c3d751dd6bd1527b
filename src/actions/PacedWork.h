#pragma once

#include "data/Pace.h"

#include <QtGlobal>

#include <functional>

// Long work on a file (a copy, a snapshot) done on a thread of its own while the calling thread
// tells its progress block by block and lets the event loop run every few milliseconds, so the
// windows keep painting and the clock keeps ticking to the end.
namespace PacedWork {

// Told as long work goes on: bytes (or rows) done so far, and in all.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Whether the work should give up (the application is ending); never, when empty.
using Ending = std::function<bool()>;

// Runs work on a thread of its own and returns its result once it is over; progress is told
// every whole block of 4048 bytes, and the end. The event loop runs once before the work starts;
// when ending turns true (before or meanwhile) the work is asked to stop and false returned.
bool run(Pace& pace, const LongWork& work, const Progress& progress, const Ending& ending = {});

// A pacer for the store's long work that runs it as run() does.
Pacer pacer(const Progress& progress, const Ending& ending);

} // namespace PacedWork
