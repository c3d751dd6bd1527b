#pragma once

// What the sealed-backup tests share: subjects seeded in a transaction, the codes the store
// holds, what a backup or restore left beside the live file, and a file's bytes.

#include "data/Database.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace SealedFixture {

inline void enrolSeveral(const QString& prefix, int count)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    db.transaction();
    for (int n = 1; n <= count; ++n)
        Fixture::enrol(
            {.code = prefix + QString::number(n), .answers = QStringLiteral("101010101010101")});
    db.commit();
}

// The codes of the store's subjects, in the order of their characters (a server's collation
// may order them otherwise).
inline QStringList codesNow()
{
    QStringList all;
    QSqlQuery query(Database::connection(Database::File::Subjects));
    query.exec(QStringLiteral("SELECT \"Code\" FROM \"IDE\""));
    while (query.next())
        all << query.value(0).toString();
    all.sort();
    return all;
}

// What an interrupted or finished backup or restore left beside the live file of the program
// folder home.
inline QStringList leftInDbm(const QString& home)
{
    Database::closeAll();
    return QDir(home + QStringLiteral("/DBM"))
        .entryList({QStringLiteral("*.restore*"), QStringLiteral(".*.part")},
                   QDir::Files | QDir::Hidden);
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace SealedFixture
