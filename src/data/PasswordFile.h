#pragma once

#include "data/ServerStore.h"

#include <QString>

// The user's ~/.pgpass, where the PostgreSQL client library finds a server's password: the
// password of a chosen server is kept there, owner-only, never beside the program's settings.
namespace PasswordFile {

// ~/.pgpass of the user running the program.
QString path();

// Keeps the address's password for its host, port, database and user: a line already there
// for the same four is replaced, every other line kept as it was. The file is written whole
// under a temporary name and renamed into place, mode 0600. False with the Persian reason.
bool remember(const ServerStore::Address& address, QString* problem);

} // namespace PasswordFile
