#pragma once

#include "data/Failure.h"

#include <QString>

// A failure of work on files (a copy, a snapshot, a restore) as a value: the failure, and the
// file its step concerns, which the words for the user name. A step may be nested in another
// ("restore-stage/copy-open"): the outer step's words come first, then the inner one's.
struct FileFailure
{
    Failure failure;
    QString file;

    static FileFailure none() { return {}; }
    static FileFailure of(Failure::Kind kind, const QString& step, const QString& file,
                          const QString& detail = {})
    {
        return {Failure::of(kind, step, detail), file};
    }
    // The work was asked to stop (the application ended): nothing to tell.
    static FileFailure stopped() { return of(Failure::Kind::Refused, StoppedStep, {}); }

    bool failed() const { return failure.failed(); }
    explicit operator bool() const { return failed(); }
    bool wasStopped() const { return failure.step == StoppedStep; }

    // This failure, following from why.
    FileFailure after(const Failure& why) const
    {
        FileFailure copy = *this;
        copy.failure = failure.after(why);
        return copy;
    }

    // This failure as the inner step of outer.
    FileFailure within(const QString& outer) const
    {
        if (!failed() || wasStopped())
            return *this;
        FileFailure nested = *this;
        nested.failure.step = outer + QLatin1Char('/') + failure.step;
        return nested;
    }

    static inline const QString StoppedStep = QStringLiteral("stopped");
};
