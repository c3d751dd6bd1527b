#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// A failed read or write of the store, or a refused step of an action, as a value: what kind of
// failure it was, which step failed, the things its words name (a file, a table, a column,
// versions), the failure it follows from, and the technical detail (the driver's or the system's
// own words). The store and the actions return it; ui/ words it in Persian for the user
// (FailureText, StoreWords) and shows it. The lower layers hold no user texts.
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
    QString step;       // the step that failed, as a fixed key (e.g. "save-answers")
    QString detail;     // the driver's or the system's words, for whoever looks after the store
    QStringList fields; // what the step's words name, in their order (a file, a table, a column…)
    std::shared_ptr<const Failure> cause; // the failure this one follows from, told within it

    static Failure none() { return {}; }
    static Failure of(Kind kind, const QString& step, const QString& detail = {})
    {
        return {kind, step, detail, {}, {}};
    }
    // The driver's or the system's own words and nothing else: the text the user is told.
    static Failure words(Kind kind, const QString& detail) { return of(kind, DriverStep, detail); }

    // This failure naming the given things.
    Failure naming(const QStringList& named) const
    {
        Failure copy = *this;
        copy.fields = named;
        return copy;
    }
    // This failure, following from why (when something failed there).
    Failure after(const Failure& why) const
    {
        Failure copy = *this;
        if (why.failed())
            copy.cause = std::make_shared<const Failure>(why);
        return copy;
    }
    // The failure at the end of the chain of causes: the one the store first met.
    const Failure& innermost() const { return cause ? cause->innermost() : *this; }

    bool failed() const { return kind != Kind::None; }
    explicit operator bool() const { return failed(); }

    // The step of a failure told in the driver's or the system's words alone.
    static inline const QString DriverStep = QStringLiteral("driver");
};
