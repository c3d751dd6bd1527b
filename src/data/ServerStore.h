#pragma once

#include "data/ServerChoice.h"

#include <QSqlDatabase>
#include <QString>

// The subject tables on a PostgreSQL server, shared by several workstations. The environment
// variable SENVORA_DATABASE, holding a connection URI such as
//   postgresql://user:password@host:5432/senvora
//   postgresql://user@/senvora?host=/run/postgresql        (a Unix socket folder)
// chooses it; unset or empty, the workstation's own choice (made on the server panel, kept in
// DBM/Server.uri without any password) does; with neither, the subject file in DBM/ is the store.
namespace ServerStore {

using Address = ServerChoice::Address;

inline constexpr const char* Variable = ServerChoice::Variable;

// Whether a server is chosen (by SENVORA_DATABASE or by the workstation).
bool isChosen();
// The URI of the chosen server, as given.
QString chosenUri();
// Whether SENVORA_DATABASE is set: it then chooses, whatever the workstation stored.
bool isOverridden();

// The workstation's own choice, relative to the program folder, and the URI it holds (empty for
// the local file).
QString choiceFile();
QString storedUri();
// Why the workstation's choice could not be read (a pipe, a folder or a huge file in its place),
// naming its file; none when it was read or there is none. A choice that cannot be read still
// counts as a server chosen: the workstation never falls back to its local file unasked.
Failure storedProblem();
// Stores uri (which must hold no password) as the workstation's choice, durably and owner-only;
// the empty text chooses the local file. The connections are then released, so the next use
// goes to the chosen store. False with the reason (nothing changed).
bool store(const QString& uri, Failure* problem);

// Reading, naming and writing an address: ServerChoice.
using ServerChoice::describe;
using ServerChoice::parse;
using ServerChoice::uriOf;

// Connects db (a QPSQL connection) to the chosen server with bounded waits, and brings its
// tables to this program's layout (Schema::Version): an empty database is given them, an older
// layout is upgraded in place, each in one transaction under a lock the workstations share; a
// newer layout than ours is refused. None when ready, else the reason (the connection is then
// closed).
Failure open(QSqlDatabase& db);
// The same for the given address.
Failure open(QSqlDatabase& db, const Address& address);

// A private connection to the chosen server, opened as open() does and removed when the object
// goes; for work that must not share the screens' connection (another thread, a transaction of
// its own).
class Connection
{
  public:
    Connection();
    explicit Connection(const Address& address);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // None when connected, else the reason.
    const Failure& problem() const { return problem_; }
    QSqlDatabase& db() { return db_; }

  private:
    QString name_;
    QSqlDatabase db_;
    Failure problem_;
};

} // namespace ServerStore
