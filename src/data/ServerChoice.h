#pragma once

#include "data/Failure.h"

#include <QString>
#include <QStringList>

// The store's public face for choosing a server: the address of a server as the user gives it,
// read from and written as a connection URI, and named as the user is told of it. Choosing and
// testing a server goes through ClinicSettings; the connections themselves stay inside the store.
namespace ServerChoice {

struct Address
{
    // A name, an address, or the folder of a Unix socket (starts with '/'); or several of them
    // separated by commas (a primary and its standbys), tried in turn.
    QString host;
    int port = -1;
    QString ports; // one port per server, separated by commas, when they differ (port is then -1)
    QString database;
    QString user;
    QString password;
    QString sslMode; // the client library's sslmode, when given
    // The client library's target_session_attrs, when given: read-write takes, of several
    // servers, the one that accepts writes (the primary, or the standby promoted in its place).
    QString targetSessionAttrs;
};

// The environment variable whose URI, when set, chooses the server whatever the workstation
// stored.
inline constexpr const char* Variable = "SENVORA_DATABASE";

// Reads a postgresql:// (or postgres://) URI, several servers included
// (postgresql://u@h1:5432,h2:5433/db?target_session_attrs=read-write, or host=h1,h2 as an option);
// false with the reason when it is not one (which does not say where the URI came from).
bool parse(const QString& uri, Address* address, Failure* problem);
// Reads the port text into address: one port for every server, or one per server separated by
// commas; false with the reason.
bool readPorts(const QString& text, Address* address, Failure* problem);
// The address's servers, one or more.
QStringList hosts(const Address& address);
// The server as the user is told of it: database@host[:port], the servers separated by commas.
QString describe(const Address& address);
// The URI of the address, without its password.
QString uriOf(const Address& address);

} // namespace ServerChoice
