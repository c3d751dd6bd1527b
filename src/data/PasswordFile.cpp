#include "data/PasswordFile.h"

#include "data/DurableFile.h"
#include "data/SmallFile.h"

#include <QDir>

namespace PasswordFile {

namespace {

// A password file of many servers is a few kilobytes; a larger one is not read.
constexpr qint64 FileLimit = 1024 * 1024;

// A field of a line: ':' and '\' are written with a backslash before them.
QByteArray escaped(const QString& field)
{
    QByteArray text = field.toUtf8();
    text.replace('\\', "\\\\");
    text.replace(':', "\\:");
    return text;
}

// The first four fields of a line as the client library reads them (backslashes taken away);
// nothing for a comment, a blank line or a line of fewer fields.
QByteArrayList keyOf(const QByteArray& line)
{
    if (line.startsWith('#'))
        return {};
    QByteArrayList fields{QByteArray()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            fields.last() += line[++i];
        } else if (line[i] == ':') {
            if (fields.size() == 4)
                return fields;
            fields << QByteArray();
        } else {
            fields.last() += line[i];
        }
    }
    return {};
}

// The four fields libpq matches for each server of the address (one line each, as it looks one
// up for each server it tries): the server as given, "localhost" for none; its port, "*" for
// none; the database and the user.
QList<QByteArrayList> keysOf(const ServerChoice::Address& address)
{
    const QStringList hosts = ServerChoice::hosts(address);
    const QStringList ports = address.ports.split(QLatin1Char(','));
    QList<QByteArrayList> keys;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        const QString port = address.port > 0 ? QString::number(address.port) : ports.value(i);
        keys << QByteArrayList{
            (hosts.at(i).isEmpty() ? QStringLiteral("localhost") : hosts.at(i)).toUtf8(),
            port.isEmpty() ? QByteArray("*") : port.toUtf8(), address.database.toUtf8(),
            address.user.toUtf8()};
    }
    return keys;
}

// The address's lines, one for each server, each ended by a line break.
QByteArray linesOf(const ServerChoice::Address& address)
{
    QByteArray lines;
    for (const QByteArrayList& key : keysOf(address)) {
        QByteArrayList fields;
        for (const QByteArray& field : key)
            fields << escaped(QString::fromUtf8(field));
        fields << escaped(address.password);
        lines += fields.join(':') + '\n';
    }
    return lines;
}

// The file's bytes with the lines of keys taken out, every other byte as it was.
QByteArray withoutKeys(const QByteArray& content, const QList<QByteArrayList>& keys)
{
    QByteArray kept;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        end = end < 0 ? content.size() : end + 1;
        const QByteArray line = content.mid(start, end - start);
        if (!keys.contains(keyOf(line.endsWith('\n') ? line.chopped(1) : line)))
            kept += line;
        start = end;
    }
    return kept;
}

} // namespace

QString path()
{
    const QString named = qEnvironmentVariable("PGPASSFILE");
    return named.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : named;
}

Failure refusal(const QString& password)
{
    if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r')) ||
        password.contains(QChar(0)))
        return Failure::of(Failure::Kind::Refused, QStringLiteral("password-unfit"));
    return Failure::none();
}

bool remember(const ServerChoice::Address& address, Failure* problem)
{
    if (*problem = refusal(address.password); problem->failed())
        return false;
    const QString file = path();
    Failure unread;
    const std::optional<QByteArray> existing = SmallFile::read(file, FileLimit, &unread);
    if (unread) {
        *problem = Failure::of(Failure::Kind::Unwritten, QStringLiteral("password-file-unread"))
                       .after(unread);
        return false;
    }
    const QByteArray content =
        linesOf(address) + withoutKeys(existing.value_or(QByteArray()), keysOf(address));
    QString error;
    if (DurableFile::write(file, content, &error))
        return true;
    *problem = Failure::of(Failure::Kind::Unwritten, QStringLiteral("password-unwritten"), error)
                   .naming({QDir::toNativeSeparators(file)});
    return false;
}

} // namespace PasswordFile
