/*
 * Keeps one open transaction per database file in a static registry, so record sets that write
 * inside it can be put back if it does not commit. The constructor begins the transaction and
 * registers it. noteCommit() stores each record set's state before its first write. A failed
 * commit, like destruction while still active, rolls back the connection and restores the stored
 * states, newest first. An entry stays in the registry after commit until the object is destroyed,
 * so anyOpen() still counts it until then.
 */
#include "data/Transaction.h"

#include "data/RecordSet.h"

#include <QSqlError>

QHash<Database::File, Transaction*>& Transaction::current()
{
    static QHash<Database::File, Transaction*> open;
    return open;
}

Transaction::Transaction(Database::File file) : file_(file)
{
    QSqlDatabase db = Database::connection(file_);
    // A connection lost while it begins is no longer open afterwards: its words are the
    // driver's, not those of a connection that never opened.
    const bool connected = db.isOpen();
    active_ = connected && db.transaction();
    if (!active_) {
        Database::noteFailure(file_, db.lastError());
        failure_ = !connected ? Database::lastError(file_)
                              : Database::failureOf(file_, Failure::Kind::Unwritten, BeginStep,
                                                    db.lastError().text());
        return;
    }
    current().insert(file_, this);
}

Transaction::~Transaction()
{
    if (active_) {
        Database::connection(file_).rollback();
        rollBack();
    }
    // A transaction that failed to begin was never registered, so it must not remove another
    // transaction's entry for the same file.
    if (current().value(file_) == this)
        current().remove(file_);
}

bool Transaction::anyOpen()
{
    return !current().isEmpty();
}

void Transaction::noteCommit(RecordSet* records)
{
    Transaction* open = current().value(records->file());
    if (!open || !open->active_)
        return;
    for (const Undo& undo : std::as_const(open->undo_)) {
        if (undo.records == records)
            return; // the first state is the one to go back to
    }
    open->undo_.append({records, records->commitState()});
}

void Transaction::rollBack()
{
    active_ = false;
    for (auto it = undo_.crbegin(); it != undo_.crend(); ++it) {
        if (it->records)
            it->restore();
    }
    undo_.clear();
}

bool Transaction::commit()
{
    if (!active_)
        return false;
    QSqlDatabase db = Database::connection(file_);
    if (db.commit()) {
        active_ = false;
        undo_.clear();
        return true;
    }
    const QString error = db.lastError().text();
    Database::noteFailure(file_, db.lastError());
    db.rollback();
    rollBack();
    failure_ = Database::failureOf(file_, Failure::Kind::Unwritten, CommitStep, error);
    return false;
}
