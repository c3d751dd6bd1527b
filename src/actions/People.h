#pragma once

#include "data/Accounts.h"
#include "data/Failure.h"

#include <QList>
#include <QString>

// What the people screen does: list the accounts, make one, change a role, switch an account
// off or on again, reset a password and set the idle lock. Each asks the role × action table
// first (people; the idle lock is a setting) and writes through the accounts with its trail row;
// a refused action reads and writes nothing. With no account yet, anyone at the workstation may
// make the first one, an admin, who is then signed in: sign-in is on from that moment.
namespace People {

Failure list(QList<Accounts::Account>* into);
// Makes an account; the first one (an admin) is signed in at once.
Failure add(const QString& name, Accounts::Role role, const QString& password);
Failure setRole(const QString& name, Accounts::Role role);
Failure setActive(const QString& name, bool active);
Failure resetPassword(const QString& name, const QString& password);
Failure setIdleLockMinutes(int minutes);

} // namespace People
