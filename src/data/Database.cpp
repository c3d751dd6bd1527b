#include "data/Database.h"

#include "calendar/SolarHijriDate.h"
#include "data/Columns.h"
#include "data/DataFailure.h"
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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>

namespace {

struct FileState
{
    QString openedPath;
    QString error;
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

QString unusableFile(const QString& shownPath, const QString& reason)
{
    return QStringLiteral(
               "پرونده پایگاه داده «%1» قابل استفاده نیست.\n%2\n"
               "برنامه این پرونده را تغییر نمی‌دهد تا بتوانید آن را بازیابی "
               "کنید.")
        .arg(shownPath, reason);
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

// Missing columns or tables, described in Persian; empty when the schema is complete. A file of
// an earlier version (a backup looked at before it is brought in) may lack the tables the first
// layout did not have.
QString schemaProblem(QSqlDatabase& db, const QList<TableSchema>& tables, Migrations::Store store)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        return QStringLiteral("این پرونده پایگاه داده نیست یا آسیب دیده است.");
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
            return QStringLiteral("جدول «%1» در این پرونده نیست.").arg(table.name);
        }
        const QStringList columns = columnNames(db, table.name);
        for (const QString& column : table.columns) {
            if (!columns.contains(column, Qt::CaseInsensitive))
                return QStringLiteral("ستون «%1» در جدول «%2» نیست.").arg(column, table.name);
        }
    }
    return {};
}

// A file of an earlier version is brought to the latest through the list of layouts, in one
// transaction; a file of a later program is refused, unchanged. Empty text when done (or when the
// file's tables are not ours: schemaProblem tells what is missing), else the Persian reason.
QString upgradeFile(QSqlDatabase& db, Migrations::Store store)
{
    const int version = Migrations::fileVersion(db, store);
    if (version > Migrations::latest())
        return QStringLiteral(
                   "این پرونده را نسخه تازه‌تری از برنامه ساخته است "
                   "(نسخه %1 جدول‌ها؛ این برنامه نسخه %2 را می‌شناسد). "
                   "این ایستگاه را به‌روز کنید.")
            .arg(version)
            .arg(Migrations::latest());
    if (version == 0 || version == Migrations::latest())
        return {};
    QString error;
    if (!db.transaction())
        return db.lastError().text();
    if (Migrations::upgradeFile(db, store, version, &error) && db.commit())
        return {};
    if (error.isEmpty())
        error = db.lastError().text();
    db.rollback();
    return error;
}

// A file can hold the right tables and still be cut short or damaged further in; SQLite's
// own quick check reads every page.
QString quickCheckProblem(QSqlDatabase& db)
{
    QSqlQuery check(db);
    if (check.exec(QStringLiteral("PRAGMA quick_check")) && check.next() &&
        check.value(0).toString() == QLatin1String("ok"))
        return {};
    return QStringLiteral("این پرونده ناقص یا آسیب دیده است.");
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
QString createFile(Database::File file, const QString& path)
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
            return {};
    }
    QFile::remove(temporary);
    return QStringLiteral("پرونده پایگاه داده «%1» ساخته نشد.\n%2")
        .arg(Database::relativePath(file),
             error.isEmpty() ? QStringLiteral("نوشتن در پوشه ممکن نیست.") : error);
}

// A subject file whose schema is not exactly ours (placed by hand, or by an earlier version):
// the original is kept byte for byte in Back/, its rows are copied into a fresh file of ours
// and that file takes its place. Empty text when done, else the Persian reason (the file is
// then left as it was).
QString rebuildSubjects(const QString& path)
{
    const QString rebuilt = Database::stagingPath(QStringLiteral("-rebuilt"));
    if (QString problem = SchemaCopy::copySubjects(path, rebuilt); !problem.isEmpty())
        return problem;
    QDir().mkpath(ProgramPaths::backupFolder());
    const QString kept =
        Database::safetyCopyPath(QStringLiteral("پیش از بازسازی"), QDateTime::currentDateTime());
    const QString keptPart =
        QFileInfo(kept).dir().filePath(QLatin1Char('.') + QFileInfo(kept).fileName() + ".part");
    QString error;
    if (!QFile::copy(path, keptPart) ||
        !QFile::setPermissions(keptPart, QFile::ReadOwner | QFile::WriteOwner) ||
        !DurableFile::replace(keptPart, kept, &error)) {
        QFile::remove(keptPart);
        QFile::remove(rebuilt);
        return QStringLiteral("نسخه ایمنی این پرونده در پوشه Back ساخته نشد. %1").arg(error);
    }
    Database::removeCompanions(path);
    if (!DurableFile::replace(rebuilt, path, &error)) {
        QFile::remove(rebuilt);
        return error;
    }
    return {};
}

QString existingFileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("پرونده پیدا نشد.");
    if (info.isDir())
        return QStringLiteral(
            "به جای پرونده، پوشه‌ای با این نام هست.");
    if (!info.isReadable())
        return QStringLiteral("اجازه خواندن این پرونده نیست.");
    return {};
}

void closeConnection(Database::File file)
{
    const QString name = connectionName(file);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    states()[file].openedPath.clear();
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
    if (state.openedPath == uri && state.error.isEmpty()) {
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
    return state.error.isEmpty() ? db : QSqlDatabase();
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

QString Database::failureText(File file, const QString& headline, const QString& detail)
{
    return SqlDialect::of(file).failureText(headline, detail);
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
    if (state.openedPath == path && state.error.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
    }
    closeConnection(file);
    state.openedPath = path;
    state.error.clear();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        state.error = createFile(file, path);
    } else if (QString problem = existingFileProblem(path); !problem.isEmpty()) {
        state.error = unusableFile(relativePath(file), problem);
    } else if (file == File::Subjects && !hasOurSchema(file, path)) {
        if (QString refused = rebuildSubjects(path); !refused.isEmpty())
            state.error = unusableFile(relativePath(file), refused);
    }
    if (!state.error.isEmpty())
        return QSqlDatabase();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (!open(db, Access::ReadWrite)) {
        state.error = unusableFile(relativePath(file), db.lastError().text());
        return QSqlDatabase();
    }
    QString problem = upgradeFile(db, migrationsOf(file));
    if (problem.isEmpty())
        problem = schemaProblem(db, tablesOf(file), migrationsOf(file));
    if (problem.isEmpty() && file == File::Subjects && !SubjectHistory::seed(db, &problem))
        problem = QStringLiteral(
                      "سابقه آزمون‌های آزمودنی‌ها ساخته نشد: %1")
                      .arg(problem);
    if (!problem.isEmpty()) {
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

QString Database::lastError(File file)
{
    const QString error = states().value(storeOf(file)).error;
    if (!error.isEmpty() || !SqlDialect::of(file).isShared())
        return error;
    // The connection opened and was lost since (within a transaction, it is not opened anew).
    return DataFailure::serverFailure(
        QStringLiteral("اتصال به سرور پایگاه داده «%1» قطع شد.").arg(shownName(file)),
        QSqlDatabase::database(connectionName(File::Subjects), false).lastError().text());
}

QString Database::verify()
{
    removeLeftovers();
    for (File file : {File::Settings, File::Subjects}) {
        if (!connection(file).isOpen())
            return lastError(file);
    }
    return {};
}

bool Database::isSubjectDatabase(const QString& path, QString* problem)
{
    QString reason = existingFileProblem(path);
    if (reason.isEmpty() && QFileInfo(path).size() == 0)
        reason = QStringLiteral("این پرونده خالی است.");
    if (reason.isEmpty()) {
        ScopedConnection probe(path, Access::ReadOnly);
        if (!probe.isOpen()) {
            reason = probe.db().lastError().text();
        } else {
            reason =
                schemaProblem(probe.db(), Schema::subjectTables(), Migrations::Store::SubjectFile);
            if (reason.isEmpty())
                reason = quickCheckProblem(probe.db());
        }
    }
    if (problem)
        *problem = reason;
    return reason.isEmpty();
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

bool Database::release(File file, QString* problem)
{
    const QString path = absolutePath(file);
    const QString name = connectionName(file);
    if (QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen()) {
        QSqlQuery checkpoint(QSqlDatabase::database(name, false));
        if (!checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) ||
            (checkpoint.next() && checkpoint.value(0).toInt() != 0)) {
            *problem = QStringLiteral("پرونده «%1» در دست برنامه دیگری است.")
                           .arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    closeConnection(file);
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
        *problem =
            QStringLiteral(
                "برنامه دیگری هنوز در پرونده «%1» می‌نویسد.")
                .arg(QDir::toNativeSeparators(path));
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
    const QString stem =
        label +
        QStringLiteral(" %1 ساعت %2").arg(SolarHijriDate(now, 4), now.time().toString(u"H.mm.ss"));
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
