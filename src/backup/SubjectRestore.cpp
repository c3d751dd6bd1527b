/*
 * Restores the subject data from a backup, keeping a safety copy of the current data named after
 * the given moment, and reports the result as an Outcome for the backup screen. place runs one
 * Restore. If that fails only because the backup's trail is broken, it asks confirm and, on yes,
 * runs a second Restore that accepts the broken trail. failure then picks the box to show from
 * that Outcome.
 */
#include "backup/SubjectRestore.h"

#include "actions/Restore.h"
#include "backup/BackupWords.h"
#include "data/Store.h"
#include "ui/ApplicationEnd.h"

namespace SubjectRestore {

QString safetyCopyPath(const QDateTime& now)
{
    return Store::safetyCopyPath(QStringLiteral("پیش از بازیابی"), now);
}

QString brokenTrailWarning(const QString& brokenAt)
{
    return QStringLiteral(
               "زنجیرهٔ ردپای تغییرات در این نسخه پشتیبان از ردیف %1 گسسته است: ردپای آن پس از "
               "ساخته شدن، بیرون از برنامه دست خورده است و ردیف‌هایش را نمی‌توان باور کرد.\n"
               "ردپای فعلی برنامه همه نگه داشته می‌شود و ردیف‌هایی از نسخه پشتیبان که در آن "
               "نیست، با نشان «آورده از نسخه پشتیبان» به دنبال آن می‌آیند. این تأیید و شماره "
               "ردیف گسست در ردپا نوشته می‌شود.\n"
               "آیا با این حال این نسخه بازیابی شود؟")
        .arg(brokenAt);
}

Outcome place(const QString& backupPath, const QDateTime& now, const CopyProgress& progress,
              const Confirm& confirm, const QString& passphrase)
{
    // Each attempt builds a fresh Restore with the same safety-copy path, because now is fixed for
    // the whole call.
    const auto attempt = [&](bool acceptBrokenTrail) {
        Restore restore(backupPath, safetyCopyPath(now));
        restore.followProgress(progress, ApplicationEnd::isEnding);
        if (acceptBrokenTrail)
            restore.acceptBrokenTrail();
        restore.unsealWith(passphrase);
        return restore.run();
    };
    FileFailure failure = attempt(false);
    // The retry needs a confirm callback, an application that is not ending and the operator's
    // yes; the failure's detail goes into the question as the row where the trail breaks.
    if (failure && failure.failure.step == QLatin1String("restore-trail-broken") && confirm &&
        !ApplicationEnd::isEnding() && confirm(brokenTrailWarning(failure.failure.detail)))
        failure = attempt(true);
    if (!failure)
        return {true, QString(), QMessageBox::NoIcon, {}};
    // While the application is ending, the box is left empty but the problem text is still
    // returned.
    const Notice::Message box =
        ApplicationEnd::isEnding() ? Notice::Message() : BackupWords::restoreFailure(failure);
    return {false, BackupWords::problem(failure), box.icon, box};
}

Notice::Message failure(const Outcome& outcome)
{
    if (outcome.placed || ApplicationEnd::isEnding())
        return {};
    return outcome.box;
}

} // namespace SubjectRestore
