#include "CopyBench.h"

#include "ActionNames.h"
#include "backup/CopyFileInBlocks.h"
#include "backup/CopyProgressBar.h"
#include "data/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>

#include <unistd.h>

namespace {

constexpr int CopyReps = 5;
constexpr int FlushReps = 50;

// What a plain `cp` does: the kernel copies, nothing is forced to the disk.
bool plainCopy(const QString& source, const QString& destination)
{
    std::error_code error;
    std::filesystem::copy_file(QFile::encodeName(source).toStdString(),
                               QFile::encodeName(destination).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

// The same, then forced to the disk as the backup copy is (for comparison only).
bool syncedCopy(const QString& source, const QString& destination)
{
    if (!plainCopy(source, destination))
        return false;
    QFile copy(destination);
    return copy.open(QIODevice::ReadWrite) && ::fsync(copy.handle()) == 0;
}

// The backup copy as the operator meets it: the backup screen's progress bar shown beside it,
// following every block the copy reports. The longest wait of
// the event loop during the copy is kept.
double copyWithBar(const QString& source, const QString& destination, double* longestGapMs)
{
    CopyProgressBar bar;
    bar.setRange(0, 1000);
    bar.resize(312, 20);
    bar.show();
    QCoreApplication::processEvents();
    EventLoopGap gap;
    const double ms = timeMs([&] {
        CopyFileInBlocks(source, destination,
                         [&bar](qint64 copied, qint64 total) { bar.follow(copied, total); });
    });
    *longestGapMs = gap.longestMs();
    return ms;
}

double megabytesPerSecond(qint64 bytes, double ms)
{
    return ms > 0 ? static_cast<double>(bytes) / (1024.0 * 1024.0) / (ms / 1000.0) : 0.0;
}

} // namespace

CopyFigures measureCopies(QList<Series>& series)
{
    Database::closeAll();
    const QString source = Database::absolutePath(Database::File::Subjects);
    QTemporaryDir target(QFileInfo(source).absolutePath() + QStringLiteral("/copy-XXXXXX"));
    const QString blocksCopy = target.filePath(QStringLiteral("blocks.mdbB"));
    const QString plain = target.filePath(QStringLiteral("plain.mdb"));
    const QString synced = target.filePath(QStringLiteral("synced.mdb"));
    Series blocks{ActionName::BlockCopy, {}};
    Series plainSeries{ActionName::PlainCopy, {}};
    Series syncedSeries{ActionName::SyncedCopy, {}};
    Series barSeries{ActionName::BarCopy, {}};
    Series gapSeries{ActionName::CopyGap, {}};
    const qint64 bytes = QFileInfo(source).size();
    bool plainWhole = true;
    // Each copy starts on a quiet disk: the one before it is flushed, and the plain copy, which
    // does not flush, is removed (its pages are then never written) before the next begins.
    for (int rep = 0; rep <= CopyReps; ++rep) {
        QFile::remove(blocksCopy);
        QFile::remove(synced);
        ::sync();
        double gapMs = 0;
        const double barMs = copyWithBar(source, blocksCopy, &gapMs);
        QFile::remove(blocksCopy);
        ::sync();
        const double blocksMs = timeMs([&] { CopyFileInBlocks(source, blocksCopy); });
        const double plainMs = timeMs([&] { plainCopy(source, plain); });
        plainWhole = plainWhole && QFileInfo(plain).size() == bytes;
        QFile::remove(plain);
        ::sync();
        const double syncedMs = timeMs([&] { syncedCopy(source, synced); });
        if (rep == 0)
            continue; // the first pass brings the file into the page cache
        blocks.ms << blocksMs;
        plainSeries.ms << plainMs;
        syncedSeries.ms << syncedMs;
        barSeries.ms << barMs;
        gapSeries.ms << gapMs;
    }
    CopyFigures figures;
    figures.bytes = bytes;
    if (QFileInfo(blocksCopy).size() != bytes || !plainWhole)
        return figures;
    figures.blocksMbPerS = megabytesPerSecond(figures.bytes, blocks.percentile(50));
    figures.plainMbPerS = megabytesPerSecond(figures.bytes, plainSeries.percentile(50));
    figures.barMbPerS = megabytesPerSecond(figures.bytes, barSeries.percentile(50));
    figures.syncedMbPerS = megabytesPerSecond(figures.bytes, syncedSeries.percentile(50));
    series << blocks << barSeries << gapSeries << plainSeries << syncedSeries;
    return figures;
}

void measureDiskFlush(QList<Series>& series)
{
    QTemporaryDir folder(QDir::current().absoluteFilePath(QStringLiteral("flush-XXXXXX")));
    QFile file(folder.filePath(QStringLiteral("probe")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray page(4096, 'x');
    Series flush{ActionName::DiskFlush, {}};
    for (int rep = 0; rep < FlushReps; ++rep) {
        flush.ms << timeMs([&] {
            file.seek(0);
            file.write(page);
            file.flush();
            ::fdatasync(file.handle());
        });
    }
    series << flush;
}
