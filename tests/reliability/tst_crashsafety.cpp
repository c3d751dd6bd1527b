// Kills a process that works through the real screens at random moments (also while it makes
// a backup or restores one), again and again, and checks after every kill that the subject
// database is intact: integrity_check is "ok" (and no code is enrolled twice), every subject code
// is in all three tables or in none, Answer holds each subject's latest administration and every
// retest's administration and its trail rows are stored together or not at all, and every action
// the interface confirmed before the kill is stored (a confirmed restore takes the database back
// to what its backup held). After the next start nothing but the two databases is left in DBM/
// and no partial copy in Back/. The number of kills comes from SENVORA_STRESS_KILLS (default 30).
// Run against the test cluster (SENVORA_TEST_SERVER), the workers' subject tables are on the
// server, and their backups and restores are the server's snapshots; the server keeps its own
// pages, so SQLite's integrity check has nothing to look at there.

#include "data/Database.h"
#include "data/ServerStore.h"
#include "support/RegistryCheck.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QtTest>

namespace {

struct Findings
{
    int kills = 0;
    int partialSubjects = 0;
    int inconsistentAdministrations = 0;
    int lostConfirmedActions = 0;
    int strayFiles = 0;
    int killsDuringRestore = 0;
    bool integrity = true;
    QStringList details;
};

// The subject store the worker wrote, on a connection of the test's own: its subject file, or
// the server when the run is against one.
class Registry
{
  public:
    explicit Registry(const QString& home)
    {
        if (Database::isServer(Database::File::Subjects))
            server_ = std::make_unique<ServerStore::Connection>();
        else
            file_ = std::make_unique<ScopedConnection>(home + QStringLiteral("/DBM/DB2.mdb"),
                                                       Database::Access::ReadWrite);
    }
    QSqlDatabase& db() { return server_ ? server_->db() : file_->db(); }

  private:
    std::unique_ptr<ServerStore::Connection> server_;
    std::unique_ptr<ScopedConnection> file_;
};

// The confirmed actions the database must hold, replaying the log: a confirmed restore takes
// the database back to the actions its backup held. A restore under way at the kill may have
// been done or not; ifRestored is what the database holds if it was.
struct Expectation
{
    QStringList actions;
    QString pendingRestore;
    QStringList ifRestored;
};

Expectation expectedActions(const QStringList& lines)
{
    Expectation expected;
    QHash<QString, qsizetype> backups; // backup name -> number of actions it holds
    for (const QString& line : lines) {
        const QString kind = line.section(QLatin1Char(' '), 0, 0);
        const QString name = line.section(QLatin1Char(' '), 1);
        expected.pendingRestore.clear();
        if (kind == QLatin1String("backup")) {
            backups.insert(name, expected.actions.size());
        } else if (kind == QLatin1String("restoring")) {
            expected.pendingRestore = name;
        } else if (kind == QLatin1String("restore")) {
            expected.actions = expected.actions.mid(0, backups.value(name));
        } else {
            expected.actions << line;
        }
    }
    if (!expected.pendingRestore.isEmpty())
        expected.ifRestored = expected.actions.mid(0, backups.value(expected.pendingRestore));
    return expected;
}

void checkDatabase(const QString& home, const QString& logPath, Findings& findings)
{
    Registry registry(home);
    QSqlDatabase& db = registry.db();
    const QStringList damage = RegistryCheck::damage(db) + RegistryCheck::duplicateCodes(db);
    if (!damage.isEmpty()) {
        findings.integrity = false;
        findings.details << QStringLiteral("integrity: ") + damage.join(QLatin1Char(' '));
    }
    const QStringList partial = RegistryCheck::partialSubjects(db);
    findings.partialSubjects += static_cast<int>(partial.size());
    findings.details += partial;
    const QStringList inconsistent = RegistryCheck::inconsistentAdministrations(db);
    findings.inconsistentAdministrations += static_cast<int>(inconsistent.size());
    findings.details += inconsistent;

    QFile log(logPath);
    log.open(QIODevice::ReadWrite | QIODevice::Text);
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const Expectation expected = expectedActions(lines);
    QStringList lost = RegistryCheck::lostActions(db, expected.actions);
    if (!expected.pendingRestore.isEmpty()) {
        ++findings.killsDuringRestore;
        if (!lost.isEmpty() && RegistryCheck::lostActions(db, expected.ifRestored).isEmpty()) {
            lost.clear(); // the restore was done before the kill: the log says so from now on
            log.write(QStringLiteral("restore %1\n").arg(expected.pendingRestore).toUtf8());
        }
    }
    findings.lostConfirmedActions += static_cast<int>(lost.size());
    for (const QString& line : lost)
        findings.details << QStringLiteral("lost: ") + line;
}

// What the next start leaves: DBM/ holds the two databases and nothing else (no staging file,
// write-ahead log or its index), Back/ no partial copy.
void checkStrayFiles(const QString& home, Findings& findings)
{
    const QString problem = Database::verify();
    Database::closeAll();
    if (!problem.isEmpty())
        findings.details << QStringLiteral("start refused: ") + problem;
    QStringList stray =
        QDir(home + QStringLiteral("/DBM")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // A rollback journal that SQLite found not hot (the kill fell before its header was
    // written) is left for the next write to reuse; it is never played into the file.
    for (const char* kept : {"DB.mdb", "DB2.mdb", "DB.mdb-journal", "DB2.mdb-journal"})
        stray.removeAll(QString::fromLatin1(kept));
    stray += QDir(home + QStringLiteral("/Back"))
                 .entryList({QStringLiteral(".*"), QStringLiteral("*.part")},
                            QDir::Files | QDir::Hidden);
    findings.strayFiles += static_cast<int>(stray.size());
    for (const QString& name : stray)
        findings.details << QStringLiteral("stray file ") + name;
}

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

  private slots:
    void killedAtRandomMomentsLosesNothing();
};

void TestCrashSafety::killedAtRandomMomentsLosesNothing()
{
    const int kills = qEnvironmentVariableIsSet("SENVORA_STRESS_KILLS")
                          ? qEnvironmentVariableIntValue("SENVORA_STRESS_KILLS")
                          : 30;
    TestHome home;
    const QString helper =
        QCoreApplication::applicationDirPath() + QStringLiteral("/helper_crashloop");
    const QString logPath = home.file(QStringLiteral("confirmed.log"));
    QRandomGenerator random(20261210);
    Findings findings;
    for (int round = 0; round < kills; ++round) {
        QProcess worker;
        worker.setProcessChannelMode(QProcess::SeparateChannels);
        worker.start(helper, {home.path(), logPath, QString::number(round)});
        QVERIFY2(worker.waitForStarted(), qPrintable(worker.errorString()));
        // Kill after a random number of operator steps: a round of enrolment, test and
        // scoring takes about forty-five, so the database grows by a few dozen subjects a run.
        const qint64 killAt = 1 + random.bounded(2000);
        qint64 steps = 0;
        while (steps < killAt) {
            if (worker.state() != QProcess::Running)
                QFAIL(qPrintable(QStringLiteral("worker stopped by itself (exit %1): %2")
                                     .arg(worker.exitCode())
                                     .arg(QString::fromLocal8Bit(worker.readAllStandardError()))));
            QVERIFY2(worker.waitForReadyRead(20000), "worker stalled: a step took over 20 s");
            steps += worker.readAllStandardOutput().count('.');
        }
        worker.kill();
        worker.waitForFinished();
        ++findings.kills;
        checkDatabase(home.path(), logPath, findings);
        checkStrayFiles(home.path(), findings);
        if (!findings.details.isEmpty())
            break;
    }
    // The further figures first; the summary line in its fixed form last, for the readers of
    // the run's output.
    std::printf("kills during a restore: %d, inconsistent administrations: %d, stray files: %d\n",
                findings.killsDuringRestore, findings.inconsistentAdministrations,
                findings.strayFiles);
    std::printf("kills: %d, partial subjects: %d, lost confirmed actions: %d, integrity: %s\n",
                findings.kills, findings.partialSubjects, findings.lostConfirmedActions,
                findings.integrity ? "ok" : "bad");
    QVERIFY2(findings.details.isEmpty(), qPrintable(findings.details.join(QLatin1Char('\n'))));
    QVERIFY2(Database::verify().isEmpty(), "the application must start on the database afterwards");
    QVERIFY(Fixture::rowCount(QStringLiteral("IDE")) > 0);
}

QTEST_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
