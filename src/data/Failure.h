#pragma once

#include <QString>

// A failed read or write of the store, or a refused step of an action, as a value: what kind of
// failure it was, which step failed, and the technical detail (the driver's or the system's own
// words). The store and the actions return it; ui/ words it in Persian for the user
// (FailureText) and shows it. The lower layers hold no user texts.
struct Failure
{
    enum class Kind
    {
        None,          // nothing failed
        Unreadable,    // the store could not be read
        Unwritten,     // a write did not happen; the transaction left the store as it was
        Busy,          // another program holds the file beyond the bounded wait
        Server,        // the database server failed or could not be reached
        DuplicateCode, // the store already holds a subject with this code
        NotFound,      // no subject has the code asked for
        Refused,       // the step is not allowed in the state the store or the file is in
        NotAllowed     // the person signed in may not do this (detail: their role's key)
    };

    Kind kind = Kind::None;
    QString step;   // the step that failed, as a fixed key (e.g. "save-answers")
    QString detail; // the driver's or the system's words, for whoever looks after the store

    static Failure none() { return {}; }
    static Failure of(Kind kind, const QString& step, const QString& detail = {})
    {
        return {kind, step, detail};
    }

    bool failed() const { return kind != Kind::None; }
    explicit operator bool() const { return failed(); }
};
