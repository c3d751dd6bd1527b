#include "BackupBench.h"

#include "ActionNames.h"
#include "actions/Backup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int BackupReps = 3;

// The process's peak resident memory starts again from what it holds now.
bool restartPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Backups into new files of folder, sealed with passphrase unless it is empty; false when one
// failed (said on standard error).
bool timeBackups(const QTemporaryDir& folder, const QString& passphrase, Series* timed)
{
    for (int rep = 0; rep < BackupReps; ++rep) {
        const QString target = folder.filePath(QStringLiteral("backup-%1-%2.mdbB")
                                                   .arg(passphrase.isEmpty() ? "plain" : "sealed")
                                                   .arg(rep));
        Backup backup(target);
        backup.sealWith(passphrase);
        FileFailure failed;
        timed->ms << timeMs([&] { failed = backup.run(); });
        QFile::remove(target);
        if (failed) {
            QTextStream(stderr) << "  backup failed: " << failed.failure.step << ": "
                                << failed.failure.detail << Qt::endl;
            return false;
        }
    }
    return true;
}

} // namespace

void measureBackups(QList<Series>& series)
{
    QTemporaryDir folder;
    Series plain{ActionName::PlainBackup, {}};
    if (!timeBackups(folder, {}, &plain))
        return;
    series << plain;
    const bool peakRestarted = restartPeak();
    Series sealed{ActionName::SealedBackup, {}};
    if (!timeBackups(folder, QStringLiteral("گذرواژهٔ آزمایشی سنجش"), &sealed))
        return;
    series << sealed;
    if (peakRestarted)
        series << Series{ActionName::SealedBackupMemory, {peakResidentMb()}};
}
