#include "data/Database.h"

#include "data/Columns.h"
#include "data/Dialect.h"
#include "data/DurableFile.h"
#include "data/IdleCheckpoint.h"
#include "data/Migrations.h"
#include "data/ProgramPaths.h"
#include "data/Schema.h"
#include "data/SchemaCopy.h"
#include "data/ServerLine.h"
#include "data/ServerStore.h"
#include "data/SqlText.h"
#include "data/SubjectHistory.h"
#include "data/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

struct FileState
{
    QString openedPath;
    Failure error;
    bool suspect = false;
};

QHash<Database::File, FileState>& states()
{
    static QHash<Database::File, FileState> table;
    return table;
}

// Where the file's tables are kept: the clinic's name and address live beside the subjects on
// a server, in the settings file otherwise.
Database::File storeOf(Database::File file)
{
    return file == Database::File::Clinic ? SqlDialect::of(file).clinicFile() : file;
}

QString connectionName(Database::File file)
{
    return file == Database::File::Settings ? QStringLiteral("senvora-settings")
                                            : QStringLiteral("senvora-subjects");
}

QList<TableSchema> tablesOf(Database::File file)
{
    return file == Database::File::Settings ? Schema::settingsTables() : Schema::subjectTables();
}

Migrations::Store migrationsOf(Database::File file)
{
    return file == Database::File::Settings ? Migrations::Store::SettingsFile
                                            : Migrations::Store::SubjectFile;
}

// A step of a file's that is not allowed in the state the file is in.
Failure refusal(const QString& step)
{
    return Failure::of(Failure::Kind::Refused, step);
}

// The driver's words about a file.
Failure driverWords(const QString& detail)
{
    return Failure::words(Failure::Kind::Unreadable, detail);
}

Failure unusableFile(const QString& shownPath, const Failure& reason)
{
    return Failure::of(Failure::Kind::Refused, QStringLiteral("file-unusable"))
        .naming({shownPath})
        .after(reason);
}

bool runAll(QSqlDatabase& db, const QStringList& statements, QString* error)
{
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

QStringList columnNames(QSqlDatabase& db, const QString& table)
{
    QSqlQuery info(db);
    info.exec(QStringLiteral("PRAGMA table_info(") + SqlText::quoted(table) + QLatin1Char(')'));
    QStringList columns;
    while (info.next())
        columns << info.value(1).toString();
    return columns;
}

// Missing columns or tables; none when the schema is complete. A file of an earlier version (a
// backup looked at before it is brought in) may lack the tables the first layout did not have.
Failure schemaProblem(QSqlDatabase& db, const QList<TableSchema>& tables, Migrations::Store store)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        return refusal(QStringLiteral("file-not-database"));
    QStringList present;
    while (query.next())
        present << query.value(0).toString();
    const QStringList first = Migrations::fileLayout(store, 1);
    for (const TableSchema& table : tables) {
        if (!present.contains(table.name, Qt::CaseInsensitive)) {
            const QString prefix = table.name.toLower() + QLatin1Char('.');
            if (std::none_of(first.cbegin(), first.cend(),
                             [&](const QString& column) { return column.startsWith(prefix); }))
                continue; // a file of an earlier version: the table is made when it is opened
            return refusal(QStringLiteral("table-missing")).naming({table.name});
        }
        const QStringList columns = columnNames(db, table.name);
        for (const QString& column : table.columns) {
            if (!columns.contains(column, Qt::CaseInsensitive))
                return refusal(QStringLiteral("column-missing")).naming({column, table.name});
        }
    }
    return Failure::none();
}

// A file of an earlier version is brought to the latest through the list of layouts, in one
// transaction; a file of a later program is refused, unchanged. None when done (or when the
// file's tables are not ours: schemaProblem tells what is missing), else the reason.
Failure upgradeFile(QSqlDatabase& db, Migrations::Store store)
{
    const int version = Migrations::fileVersion(db, store);
    if (version > Migrations::latest())
        return refusal(QStringLiteral("file-newer-layout"))
            .naming({QString::number(version), QString::number(Migrations::latest())});
    if (version == 0 || version == Migrations::latest())
        return Failure::none();
    QString error;
    if (!db.transaction())
        return driverWords(db.lastError().text());
    if (Migrations::upgradeFile(db, store, version, &error) && db.commit())
        return Failure::none();
    if (error.isEmpty())
        error = db.lastError().text();
    db.rollback();
    return driverWords(error);
}

// A file can hold the right tables and still be cut short or damaged further in; SQLite's
// own quick check reads every page.
Failure quickCheckProblem(QSqlDatabase& db)
{
    QSqlQuery check(db);
    if (check.exec(QStringLiteral("PRAGMA quick_check")) && check.next() &&
        check.value(0).toString() == QLatin1String("ok"))
        return Failure::none();
    return refusal(QStringLiteral("file-damaged"));
}

// SQLite's application id in the header of every file of ours ("SNVD"). Files made before it was
// kept carry 0: they are checked whole at their first opening and marked then.
constexpr quint32 OurApplicationId = 0x534E5644;

// Beside a file of ours that the program closed cleanly, in the program folder: the identity of
// the file as it was left (device, inode, size, modification and change times). Any write to the
// file since, by anyone, moves its change time (which no program can set back), and a file put in
// its place is another inode: the mark then no longer matches.
QString closedMarkPath(const QString& path)
{
    return ProgramPaths::absolute(QLatin1Char('.') + QFileInfo(path).fileName() +
                                  QStringLiteral(".closed"));
}

QByteArray identityOf(const QString& path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    QByteArray identity;
    for (const auto number :
         {quint64(status.st_dev), quint64(status.st_ino), quint64(status.st_size),
          quint64(status.st_mtim.tv_sec), quint64(status.st_mtim.tv_nsec),
          quint64(status.st_ctim.tv_sec), quint64(status.st_ctim.tv_nsec)})
        identity += QByteArray::number(number) + ' ';
    return identity;
}

// Changes of an earlier connection still outside the file (a write-ahead log with frames, a
// rollback journal): it was not closed cleanly.
bool changesOutside(const QString& path)
{
    return QFileInfo(path + QStringLiteral("-wal")).size() > 0 ||
           QFileInfo::exists(path + QStringLiteral("-journal"));
}

// Called once the program's connection to the file is closed: marks the file closed cleanly
// when nothing of it is left outside it (another connection still open keeps its log, and the
// file is then checked whole at its next opening).
void markClosed(const QString& path)
{
    const QString mark = closedMarkPath(path);
    QFile::remove(mark);
    const QByteArray identity = identityOf(path);
    if (identity.isEmpty() || changesOutside(path))
        return;
    QFile file(mark);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        file.write(identity);
}

int pragmaNumber(QSqlDatabase& db, const char* pragma)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA main.%1").arg(QLatin1String(pragma))) && query.next())
        return query.value(0).toInt();
    return -1;
}

// A file of ours at this program's layout, left as the program closed it: its opening needs none
// of the work that reads the whole file (SQLite's quick check, the first administrations of
// answers written without one). A file placed by hand, one of another program or an earlier
// version, one written by another program since or left open by a crash gets it. (identity is
// the file's before this opening.)
bool asClosed(QSqlDatabase& db, const QString& path, const QByteArray& identity)
{
    QFile mark(closedMarkPath(path));
    return !identity.isEmpty() && !changesOutside(path) && mark.open(QIODevice::ReadOnly) &&
           mark.readAll() == identity &&
           quint32(pragmaNumber(db, "application_id")) == OurApplicationId &&
           pragmaNumber(db, "user_version") == Migrations::latest();
}

// A new settings file's one row: the first theme, no clinic name or address yet.
bool addFirstSettings(QSqlDatabase& db, QString* error)
{
    QSqlQuery insert(db);
    insert.prepare(
        SqlText::insert(TableName::Settings,
                        {SettingsColumn::Theme, SettingsColumn::Name, SettingsColumn::Address}));
    for (const char* value : {"1", "", ""})
        insert.addBindValue(QString::fromLatin1(value));
    if (insert.exec())
        return true;
    *error = insert.lastError().text();
    return false;
}

// Builds a fresh file beside the target and puts it in place durably, so that an interrupted
// creation never leaves a half-made database behind.
Failure createFile(Database::File file, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);
    QString error;
    {
        ScopedConnection fresh(temporary, Database::Access::ReadWrite);
        QSqlDatabase& db = fresh.db();
        if (!fresh.isOpen()) {
            error = db.lastError().text();
        } else {
            db.transaction();
            if (SchemaCopy::create(db, tablesOf(file), &error) &&
                (file != Database::File::Settings || addFirstSettings(db, &error))) {
                if (!db.commit())
                    error = db.lastError().text();
            } else {
                db.rollback();
            }
        }
    }
    if (error.isEmpty()) {
        QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner);
        if (DurableFile::replace(temporary, path, &error))
            return Failure::none();
    }
    QFile::remove(temporary);
    return Failure::of(Failure::Kind::Unwritten, QStringLiteral("file-unmade"), error)
        .naming({Database::relativePath(file)});
}

// A subject file whose schema is not exactly ours (placed by hand, or by an earlier version):
// the original is kept byte for byte in Back/, its rows are copied into a fresh file of ours
// and that file takes its place. None when done, else the reason (the file is then left as it
// was).
Failure rebuildSubjects(const QString& path)
{
    const QString rebuilt = Database::stagingPath(QStringLiteral("-rebuilt"));
    if (Failure problem = SchemaCopy::copySubjects(path, rebuilt))
        return problem;
    QDir().mkpath(ProgramPaths::backupFolder());
    const QString kept =
        Database::safetyCopyPath(ProgramPaths::BeforeRebuild, QDateTime::currentDateTime());
    const QString keptPart =
        QFileInfo(kept).dir().filePath(QLatin1Char('.') + QFileInfo(kept).fileName() + ".part");
    QString error;
    if (!QFile::copy(path, keptPart) ||
        !QFile::setPermissions(keptPart, QFile::ReadOwner | QFile::WriteOwner) ||
        !DurableFile::replace(keptPart, kept, &error)) {
        QFile::remove(keptPart);
        QFile::remove(rebuilt);
        return Failure::of(Failure::Kind::Unwritten, QStringLiteral("safety-copy-unmade"), error);
    }
    Database::removeCompanions(path);
    if (!DurableFile::replace(rebuilt, path, &error)) {
        QFile::remove(rebuilt);
        return Failure::words(Failure::Kind::Unwritten, error);
    }
    return Failure::none();
}

Failure existingFileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return refusal(QStringLiteral("file-missing"));
    if (info.isDir())
        return refusal(QStringLiteral("file-is-folder"));
    if (!info.isReadable())
        return refusal(QStringLiteral("file-not-readable"));
    return Failure::none();
}

void closeConnection(Database::File file)
{
    const QString name = connectionName(file);
    FileState& state = states()[file];
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        if (!state.openedPath.isEmpty() && !state.error && !SqlDialect::of(file).isShared())
            markClosed(state.openedPath);
    }
    state.openedPath.clear();
}

// The subject tables on the chosen server: connected on first use and after the server went
// away (a failed action marks the connection suspect; the next one checks it). Never within a
// transaction: the rest of its statements fail on the lost connection (and its rollback costs
// no wait for a new one).
QSqlDatabase serverConnection()
{
    FileState& state = states()[Database::File::Subjects];
    const QString uri = ServerStore::chosenUri();
    const QString name = connectionName(Database::File::Subjects);
    if (state.openedPath == uri && !state.error) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (Transaction::anyOpen())
            return db;
        if (db.isOpen() && (!state.suspect || QSqlQuery(db).exec(QStringLiteral("SELECT 1")))) {
            state.suspect = false;
            return db;
        }
    }
    closeConnection(Database::File::Subjects);
    state = FileState{uri, {}, false};
    QSqlDatabase db = ServerLine::addDatabase(name);
    state.error = ServerStore::open(db);
    return state.error ? QSqlDatabase() : db;
}

} // namespace

bool Database::isServer(File file)
{
    return SqlDialect::of(file).isShared();
}

QString Database::storedTable(File file, const QString& table)
{
    return file == File::Clinic ? SqlDialect::of(file).clinicTable() : table;
}

QString Database::shownName(File file)
{
    return SqlDialect::of(file).shownName(storeOf(file));
}

QString Database::rowKey(File file)
{
    return SqlDialect::of(file).rowKey();
}

void Database::noteFailure(File file, const QSqlError& error)
{
    if (SqlDialect::of(file).losesConnection(error))
        states()[storeOf(file)].suspect = true;
}

Failure Database::failureOf(File file, Failure::Kind kind, const QString& step,
                            const QString& detail)
{
    return Failure::of(SqlDialect::of(file).isShared() ? Failure::Kind::Server : kind, step, detail)
        .naming({shownName(file)});
}

bool Database::isDuplicateKey(const QSqlError& error)
{
    return SqlDialect::server().isDuplicateKey(error);
}

QString Database::relativePath(File file)
{
    return file == File::Subjects ? ProgramPaths::subjectsDatabase()
                                  : ProgramPaths::settingsDatabase();
}

QString Database::absolutePath(File file)
{
    return ProgramPaths::absolute(relativePath(file));
}

QSqlDatabase Database::connection(File file)
{
    file = storeOf(file);
    if (SqlDialect::of(file).isShared())
        return serverConnection();
    FileState& state = states()[file];
    const QString path = absolutePath(file);
    const QString name = connectionName(file);
    if (state.openedPath == path && !state.error) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
    }
    closeConnection(file);
    state.openedPath = path;
    state.error = Failure::none();
    bool checked = false; // made or rebuilt by this opening, and checked whole as it was
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        state.error = createFile(file, path);
        checked = true;
    } else if (Failure problem = existingFileProblem(path)) {
        state.error = unusableFile(relativePath(file), problem);
    } else if (file == File::Subjects && !hasOurSchema(file, path)) {
        if (Failure refused = rebuildSubjects(path))
            state.error = unusableFile(relativePath(file), refused);
        checked = true;
    }
    if (state.error)
        return QSqlDatabase();
    const QByteArray identity = identityOf(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // Closed (and marked) at the end of the process, before Qt's own routine drops every
    // connection: routines run in the reverse order of their adding, and Qt's was added with the
    // first connection.
    static const bool closedAtExit = (qAddPostRoutine(&Database::closeAll), true);
    Q_UNUSED(closedAtExit)
    db.setDatabaseName(path);
    if (!open(db, Access::ReadWrite)) {
        state.error = unusableFile(relativePath(file), driverWords(db.lastError().text()));
        return QSqlDatabase();
    }
    const bool closed = asClosed(db, path, identity);
    Failure problem = closed || checked ? Failure::none() : quickCheckProblem(db);
    if (!problem)
        problem = upgradeFile(db, migrationsOf(file));
    if (!problem)
        problem = schemaProblem(db, tablesOf(file), migrationsOf(file));
    if (Failure unseeded;
        !problem && file == File::Subjects && !closed && !SubjectHistory::seed(db, &unseeded))
        problem =
            Failure::of(Failure::Kind::Unwritten, QStringLiteral("history-unmade")).after(unseeded);
    if (problem) {
        db.close();
        state.error = unusableFile(relativePath(file), problem);
        return QSqlDatabase();
    }
    // Only now that the file is known to be ours: switching the journal mode writes its header.
    QString ignored;
    runAll(db,
           {QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(JournalMode)),
            QStringLiteral("PRAGMA synchronous = FULL")},
           &ignored); // a file another program holds keeps its mode until it is released
    runAll(db, Schema::indexStatements(tablesOf(file)), &ignored); // best effort on old files
    if (!closed && quint32(pragmaNumber(db, "application_id")) != OurApplicationId)
        runAll(db, {QStringLiteral("PRAGMA main.application_id = %1").arg(OurApplicationId)},
               &ignored);
    IdleCheckpoint::attach(db);
    return db;
}

bool Database::open(QSqlDatabase& db, Access access)
{
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    if (access == Access::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open())
        return false;
    if (sqlite3* native = sqliteHandle(db.driver())) {
        sqlite3_db_config(native, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(native, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    QSqlQuery query(db);
    for (const QString& pragma : SqlDialect::files().sessionStatements())
        query.exec(pragma); // a file another program holds keeps its mode until it is released
    return true;
}

sqlite3* Database::sqliteHandle(const QSqlDriver* driver)
{
    if (!driver || !driver->isOpen())
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

Failure Database::lastError(File file)
{
    const Failure error = states().value(storeOf(file)).error;
    if (error || !SqlDialect::of(file).isShared())
        return error;
    // The connection opened and was lost since (within a transaction, it is not opened anew).
    return Failure::of(
               Failure::Kind::Server, QStringLiteral("server-lost"),
               QSqlDatabase::database(connectionName(File::Subjects), false).lastError().text())
        .naming({shownName(file)});
}

Failure Database::verify()
{
    removeLeftovers();
    for (File file : {File::Settings, File::Subjects}) {
        if (!connection(file).isOpen())
            return lastError(file);
    }
    return Failure::none();
}

bool Database::isSubjectDatabase(const QString& path, Failure* problem)
{
    Failure reason = existingFileProblem(path);
    if (!reason && QFileInfo(path).size() == 0)
        reason = refusal(QStringLiteral("file-empty"));
    if (!reason) {
        ScopedConnection probe(path, Access::ReadOnly);
        if (!probe.isOpen()) {
            reason = driverWords(probe.db().lastError().text());
        } else {
            reason =
                schemaProblem(probe.db(), Schema::subjectTables(), Migrations::Store::SubjectFile);
            if (!reason)
                reason = quickCheckProblem(probe.db());
        }
    }
    if (problem)
        *problem = reason;
    return !reason;
}

bool Database::hasOurSchema(File file, const QString& path)
{
    ScopedConnection probe(path, Access::ReadOnly);
    return probe.isOpen() && SchemaCopy::matches(probe.db(), tablesOf(file));
}

void Database::closeAll()
{
    for (File file : {File::Settings, File::Subjects})
        closeConnection(file);
}

bool Database::release(File file, Failure* problem)
{
    const QString path = absolutePath(file);
    const QString name = connectionName(file);
    if (QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen()) {
        QSqlQuery checkpoint(QSqlDatabase::database(name, false));
        if (!checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) ||
            (checkpoint.next() && checkpoint.value(0).toInt() != 0)) {
            *problem = Failure::of(Failure::Kind::Busy, QStringLiteral("file-held"))
                           .naming({QDir::toNativeSeparators(path)});
            return false;
        }
    }
    closeConnection(file);
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
        *problem = Failure::of(Failure::Kind::Busy, QStringLiteral("file-still-written"))
                       .naming({QDir::toNativeSeparators(path)});
        return false;
    }
    return true;
}

QString Database::stagingPath(const QString& suffix)
{
    return absolutePath(File::Subjects) + QStringLiteral(".restore") + suffix;
}

void Database::removeCompanions(const QString& path)
{
    for (const char* companion : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(companion));
}

void Database::removeLeftovers()
{
    const QFileInfo staging(stagingPath());
    QStringList patterns{staging.fileName() + QLatin1Char('*'), QStringLiteral(".*.part")};
    for (File file : {File::Settings, File::Subjects})
        patterns << QFileInfo(relativePath(file)).fileName() + QStringLiteral(".new*");
    for (const QDir& dir : {staging.absoluteDir(), QDir(ProgramPaths::backupFolder())}) {
        bool removed = false;
        for (const QString& name :
             dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System))
            removed = QFile::remove(dir.filePath(name)) || removed;
        if (removed)
            DurableFile::flushFolder(dir.absolutePath());
    }
}

QString Database::safetyCopyPath(const QString& label, const QDateTime& now)
{
    const QDir back(ProgramPaths::backupFolder());
    const QString stem = ProgramPaths::safetyCopyStem(label, now);
    QString path = back.filePath(stem + QStringLiteral(".mdbB"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = back.filePath(stem + QStringLiteral(" (%1).mdbB").arg(n));
    return path;
}

QStringList Database::columns(File file, const QString& table)
{
    if (file == File::Clinic)
        return Schema::clinicTable().columns; // the row's number is the store's own
    for (const TableSchema& schema : tablesOf(file)) {
        if (schema.name.compare(table, Qt::CaseInsensitive) == 0) {
            QStringList all = schema.columns;
            if (schema.hasId)
                all.prepend(QStringLiteral("ID"));
            return all;
        }
    }
    return {};
}

ScopedConnection::ScopedConnection(const QString& path, Database::Access access)
    : name_(QStringLiteral("senvora-private-") + QUuid::createUuid().toString())
{
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(path);
    Database::open(db_, access);
}

ScopedConnection::~ScopedConnection()
{
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}
