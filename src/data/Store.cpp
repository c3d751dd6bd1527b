/*
 * Turns the result of Database's start check into one Failure that says which file failed, and
 * passes the safety copy path straight through.
 */
#include "data/Store.h"

#include "data/Database.h"

namespace Store {

Failure verify()
{
    const Failure problem = Database::verify();
    if (!problem)
        return Failure::none();
    // verify() checks the settings file first and stops at the first problem.
    const bool settings = Database::lastError(Database::File::Settings).failed();
    // If the settings file holds no recorded error, the problem is attributed to the subject
    // store.
    const Database::File failed = settings ? Database::File::Settings : Database::File::Subjects;
    return Failure::of(Database::isServer(failed) ? Failure::Kind::Server
                                                  : Failure::Kind::Unreadable,
                       settings ? QStringLiteral("settings") : QStringLiteral("subjects"))
        .after(problem);
}

QString safetyCopyPath(const QString& label, const QDateTime& now)
{
    return Database::safetyCopyPath(label, now);
}

} // namespace Store
