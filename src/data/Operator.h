#pragma once

#include <QString>

// Who works at this workstation, as every trail row names them: the person signed in, or with
// no one signed in the operating system's account the program runs under (asked of the system,
// not of the environment), and the computer's name.
namespace Operator {

// The person signed in; else the system account.
QString name();
// The computer's name.
QString host();
// The system account the program runs under (its user id's name; the number when it has none).
QString systemAccount();

// The person whose name the trail carries from now on, and the end of it (back to the system
// account).
void signIn(const QString& person);
void signOut();
// The person signed in; empty when no one is.
QString signedIn();

} // namespace Operator
