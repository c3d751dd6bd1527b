/*
 * Keeps the signed-in person's name behind a mutex for use from any thread, and falls back to the
 * effective user's account name, looked up once and cached, when no one is signed in.
 */
#include "data/Operator.h"

#include <QMutex>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace Operator {

namespace {

QMutex personLock;
QString person;

} // namespace

QString systemAccount()
{
    static const QString account = [] {
        const uid_t uid = geteuid();
        const passwd* entry = getpwuid(uid);
        // With no password entry or no name in it, the account is the user id as a number.
        return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name)
                                       : QString::number(uid);
    }();
    return account;
}

QString host()
{
    static const QString computer = QSysInfo::machineHostName();
    return computer;
}

void signIn(const QString& name)
{
    QMutexLocker locker(&personLock);
    person = name;
}

void signOut()
{
    signIn(QString());
}

QString signedIn()
{
    QMutexLocker locker(&personLock);
    return person;
}

QString name()
{
    const QString who = signedIn();
    return who.isEmpty() ? systemAccount() : who;
}

} // namespace Operator
