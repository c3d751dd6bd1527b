#include "data/PasswordFile.h"

#include "data/DurableFile.h"

#include <QDir>
#include <QFile>

namespace PasswordFile {

namespace {

// A field of a line: ':' and '\' are written with a backslash before them.
QString escaped(const QString& field)
{
    QString text = field;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return text;
}

// The first four fields of a line as written (still escaped), joined by ':'; empty for a
// comment or a line of fewer fields.
QString keyOf(const QString& line)
{
    if (line.startsWith(QLatin1Char('#')))
        return {};
    int fields = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\\')) {
            ++i;
        } else if (line[i] == QLatin1Char(':') && ++fields == 4) {
            return line.left(i);
        }
    }
    return {};
}

} // namespace

QString path()
{
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

bool remember(const ServerStore::Address& address, QString* problem)
{
    const QString key =
        QStringList{escaped(address.host.isEmpty() ? QStringLiteral("localhost") : address.host),
                    address.port > 0 ? QString::number(address.port) : QStringLiteral("*"),
                    escaped(address.database), escaped(address.user)}
            .join(QLatin1Char(':'));
    QStringList lines;
    QFile existing(path());
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            *problem =
                QStringLiteral("پرونده «%1» خوانده نشد: %2").arg(path(), existing.errorString());
            return false;
        }
        for (const QString& line : QString::fromUtf8(existing.readAll()).split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && keyOf(line) != key)
                lines << line;
        }
    }
    lines << key + QLatin1Char(':') + escaped(address.password);
    QString error;
    if (DurableFile::write(path(), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                           &error))
        return true;
    *problem = QStringLiteral("گذرواژه در «%1» نوشته نشد: %2").arg(path(), error);
    return false;
}

} // namespace PasswordFile
