/*
 * Reads a small file from outside into memory, refusing anything that is not a regular file or is
 * larger than maximumSize. On Unix the path is checked with stat, opened without waiting, checked
 * again with fstat on the open descriptor, then read. Elsewhere QFileInfo and QFile make the same
 * checks in one chain. A missing file yields nothing with the problem set to none. Any other
 * refusal yields nothing with an Unreadable failure that names the path in native separators.
 */
#include "data/SmallFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SmallFile {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

Failure notRegular(const QString& path)
{
    return Failure::of(Failure::Kind::Unreadable, QStringLiteral("small-file-not-regular"))
        .naming({shown(path)});
}

Failure tooLarge(const QString& path, qint64 maximumSize)
{
    return Failure::of(Failure::Kind::Unreadable, QStringLiteral("small-file-too-large"))
        .naming({shown(path), QString::number(maximumSize)});
}

Failure unreadable(const QString& path, const QString& reason)
{
    return Failure::of(Failure::Kind::Unreadable, QStringLiteral("small-file-unread"), reason)
        .naming({shown(path)});
}

} // namespace

#ifdef Q_OS_UNIX
namespace {

// The system's words for the last failure.
QString systemReason()
{
    // strerror reads errno, so this must run right after the failing call, before anything else
    // can change errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Why the file of this status is not read; empty when it is a regular file small enough.
Failure refusal(const struct stat& status, const QString& path, qint64 maximumSize)
{
    // The status comes from stat or fstat, not lstat, so a link is judged by its target; a
    // directory, pipe or device is refused here.
    if (!S_ISREG(status.st_mode))
        return notRegular(path);
    // A file of exactly maximumSize bytes passes; only a larger one is refused.
    if (status.st_size > maximumSize)
        return tooLarge(path, maximumSize);
    return {};
}

// Up to limit bytes of the open file; nothing on a read error.
std::optional<QByteArray> readUpTo(int fd, qint64 limit)
{
    // The buffer is allocated once at the full limit and shrunk at the end to what was actually
    // read.
    QByteArray buffer(limit, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got =
            ::read(fd, buffer.data() + filled, static_cast<size_t>(buffer.size() - filled));
        // A read interrupted by a signal is retried, not treated as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        // End of file: a file shorter than the limit ends the loop early.
        if (got == 0)
            break;
        filled += got;
    }
    // For example, with limit 101 and a 40-byte file, filled is 40 and the result holds 40 bytes.
    buffer.truncate(filled);
    return buffer;
}

} // namespace

std::optional<QByteArray> read(const QString& path, qint64 maximumSize, Failure* problem)
{
    Failure reason;
    // Every refusal goes through here, so *problem is set only when the caller passed a pointer.
    const auto refuse = [&](const Failure& why) -> std::optional<QByteArray> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    // The type is checked before the open and again on the opened file, which may have been
    // swapped in between.
    if (::stat(name.constData(), &status) != 0)
        return refuse(errno == ENOENT ? Failure::none() : unreadable(path, systemReason()));
    if (reason = refusal(status, path, maximumSize); reason.failed())
        return refuse(reason);
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC keeps the descriptor from child processes.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse(unreadable(path, systemReason()));
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &status) != 0)
        reason = unreadable(path, systemReason());
    else
        reason = refusal(status, path, maximumSize);
    if (!reason.failed()) {
        // One byte more than allowed is read so that a file that grew after fstat is caught: with
        // maximumSize 100, 101 bytes read means tooLarge.
        bytes = readUpTo(fd, maximumSize + 1);
        if (!bytes)
            reason = unreadable(path, systemReason());
        else if (bytes->size() > maximumSize)
            reason = tooLarge(path, maximumSize);
    }
    ::close(fd);
    if (reason.failed())
        return refuse(reason);
    // On success any earlier problem the caller held is cleared.
    if (problem)
        *problem = Failure::none();
    return bytes;
}
#else
std::optional<QByteArray> read(const QString& path, qint64 maximumSize, Failure* problem)
{
    const QFileInfo info(path);
    Failure reason;
    std::optional<QByteArray> bytes;
    QFile file(path);
    // A missing file is not a failure; bytes stay empty and problem becomes none.
    if (!info.exists())
        reason = Failure::none();
    else if (!info.isFile())
        reason = notRegular(path);
    else if (info.size() > maximumSize)
        reason = tooLarge(path, maximumSize);
    else if (!file.open(QIODevice::ReadOnly))
        reason = unreadable(path, file.errorString());
    else if (bytes = file.read(maximumSize + 1); file.error() != QFileDevice::NoError)
        reason = unreadable(path, file.errorString());
    else if (bytes->size() > maximumSize)
        reason = tooLarge(path, maximumSize);
    // Bytes read before a later check failed are dropped, so a refusal never returns partial
    // content.
    if (!info.exists() || reason.failed())
        bytes.reset();
    if (problem)
        *problem = reason;
    return bytes;
}
#endif

} // namespace SmallFile
