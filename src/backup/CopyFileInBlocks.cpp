#include "backup/CopyFileInBlocks.h"

#include "backup/PacedWork.h"
#include "data/DurableFile.h"
#include "ui/ApplicationEnd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 BlockSize = 4048;
// Blocks copied per system call: a quarter of a megabyte of blocks.
constexpr qint64 BlocksPerChunk = 64;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

class BlockCopy
{
  public:
    BlockCopy(const QString& source, const QString& destination, const CopyProgress& progress)
        : source_(source), destinationPath_(destination), progress_(progress)
    {}

    // True on success; otherwise problem() says what went wrong (empty when the application
    // ended meanwhile).
    bool run() { return openFiles() && copyBeside() && sourceKeptItsLength() && putInPlace(); }
    QString problem() const { return problem_; }

  private:
    bool fail(const QString& problem)
    {
        problem_ = problem;
        return false;
    }

    bool openFiles()
    {
        if (QFileInfo(destinationPath_).isDir())
            return fail(
                QStringLiteral("«%1» یک پوشه است، نه پرونده.").arg(shown(destinationPath_)));
        if (!source_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return fail(QStringLiteral("پرونده «%1» باز نشد: %2")
                            .arg(shown(source_.fileName()), source_.errorString()));
        const QFileInfo target(destinationPath_);
        temporary_.setFileTemplate(target.absolutePath() + QStringLiteral("/.") +
                                   target.fileName() + QStringLiteral(".XXXXXX.part"));
        if (!temporary_.open())
            return fail(
                QStringLiteral("در پوشه «%1» پرونده‌ای ساخته نشد: %2")
                    .arg(shown(target.absolutePath()), temporary_.errorString()));
        temporary_.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        total_ = source_.size();
        return true;
    }

    // The bytes are copied and flushed to the disk by a worker thread while this one tells the
    // progress and keeps the windows painting, even while the disk takes the final flush.
    // Ending the application asks the worker to stop after its chunk.
    bool copyBeside()
    {
        pace_.total = total_;
        const bool copied = PacedWork::run(
            pace_, [this](PacedWork::Pace& pace) { return copyAndFlush(pace); }, progress_);
        if (ApplicationEnd::isEnding())
            return fail(QString());
        return copied;
    }

    // On the worker: copies many blocks per system call, inside the kernel where it can (no pass
    // of the bytes through this process), then forces the copy to the disk.
    bool copyAndFlush(PacedWork::Pace& pace)
    {
        for (qint64 position = 0; position < total_;) {
            if (pace.stop)
                return false;
            const qint64 length = qMin(BlockSize * BlocksPerChunk, total_ - position);
            if (!copyChunk(position, length))
                return false;
            startWriting(position, length);
            position += length;
            pace.done = position;
        }
        return DurableFile::flush(temporary_) || failedWrite();
    }

    // Asks the disk to start writing the chunk now, without waiting for it: the disk then writes
    // while the next chunks are copied, and the final flush waits only for what is left. Only a
    // hint: the final flush is what makes the copy durable.
    void startWriting(qint64 position, qint64 length)
    {
#ifdef Q_OS_LINUX
        ::sync_file_range(temporary_.handle(), position, length, SYNC_FILE_RANGE_WRITE);
#else
        Q_UNUSED(position);
        Q_UNUSED(length);
#endif
    }

    // One chunk at position: by the kernel's own copy while it serves, otherwise (another file
    // system, or any error, whose reason the plain read and write then tell) read and written.
    bool copyChunk(qint64 position, qint64 length)
    {
        qint64 done = 0;
        while (kernelCopies_ && done < length) {
            loff_t from = position + done;
            loff_t to = from;
            const ssize_t copied = ::copy_file_range(source_.handle(), &from, temporary_.handle(),
                                                     &to, static_cast<size_t>(length - done), 0);
            if (copied <= 0)
                kernelCopies_ = false; // an error, or a source cut short: read it to know which
            else
                done += copied;
        }
        if (done == length)
            return true;
        const qint64 rest = length - done;
        if (chunk_.size() < rest)
            chunk_.resize(rest);
        if (!source_.seek(position + done) || source_.read(chunk_.data(), rest) != rest)
            return failedRead();
        if (!temporary_.seek(position + done) || temporary_.write(chunk_.constData(), rest) != rest)
            return failedWrite();
        return true;
    }

    // A source whose length changed while it was copied fails the copy.
    bool sourceKeptItsLength()
    {
        return source_.size() == total_ || failedRead();
    }

    bool failedRead()
    {
        return fail(QStringLiteral("خواندن پرونده «%1» ناتمام ماند: %2")
                        .arg(shown(source_.fileName()), source_.errorString()));
    }

    bool putInPlace()
    {
        temporary_.close();
        source_.close();
        QString error;
        // The worker flushed the bytes already: what is left is the rename and the folder.
        if (!DurableFile::placeFlushed(temporary_.fileName(), destinationPath_, &error))
            return fail(
                QStringLiteral("پرونده «%1» جایگزین نشد: %2").arg(shown(destinationPath_), error));
        temporary_.setAutoRemove(false);
        return true;
    }

    bool failedWrite()
    {
        return fail(QStringLiteral("نوشتن نسخه «%1» ناتمام ماند: %2")
                        .arg(shown(destinationPath_), temporary_.errorString()));
    }

    QFile source_;
    QString destinationPath_;
    QTemporaryFile temporary_; // removed with its partial contents unless renamed into place
    const CopyProgress& progress_;
    QString problem_;
    qint64 total_ = 0;
    PacedWork::Pace pace_; // shared with the worker
    // The worker's own.
    bool kernelCopies_ = true; // false once the kernel's copy failed: read and write from then on
    QByteArray chunk_;         // the bytes of a chunk read and written
};

} // namespace

Notice::Message copyFailure(const QString& problem, const QString& destination)
{
    if (problem.isEmpty())
        return {};
    return {QMessageBox::Critical, QStringLiteral("Senvora"),
            QStringLiteral("اشکال در ايجاد نسخه پشتيباني") + QStringLiteral("\r\n") + problem +
                QStringLiteral("\n") +
                QStringLiteral("در «%1» چیزی نوشته نشد و هیچ پرونده ناقصی به جا نماند.")
                    .arg(shown(destination))};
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

bool copyInBlocks(const QString& source, const QString& destination, const CopyProgress& progress,
                  QString* problem)
{
    BlockCopy copy(source, destination, progress);
    if (copy.run())
        return true;
    *problem = copy.problem();
    return false;
}
