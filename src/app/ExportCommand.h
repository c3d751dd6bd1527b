#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

// `senvora --export FILE [--group G] [--from YYYY/MM/DD] [--to YYYY/MM/DD] [--scale ID]
// [--long] [--deidentify] [--format fhir]`: the export action with no display, on the subject store
// of the working folder (the program folder).
namespace ExportCommand {

struct Options
{
    QString file;
    QString group; // null: every group
    QString from;  // Solar Hijri dates as typed; null when not given
    QString to;
    QString scale;           // null: the built-in scale, or every scale with perAnswer
    bool perAnswer = false;  // one row per answer
    bool deidentify = false; // pseudonyms, shifted dates, no names or free text
    QString format;          // "fhir", or null for the format the extension names
};

// One option of the export: its name, the name of its value (empty: a switch), its help line,
// and where what it is given goes. The first, --export, names the file; every other one is
// given with it.
struct Option
{
    QString name;
    QString valueName;
    QString help;
    void (*take)(Options& options, const QString& value);
};
const QList<Option>& options();

// The options as the command line's parser takes them, and those of them that take a value.
QList<QCommandLineOption> parserOptions();
QList<QCommandLineOption> valuedOptions();

// What the parsed command line asks of the export.
enum class Asked
{
    Nothing, // no option of the export
    Export,  // *options filled (the file made absolute against the current folder)
    Refused, // an option given without --export: *refusal says so in one line
};
Asked read(const QCommandLineParser& parser, Options* options, QString* refusal);

// Checks the options, writes the file and returns the exit status: 0 on success (a line on
// standard output says how many rows went where), otherwise non-zero with one line on standard
// error, Persian and then English (2 for options that cannot be followed).
int run(const Options& options);

} // namespace ExportCommand
