#include "data/ServerStore.h"

#include "data/Columns.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/DurableFile.h"
#include "data/Migrations.h"
#include "data/ProgramPaths.h"
#include "data/Schema.h"
#include "data/SmallFile.h"
#include "data/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace ServerStore {

namespace {

// How long a workstation waits for the server before it tells the user (seconds): to connect,
// for one statement, for a lock another workstation holds, and for a silent network.
constexpr int ConnectSeconds = 5;
constexpr int StatementSeconds = SqlDialect::ServerStatementSeconds;
// A silent network: an idle connection is probed after KeepaliveIdle seconds, every
// KeepaliveInterval seconds, KeepaliveCount times; data not acknowledged for StatementSeconds
// ends the connection. Both ends use these, so that a server too lets go of a workstation cut off
// in the middle of a save (its transaction is rolled back and the locks it held are freed)
// instead of keeping them until the system's own timeout, minutes or hours later.
constexpr int KeepaliveIdle = 5;
constexpr int KeepaliveInterval = 2;
constexpr int KeepaliveCount = 3;

// A step of the server's that is not allowed in the state it is in.
Failure refusal(const QString& step)
{
    return Failure::of(Failure::Kind::Refused, step);
}

// One lock the workstations take while they look at and make the tables.
constexpr qint64 SchemaLock = 0x53656e766f7261; // "Senvora"

// Where the chosen server's address comes from, as the user is told of it: the variable or the
// workstation's file, and its name.
QStringList chosenOrigin()
{
    return isOverridden() ? QStringList{QStringLiteral("variable"), QLatin1String(Variable)}
                          : QStringList{QStringLiteral("file"), choiceFile()};
}

// The server refused the login itself (the network and the server are fine): told as a
// password or user the server does not accept, never as a network to check.
Failure refusedLogin(const Address& address, const QSqlDatabase& db, const QString& detail)
{
    QString step;
    if (detail.contains(QLatin1String("no password supplied")))
        step = QStringLiteral("server-password-missing");
    else if (detail.contains(QLatin1String("password authentication failed")))
        step = QStringLiteral("server-password-refused");
    if (step.isEmpty())
        return Failure::none();
    return Failure::of(Failure::Kind::Refused, step, detail)
        .naming({describe(address), db.userName()});
}

Failure unreachable(const Address& address, const QSqlDatabase& db, const QString& detail)
{
    if (Failure refused = refusedLogin(address, db, detail))
        return refused;
    return Failure::of(Failure::Kind::Server, QStringLiteral("server-unreachable"), detail)
        .naming({describe(address)});
}

// The client library's options for a connection to address: bounded waits, the connection's
// name on the server, and what the address asks of the library.
QString connectOptions(const Address& address)
{
    QStringList options{QStringLiteral("connect_timeout=%1").arg(ConnectSeconds),
                        QStringLiteral("keepalives=1"),
                        QStringLiteral("keepalives_idle=%1").arg(KeepaliveIdle),
                        QStringLiteral("keepalives_interval=%1").arg(KeepaliveInterval),
                        QStringLiteral("keepalives_count=%1").arg(KeepaliveCount),
                        QStringLiteral("tcp_user_timeout=%1").arg(StatementSeconds * 1000),
                        QStringLiteral("application_name=senvora")};
    if (!address.sslMode.isEmpty())
        options << QStringLiteral("sslmode=") + address.sslMode;
    if (!address.ports.isEmpty())
        options << QStringLiteral("port=") + address.ports;
    if (!address.targetSessionAttrs.isEmpty())
        options << QStringLiteral("target_session_attrs=") + address.targetSessionAttrs;
    return options.join(QLatin1Char(';'));
}

bool run(QSqlQuery& query, const QString& statement, QString* error,
         const QVariantList& values = {})
{
    bool done = false;
    if (values.isEmpty()) {
        done = query.exec(statement); // a SET is not prepared on the server
    } else {
        query.prepare(statement);
        for (const QVariant& value : values)
            query.addBindValue(value);
        done = query.exec();
    }
    if (done)
        return true;
    *error = query.lastError().text();
    return false;
}

QStringList columnsOf(QSqlDatabase& db, const QString& table)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND table_name = ?"));
    query.addBindValue(table);
    QStringList columns;
    if (query.exec()) {
        while (query.next())
            columns << query.value(0).toString();
    }
    return columns;
}

// Missing tables or columns; none when the layout is complete.
Failure layoutProblem(QSqlDatabase& db)
{
    for (const TableSchema& table : Schema::serverTables()) {
        const QStringList present = columnsOf(db, table.name);
        if (present.isEmpty())
            return refusal(QStringLiteral("server-table-missing")).naming({table.name});
        for (const QString& column : table.columns) {
            if (!present.contains(column))
                return refusal(QStringLiteral("server-column-missing"))
                    .naming({column, table.name});
        }
    }
    return Failure::none();
}

// The layout version the server holds: 0 when it has none of our tables, -1 when it holds
// tables of ours without a version (made by something else).
int storedVersion(QSqlDatabase& db, QString* error)
{
    QSqlQuery query(db);
    if (!run(query, QStringLiteral("SELECT to_regclass(?) IS NOT NULL, to_regclass(?) IS NOT NULL"),
             error,
             {SqlText::quoted(Schema::VersionTable),
              SqlText::quoted(Schema::subjectTables().first().name)}) ||
        !query.next())
        return -1;
    if (!query.value(0).toBool())
        return query.value(1).toBool() ? -1 : 0;
    if (!run(query,
             QStringLiteral("SELECT max(version) FROM ") + SqlText::quoted(Schema::VersionTable),
             error) ||
        !query.next())
        return -1;
    return query.value(0).toInt();
}

Failure versionProblem(int version)
{
    if (version < 0)
        return refusal(QStringLiteral("server-foreign-tables"));
    if (version > Schema::Version)
        return refusal(QStringLiteral("server-newer-layout"))
            .naming({QString::number(version), QString::number(Schema::Version)});
    return Failure::none();
}

Failure buildFailure(int from)
{
    if (from == 0)
        return refusal(QStringLiteral("server-tables-unmade"));
    return refusal(QStringLiteral("server-layout-unchanged"))
        .naming({QString::number(from), QString::number(Schema::Version)});
}

// Looks at the server's tables under a lock every workstation takes, so that two starting at
// once on an empty database make the tables once, and an older layout is brought up to ours
// once, all in one transaction. None when the layout is ours; else the reason, with the driver's
// words in *detail when the server failed.
Failure prepareLayout(QSqlDatabase& db, QString* detail)
{
    const Failure notRead = refusal(QStringLiteral("server-tables-unread"));
    if (!db.transaction()) {
        *detail = db.lastError().text();
        return notRead;
    }
    QSqlQuery lock(db);
    Failure reason;
    if (!run(lock, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), detail, {SchemaLock})) {
        reason = notRead;
    } else if (const int version = storedVersion(db, detail); !detail->isEmpty()) {
        reason = notRead;
    } else if (version >= 0 && version < Schema::Version) {
        if (!Migrations::upgradeServer(db, Migrations::versionOfServerLayout(version), detail))
            reason = buildFailure(version);
    } else {
        reason = versionProblem(version);
    }
    if (reason) {
        db.rollback();
        return reason;
    }
    if (!db.commit()) {
        *detail = db.lastError().text();
        db.rollback();
        return refusal(QStringLiteral("server-tables-refused"));
    }
    return layoutProblem(db);
}

} // namespace

bool isChosen()
{
    return !chosenUri().isEmpty() || (!isOverridden() && storedProblem().failed());
}

bool isOverridden()
{
    return !qEnvironmentVariable(Variable).trimmed().isEmpty();
}

QString chosenUri()
{
    return isOverridden() ? qEnvironmentVariable(Variable).trimmed() : storedUri();
}

QString choiceFile()
{
    return ProgramPaths::serverChoice();
}

// The stored choice is read once per program folder (every use of the store asks for it).
struct StoredChoice
{
    QMutex lock;
    QString folder;
    QString uri;
    Failure problem;
};

// A URI is a line; anything much longer is not one the panel wrote.
constexpr qint64 ChoiceFileLimit = 64 * 1024;

static StoredChoice& storedChoice()
{
    static StoredChoice choice;
    return choice;
}

// The stored choice of the current program folder, read when the folder changed: the file is
// read only when it is a small regular file, without waiting (a pipe put in its place blocks
// nothing).
static StoredChoice& currentChoice()
{
    StoredChoice& choice = storedChoice();
    const QString folder = ProgramPaths::folder();
    if (choice.folder != folder) {
        const std::optional<QByteArray> bytes =
            SmallFile::read(ProgramPaths::absolute(choiceFile()), ChoiceFileLimit, &choice.problem);
        choice.uri = bytes ? QString::fromUtf8(*bytes).trimmed() : QString();
        if (choice.problem)
            choice.problem = refusal(QStringLiteral("server-choice-unread")).after(choice.problem);
        choice.folder = folder;
    }
    return choice;
}

QString storedUri()
{
    const QMutexLocker locker(&storedChoice().lock);
    return currentChoice().uri;
}

Failure storedProblem()
{
    const QMutexLocker locker(&storedChoice().lock);
    return currentChoice().problem;
}

bool store(const QString& uri, Failure* problem)
{
    const QString path = ProgramPaths::absolute(choiceFile());
    QString error;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool stored = uri.isEmpty() ? (!QFileInfo::exists(path) || QFile::remove(path))
                                      : DurableFile::write(path, uri.toUtf8() + '\n', &error);
    if (!stored) {
        *problem =
            Failure::of(Failure::Kind::Unwritten, QStringLiteral("server-choice-unwritten"), error)
                .naming({choiceFile()});
        return false;
    }
    if (uri.isEmpty())
        DurableFile::flushFolder(QFileInfo(path).absolutePath());
    {
        StoredChoice& choice = storedChoice();
        const QMutexLocker locker(&choice.lock);
        choice.folder = ProgramPaths::folder();
        choice.uri = uri;
        choice.problem = Failure::none();
    }
    Database::closeAll();
    return true;
}

Failure open(QSqlDatabase& db)
{
    if (!isOverridden()) {
        if (Failure unread = storedProblem())
            return unread;
    }
    Address address;
    Failure problem;
    if (!parse(chosenUri(), &address, &problem))
        return refusal(QStringLiteral("server-address")).naming(chosenOrigin()).after(problem);
    return open(db, address);
}

Failure open(QSqlDatabase& db, const Address& address)
{
    QString problem;
    db.setHostName(address.host);
    if (address.port > 0)
        db.setPort(address.port);
    db.setDatabaseName(address.database);
    db.setUserName(address.user);
    db.setPassword(address.password);
    db.setConnectOptions(connectOptions(address));
    if (!db.open())
        return unreachable(address, db, db.lastError().text());
    QSqlQuery settings(db);
    for (const QString& statement : SqlDialect::server().sessionStatements()) {
        if (!run(settings, statement, &problem)) {
            db.close();
            return unreachable(address, db, problem);
        }
    }
    // The server's end of the same connection, where the server knows these settings (from
    // PostgreSQL 12 on; on a Unix socket they do nothing).
    for (const QString& statement :
         {QStringLiteral("SET tcp_keepalives_idle = %1").arg(KeepaliveIdle),
          QStringLiteral("SET tcp_keepalives_interval = %1").arg(KeepaliveInterval),
          QStringLiteral("SET tcp_keepalives_count = %1").arg(KeepaliveCount),
          QStringLiteral("SET tcp_user_timeout = %1").arg(StatementSeconds * 1000)})
        settings.exec(statement);
    QString detail;
    if (const Failure unusable = prepareLayout(db, &detail)) {
        db.close();
        return Failure::of(detail.isEmpty() ? Failure::Kind::Refused : Failure::Kind::Server,
                           QStringLiteral("server-unusable"), detail)
            .naming({describe(address)})
            .after(unusable);
    }
    return Failure::none();
}

Connection::Connection() : name_(QStringLiteral("senvora-server-") + QUuid::createUuid().toString())
{
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    problem_ = open(db_);
}

Connection::Connection(const Address& address)
    : name_(QStringLiteral("senvora-server-") + QUuid::createUuid().toString())
{
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    problem_ = open(db_, address);
}

Connection::~Connection()
{
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

} // namespace ServerStore
