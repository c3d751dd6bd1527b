#pragma once

#include "data/ServerChoice.h"

#include <QString>

// The password file of the PostgreSQL client library, where it finds a server's password: the
// password of a chosen server is kept there, owner-only, never beside the program's settings.
namespace PasswordFile {

// The file the client library reads: the one PGPASSFILE names, else ~/.pgpass of the user
// running the program.
QString path();

// Why the password cannot be kept in the file (a line break or a NUL would split or cut its
// line); none when it can.
Failure refusal(const QString& password);

// Keeps the address's password for its host, port, database and user: one line for each of its
// servers (a primary and its standbys), as the client library looks the password up for each
// server it tries. The new lines go first, so that the client library, which takes the first
// line that fits, takes them; every line already there for the same four is dropped, every other
// line kept byte for byte (blank lines, comments, other encodings). Only a regular file is read
// (never a pipe or a device, never waiting). The file is written whole under a temporary name and
// renamed into place, mode 0600. False with the reason; the file is then as it was.
bool remember(const ServerChoice::Address& address, Failure* problem);

} // namespace PasswordFile
