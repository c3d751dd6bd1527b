/*
 * Locates the default theme files, copies the missing ones into a theme folder, and reads a
 * theme's style sheet, refusing it unless it passes size, NUL and UTF-8 checks.
 */
#include "appearance/ThemeFiles.h"

#include "data/SmallFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

namespace ThemeFiles {

QString defaultsFolder(const QString& executableFolder)
{
    const QDir installed(executableFolder + QStringLiteral("/../share/senvora/themes"));
    // An installed share folder beside the executable is preferred; otherwise the defaults come
    // from the embedded Qt resource path.
    if (installed.exists())
        return installed.canonicalPath();
    return QStringLiteral(":/themes");
}

void installMissing(const QString& folder, const QString& defaults)
{
    QDirIterator it(defaults, {QStringLiteral("*.skn")}, QDir::Files);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(folder).absoluteFilePath(QFileInfo(source).fileName());
        // A file of the same name already in the folder is left as it is; only absent themes are
        // copied.
        if (QFileInfo::exists(target))
            continue;
        // Permissions are set only after a successful copy, to owner read and write.
        if (QFile::copy(source, target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
}

QString readStyleSheet(const QString& path)
{
    const std::optional<QByteArray> bytes = SmallFile::read(path, maximumSize);
    // A missing, oversized or unreadable file, or one holding a NUL byte, gives the empty text.
    if (!bytes || bytes->contains('\0'))
        return {};
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(*bytes);
    // Invalid UTF-8 anywhere also gives the empty text, never a partly decoded sheet.
    return decode.hasError() ? QString() : text;
}

} // namespace ThemeFiles
