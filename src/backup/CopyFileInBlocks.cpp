#include "backup/CopyFileInBlocks.h"

#include "backup/BackupWords.h"
#include "data/FileCopy.h"
#include "ui/ApplicationEnd.h"

#include <QApplication>
#include <QDir>

Notice::Message copyFailure(const QString& problem, const QString& destination)
{
    if (problem.isEmpty())
        return {};
    return {QMessageBox::Critical, QStringLiteral("Senvora"),
            QStringLiteral("اشکال در ايجاد نسخه پشتيباني") + QStringLiteral("\r\n") + problem +
                QStringLiteral("\n") +
                QStringLiteral("در «%1» چیزی نوشته نشد و هیچ پرونده ناقصی به جا نماند.")
                    .arg(QDir::toNativeSeparators(destination))};
}

int CopyFileInBlocks(const QString& source, const QString& destination)
{
    return CopyFileInBlocks(source, destination, CopyProgress());
}

int CopyFileInBlocks(const QString& source, const QString& destination,
                     const CopyProgress& progress)
{
    QString problem;
    if (copyInBlocks(source, destination, progress, &problem))
        return 1;
    Notice::tell(QApplication::activeWindow(), copyFailure(problem, destination));
    return 0;
}

// The bytes are copied and flushed to the disk by a worker thread while this one tells the
// progress and keeps the windows painting, even while the disk takes the final flush. Ending the
// application asks the worker to stop after its chunk, and nothing is put in place.
bool copyInBlocks(const QString& source, const QString& destination, const CopyProgress& progress,
                  QString* problem)
{
    const FileFailure failure =
        FileCopy::copy(source, destination, PacedWork::pacer(progress, ApplicationEnd::isEnding));
    *problem = ApplicationEnd::isEnding() ? QString() : BackupWords::problem(failure);
    return !failure && !ApplicationEnd::isEnding();
}
