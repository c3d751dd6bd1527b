/*
 * Puts a file in place so that it survives a power cut: a temporary file is written beside the
 * target, its bytes are pushed to the disk, one rename puts it over the target, and the folder is
 * flushed so the rename itself is kept. write() runs the whole path, replace() starts from a
 * closed file, and placeFlushed() starts from bytes already flushed. An optional trace sink is
 * told each step as it is taken. Outside Unix the disk syncs are skipped and report success.
 */
#include "data/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace DurableFile {

namespace {

std::function<void(const QString&)>& traceSink()
{
    // A function-local static, so one sink serves every call; it stays empty until setTrace()
    // fills it.
    static std::function<void(const QString&)> sink;
    return sink;
}

void trace(const QString& step)
{
    if (traceSink())
        traceSink()(step);
}

std::filesystem::path nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// fsync on a descriptor opened read-only: enough for a file's data and for a folder's entries.
bool syncPath(const QString& path, int flags)
{
#ifdef Q_OS_UNIX
    // O_CLOEXEC keeps the descriptor out of any child process started while it is open.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#else
    Q_UNUSED(path);
    Q_UNUSED(flags);
    return true;
#endif
}

} // namespace

void setTrace(std::function<void(const QString& step)> sink)
{
    traceSink() = std::move(sink);
}

bool flush(QFileDevice& file)
{
    trace(QStringLiteral("flush ") + QFileInfo(file.fileName()).absoluteFilePath());
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    // QFileDevice::flush only hands Qt's buffer to the system; fsync on the same descriptor then
    // pushes the system's buffers to the disk.
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

bool flush(const QString& path)
{
    trace(QStringLiteral("flush ") + QFileInfo(path).absoluteFilePath());
#ifdef Q_OS_UNIX
    return syncPath(path, O_RDONLY);
#else
    return syncPath(path, 0);
#endif
}

bool flushFolder(const QString& folder)
{
    trace(QStringLiteral("folder ") + QFileInfo(folder).absoluteFilePath());
#ifdef Q_OS_UNIX
    return syncPath(folder, O_RDONLY | O_DIRECTORY);
#else
    return syncPath(folder, 0);
#endif
}

bool replace(const QString& from, const QString& to, QString* error)
{
    // errno still holds the reason from syncPath's failed open or fsync.
    if (!flush(from)) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return placeFlushed(from, to, error);
}

bool placeFlushed(const QString& from, const QString& to, QString* error)
{
    trace(QStringLiteral("rename %1 %2")
              .arg(QFileInfo(from).absoluteFilePath(), QFileInfo(to).absoluteFilePath()));
    std::error_code code;
    std::filesystem::rename(nativePath(from), nativePath(to), code);
    if (code) {
        if (error)
            *error = QString::fromLocal8Bit(code.message());
        return false;
    }
    // The rename has already happened, so a failed folder flush does not change the result.
    flushFolder(QFileInfo(to).absolutePath());
    return true;
}

bool write(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo target(path);
    // The temporary file sits in the target's folder so the rename stays within one file system;
    // QTemporaryFile replaces the XXXXXX with unique characters.
    QTemporaryFile partial(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX.part"));
    if (!partial.open() || !partial.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        partial.write(bytes) != bytes.size() || !partial.flush()) {
        if (error)
            *error = partial.errorString();
        return false;
    }
    // Closed first because replace() reopens the file by its path to sync it.
    partial.close();
    if (!replace(partial.fileName(), path, error))
        return false;
    partial.setAutoRemove(false); // its name is gone: the file is the target now
    return true;
}

} // namespace DurableFile
