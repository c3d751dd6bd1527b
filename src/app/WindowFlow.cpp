/*
 * Runs the program's moves from window to window. A startup hook connects WindowRequests' signals
 * to opening a main window and a subject's history. The functions show the exit prompt, the theme
 * screen, a new main window, and a history after a permission check. shownPrompt lets a prompt
 * that is still visible be moved and shown again instead of a second one being made.
 */
#include "app/WindowFlow.h"

#include "actions/Permissions.h"
#include "app/Frm1.h"
#include "appearance/Frmskin.h"
#include "backup/exitpro.h"
#include "history/FrmHistory.h"
#include "questionnaire/Questionnaires.h"
#include "ui/FailureText.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowRequests.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// A QPointer, so it reads as null once the prompt, deleted on close, is gone.
QPointer<exitpro> shownPrompt;

// The flow answers the screens' requests from the start of the application on.
void answerWindowRequests()
{
    // The application object is the context, so both connections last as long as it does. The
    // lambda drops openMainWindow's return value so the slot fits the signal.
    QObject::connect(&WindowRequests::instance(), &WindowRequests::mainWindowWanted,
                     QCoreApplication::instance(), [] { WindowFlow::openMainWindow(); });
    QObject::connect(&WindowRequests::instance(), &WindowRequests::subjectHistoryWanted,
                     QCoreApplication::instance(), &WindowFlow::showSubjectHistory);
}

} // namespace

// Registers the hook to run when the QCoreApplication is constructed.
Q_COREAPP_STARTUP_FUNCTION(answerWindowRequests)

namespace WindowFlow {

void showExitPrompt(const QPoint& place)
{
    // A new prompt is made when there is none or the last one is hidden; a visible prompt is only
    // moved.
    if (!shownPrompt || !shownPrompt->isVisible()) {
        shownPrompt = new exitpro;
        shownPrompt->setAttribute(Qt::WA_DeleteOnClose);
    }
    shownPrompt->move(place);
    shownPrompt->show();
}

void showThemedScreen()
{
    auto* screen = new Frmskin;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    WindowPlacement::centre(screen, nullptr);
    screen->show();
}

QWidget* openMainWindow()
{
    return Frm1::openNew();
}

void showSubjectHistory(const QString& code, const QString& scaleId, QWidget* parent)
{
    // Every way to a subject's history comes here: a role without it is told and sees nothing.
    if (const Failure refused = Permissions::check(Permissions::Action::History)) {
        FailureText::show(QStringLiteral("سابقه آزمودنی باز نشد."), refused);
        return;
    }
    // An unknown or empty scale id falls back to the standard questionnaire.
    const Questionnaire* scale = Questionnaires::byId(scaleId);
    ShowSubjectHistory(parent, scale ? *scale : Questionnaires::standard(), code);
}

} // namespace WindowFlow
