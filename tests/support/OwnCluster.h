#pragma once

#include "data/ServerStore.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A PostgreSQL cluster of one test's own, made by the suite's cluster script and taken as the
// test cluster (SENVORA_TEST_SERVER) while it lives: stopping or cutting off the run's shared
// cluster would fail the tests running beside this one. With a port, the cluster also listens on
// that TCP port of 127.0.0.1 and is reached there.
class OwnCluster
{
  public:
    explicit OwnCluster(int port = 0);
    // A standby of primary on a Unix socket of its own, streaming from it, whose every commit
    // waits for the standby (synchronous replication); the test cluster stays the primary.
    static std::unique_ptr<OwnCluster> standbyOf(const OwnCluster& primary);
    ~OwnCluster();
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    bool started() const { return started_; }
    // start, stop, halt (the server stops, its data stays), resume, freeze (its processes
    // stopped where they are), thaw, kill (every process of the server killed: a machine lost)
    // or promote (a standby); true when it did.
    bool run(const char* action);
    // The database on the cluster's Unix socket, which a cut of the network leaves working.
    ServerStore::Address overSocket(const QString& database) const;

  private:
    OwnCluster(const OwnCluster& primary, bool);
    bool run(const QStringList& arguments);

    QTemporaryDir folder_;
    QString state_ = folder_.filePath(QStringLiteral("cluster.uri"));
    QByteArray previous_;
    int port_ = 0;
    bool started_ = false;
};
