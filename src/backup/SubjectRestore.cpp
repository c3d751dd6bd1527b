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

Outcome place(const QString& backupPath, const QDateTime& now, const CopyProgress& progress)
{
    Restore restore(backupPath, safetyCopyPath(now));
    restore.followProgress(progress, ApplicationEnd::isEnding);
    const FileFailure failure = restore.run();
    if (!failure)
        return {true, QString(), QMessageBox::NoIcon, {}};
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
