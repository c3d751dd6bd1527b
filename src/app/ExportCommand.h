#pragma once

#include <QString>

// `senvora --export FILE [--group G] [--from YYYY/MM/DD] [--to YYYY/MM/DD] [--deidentify]
// [--format fhir]`: the export action
// with no display, on the subject store of the working folder (the program folder), for the
// scale the command line chose.
namespace ExportCommand {

struct Options
{
    QString file;
    QString group; // null: every group
    QString from;  // Solar Hijri dates as typed; null when not given
    QString to;
    // De-identified and FHIR exports.
    bool deidentify = false;
    QString format; // "fhir", or null for the format the extension names
};

// Checks the options, writes the file and returns the exit status: 0 on success (a line on
// standard output says how many rows went where), otherwise non-zero with one line on standard
// error, Persian and then English.
int run(const Options& options);

// A refusal as the command line tells it: one line, the Persian and then the English after a
// dash (line breaks inside either become blanks).
QString refusal(const QString& persian, const QString& english);

} // namespace ExportCommand
