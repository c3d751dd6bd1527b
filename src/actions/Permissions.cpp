/*
 * Holds the fixed role × action table and answers from it: the list of actions in table order,
 * each action's key, whether a role may do an action, and the check the other actions call before
 * they read or write. The check takes the signed-in role from Accounts and lets everything through
 * when there is none.
 */
#include "actions/Permissions.h"

namespace Permissions {

namespace {

using Role = Accounts::Role;

// One table row: the action, its fixed key, and the roles allowed to do it.
struct Row
{
    Action action;
    const char* key;
    QList<Role> roles;
};

// The role × action table (README shows the same).
const QList<Row>& table()
{
    // Built once on first use; its order is the order actions() returns.
    static const QList<Row> rows{
        {Action::Enrol, "enrol", {Role::Clinician, Role::Operator}},
        {Action::Administer, "administer", {Role::Clinician, Role::Operator}},
        {Action::Score, "score", {Role::Clinician}},
        {Action::Print, "print", {Role::Clinician, Role::Operator}},
        {Action::History, "history", {Role::Clinician}},
        {Action::Export, "export", {Role::Clinician}},
        {Action::Statistics, "statistics", {Role::Clinician, Role::Researcher}},
        {Action::Backup, "backup", {Role::Admin, Role::Clinician}},
        {Action::Restore, "restore", {Role::Admin}},
        {Action::Settings, "settings", {Role::Admin}},
        {Action::Server, "server", {Role::Admin}},
        {Action::People, "people", {Role::Admin}},
        {Action::Sign, "sign", {Role::Admin, Role::Clinician}},
        // The scales the clinic administers.
        {Action::Scales, "scales", {Role::Admin}},
    };
    return rows;
}

const Row& rowOf(Action action)
{
    for (const Row& row : table()) {
        if (row.action == action)
            return row;
    }
    // Every enumerator has a row above, so the loop finds it; the last row only gives the function
    // something to return by reference.
    return table().constLast();
}

} // namespace

const QList<Action>& actions()
{
    // Filled once from the table, so it lists each action exactly once, in table order.
    static const QList<Action> all = [] {
        QList<Action> listed;
        for (const Row& row : table())
            listed << row.action;
        return listed;
    }();
    return all;
}

QString key(Action action)
{
    return QString::fromLatin1(rowOf(action).key);
}

bool allows(Role role, Action action)
{
    return rowOf(action).roles.contains(role);
}

Failure check(Action action)
{
    const std::optional<Role> role = Accounts::signedInRole();
    // No role means no one is signed in, which allows every action.
    if (!role || allows(*role, action))
        return Failure::none();
    // An operator asking to restore gets step "permission/restore" with the operator role's key as
    // detail.
    return Failure::of(Failure::Kind::NotAllowed, Step + QLatin1Char('/') + key(action),
                       Accounts::key(*role));
}

} // namespace Permissions
