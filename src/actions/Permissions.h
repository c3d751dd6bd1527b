#pragma once

#include "data/Accounts.h"
#include "data/Failure.h"

#include <QList>
#include <QString>

// What each role may do: the one table the actions ask before they read or write. With no one
// signed in (no accounts, or the program folder's owner at the command line) every action is
// allowed, as it always was; with a person signed in, an action their role lacks is refused
// before anything is read or written.
namespace Permissions {

enum class Action
{
    Enrol,      // enrol a subject
    Administer, // put a scale's items and save the answers
    Score,      // look up and store a score
    Print,      // print a result report
    History,    // a subject's history and the registry's trail
    Export,     // an export that names the subjects
    Statistics, // de-identified exports and group statistics
    Backup,     // a backup the user makes (the automatic daily one is the program's own)
    Restore,    // replace the registry with a backup
    Settings,   // the clinic's name and address, the idle lock
    Server,     // the choice of server
    People,     // accounts and roles
    Sign,       // sign an administration's result electronically
    Scales,     // install a scale, switch an installed one on or off
};

const QList<Action>& actions();
// The action's fixed key ("enrol", "restore", …).
QString key(Action action);

bool allows(Accounts::Role role, Action action);

// Kind::NotAllowed (step "permission/<action key>", detail the role's key) when the person
// signed in may not do it; none otherwise.
Failure check(Action action);

inline const QString Step = QStringLiteral("permission");

} // namespace Permissions
