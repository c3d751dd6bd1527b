#pragma once

#include "data/Failure.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A small file that comes from outside (a setting, a password file, a theme): only a regular
// file, links followed, is read; the open never waits (a pipe or a device put under the file's
// name would block it or act), and no more than maximumSize bytes are taken.
namespace SmallFile {

// The file's bytes. Nothing when it cannot be used: with *problem none when there is no file at
// path, else the reason, naming it (not a regular file, larger than maximumSize, unreadable).
std::optional<QByteArray> read(const QString& path, qint64 maximumSize, Failure* problem = nullptr);

} // namespace SmallFile
