#pragma once

#include <QString>

#include <optional>

// `senvora --backup FILE [--passphrase-file P]` and `senvora --restore FILE [--passphrase-file
// P]`: the backup screen's backup and restore with no display, on the registry of the program
// folder, for a scheduler or a clinic's own script. The same actions, checks, safety copy and
// trail rows as the screen; where the screen asks, the command line refuses: an existing FILE is
// never replaced by --backup, and a backup whose trail chain is broken is not restored. With a
// passphrase file the backup is sealed, and a sealed backup is opened.
namespace BackupCommands {

struct Options
{
    bool restore = false;
    QString file;           // absolute
    QString passphraseFile; // absolute; empty when none was given
};

// The exit status: 0 when done (one line on standard output), 2 for refused input (the file's
// name, the passphrase file, a FILE already there, a sealed backup without a passphrase), 1 when
// the backup or the restore failed; one line on standard error, Persian and then English.
int run(const Options& options);

// The passphrase a passphrase file holds: a regular file of the user running the program, read
// and written by that user only (mode 600 or 400), of 1 to MaximumFileSize bytes of UTF-8 text;
// one newline at its end (a line break, or a carriage return and a line break) is not part of
// the passphrase. Nothing, with the reason (one line, Persian and then English), otherwise.
inline constexpr qint64 MaximumFileSize = 4096;
std::optional<QString> readPassphraseFile(const QString& path, QString* refusal);

} // namespace BackupCommands
