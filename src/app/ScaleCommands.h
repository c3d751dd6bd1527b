#pragma once

#include <QString>

// `senvora --scales`, `senvora --show-scale ID` and `senvora --add-scale FILE`: the installed
// scales listed, one shown as its definition, a definition file installed; with no display, on
// the subject store of the working folder (the program folder).
namespace ScaleCommands {

enum class Command
{
    List,
    Show,
    Add
};

// Runs the command (argument: the scale's id, or the definition file's absolute path) and returns
// the exit status: 0 on success; 2 for an unknown id or a refused file, 1 for a store that failed,
// each with one line on standard error, Persian and then English.
int run(Command command, const QString& argument);

} // namespace ScaleCommands
