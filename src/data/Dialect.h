#pragma once

#include "data/Database.h"
#include "data/Schema.h"

#include <QString>
#include <QStringList>

class QSqlDriver;
class QSqlError;
class QSqlQuery;

// Every way the two stores differ, in one place: the SQLite files of the program folder and a
// PostgreSQL server holding the subject tables (and the clinic's name and address). Code of the
// store asks the dialect of the file it works on; it never asks which store that is.
class SqlDialect
{
  public:
    // How long a server statement, and a wait for a lock another workstation holds, may last.
    static constexpr int ServerStatementSeconds = 15;
    static constexpr int ServerLockSeconds = 10;

    // The dialect that holds file's tables now: the server's when one is chosen and the file's
    // tables live there (the subjects, the clinic), else the files'.
    static const SqlDialect& of(Database::File file);
    static const SqlDialect& of(Schema::Dialect dialect);
    // The dialect a connection speaks, by its driver: the server's for PostgreSQL's own driver
    // and for the screens' stand-in for it (data/ServerLine), else the files'.
    static const SqlDialect& of(const QSqlDriver* driver);
    static const SqlDialect& files();
    static const SqlDialect& server();

    Schema::Dialect schemaDialect() const { return kind_; }
    // Whether the tables are on a server shared by workstations (for Database::isServer, whose
    // callers above the store move off it).
    bool isShared() const { return kind_ == Schema::Dialect::PostgreSQL; }

    // Rows and their keys.
    // The column that orders a table's rows and names one row: SQLite's rowid in the files, the
    // ID the server assigns.
    QString rowKey() const;
    // What ends an INSERT so that it answers with the new row's key ("" where the connection
    // tells it), and that key read from the executed query.
    QString returningKey() const;
    qint64 insertedKey(QSqlQuery& query) const;
    // The table that holds the clinic's name and address: the settings file's Theme, or the
    // server's Clinic.
    QString clinicTable() const;
    // The file whose connection holds the clinic's table: the subjects' (the server) or the
    // settings file.
    Database::File clinicFile() const;
    // The store of file as messages name it: the file's path relative to the program folder, or
    // the chosen server (database@host[:port]).
    QString shownName(Database::File file) const;
    // Whether a text holding the NUL character can be stored (a server refuses such a text; it
    // matches no row there and is never sent).
    bool storesNul() const;

    // Errors.
    // Whether error is the store refusing a second row for a unique key (a code enrolled twice).
    bool isDuplicateKey(const QSqlError& error) const;
    // Whether error says the connection is gone (libpq's own errors with no state, connection
    // exceptions, a server shutting down); a file's connection is never lost this way.
    bool losesConnection(const QSqlError& error) const;

    // Schema text.
    // A name as the stored schema writes it: the files' brackets (kept word for word as earlier
    // versions wrote them, so existing files stay recognisably ours), the server's quotes.
    QString schemaName(const QString& identifier) const;
    // The declaration of the store-assigned row number ID.
    QString idDeclaration() const;
    // A column's declaration; on the server texts compare by code point, as the files compare.
    QString columnType(const QString& declared) const;
    // A table constraint written in the files' bracket quoting, as this store reads it.
    QString constraint(const QString& written) const;
    // Whether the subject codes are kept unique by an index (on a server two workstations may
    // enrol one code at once; the server keeps the first).
    bool uniqueCodes() const;
    // A statement that, run first in a transaction, holds every other writer of table off until
    // the transaction ends (the server's table lock); empty for the files, whose writer holds the
    // whole file.
    QString writersLock(const QString& table) const;

    // What each connection is told once it is open: the files' pragmas (untrusted schema code, a
    // bounded wait on a busy file), the server's settings (bounded statements and lock waits).
    QStringList sessionStatements() const;

  private:
    explicit SqlDialect(Schema::Dialect kind) : kind_(kind) {}
    Schema::Dialect kind_;
};
