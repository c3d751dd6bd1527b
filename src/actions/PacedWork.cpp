#include "actions/PacedWork.h"

#include "data/FileCopy.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace PacedWork {

namespace {

constexpr qint64 BlockSize = FileCopy::BlockSize;
// The event loop turns at least this often, so the windows keep painting.
constexpr qint64 TurnEveryMs = 16;

class Teller
{
  public:
    Teller(Pace& pace, const Progress& progress) : pace_(pace), progress_(progress) {}

    // Tells every whole block up to what is done, and the end once everything is. Work done in
    // stages (a sealed backup: the snapshot, then the seal) starts each stage over from 0.
    void upTo(qint64 done)
    {
        if (done < told_)
            told_ = done - done % BlockSize;
        while (told_ + BlockSize <= done)
            tell(told_ + BlockSize);
        if (done == pace_.total && told_ < done)
            tell(done);
    }

    void tell(qint64 done)
    {
        told_ = done;
        if (progress_)
            progress_(done, pace_.total);
    }

  private:
    Pace& pace_;
    const Progress& progress_;
    qint64 told_ = 0;
};

} // namespace

bool run(Pace& pace, const LongWork& work, const Progress& progress, const Ending& ending)
{
    const auto isEnding = [&ending] { return ending && ending(); };
    Teller teller(pace, progress);
    teller.tell(0);
    QElapsedTimer sinceTurn;
    QCoreApplication::processEvents();
    sinceTurn.start();
    if (isEnding())
        return false;
    std::mutex mutex;
    std::condition_variable over;
    bool finished = false;
    bool succeeded = false;
    std::thread worker([&] {
        const bool result = work(pace);
        std::lock_guard lock(mutex);
        succeeded = result;
        finished = true;
        over.notify_one();
    });
    for (bool ended = false; !ended;) {
        {
            std::unique_lock lock(mutex);
            over.wait_for(lock, std::chrono::milliseconds(TurnEveryMs), [&] { return finished; });
            ended = finished;
        }
        teller.upTo(pace.done);
        if (sinceTurn.elapsed() >= TurnEveryMs) {
            QCoreApplication::processEvents();
            sinceTurn.start();
        }
        if (isEnding())
            pace.stop = true;
    }
    worker.join();
    teller.upTo(pace.done);
    return succeeded && !isEnding();
}

Pacer pacer(const Progress& progress, const Ending& ending)
{
    return [progress, ending](qint64 total, const LongWork& work) {
        Pace pace;
        pace.total = total;
        return run(pace, work, progress, ending);
    };
}

} // namespace PacedWork
