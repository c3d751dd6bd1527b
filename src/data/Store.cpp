#include "data/Store.h"

#include "data/Database.h"

namespace Store {

Failure verify()
{
    const QString problem = Database::verify();
    if (problem.isEmpty())
        return Failure::none();
    // verify() checks the settings file first and stops at the first problem.
    const bool settings = problem == Database::lastError(Database::File::Settings);
    const Database::File failed = settings ? Database::File::Settings : Database::File::Subjects;
    return Failure::of(Database::isServer(failed) ? Failure::Kind::Server
                                                  : Failure::Kind::Unreadable,
                       settings ? QStringLiteral("settings") : QStringLiteral("subjects"), problem);
}

QString safetyCopyPath(const QString& label, const QDateTime& now)
{
    return Database::safetyCopyPath(label, now);
}

} // namespace Store
