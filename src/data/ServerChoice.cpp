#include "data/ServerChoice.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace ServerChoice {

bool parse(const QString& given, Address* address, Failure* problem)
{
    // A socket folder written as the host, percent-encoded (postgresql://u@%2Frun%2Fpg/db),
    // is not a host name a URL may hold: it is read as the host option instead.
    static const QRegularExpression encodedFolder(
        QStringLiteral("^([a-z]+://(?:[^/?#@]*@)?)(%2F[^/?#:]*)(?::(\\d+))?(/[^?#]*)(?:\\?(.*))?$"),
        QRegularExpression::CaseInsensitiveOption);
    QString uri = given;
    if (const auto match = encodedFolder.match(given); match.hasMatch()) {
        QStringList options{QStringLiteral("host=") + match.captured(2)};
        if (!match.captured(3).isEmpty())
            options << QStringLiteral("port=") + match.captured(3);
        if (!match.captured(5).isEmpty())
            options << match.captured(5);
        uri = match.captured(1) + match.captured(4) + QLatin1Char('?') +
              options.join(QLatin1Char('&'));
    }
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") &&
                           url.scheme() != QLatin1String("postgres"))) {
        *problem = Failure::of(Failure::Kind::Refused, QStringLiteral("uri-scheme"));
        return false;
    }
    Address read;
    read.host = url.host(QUrl::FullyDecoded);
    read.port = url.port(-1);
    read.user = url.userName(QUrl::FullyDecoded);
    read.password = url.password(QUrl::FullyDecoded);
    read.database = url.path(QUrl::FullyDecoded).mid(1);
    const QUrlQuery options(url);
    for (const auto& [key, value] : options.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host")) {
            read.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            read.port = value.toInt(&ok);
            if (!ok) {
                *problem =
                    Failure::of(Failure::Kind::Refused, QStringLiteral("uri-port")).naming({value});
                return false;
            }
        } else if (key == QLatin1String("dbname")) {
            read.database = value;
        } else if (key == QLatin1String("user")) {
            read.user = value;
        } else if (key == QLatin1String("password")) {
            read.password = value;
        } else if (key == QLatin1String("sslmode") &&
                   QStringList{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}
                       .contains(value)) {
            read.sslMode = value;
        } else {
            *problem =
                Failure::of(Failure::Kind::Refused, QStringLiteral("uri-option")).naming({key});
            return false;
        }
    }
    if (read.database.isEmpty() || read.database.contains(QLatin1Char('/'))) {
        *problem = Failure::of(Failure::Kind::Refused, QStringLiteral("uri-database"));
        return false;
    }
    *address = read;
    return true;
}

QString describe(const Address& address)
{
    QString where = address.host.isEmpty() ? QStringLiteral("localhost") : address.host;
    if (address.port > 0)
        where += QLatin1Char(':') + QString::number(address.port);
    return address.database + QLatin1Char('@') + where;
}

QString uriOf(const Address& address)
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(address.user);
    url.setPath(QLatin1Char('/') + address.database);
    QUrlQuery options;
    if (!address.host.isEmpty())
        options.addQueryItem(QStringLiteral("host"), address.host);
    if (address.port > 0)
        options.addQueryItem(QStringLiteral("port"), QString::number(address.port));
    if (!address.sslMode.isEmpty())
        options.addQueryItem(QStringLiteral("sslmode"), address.sslMode);
    url.setQuery(options);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace ServerChoice
