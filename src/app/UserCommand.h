#pragma once

#include <QString>

// `senvora --add-user NAME --role admin|clinician|operator|researcher`: makes an account on the
// registry of the program folder, the password read from standard input (one line; typed without
// echo at a terminal). The first account must be an admin: it switches sign-in on. The command
// is for the program folder's owner, who holds the registry's files anyway: run by another
// system account it is refused.
namespace UserCommand {

struct Options
{
    QString name;
    QString role;
};

// The exit status: 0 when the account was made (one line on standard output), 2 for a refused
// name, role or password, 1 when the store failed; one line on standard error, Persian and then
// English.
int run(const Options& options);

} // namespace UserCommand
