#pragma once

#include "data/Failure.h"

#include <QString>

// The store's public face for choosing a server: the address of a server as the user gives it,
// read from and written as a connection URI, and named as the user is told of it. Choosing and
// testing a server goes through ClinicSettings; the connections themselves stay inside the store.
namespace ServerChoice {

struct Address
{
    QString host; // a name, an address, or the folder of a Unix socket (starts with '/')
    int port = -1;
    QString database;
    QString user;
    QString password;
    QString sslMode; // the client library's sslmode, when given
};

// The environment variable whose URI, when set, chooses the server whatever the workstation
// stored.
inline constexpr const char* Variable = "SENVORA_DATABASE";

// Reads a postgresql:// (or postgres://) URI; false with the reason when it is not one (which does
// not say where the URI came from).
bool parse(const QString& uri, Address* address, Failure* problem);
// The server as the user is told of it: database@host[:port].
QString describe(const Address& address);
// The URI of the address, without its password.
QString uriOf(const Address& address);

} // namespace ServerChoice
