/*
 * Every action runs the suite's cluster script as a child process, with the path of a state file
 * in this object's temporary folder as an argument. The primary constructor starts a cluster and
 * points SENVORA_TEST_SERVER at that state file. The destructor closes every database, restores
 * the variable's earlier value and stops the cluster. The standby constructor leaves the variable
 * as it is but still restores the saved value when destroyed.
 */
#include "support/OwnCluster.h"

#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

OwnCluster::OwnCluster(int port) : previous_(qgetenv("SENVORA_TEST_SERVER")), port_(port)
{
    started_ = run("start");
    qputenv("SENVORA_TEST_SERVER", state_.toUtf8());
}

// port_ stays 0 here, so overSocket gives the standby port 5432.
OwnCluster::OwnCluster(const OwnCluster& primary, bool) : previous_(qgetenv("SENVORA_TEST_SERVER"))
{
    started_ = run({QStringLiteral("standby"), state_, primary.state_});
}

std::unique_ptr<OwnCluster> OwnCluster::standbyOf(const OwnCluster& primary)
{
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<OwnCluster>(new OwnCluster(primary, true));
}

OwnCluster::~OwnCluster()
{
    Database::closeAll();
    qputenv("SENVORA_TEST_SERVER", previous_);
    run("stop");
}

bool OwnCluster::run(const char* action)
{
    QStringList arguments{QString::fromLatin1(action), state_};
    // Only start takes the port. For example, port 5440 runs the script as "start <state file>
    // 5440".
    if (port_ > 0 && qstrcmp(action, "start") == 0)
        arguments << QString::number(port_);
    return run(arguments);
}

bool OwnCluster::run(const QStringList& arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.setWorkingDirectory(QDir::tempPath()); // the owner of the cluster may enter it
    script.start(QStringLiteral(SENVORA_CLUSTER_SCRIPT), arguments);
    // A script that runs past two minutes, crashes or exits non-zero counts as a failure.
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

ServerStore::Address OwnCluster::overSocket(const QString& database) const
{
    QFile folder(state_ + QStringLiteral(".dir")); // written by the script: the cluster's folder
    ServerStore::Address address;
    // If the folder file is missing or unreadable, host stays empty.
    if (folder.open(QIODevice::ReadOnly))
        address.host = QString::fromLocal8Bit(folder.readAll()).trimmed();
    address.port = port_ > 0 ? port_ : 5432;
    address.database = database;
    address.user = QStringLiteral("postgres");
    return address;
}
