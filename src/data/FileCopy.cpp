#include "data/FileCopy.h"

#include "data/DurableFile.h"

#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Blocks copied per system call: a quarter of a megabyte of blocks.
constexpr qint64 BlocksPerChunk = 64;

} // namespace

FileCopy::FileCopy(const QString& source, const QString& destination)
    : source_(source), destinationPath_(destination)
{}

FileFailure FileCopy::copy(const QString& source, const QString& destination, const Pacer& pacer)
{
    FileCopy copy(source, destination);
    if (!copy.openFiles())
        return copy.failure_;
    const bool copied =
        runPaced(pacer, copy.total_, [&copy](Pace& pace) { return copy.copyAndFlush(pace); });
    if (!copied)
        return copy.failure_ ? copy.failure_ : FileFailure::stopped();
    if (copy.sourceKeptItsLength())
        copy.putInPlace();
    return copy.failure_;
}

bool FileCopy::fail(const QString& step, const QString& file, const QString& detail)
{
    failure_ = FileFailure::of(Failure::Kind::Unwritten, step, file, detail);
    return false;
}

bool FileCopy::openFiles()
{
    if (QFileInfo(destinationPath_).isDir())
        return fail(QStringLiteral("target-folder"), destinationPath_, {});
    if (!source_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("copy-open"), source_.fileName(), source_.errorString());
    const QFileInfo target(destinationPath_);
    temporary_.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                               QStringLiteral(".XXXXXX.part"));
    if (!temporary_.open())
        return fail(QStringLiteral("temporary"), target.absolutePath(), temporary_.errorString());
    temporary_.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    total_ = source_.size();
    return true;
}

// On the worker: copies many blocks per system call, inside the kernel where it can (no pass of
// the bytes through this process), then forces the copy to the disk. Gives up after the chunk in
// hand when asked to stop.
bool FileCopy::copyAndFlush(Pace& pace)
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
void FileCopy::startWriting(qint64 position, qint64 length)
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
bool FileCopy::copyChunk(qint64 position, qint64 length)
{
    qint64 done = 0;
    while (kernelCopies_ && done < length) {
        loff_t from = position + done;
        loff_t to = from;
        const ssize_t copied = ::copy_file_range(source_.handle(), &from, temporary_.handle(), &to,
                                                 static_cast<size_t>(length - done), 0);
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
bool FileCopy::sourceKeptItsLength()
{
    return source_.size() == total_ || failedRead();
}

bool FileCopy::failedRead()
{
    return fail(QStringLiteral("copy-read"), source_.fileName(), source_.errorString());
}

bool FileCopy::failedWrite()
{
    return fail(QStringLiteral("copy-write"), destinationPath_, temporary_.errorString());
}

bool FileCopy::putInPlace()
{
    temporary_.close();
    source_.close();
    QString error;
    // The worker flushed the bytes already: what is left is the rename and the folder.
    if (!DurableFile::placeFlushed(temporary_.fileName(), destinationPath_, &error))
        return fail(QStringLiteral("place"), destinationPath_, error);
    temporary_.setAutoRemove(false);
    return true;
}
