#pragma once

#include "app/BackupCommands.h"
#include "app/ExportCommand.h"
#include "app/ScaleCommands.h"
#include "app/UserCommand.h"

#include <QString>
#include <QStringList>

// The program's command line. It is read before any window exists, so that --help, --version
// and --export work without a display.
namespace CommandLine {

enum class Action
{
    Run,         // start the application
    ShowHelp,    // print the options and stop
    ShowVersion, // print the version and stop
    Refuse,      // an option or argument that is not ours: say so and stop
    Export,      // write the export file with no display and stop
    Scale,       // list, show or install scales with no display and stop
    VerifyTrail, // check the audit trail's hash chain with no display and stop
    AddUser,     // make an account with no display and stop
    Backup,      // back up or restore with no display and stop
};

// Whether the action works on the program folder with no display.
inline bool isHeadless(Action action)
{
    return action == Action::Export || action == Action::Scale || action == Action::VerifyTrail ||
           action == Action::AddUser || action == Action::Backup;
}

struct Request
{
    Action action = Action::Run;
    QString text; // what to print for every action but Run and Export
    ExportCommand::Options exportOptions = {};
    ScaleCommands::Command scaleCommand = ScaleCommands::Command::List;
    QString scaleArgument = {}; // the id shown, or the absolute path of the file installed
    UserCommand::Options userOptions = {};
    BackupCommands::Options backupOptions = {};
    // A refusal that names one of Qt's own options (-platform, -style, …): only the
    // application object, which takes those out, can tell whether the rest is ours.
    bool mayBeQt = false;
};

// arguments: the program name first, as QCoreApplication::arguments() gives them. Every refusal
// is one line, Persian and then English. The export's file is made absolute here, against the
// folder the program was started in.
Request read(const QStringList& arguments, const QString& version);
// The same for the arguments as main() gets them; an argument that is not UTF-8 is refused.
Request read(int argc, char* argv[], const QString& version);

// Prints the request's text (help and version on standard output, a refusal on standard
// error) and returns the exit status.
int answer(const Request& request);

} // namespace CommandLine
