/*
 * Reads PostgreSQL connection URIs into an Address, checks port lists, and writes an Address back
 * as a short description or a URI. parse first rewrites two forms QUrl cannot hold, several
 * servers in the authority and a percent-encoded socket folder as the host, into host and port
 * query options. It then reads the URI strictly and lets the query options override what the
 * authority gave. readPorts decides between one port for all servers and one per server. describe
 * and uriOf use port when it is positive and the ports list otherwise.
 */
#include "data/ServerChoice.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace ServerChoice {

namespace {

// A URI naming several servers in its authority (u@h1:5432,h2:5433/db), which a URL may not hold,
// is read as the host and port options instead; others are returned as they are.
QString severalServersAsOptions(const QString& given)
{
    // Groups: 1 scheme, 2 user information, 3 the server list (which must hold a comma), 4 path, 5
    // query.
    static const QRegularExpression several(
        QStringLiteral("^([a-z]+://)(?:([^/?#@]*)@)?([^/?#@]*,[^/?#@]*)(/[^?#]*)?(?:\\?(.*))?$"),
        QRegularExpression::CaseInsensitiveOption);
    // A server is a bracketed address or the text up to a colon, with an optional port of digits,
    // possibly empty.
    static const QRegularExpression server(QStringLiteral("^(\\[[^\\]]*\\]|[^:]*)(?::(\\d*))?$"));
    const auto match = several.match(given);
    if (!match.hasMatch())
        return given;
    QStringList hosts;
    QStringList ports;
    bool anyPort = false;
    for (const QString& each : match.captured(3).split(QLatin1Char(','))) {
        const auto parts = server.match(each);
        if (!parts.hasMatch())
            return given; // not read here: the URL's own reading refuses it
        hosts << parts.captured(1);
        ports << parts.captured(2);
        // The port option is written only when some server named a port, so h1,h2 alone gives just
        // host=h1,h2.
        anyPort = anyPort || !parts.captured(2).isEmpty();
    }
    QStringList options{QStringLiteral("host=") + hosts.join(QLatin1Char(','))};
    if (anyPort)
        options << QStringLiteral("port=") + ports.join(QLatin1Char(','));
    if (!match.captured(5).isEmpty())
        options << match.captured(5);
    const QString user =
        match.captured(2).isEmpty() ? QString() : match.captured(2) + QLatin1Char('@');
    return match.captured(1) + user + match.captured(4) + QLatin1Char('?') +
           options.join(QLatin1Char('&'));
}

} // namespace

QStringList hosts(const Address& address)
{
    // An empty host still yields one entry, so every address has at least one server.
    return address.host.split(QLatin1Char(','));
}

bool readPorts(const QString& text, Address* address, Failure* problem)
{
    const QStringList given = text.split(QLatin1Char(','));
    QList<int> read;
    for (const QString& port : given) {
        // An empty entry is accepted and read as -1, the server's default port.
        const bool empty = port.trimmed().isEmpty();
        bool ok = empty;
        const int number = empty ? -1 : port.trimmed().toInt(&ok);
        if (!ok || (!empty && (number <= 0 || number > 65535))) {
            *problem = Failure::of(Failure::Kind::Refused, QStringLiteral("port-out-of-range"))
                           .naming({port.trimmed()});
            return false;
        }
        read << number;
    }
    // A single value applies to every server and clears any per-server list.
    if (read.size() == 1) {
        address->port = read.first();
        address->ports.clear();
        return true;
    }
    // Example: the text "5432,5433" against the host "a,b,c" is refused as ports-per-server,
    // naming 2 and 3.
    if (read.size() != hosts(*address).size()) {
        *problem =
            Failure::of(Failure::Kind::Refused, QStringLiteral("ports-per-server"))
                .naming({QString::number(read.size()), QString::number(hosts(*address).size())});
        return false;
    }
    // Spaces are dropped, so "5432, 5433" is stored as "5432,5433".
    address->port = -1;
    address->ports = text.simplified().remove(QLatin1Char(' '));
    return true;
}

bool parse(const QString& given, Address* address, Failure* problem)
{
    // A socket folder written as the host, percent-encoded (postgresql://u@%2Frun%2Fpg/db),
    // is not a host name a URL may hold: it is read as the host option instead.
    static const QRegularExpression encodedFolder(
        QStringLiteral("^([a-z]+://(?:[^/?#@]*@)?)(%2F[^/?#:]*)(?::(\\d+))?(/[^?#]*)(?:\\?(.*))?$"),
        QRegularExpression::CaseInsensitiveOption);
    QString uri = severalServersAsOptions(given);
    if (const auto match = encodedFolder.match(uri); match.hasMatch()) {
        QStringList options{QStringLiteral("host=") + match.captured(2)};
        if (!match.captured(3).isEmpty())
            options << QStringLiteral("port=") + match.captured(3);
        if (!match.captured(5).isEmpty())
            options << match.captured(5);
        uri = match.captured(1) + match.captured(4) + QLatin1Char('?') +
              options.join(QLatin1Char('&'));
    }
    // An invalid URL and any scheme other than the two accepted both give uri-scheme.
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") &&
                           url.scheme() != QLatin1String("postgres"))) {
        *problem = Failure::of(Failure::Kind::Refused, QStringLiteral("uri-scheme"));
        return false;
    }
    Address read;
    read.host = url.host(QUrl::FullyDecoded);
    read.port = url.port(-1);
    QString ports;
    read.user = url.userName(QUrl::FullyDecoded);
    read.password = url.password(QUrl::FullyDecoded);
    // The path without its leading slash; its emptiness and slashes are checked only after the
    // options, since dbname may replace it.
    read.database = url.path(QUrl::FullyDecoded).mid(1);
    const QUrlQuery options(url);
    // Options override the authority's values in order, so a key given twice keeps its last value.
    for (const auto& [key, value] : options.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host")) {
            read.host = value;
        } else if (key == QLatin1String("port") && value.contains(QLatin1Char(','))) {
            ports = value;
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
        } else if (key == QLatin1String("target_session_attrs") &&
                   QStringList{"any", "read-write", "read-only", "primary", "standby",
                               "prefer-standby"}
                       .contains(value)) {
            read.targetSessionAttrs = value;
        } else {
            *problem =
                Failure::of(Failure::Kind::Refused, QStringLiteral("uri-option")).naming({key});
            return false;
        }
    }
    if (!ports.isEmpty() && !readPorts(ports, &read, problem))
        return false;
    if (read.database.isEmpty() || read.database.contains(QLatin1Char('/'))) {
        *problem = Failure::of(Failure::Kind::Refused, QStringLiteral("uri-database"));
        return false;
    }
    *address = read;
    return true;
}

QString describe(const Address& address)
{
    const QStringList servers = hosts(address);
    const QStringList ports = address.ports.split(QLatin1Char(','));
    QStringList where;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        QString server = servers.at(i).isEmpty() ? QStringLiteral("localhost") : servers.at(i);
        // Example: host "a,b" with ports "5432," and port -1 is described as db@a:5432,b.
        const QString port = address.port > 0 ? QString::number(address.port) : ports.value(i);
        if (!port.isEmpty())
            server += QLatin1Char(':') + port;
        where << server;
    }
    return address.database + QLatin1Char('@') + where.join(QLatin1Char(','));
}

QString uriOf(const Address& address)
{
    // No password is ever set, so the URI leaves it out.
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(address.user);
    url.setPath(QLatin1Char('/') + address.database);
    QUrlQuery options;
    // The host goes into the query rather than the authority, so several servers or a socket
    // folder come back through parse unchanged.
    if (!address.host.isEmpty())
        options.addQueryItem(QStringLiteral("host"), address.host);
    if (address.port > 0)
        options.addQueryItem(QStringLiteral("port"), QString::number(address.port));
    else if (!address.ports.isEmpty())
        options.addQueryItem(QStringLiteral("port"), address.ports);
    if (!address.sslMode.isEmpty())
        options.addQueryItem(QStringLiteral("sslmode"), address.sslMode);
    if (!address.targetSessionAttrs.isEmpty())
        options.addQueryItem(QStringLiteral("target_session_attrs"), address.targetSessionAttrs);
    url.setQuery(options);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace ServerChoice
