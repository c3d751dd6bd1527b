#include "export/PartialFile.h"

#include "data/DurableFile.h"
#include "export/ExportWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries before giving up on finding a free random name.
constexpr int NameTries = 100;

// Another user of the folder put something else where the file's name was.
const QString Replaced = QStringLiteral("another program replaced the file while it was written");

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

// A fresh ".NAME.XXXXXX.partial" beside the target.
QString partialName(const QString& target)
{
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString random;
    for (int i = 0; i < 6; ++i)
        random += letters.at(QRandomGenerator::global()->bounded(letters.size()));
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
           random + QStringLiteral(".partial");
}

// Whether a file name is one that partialName() makes for some export target.
bool isPartialName(const QString& name)
{
    static const QRegularExpression suffix(QStringLiteral("\\.[A-Za-z0-9]{6}\\.partial$"));
    const QRegularExpressionMatch match = suffix.match(name);
    if (!match.hasMatch() || !name.startsWith(QLatin1Char('.')))
        return false;
    const QString target = name.mid(1, match.capturedStart() - 1);
    return !target.isEmpty() && ExportWriter::formatOf(target).has_value();
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether path names the very file open at descriptor (a link there does not count).
bool names(const QString& path, int descriptor)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(descriptor, &open) == 0 && ::lstat(native(path).constData(), &named) == 0 &&
           sameFile(open, named);
}

// Removes path only while it still names the file open at descriptor.
void unlinkIfNames(const QString& path, int descriptor)
{
    if (names(path, descriptor))
        ::unlink(native(path).constData());
}

// Whether the file open at descriptor is a partial this user may remove: a regular file of
// this user that no running export holds (each holds a lock on its own).
bool isAbandoned(int descriptor)
{
    struct stat status = {};
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == ::geteuid() && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}

// The unnamed file is used where the file system makes it and the descriptor can be named
// again through /proc; SENVORA_EXPORT_NAMED_PARTIAL set takes the way of file systems without
// it anywhere (for tests).
bool unnamedAllowed()
{
    return !qEnvironmentVariableIsSet("SENVORA_EXPORT_NAMED_PARTIAL") &&
           QFileInfo(QStringLiteral("/proc/self/fd")).isDir();
}

QByteArray descriptorLink(int descriptor)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(descriptor);
}

} // namespace

PartialFile::~PartialFile()
{
    discard();
}

void PartialFile::removeStale(const QString& folder)
{
    const QDir dir(folder);
    // Regular files only: no link, folder, pipe or device is ever opened.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& entry : entries) {
        if (!isPartialName(entry))
            continue;
        const QString path = dir.filePath(entry);
        const int descriptor =
            ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        if (isAbandoned(descriptor))
            unlinkIfNames(path, descriptor);
        ::close(descriptor);
    }
}

bool PartialFile::create(const QString& target, QString* reason)
{
    discard();
    target_ = target;
    const QString folder = QFileInfo(target).absolutePath();
    removeStale(folder);
#ifdef O_TMPFILE
    if (unnamedAllowed())
        descriptor_ = ::open(native(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    for (int i = 0; descriptor_ < 0 && i < NameTries; ++i) {
        const QString name = partialName(target);
        descriptor_ = ::open(native(name).constData(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor_ >= 0)
            name_ = name;
        else if (errno != EEXIST)
            return fail(reason, systemReason());
    }
    if (descriptor_ < 0)
        return fail(reason, QStringLiteral("no free name for a temporary file"));
    // Held until the file is closed: no other export takes it for one a kill left. A file
    // system without locks still gets its export.
    ::flock(descriptor_, LOCK_EX | LOCK_NB);
    return true;
}

// Links the unnamed file from its descriptor under a fresh hidden name.
bool PartialFile::giveName(QString* reason)
{
    const QByteArray link = descriptorLink(descriptor_);
    for (int i = 0; i < NameTries; ++i) {
        const QString name = partialName(target_);
        if (::linkat(AT_FDCWD, link.constData(), AT_FDCWD, native(name).constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            name_ = name;
            return true;
        }
        if (errno != EEXIST)
            return fail(reason, systemReason());
    }
    return fail(reason, QStringLiteral("no free name for a temporary file"));
}

bool PartialFile::place(QString* reason)
{
    if (descriptor_ < 0)
        return fail(reason, QStringLiteral("no file was written"));
    if (::fchmod(descriptor_, S_IRUSR | S_IWUSR) != 0 || ::fsync(descriptor_) != 0)
        return fail(reason, systemReason());
    if (name_.isEmpty() && !giveName(reason))
        return false;
    if (!names(name_, descriptor_))
        return fail(reason, Replaced);
    if (!DurableFile::placeFlushed(name_, target_, reason))
        return false;
    name_.clear();
    const bool placed = names(target_, descriptor_);
    discard();
    return placed || fail(reason, Replaced);
}

void PartialFile::discard()
{
    if (descriptor_ < 0)
        return;
    if (!name_.isEmpty())
        unlinkIfNames(name_, descriptor_);
    ::close(descriptor_);
    descriptor_ = -1;
    name_.clear();
}
