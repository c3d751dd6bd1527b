#include "app/CommandLine.h"
#include "app/CommandOutput.h"
#include "app/Frm1.h"
#include "app/ProgramFolder.h"
#include "app/StartUp.h"
#include "data/ScaleStore.h"
#include "data/Store.h"
#include "ui/StoreWords.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

static int refuse(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("خطا"), message, QMessageBox::Ok);
    box.exec();
    return 1;
}

// With SENVORA_FIRST_FRAME_EXIT set (by the benchmark), the process writes "first frame" to
// standard output once the main window's first frame is painted, and ends.
class FirstFrameExit : public QObject
{
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<Frm1*>(watched)) {
            qApp->removeEventFilter(this);
            // Posted: it runs once the whole frame, children included, is painted.
            QTimer::singleShot(0, qApp, [] {
                std::fputs("first frame\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
};

// The export and the scale commands run in the program folder (its file was made absolute when the
// command line was read).
static int headlessInProgramFolder(const CommandLine::Request& request)
{
    if (const QString problem = ProgramFolder::prepare(ProgramFolder::locate()); !problem.isEmpty())
        return CommandLine::answer(
            {CommandLine::Action::Refuse,
             CommandOutput::refusal(problem,
                                    QStringLiteral("the program folder cannot be prepared"))});
    return CommandLine::answer(request);
}

int main(int argc, char* argv[])
{
    const QString version = QStringLiteral(SENVORA_VERSION);
    // --help, --version, --export, the scale commands and options that are nobody's are answered
    // before a display is needed.
    const auto request = CommandLine::read(argc, argv, version);
    if (request.action == CommandLine::Action::ShowHelp ||
        request.action == CommandLine::Action::ShowVersion ||
        (request.action == CommandLine::Action::Refuse && !request.mayBeQt))
        return CommandLine::answer(request);
    if (CommandLine::isHeadless(request.action)) {
        // The export, the scale and the trail commands, a new account need no display: a core
        // application.
        QCoreApplication core(argc, argv);
        return headlessInProgramFolder(request);
    }
    QApplication app(argc, argv);
    // Qt has now taken its own options (-platform, -style, …) out; the rest must be ours.
    if (const auto remaining = CommandLine::read(QCoreApplication::arguments(), version);
        remaining.action != CommandLine::Action::Run)
        return CommandLine::isHeadless(remaining.action) ? headlessInProgramFolder(remaining)
                                                         : CommandLine::answer(remaining);
    if (const QString problem = ProgramFolder::prepare(ProgramFolder::locate()); !problem.isEmpty())
        return refuse(problem);
    if (const Failure failed = Store::verify())
        return refuse(StoreWords::reason(failed));
    // The scales the clinic installed join the built-in one; one whose definition no longer
    // reads is left out (the others are offered all the same).
    if (const Failure failed = ScaleStore::load())
        std::fprintf(stderr, "installed scales not offered: %s\n", qPrintable(failed.detail));
    FirstFrameExit firstFrameExit;
    if (qEnvironmentVariableIsSet("SENVORA_FIRST_FRAME_EXIT"))
        app.installEventFilter(&firstFrameExit);
    if (!StartUp::begin())
        return 0;
    return QApplication::exec();
}
