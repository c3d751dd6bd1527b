#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

// How far long work on a file (a copy, a snapshot) has come, shared between the thread doing it
// and the one telling its progress; and whether the work should give up.
struct Pace
{
    std::atomic<qint64> done = 0;   // bytes (or rows) done so far
    std::atomic<qint64> total = 0;  // bytes (or rows) in all (may be set or corrected by the work)
    std::atomic<bool> stop = false; // set when the work should give up
};

// Runs long work, perhaps on a thread of its own while the caller's thread tells the progress;
// total is what the work expects to do in all (it may correct it). Returns what the work returned
// (false when it was stopped). The default runs it on the spot.
using LongWork = std::function<bool(Pace&)>;
using Pacer = std::function<bool(qint64 total, const LongWork& work)>;

inline bool runPaced(const Pacer& pacer, qint64 total, const LongWork& work)
{
    if (pacer)
        return pacer(total, work);
    Pace pace;
    pace.total = total;
    return work(pace);
}
