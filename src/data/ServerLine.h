#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlDriver;

// The screens' connection to the server, whose every statement runs on a thread of its own with
// a deadline. The connection the screens hold is a stand-in living on their thread (as Qt wants
// of a connection); the PostgreSQL connection behind it is made and used only on its own thread.
// While a statement runs, the calling thread waits; on the thread of the event loop, the loop
// keeps turning (painting and the window system's events; the user's input and timers wait for
// the action to end, so that nothing starts in the middle of it), so a server that stops
// answering (its processes frozen, a paused machine) never freezes the window. A statement not
// answered by its deadline is given up: the connection's socket is shut down, which ends libpq's
// wait at once (the server, when it runs again, finds the connection gone and rolls back whatever
// it held open), and the connection counts as lost, so the next action connects anew.
namespace ServerLine {

// How long one statement (or the connection itself) may go unanswered: past the server's own
// wait for a lock another workstation holds, so that such a wait still ends with the server's
// words; with a new connection's 5 s, an action is refused within 20 s.
inline constexpr int AnswerSeconds = 12;

// Adds a connection named name, as QSqlDatabase::addDatabase does, whose driver is the stand-in.
QSqlDatabase addDatabase(const QString& name);

// Whether driver is such a stand-in (it speaks to a PostgreSQL server).
bool isServerLine(const QSqlDriver* driver);

} // namespace ServerLine
