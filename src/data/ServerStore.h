#pragma once

#include <QSqlDatabase>
#include <QString>

// The subject tables on a PostgreSQL server, shared by several workstations. The environment
// variable SENVORA_DATABASE, holding a connection URI such as
//   postgresql://user:password@host:5432/senvora
//   postgresql://user@/senvora?host=/run/postgresql        (a Unix socket folder)
// chooses it; unset or empty, the subject file in DBM/ is the store.
namespace ServerStore {

struct Address
{
    QString host; // a name, an address, or the folder of a Unix socket (starts with '/')
    int port = -1;
    QString database;
    QString user;
    QString password;
    QString sslMode; // libpq's sslmode, when given
};

inline constexpr const char* Variable = "SENVORA_DATABASE";

// Whether SENVORA_DATABASE chooses a server.
bool isChosen();
// The URI of the chosen server, as given.
QString chosenUri();

// Reads a postgresql:// (or postgres://) URI; false with the Persian reason when it is not one.
bool parse(const QString& uri, Address* address, QString* problem);
// The server as the user is told of it: database@host[:port].
QString describe(const Address& address);

// Connects db (a QPSQL connection) to the chosen server with bounded waits, and brings the
// subject tables to this program's layout: an empty database is given them in one
// transaction; a newer layout than ours is refused. Empty text when ready, else the Persian
// reason (the connection is then closed).
QString open(QSqlDatabase& db);

} // namespace ServerStore
