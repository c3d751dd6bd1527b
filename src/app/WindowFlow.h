#pragma once

class QPoint;
class QString;
class QWidget;

// How the program goes from window to window: the exit prompt, the screen that shows a newly
// applied theme, the next main window and a subject's history. Screens ask for the next main window
// through WindowRequests; the flow answers for the life of the application.
namespace WindowFlow {

// Shows the exit prompt at the given place, reusing the one already shown.
void showExitPrompt(const QPoint& place);
// Shows the screen that confirms a newly applied theme.
void showThemedScreen();
// Creates and shows a new main window that deletes itself when closed.
QWidget* openMainWindow();
// Opens the history of a subject by the scale with the id, modally over parent (asked for
// through WindowRequests::subjectHistoryWanted); returns when it is closed.
void showSubjectHistory(const QString& code, const QString& scaleId, QWidget* parent);

} // namespace WindowFlow
