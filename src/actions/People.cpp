/*
 * The people screen's actions, each a thin gate over Accounts: the role table is asked first, and
 * only when it allows does the call go on to read or write the accounts. Adding an account also
 * looks at whether any account existed before, so that the very first one is signed in at once.
 */
#include "actions/People.h"

#include "actions/Permissions.h"

namespace People {

using Action = Permissions::Action;

Failure list(QList<Accounts::Account>* into)
{
    // Emptied before the permission check, so a refused or failed listing leaves the caller with
    // no rows rather than stale ones.
    into->clear();
    if (Failure refused = Permissions::check(Action::People))
        return refused;
    return Accounts::list(into);
}

Failure add(const QString& name, Accounts::Role role, const QString& password)
{
    if (Failure refused = Permissions::check(Action::People))
        return refused;
    // Asked before the add, since afterwards there would always be an account; if the lookup fails
    // nothing is added.
    bool existed = true;
    if (Failure unread = Accounts::any(&existed))
        return unread;
    if (Failure failed = Accounts::add(name, role, password))
        return failed;
    if (existed)
        return Failure::none();
    // The first account: its admin is the one at the keyboard from now on.
    const Accounts::Attempt first = Accounts::signIn(name, password);
    // The account is already stored here, so a sign-in that is not accepted reports its failure
    // while the new account stays.
    return first.result == Accounts::Attempt::Result::Accepted ? Failure::none() : first.failure;
}

Failure setRole(const QString& name, Accounts::Role role)
{
    if (Failure refused = Permissions::check(Action::People))
        return refused;
    return Accounts::setRole(name, role);
}

Failure setActive(const QString& name, bool active)
{
    if (Failure refused = Permissions::check(Action::People))
        return refused;
    return Accounts::setActive(name, active);
}

Failure resetPassword(const QString& name, const QString& password)
{
    if (Failure refused = Permissions::check(Action::People))
        return refused;
    return Accounts::setPassword(name, password);
}

Failure setIdleLockMinutes(int minutes)
{
    if (Failure refused = Permissions::check(Action::Settings))
        return refused;
    return Accounts::setIdleLockMinutes(minutes);
}

} // namespace People
