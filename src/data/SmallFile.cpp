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

QString notRegular(const QString& path)
{
    return QStringLiteral("«%1» پرونده معمولی نیست (پوشه، لوله یا دستگاه است) و خوانده نشد.")
        .arg(shown(path));
}

QString tooLarge(const QString& path, qint64 maximumSize)
{
    return QStringLiteral(
               "پرونده «%1» بزرگ‌تر از %2 بایت است و خوانده نشد.")
        .arg(shown(path))
        .arg(maximumSize);
}

QString unreadable(const QString& path, const QString& reason)
{
    return QStringLiteral("پرونده «%1» خوانده نشد: %2").arg(shown(path), reason);
}

} // namespace

#ifdef Q_OS_UNIX
namespace {

// The system's words for the last failure.
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Why the file of this status is not read; empty when it is a regular file small enough.
QString refusal(const struct stat& status, const QString& path, qint64 maximumSize)
{
    if (!S_ISREG(status.st_mode))
        return notRegular(path);
    if (status.st_size > maximumSize)
        return tooLarge(path, maximumSize);
    return {};
}

// Up to limit bytes of the open file; nothing on a read error.
std::optional<QByteArray> readUpTo(int fd, qint64 limit)
{
    QByteArray buffer(limit, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got =
            ::read(fd, buffer.data() + filled, static_cast<size_t>(buffer.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    buffer.truncate(filled);
    return buffer;
}

} // namespace

std::optional<QByteArray> read(const QString& path, qint64 maximumSize, QString* problem)
{
    QString reason;
    const auto refuse = [&](const QString& why) -> std::optional<QByteArray> {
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
        return refuse(errno == ENOENT ? QString() : unreadable(path, systemReason()));
    if (reason = refusal(status, path, maximumSize); !reason.isEmpty())
        return refuse(reason);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse(unreadable(path, systemReason()));
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &status) != 0)
        reason = unreadable(path, systemReason());
    else
        reason = refusal(status, path, maximumSize);
    if (reason.isEmpty()) {
        bytes = readUpTo(fd, maximumSize + 1);
        if (!bytes)
            reason = unreadable(path, systemReason());
        else if (bytes->size() > maximumSize)
            reason = tooLarge(path, maximumSize);
    }
    ::close(fd);
    if (!reason.isEmpty())
        return refuse(reason);
    if (problem)
        problem->clear();
    return bytes;
}
#else
std::optional<QByteArray> read(const QString& path, qint64 maximumSize, QString* problem)
{
    const QFileInfo info(path);
    QString reason;
    std::optional<QByteArray> bytes;
    QFile file(path);
    if (!info.exists())
        reason.clear();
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
    if (!info.exists() || !reason.isEmpty())
        bytes.reset();
    if (problem)
        *problem = reason;
    return bytes;
}
#endif

} // namespace SmallFile
