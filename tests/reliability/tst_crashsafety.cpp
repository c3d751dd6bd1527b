// Kills a process that works through the real screens at random moments (also while it makes
// a backup or restores one), again and again, and checks after every kill that the subject
// database is intact: integrity_check is "ok" (and no code is enrolled twice), every subject code
// is in all three tables or in none, Answer holds each subject's latest administration and every
// retest's administration and its trail rows are stored together or not at all, the answers the
// trail tells are the latest administration's (every Next of a test session stores all three in
// one transaction), every signature has its trail row and a signing under way at the kill left
// both or neither, and every action the interface confirmed before the kill is stored (a
// confirmed restore takes the database back to what its backup held). After the next start nothing
// but the two databases is left in DBM/ and no partial copy in Back/. The number of kills comes
// from SENVORA_STRESS_KILLS (default 30). Run against the test cluster (SENVORA_TEST_SERVER), the
// workers' subject tables are on the server, and their backups and restores are the server's
// snapshots; the server keeps its own pages, so SQLite's integrity check has nothing to look at
// there.

#include "data/Columns.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerStore.h"
#include "questionnaire/Questionnaires.h"
#include "support/RegistryCheck.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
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

QStringList answerColumns()
{
    return Questionnaires::standard().answerColumns();
}

// The subjects' answers as the audit trail tells them, replayed from the latest restore (which
// keeps the trail of what it took back, so rows before it tell nothing of today's answers): a
// retest's new number starts an administration with no answer; every row of an answer sets it.
// An answer no row since the restore set is unknown (an invalid QVariant).
QHash<QString, QVariantList> answersTheTrailTells(QSqlDatabase& db)
{
    const QStringList columns = answerColumns();
    QHash<QString, QVariantList> told;
    QSqlQuery trail(db);
    trail.setForwardOnly(true);
    trail.exec(QStringLiteral("SELECT \"Code\", \"Action\", \"Field\", \"NewValue\" FROM "
                              "\"AuditTrail\" WHERE \"Action\" IN ('test-save', 'retest') AND "
                              "\"ID\" > (SELECT coalesce(max(\"ID\"), 0) FROM \"AuditTrail\" "
                              "WHERE \"Action\" = 'restore') ORDER BY \"ID\""));
    while (trail.next()) {
        QVariantList& answers = told[trail.value(0).toString()];
        if (answers.isEmpty())
            answers = QVariantList(columns.size());
        if (trail.value(2).toString() == AdministrationColumn::Number)
            answers = QVariantList(columns.size(), QString(""));
        const qsizetype item = columns.indexOf(trail.value(2).toString());
        if (item >= 0)
            answers[item] = trail.value(3).toString();
    }
    return told;
}

// Subjects whose latest administration is not what the trail tells, and subjects with answers
// but no administration.
QStringList trailDisagreements(QSqlDatabase& db)
{
    QStringList answers;
    QStringList answered;
    for (const QString& column : answerColumns()) {
        answers << QStringLiteral("m.") + Schema::quoted(column);
        answered
            << QStringLiteral("coalesce(CAST(a.%1 AS TEXT), '') <> ''").arg(Schema::quoted(column));
    }
    QHash<QString, QVariantList> told = answersTheTrailTells(db);
    QStringList found;
    QSqlQuery latest(db);
    latest.setForwardOnly(true);
    latest.exec(QStringLiteral("SELECT m.\"Code\", %1 FROM \"Administration\" AS m WHERE "
                               "m.\"Number\" = (SELECT max(\"Number\") FROM \"Administration\" "
                               "WHERE \"Code\" = m.\"Code\")")
                    .arg(answers.join(QStringLiteral(", "))));
    while (latest.next()) {
        const QString code = latest.value(0).toString();
        const QVariantList trail = told.take(code);
        for (int i = 0; i < trail.size(); ++i) {
            if (trail[i].isValid() && trail[i].toString() != latest.value(1 + i).toString()) {
                found << QStringLiteral("trail disagrees with the administration of ") + code;
                break;
            }
        }
    }
    for (auto it = told.cbegin(); it != told.cend(); ++it) {
        const bool anyAnswer = std::any_of(it->cbegin(), it->cend(), [](const QVariant& value) {
            return value.isValid() && !value.toString().isEmpty();
        });
        if (anyAnswer)
            found << QStringLiteral("trail without an administration ") + it.key();
    }
    QSqlQuery unadministered(db);
    unadministered.exec(
        QStringLiteral("SELECT a.\"Code\" FROM \"Answer\" AS a WHERE (%1) AND NOT EXISTS "
                       "(SELECT 1 FROM \"Administration\" AS m WHERE m.\"Code\" = a.\"Code\")")
            .arg(answered.join(QStringLiteral(" OR "))));
    while (unadministered.next())
        found << QStringLiteral("answers without an administration ") +
                     unadministered.value(0).toString();
    return found;
}

// The confirmed actions the database must hold, replaying the log: a confirmed restore takes
// the database back to the actions its backup held. A restore under way at the kill may have
// been done or not; ifRestored is what the database holds if it was.
struct Expectation
{
    QStringList actions;
    QString pendingRestore;
    QStringList ifRestored;
    // A correction under way at the kill ("correcting CODE ANSWERS"): each Next stored the items
    // up to it.
    QString pendingCorrection;
    // A signing under way at the kill ("signing CODE"): signed whole or not at all.
    QString pendingSigning;
};

// "correct CODE ANSWERS": the subject's retest was corrected to these answers (its latest
// administration now holds them).
void correctRetest(QStringList& actions, const QString& correction)
{
    const QString retest = QStringLiteral("retest ") + correction.section(QLatin1Char(' '), 1, 1);
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        if (actions[i].section(QLatin1Char(' '), 0, 1) == retest) {
            actions[i] = retest + QLatin1Char(' ') + correction.section(QLatin1Char(' '), 2);
            return;
        }
    }
}

Expectation expectedActions(const QStringList& lines)
{
    Expectation expected;
    QHash<QString, qsizetype> backups; // backup name -> number of actions it holds
    for (const QString& line : lines) {
        const QString kind = line.section(QLatin1Char(' '), 0, 0);
        const QString name = line.section(QLatin1Char(' '), 1);
        expected.pendingRestore.clear();
        expected.pendingCorrection.clear();
        expected.pendingSigning.clear();
        if (kind == QLatin1String("backup")) {
            backups.insert(name, expected.actions.size());
        } else if (kind == QLatin1String("restoring")) {
            expected.pendingRestore = name;
        } else if (kind == QLatin1String("restore")) {
            expected.actions = expected.actions.mid(0, backups.value(name));
        } else if (kind == QLatin1String("correcting")) {
            expected.pendingCorrection = line;
        } else if (kind == QLatin1String("correct")) {
            correctRetest(expected.actions, line);
        } else if (kind == QLatin1String("signing")) {
            expected.pendingSigning = name;
        } else {
            expected.actions << line;
        }
    }
    if (!expected.pendingRestore.isEmpty())
        expected.ifRestored = expected.actions.mid(0, backups.value(expected.pendingRestore));
    return expected;
}

// A correction under way at the kill: the retest's administration holds the corrected answers
// of the first items (those a Next stored) and the retest's own after them. Takes the retest's
// line out of the actions; returns it when the administration is no such mixture, else the log
// says from now on what the correction stored.
QStringList lostInCorrection(QSqlDatabase& db, Expectation& expected, QFile& log)
{
    if (expected.pendingCorrection.isEmpty())
        return {};
    const QString code = expected.pendingCorrection.section(QLatin1Char(' '), 1, 1);
    const QString corrected = expected.pendingCorrection.section(QLatin1Char(' '), 2);
    const QString retest = QStringLiteral("retest ") + code;
    for (qsizetype i = 0; i < expected.actions.size(); ++i) {
        if (expected.actions[i].section(QLatin1Char(' '), 0, 1) != retest)
            continue;
        const QString line = expected.actions.takeAt(i);
        const QString given = line.section(QLatin1Char(' '), 2);
        const QString stored = RegistryCheck::administeredAnswers(db, code, 2);
        for (qsizetype k = 0; k <= given.size(); ++k) {
            if (stored == corrected.left(k) + given.mid(k)) {
                log.write(QStringLiteral("correct %1 %2\n").arg(code, stored).toUtf8());
                return {};
            }
        }
        return {line};
    }
    return {};
}

// A signing under way at the kill left its signature and its trail row both, or neither.
QStringList halfSigned(QSqlDatabase& db, const QString& code)
{
    if (code.isEmpty())
        return {};
    const QString signatures =
        RegistryCheck::column(
            db, QStringLiteral("SELECT count(*) FROM \"Signature\" WHERE \"Code\" = ?"), {code})
            .value(0);
    const QString trailed =
        RegistryCheck::column(
            db,
            QStringLiteral("SELECT count(*) FROM \"AuditTrail\" WHERE \"Code\" = ? AND "
                           "\"Action\" = 'sign'"),
            {code})
            .value(0);
    if (signatures == trailed)
        return {};
    return {QStringLiteral("half signed %1: %2 signatures, %3 trail rows")
                .arg(code, signatures, trailed)};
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
    const QStringList inconsistent = RegistryCheck::inconsistentAdministrations(db) +
                                     trailDisagreements(db) +
                                     RegistryCheck::unmatchedSignatures(db);
    findings.inconsistentAdministrations += static_cast<int>(inconsistent.size());
    findings.details += inconsistent;

    QFile log(logPath);
    log.open(QIODevice::ReadWrite | QIODevice::Text);
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    Expectation expected = expectedActions(lines);
    const QStringList halfSignatures = halfSigned(db, expected.pendingSigning);
    findings.inconsistentAdministrations += static_cast<int>(halfSignatures.size());
    findings.details += halfSignatures;
    QStringList lost = lostInCorrection(db, expected, log);
    lost += RegistryCheck::lostActions(db, expected.actions);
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
    const QString problem = StoreWords::told(Database::verify());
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
        // Kill after a random number of operator steps: a round of enrolment, test, retest,
        // correction and scoring takes some dozens, so the database grows by a few dozen
        // subjects a run.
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
    QVERIFY2(StoreWords::told(Database::verify()).isEmpty(),
             "the application must start on the database afterwards");
    QVERIFY(Fixture::rowCount(QStringLiteral("IDE")) > 0);
}

QTEST_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
