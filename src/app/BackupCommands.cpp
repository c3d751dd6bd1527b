/*
 * Carries out the headless backup and restore. run first reads the optional passphrase file, then
 * checks the program folder's databases with Store::verify, and only then hands over to backUp or
 * restore. The passphrase travels as a QString; an empty one means no passphrase file was given.
 * Every failure leaves through CommandOutput::refuse with a Persian text, an English text and an
 * exit status: 2 for refused input, 1 for an action that failed. Success prints one line in both
 * languages on standard output and returns 0.
 */
#include "app/BackupCommands.h"
#include "app/CommandOutput.h"

#include "actions/Backup.h"
#include "actions/Restore.h"
#include "app/ExportCommand.h"
#include "app/SingleInstance.h"
#include "backup/BackupWords.h"
#include "backup/SubjectRestore.h"
#include "data/SmallFile.h"
#include "data/Store.h"
#include "ui/StoreWords.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>

#include <unistd.h>

namespace BackupCommands {

namespace {

using CommandOutput::printLine;
using CommandOutput::refuse;

// Paths in messages use the platform's own separators, so the user sees a path in the form they
// would type it.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What failed, in English: the step and the system's or the library's words.
QString englishOf(const FileFailure& failure, const QString& what)
{
    // When the failure wraps a deeper one, the inner step is added in parentheses. For example, an
    // outer step A that wraps step B with detail D becomes "backup failed at step A (B): D".
    const Failure& innermost = failure.failure.innermost();
    QString line = QStringLiteral("%1 failed at step %2").arg(what, failure.failure.step);
    // The addresses are compared, not the steps. innermost() gives back the failure itself when
    // nothing is nested, and then no step is repeated.
    if (&innermost != &failure.failure)
        line += QStringLiteral(" (%1)").arg(innermost.step);
    if (!innermost.detail.isEmpty())
        line += QStringLiteral(": ") + innermost.detail;
    return line;
}

// Returns the empty text, not nothing, when no passphrase file was given, which means unsealed. It
// returns nothing only when the file was refused; the reason is then already printed and *status
// is set to 2. On success *status is left as the caller set it.
std::optional<QString> passphraseOf(const Options& options, int* status)
{
    if (options.passphraseFile.isEmpty())
        return QString();
    QString refusal;
    const std::optional<QString> passphrase = readPassphraseFile(options.passphraseFile, &refusal);
    if (!passphrase) {
        printLine(stderr, refusal);
        *status = 2;
    }
    return passphrase;
}

int backUp(const Options& options, const QString& passphrase)
{
    // Checked before any work is done, so an existing FILE is never opened for writing.
    // QFileInfo::exists is also true for a folder, so a folder of that name is refused as well.
    if (QFileInfo(options.file).exists())
        return refuse(
            QStringLiteral(
                "پرونده «%1» از پیش هست و جایگزین نمی‌شود؛ نام دیگری بدهید "
                "یا آن را بردارید.")
                .arg(shown(options.file)),
            QStringLiteral("%1 exists and is not replaced: give another name or "
                           "remove it")
                .arg(shown(options.file)),
            2);
    Backup backup(options.file);
    // sealWith is called even with the empty passphrase. The success line says "(sealed)" only
    // when the passphrase is not empty.
    backup.sealWith(passphrase);
    // A FileFailure tests true only when the backup failed; that case gives status 1.
    if (const FileFailure failure = backup.run())
        return refuse(BackupWords::problem(failure), englishOf(failure, QStringLiteral("backup")),
                      1);
    printLine(stdout, QStringLiteral("نسخه پشتيبان تهيه گرديد: «%1» — backup written to %1%2")
                          .arg(shown(options.file),
                               passphrase.isEmpty() ? QString() : QStringLiteral(" (sealed)")));
    return 0;
}

// The lock is taken before anything is read, and a running copy gives status 1. Any other outcome
// that is not Acquired means no lock file could be made, and it gives 1 too.
int restore(const Options& options, const QString& passphrase)
{
    // The running program holds the registry open: it would go on writing into the file this
    // replaces.
    if (const SingleInstance::Outcome lock = SingleInstance::acquire();
        lock != SingleInstance::Outcome::Acquired)
        return lock == SingleInstance::Outcome::AnotherCopyRuns
                   ? refuse(QStringLiteral("برنامه در حال اجراست؛ پیش از بازیابی آن را ببندید."),
                            QStringLiteral("Senvora is running on this program folder: close it "
                                           "before a restore"),
                            1)
                   : refuse(SingleInstance::problem(),
                            QStringLiteral("the program folder allows no lock file"), 1);
    // Only consulted when no passphrase was given. A sealed backup without one is refused with 2
    // before the registry is touched; with a passphrase, place opens it.
    if (passphrase.isEmpty() && Restore::isSealed(options.file))
        return refuse(
            QStringLiteral(
                "پرونده «%1» نسخه پشتیبان رمزگذاری‌شده است: گذرواژه آن را "
                "با --passphrase-file بدهید.")
                .arg(shown(options.file)),
            QStringLiteral("%1 is sealed: give its passphrase with --passphrase-file")
                .arg(shown(options.file)),
            2);
    const SubjectRestore::Outcome outcome =
        SubjectRestore::place(options.file, QDateTime::currentDateTime(), {}, {}, passphrase);
    if (!outcome.placed) {
        // The failure as the screen tells it, the broken trail chain included (the screen asks
        // about it; here it is refused).
        const QString told = outcome.box.text.isEmpty() ? outcome.problem : outcome.box.text;
        return refuse(told, QStringLiteral("restore failed; the registry is as it was"), 1);
    }
    printLine(stdout, QStringLiteral("بازيابي اطلاعات انجام شد: «%1» — restored from %1; the data "
                                     "it replaced is kept in Back/")
                          .arg(shown(options.file)));
    return 0;
}

} // namespace

// The checks run in a fixed order: read at most MaximumFileSize bytes, then owner and mode, then
// strip one newline, then decode UTF-8, then refuse empty. The first check that fails gives the
// refusal.
std::optional<QString> readPassphraseFile(const QString& path, QString* refusal)
{
    // The lambda stores the one-line refusal and returns std::nullopt, which converts to an empty
    // optional at each return below.
    const auto refused = [&](const QString& persian, const QString& english) {
        *refusal = CommandOutput::refusal(persian, english);
        return std::nullopt;
    };
    Failure problem;
    const std::optional<QByteArray> bytes = SmallFile::read(path, MaximumFileSize, &problem);
    // No bytes together with no recorded failure means the file is not there. Any other read
    // failure is reported with its step.
    if (!bytes && !problem)
        return refused(QStringLiteral("پرونده گذرواژه «%1» پیدا نشد.").arg(shown(path)),
                       QStringLiteral("passphrase file %1 not found").arg(shown(path)));
    if (!bytes)
        return refused(StoreWords::reason(problem),
                       QStringLiteral("passphrase file %1 refused (%2): a regular file of at most "
                                      "%3 bytes is read")
                           .arg(shown(path), problem.step)
                           .arg(MaximumFileSize));
    const QFileInfo info(path);
    // Every group and other bit counts, execute included. The owner's bits are not looked at, so
    // any owner-only mode such as 600, 400 or 700 passes.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The file's owner must be the real user id of the process that runs the command.
    if (info.ownerId() != ::getuid() || (info.permissions() & others))
        return refused(QStringLiteral("پرونده گذرواژه «%1» باید از آنِ همین کاربر و تنها برای او "
                                      "خواندنی باشد (chmod 600).")
                           .arg(shown(path)),
                       QStringLiteral("passphrase file %1 must belong to this user and be "
                                      "readable by no one else (chmod 600)")
                           .arg(shown(path)));
    QByteArray text = *bytes;
    // Only one line ending is dropped. "secret\r\n" gives "secret", but "secret\n\n" keeps
    // "secret\n".
    if (text.endsWith('\n'))
        text.chop(text.endsWith("\r\n") ? 2 : 1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString passphrase = utf8(text);
    // hasError is checked after the whole text is decoded, so any invalid byte sequence anywhere
    // refuses the file.
    if (utf8.hasError())
        return refused(QStringLiteral("پرونده گذرواژه «%1» متن UTF-8 نیست.").arg(shown(path)),
                       QStringLiteral("passphrase file %1 is not UTF-8 text").arg(shown(path)));
    // A file that held only a newline is empty here and is refused.
    if (passphrase.isEmpty())
        return refused(QStringLiteral("پرونده گذرواژه «%1» خالی است.").arg(shown(path)),
                       QStringLiteral("passphrase file %1 is empty").arg(shown(path)));
    return passphrase;
}

int run(const Options& options)
{
    // Stays 0 unless passphraseOf refuses the file. A refused passphrase file therefore exits with
    // 2 before the databases are looked at.
    int status = 0;
    const std::optional<QString> passphrase = passphraseOf(options, &status);
    if (!passphrase)
        return status;
    // The files are checked as on every start: what an interrupted backup or restore left goes.
    if (const Failure failed = Store::verify())
        return refuse(StoreWords::reason(failed),
                      QStringLiteral("the program folder's databases cannot be used"), 1);
    // The passphrase is known to be present here; it is empty when no file was named.
    return options.restore ? restore(options, *passphrase) : backUp(options, *passphrase);
}

} // namespace BackupCommands
