// The subject tables on a PostgreSQL server: choosing it, making its tables, and what the user
// is told when it cannot be used.

#include "app/Frm1.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/RecordSet.h"
#include "data/ServerStore.h"
#include "data/Store.h"
#include "questionnaire/Questionnaires.h"
#include "support/LockHolder.h"
#include "support/OwnCluster.h"
#include "support/RegistryCheck.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sys/stat.h>

#include <QLineEdit>
#include <QtTest>

class TestServerStore : public QObject
{
    Q_OBJECT

  private slots:
    void readsConnectionUris_data();
    void readsConnectionUris();
    void readsSeveralServers_data();
    void readsSeveralServers();
    void refusesWhatIsNotAUri_data();
    void refusesWhatIsNotAUri();
    void anUnreadableChoiceIsToldAndNeverWaitedOn_data();
    void anUnreadableChoiceIsToldAndNeverWaitedOn();
    void makesTheTablesOnceAndRefusesANewerLayout();
    void refusesADatabaseWithTablesOfAnotherProgram();
    void workstationsRacingOverTheSameSubjects();
    void aRaceLostAtTheServerGetsTheDuplicateMessage();
    void aSubjectEnrolledElsewhereIsTestedHere();
    void theServerEndingAnIdleConnectionIsOvercome();
    void theServerStoppedAndStartedAgain();
    void aSessionEndedInTheMiddleOfASaveWritesNothing();
    void eachActionTellsAStoppedServerOnce_data();
    void eachActionTellsAStoppedServerOnce();
    void cleanupTestCase();

  private:
    std::unique_ptr<OwnCluster> stoppable_; // the rows' cluster, stopped and started by each
};

// The race: how many codes every workstation enrols, and how many of them each retests.
static constexpr int RaceCodes = 200;
static constexpr int RaceRetests = 20;

static const char* const onClusterOnly =
    "runs against the test cluster only (the _server entry of this test)";

// Runs statement on the subject store's own connection; the first column of the first row.
static QString storeValue(const QString& statement)
{
    QSqlQuery query(Database::connection(Database::File::Subjects));
    if (!query.exec(statement) || !query.next())
        return QStringLiteral("<error> ") + query.lastError().text();
    return query.value(0).toString();
}

void TestServerStore::readsConnectionUris_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("full") << "postgresql://clinic:s%40cret@db.example:6543/senvora"
                          << "db.example" << 6543 << "senvora"
                          << "clinic"
                          << "s@cret";
    QTest::newRow("short scheme, no port") << "postgres://clinic@10.0.0.5/reg"
                                           << "10.0.0.5" << -1 << "reg"
                                           << "clinic"
                                           << "";
    QTest::newRow("socket folder as option")
        << "postgresql://postgres@/senvora?host=/run/postgresql"
        << "/run/postgresql" << -1 << "senvora"
        << "postgres"
        << "";
    QTest::newRow("socket folder percent-encoded")
        << "postgresql://postgres@%2Ftmp%2Fpg%20dir/senvora"
        << "/tmp/pg dir" << -1 << "senvora"
        << "postgres"
        << "";
    QTest::newRow("options")
        << "postgresql:///reg?host=h&port=7000&user=u&password=p&sslmode=require"
        << "h" << 7000 << "reg"
        << "u"
        << "p";
}

void TestServerStore::readsConnectionUris()
{
    QFETCH(QString, uri);
    ServerStore::Address address;
    Failure problem;
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QVERIFY2(ServerStore::parse(uri, &address, &problem), qPrintable(StoreWords::told(problem)));
    QCOMPARE(address.host, host);
    QCOMPARE(address.port, port);
    QCOMPARE(address.database, database);
    QCOMPARE(address.user, user);
    QCOMPARE(address.password, password);
}

void TestServerStore::readsSeveralServers_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("described");
    QTest::newRow("in the authority, a port each")
        << "postgresql://clinic@primary.lan:5432,standby.lan:5433/senvora?"
           "target_session_attrs=read-write"
        << "primary.lan,standby.lan" << -1 << "5432,5433"
        << "read-write"
        << "senvora@primary.lan:5432,standby.lan:5433";
    QTest::newRow("in the authority, one port")
        << "postgresql://10.0.0.1,10.0.0.2/senvora?port=6000&target_session_attrs=read-write"
        << "10.0.0.1,10.0.0.2" << 6000 << ""
        << "read-write"
        << "senvora@10.0.0.1:6000,10.0.0.2:6000";
    QTest::newRow("socket folders as the host option")
        << "postgresql://postgres@/senvora?host=/run/a,/run/b&target_session_attrs=read-write"
        << "/run/a,/run/b" << -1 << ""
        << "read-write"
        << "senvora@/run/a,/run/b";
    QTest::newRow("a server without its port") << "postgresql://h1,h2:5433/senvora"
                                               << "h1,h2" << -1 << ",5433"
                                               << ""
                                               << "senvora@h1,h2:5433";
}

// Several servers (a primary and its standbys) are read, told, and written back as they were
// given, with the client library's choice among them.
void TestServerStore::readsSeveralServers()
{
    QFETCH(QString, uri);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, ports);
    QFETCH(QString, attributes);
    QFETCH(QString, described);
    ServerStore::Address address;
    Failure problem;
    QVERIFY2(ServerStore::parse(uri, &address, &problem), qPrintable(StoreWords::told(problem)));
    QCOMPARE(address.host, host);
    QCOMPARE(address.port, port);
    QCOMPARE(address.ports, ports);
    QCOMPARE(address.targetSessionAttrs, attributes);
    QCOMPARE(ServerStore::describe(address), described);
    ServerStore::Address again;
    QVERIFY2(
        ServerStore::parse(ServerStore::uriOf(address), &again, &problem),
        qPrintable(ServerStore::uriOf(address) + QLatin1Char(' ') + StoreWords::told(problem)));
    QCOMPARE(again.host, host);
    QCOMPARE(again.port, port);
    QCOMPARE(again.ports, ports);
    QCOMPARE(again.targetSessionAttrs, attributes);
}

void TestServerStore::refusesWhatIsNotAUri_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("byVariable");
    const QList<std::pair<const char*, const char*>> uris{
        {"a file path", "/srv/DB2.mdb"},
        {"another scheme", "mysql://u@h/senvora"},
        {"no database", "postgresql://u@h"},
        {"port not a number", "postgresql://u@h/db?port=x"},
        {"unknown option", "postgresql://u@h/db?sslmode=require&bogus=1"},
        {"fewer ports than servers", "postgresql://u@a:1,b:2,c:3/db?port=1,2"},
        {"a port of several not a number", "postgresql:///db?host=a,b&port=1,x"},
        {"unknown target_session_attrs", "postgresql://u@a,b/db?target_session_attrs=fast"}};
    for (const auto& [name, uri] : uris) {
        QTest::addRow("%s, in the variable", name) << uri << true;
        QTest::addRow("%s, in the workstation's file", name) << uri << false;
    }
}

// A bad address is refused naming where it came from: the variable, or the workstation's own
// file (which the variable, unset, does not choose).
void TestServerStore::refusesWhatIsNotAUri()
{
    QFETCH(QString, uri);
    QFETCH(bool, byVariable);
    ServerStore::Address address;
    Failure refused;
    QVERIFY(!ServerStore::parse(uri, &address, &refused));
    const QByteArray previous = qgetenv(ServerStore::Variable);
    TestHome home;
    QDir().mkpath(QStringLiteral("DBM"));
    if (byVariable) {
        qputenv(ServerStore::Variable, uri.toUtf8());
    } else {
        qputenv(ServerStore::Variable, QByteArray());
        QFile file(home.file(ServerStore::choiceFile()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(uri.toUtf8() + '\n');
    }
    Database::closeAll();
    const QString problem = StoreWords::told(Database::verify());
    qputenv(ServerStore::Variable, previous);
    Database::closeAll();
    const QString variable = QLatin1String(ServerStore::Variable);
    const QString named = byVariable ? variable : ServerStore::choiceFile();
    QVERIFY2(problem.contains(named), qPrintable(problem));
    QVERIFY2(byVariable || !problem.contains(variable), qPrintable(problem));
}

void TestServerStore::anUnreadableChoiceIsToldAndNeverWaitedOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("larger than any address") << "large";
}

// The workstation's choice replaced by what is not a small regular file: the start neither
// blocks nor falls back to the local file unasked; it names the file, and the server panel
// replaces it.
void TestServerStore::anUnreadableChoiceIsToldAndNeverWaitedOn()
{
    QFETCH(QString, kind);
    const QByteArray previous = qgetenv(ServerStore::Variable);
    TestHome home;
    qputenv(ServerStore::Variable, QByteArray());
    QDir().mkpath(QStringLiteral("DBM"));
    const QString choice = home.file(ServerStore::choiceFile());
    if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(choice).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(choice));
    } else {
        QFile file(choice);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("postgresql://u@h/db?application_name=" + QByteArray(70 * 1024, 'x') + "\n");
    }
    Database::closeAll();
    const Failure failed = Store::verify();
    const QString problem = StoreWords::reason(failed);
    QCOMPARE(failed.kind, Failure::Kind::Server);
    QCOMPARE(failed.step, QStringLiteral("subjects"));
    const bool onServer = Database::isServer(Database::File::Subjects);
    const bool localMade = QFileInfo::exists(Database::absolutePath(Database::File::Subjects));
    QVERIFY2(problem.contains(ServerStore::choiceFile()), qPrintable(problem));
    QVERIFY(!problem.contains(QLatin1String(ServerStore::Variable)));
    QVERIFY(onServer);
    QVERIFY(!localMade);
    if (kind != QLatin1String("folder")) {
        Failure stored;
        QVERIFY2(ServerStore::store(QString(), &stored), qPrintable(StoreWords::told(stored)));
        QVERIFY(!Database::isServer(Database::File::Subjects));
    }
    qputenv(ServerStore::Variable, previous);
    Database::closeAll();
}

void TestServerStore::makesTheTablesOnceAndRefusesANewerLayout()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    QCOMPARE(storeValue(QStringLiteral("SELECT count(*) FROM \"SenvoraSchema\"")),
             QStringLiteral("1"));
    Fixture::enrol({.code = QStringLiteral("K1")});
    Database::closeAll();
    QCOMPARE(StoreWords::told(Database::verify()), QString()); // a second start keeps what is there
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 1);

    storeValue(QStringLiteral("UPDATE \"SenvoraSchema\" SET version = 99 RETURNING version"));
    Database::closeAll();
    const QString problem = StoreWords::told(Database::verify());
    QVERIFY2(problem.contains(QStringLiteral("نسخه تازه‌تری")), qPrintable(problem));
    QVERIFY(problem.contains(QStringLiteral("99")));
}

void TestServerStore::refusesADatabaseWithTablesOfAnotherProgram()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestServerDatabase server;
    TestHome home; // the home's own database is not the one chosen below
    qputenv(ServerStore::Variable, server.uri().toUtf8());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "foreign");
        ServerStore::open(db); // makes our tables; then they lose their version
        QSqlQuery(db).exec(QStringLiteral("DROP TABLE \"SenvoraSchema\""));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    const QString problem = StoreWords::told(Database::verify());
    QVERIFY2(problem.contains(QStringLiteral("این برنامه نساخته است")), qPrintable(problem));
    QVERIFY(!Database::connection(Database::File::Subjects).isOpen());
    Database::closeAll();
}

namespace {

// What one workstation of a race printed: the actions it saw confirmed and its refusals.
struct StationLog
{
    QString name;
    QStringList lines;
};

// Starts the workstations (helper_enrolrace) on the same codes, lets them take each step at the
// same moment, and collects what each printed.
QList<StationLog> runWorkstations(const QStringList& names, int retests, const QStringList& codes)
{
    QList<StationLog> logs;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (const QString& name : names) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        stations.push_back(std::make_unique<QProcess>());
        stations.back()->setWorkingDirectory(folders.back()->path());
        stations.back()->start(QCoreApplication::applicationDirPath() + "/helper_enrolrace",
                               QStringList{name, QString::number(retests)} + codes);
        logs.append({name, {}});
    }
    // Collects each station's lines up to its next "ready"; false when one stopped instead.
    const auto allReady = [&] {
        for (size_t i = 0; i < stations.size(); ++i) {
            QProcess& station = *stations[i];
            for (;;) {
                if (!station.canReadLine() && !station.waitForReadyRead(120000))
                    return false;
                if (!station.canReadLine())
                    continue;
                const QString line = QString::fromUtf8(station.readLine().trimmed());
                if (line == QLatin1String("ready"))
                    break;
                logs[static_cast<qsizetype>(i)].lines << line;
            }
        }
        return true;
    };
    for (qsizetype step = 0; step < codes.size() + retests && allReady(); ++step) {
        for (auto& station : stations) // written at once, not when each is next waited on
            station->write("go\n") && station->waitForBytesWritten(1000);
    }
    for (size_t i = 0; i < stations.size(); ++i) {
        QProcess& station = *stations[i];
        station.closeWriteChannel();
        station.waitForFinished(120000);
        for (const QByteArray& line : station.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                logs[static_cast<qsizetype>(i)].lines << QString::fromUtf8(line.trimmed());
        if (station.exitStatus() != QProcess::NormalExit || station.exitCode() != 0)
            logs[static_cast<qsizetype>(i)].lines << QStringLiteral("failed: ended with %1, %2")
                                                         .arg(station.exitCode())
                                                         .arg(station.errorString());
    }
    return logs;
}

// The lines of the logs that begin with the word.
QStringList linesOf(const QList<StationLog>& logs, const QString& word)
{
    QStringList found;
    for (const StationLog& log : logs)
        for (const QString& line : log.lines)
            if (line.section(QLatin1Char(' '), 0, 0) == word)
                found << line;
    return found;
}

} // namespace

// Workstations enrol, test and score the same codes at the same moments, then retest the same
// subjects: each code is enrolled once, by the workstation whose save was confirmed, every other
// one is told the code is taken; every confirmed action is stored exactly, every retest is in the
// administrations and the audit trail, the last one current; nothing is half-written.
void TestServerStore::workstationsRacingOverTheSameSubjects()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    QStringList codes;
    for (int i = 0; i < RaceCodes; ++i)
        codes << QStringLiteral("R%1").arg(i);
    const QList<StationLog> logs = runWorkstations(
        {QStringLiteral("اول"), QStringLiteral("دوم"), QStringLiteral("سوم")}, RaceRetests, codes);
    for (const StationLog& log : logs)
        for (const QString& line : log.lines)
            QVERIFY2(!line.startsWith(QLatin1String("failed")), qPrintable(log.name + ": " + line));

    // Each code saved once and refused everywhere else with the duplicate-code message.
    const QString taken = QStringLiteral("فردديگري با اين کد ثبت شده");
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    for (const QString& code : codes) {
        QStringList savedBy;
        QStringList refusals;
        for (const StationLog& log : logs) {
            if (log.lines.contains(QStringLiteral("enrol ") + code))
                savedBy << log.name;
            for (const QString& line : log.lines)
                if (line.startsWith(QStringLiteral("refused %1 ").arg(code)))
                    refusals << line.section(QLatin1Char(' '), 2);
        }
        QCOMPARE(savedBy.size(), 1);
        QCOMPARE(refusals, QStringList(logs.size() - 1, taken));
        QCOMPARE(RegistryCheck::column(db,
                                       QStringLiteral("SELECT \"FName\" FROM \"IDE\" WHERE "
                                                      "\"Code\" = ?"),
                                       {code}),
                 savedBy);
    }
    for (const char* table : {"IDE", "Answer", "Print1"})
        QCOMPARE(Fixture::rowCount(QString::fromLatin1(table)), codes.size());
    const QStringList faults =
        RegistryCheck::duplicateCodes(db) + RegistryCheck::partialSubjects(db) +
        RegistryCheck::inconsistentAdministrations(db) +
        RegistryCheck::lostActions(db, linesOf(logs, QStringLiteral("enrol")) +
                                           linesOf(logs, QStringLiteral("answers")) +
                                           linesOf(logs, QStringLiteral("score")));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    // Both workstations' retests of a subject are its administrations after the first, each with
    // its retest row in the trail (checked above), and the answers shown are the last one's.
    const QStringList retests = linesOf(logs, QStringLiteral("retest"));
    QCOMPARE(retests.size(), RaceRetests * logs.size());
    for (const QString& code : codes.mid(0, RaceRetests)) {
        QStringList confirmed;
        for (const QString& line : retests)
            if (line.section(QLatin1Char(' '), 1, 1) == code)
                confirmed << line.section(QLatin1Char(' '), 2);
        QStringList stored;
        for (int number = 2; number <= logs.size() + 1; ++number)
            stored << RegistryCheck::administeredAnswers(db, code, number);
        QCOMPARE(
            RegistryCheck::column(db,
                                  QStringLiteral("SELECT max(\"Number\") FROM \"Administration\" "
                                                 "WHERE \"Code\" = ?"),
                                  {code}),
            QStringList{QString::number(logs.size() + 1)});
        confirmed.sort();
        stored.sort();
        QCOMPARE(stored, confirmed);
    }
}

// The other workstation's row is not yet committed when this one checks the code; the server
// makes this one wait and then refuses the second row.
void TestServerStore::aRaceLostAtTheServerGetsTheDuplicateMessage()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    Frm1 window;
    window.show();
    std::atomic<bool> inserted = false;
    std::atomic<bool> committed = false;
    std::atomic<bool> answered = false; // this workstation's save has returned
    std::unique_ptr<QThread> other(QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "rival");
            ServerStore::open(db);
            QSqlQuery query(db);
            db.transaction();
            inserted = query.exec(QStringLiteral("INSERT INTO \"IDE\" (\"Code\") VALUES ('RACE')"));
            // Commits once this workstation's insert waits for it.
            const auto someoneWaits = [&] {
                return query.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                                 "wait_event_type = 'Lock' AND datname = "
                                                 "current_database()")) &&
                       query.next() && query.value(0).toInt() > 0;
            };
            while (!answered && !someoneWaits())
                QThread::yieldCurrentThread();
            committed = db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rival"));
    }));
    other->start();
    QTRY_VERIFY(inserted);
    QString refusal;
    const bool saved = ScreenDriver::enrol(window, {.code = QStringLiteral("RACE")}, &refusal);
    answered = true;
    other->wait();
    QVERIFY(!saved);
    QVERIFY(committed);
    QCOMPARE(refusal, QStringLiteral("فردديگري با اين کد ثبت شده"));
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 1);
    QCOMPARE(Fixture::rowCount(QStringLiteral("Answer")), 0);
    QCOMPARE(Fixture::rowCount(QStringLiteral("Print1")), 0);
    // The lost race leaves nothing behind on this workstation: its next enrolment is saved.
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("NEXT")}, &refusal));
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("Answer"), QStringLiteral("NEXT"), QStringLiteral("Code")),
        QStringLiteral("NEXT"));
}

// A window opened on an empty registry, then another workstation enrols the first subject: this
// window tests and scores it (it does not go on believing there is nobody to test).
void TestServerStore::aSubjectEnrolledElsewhereIsTestedHere()
{
    TestHome home;
    Frm1 window;
    window.show();
    Fixture::enrol({.code = QStringLiteral("E1")});
    const QString answers = QStringLiteral("111111111111111");
    QVERIFY(ScreenDriver::answerTest(window, QStringLiteral("E1"), answers));
    QCOMPARE(ScreenDriver::score(window, QStringLiteral("E1")),
             Questionnaires::standard().score(answers.split(QString(), Qt::SkipEmptyParts)));
}

// The server ends the window's idle connection (as a standby promoted in place of a lost primary
// leaves it, or an administrator ending every session): once it is gone, the next action finds it
// over, connects anew and works, whole; the workstation carries on untouched.
void TestServerStore::theServerEndingAnIdleConnectionIsOvercome()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    Frm1 window;
    window.show();
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("S1")}));
    const QString database = storeValue(QStringLiteral("SELECT current_database()"));
    QVERIFY(TestServerDatabase::administer(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                       "datname = '%1' AND pid <> pg_backend_pid()")
            .arg(database)));
    const auto sessionsLeft = [&database] {
        ServerStore::Connection watcher;
        QSqlQuery query(watcher.db());
        return query.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                         "datname = '%1' AND pid <> pg_backend_pid()")
                              .arg(database)) &&
                       query.next()
                   ? query.value(0).toInt()
                   : -1;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sessionsLeft(), 0, 10000);
    QString refusal;
    QVERIFY2(ScreenDriver::enrol(window, {.code = QStringLiteral("S2")}, &refusal),
             qPrintable(refusal));
    for (const char* table : {"IDE", "Answer", "Print1"})
        QCOMPARE(Fixture::columnOf(QString::fromLatin1(table), QStringLiteral("S2"),
                                   QStringLiteral("Code")),
                 QStringLiteral("S2"));
}

namespace {

// Runs the action and serves whatever comes up meanwhile as an operator would: the code typed
// into a code prompt, every box read and closed, any screen closed unused. The texts of the boxes
// it served, and the object name of each screen that opened.
QStringList whatComesOf(const std::function<void()>& action, const QString& code)
{
    QStringList seen;
    QTimer serve;
    QObject::connect(&serve, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            box->accept();
        } else if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
            prompt->setTextValue(code);
            prompt->accept();
        } else if (modal) {
            seen << QStringLiteral("screen ") + modal->objectName();
            modal->close();
        }
    });
    serve.start(5);
    action();
    return seen;
}

// Presses the main window's button, serving what comes up.
QStringList whatComesOf(Frm1& window, const char* button, const QString& code)
{
    return whatComesOf(
        [&] { window.findChild<QAbstractButton*>(QString::fromLatin1(button))->click(); }, code);
}

} // namespace

// The server stopped under the running program and started again later: every action meanwhile
// is refused with a Persian message within the waits README names (5 s to connect, 15 s a
// statement) and writes nothing; once the server is back, the same window works again and what
// was stored before is all there.
void TestServerStore::theServerStoppedAndStartedAgain()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    OwnCluster cluster;
    QVERIFY(cluster.started());
    TestHome home;
    Frm1 window;
    window.show();
    const QString answers = QStringLiteral("101010101010101");
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("S1")}));
    QVERIFY(ScreenDriver::answerTest(window, QStringLiteral("S1"), answers));
    QVERIFY(cluster.run("halt"));

    QElapsedTimer clock;
    clock.start();
    QString refusal; // the first box of the enrolment; whatComesOf() serves those after it
    bool saved = true;
    QStringList told = whatComesOf(
        [&] { saved = ScreenDriver::enrol(window, {.code = QStringLiteral("S2")}, &refusal); },
        QStringLiteral("S2"));
    QVERIFY(!saved);
    told.prepend(refusal);
    told << whatComesOf(window, "Command2", QStringLiteral("S1"))
         << whatComesOf(window, "Command3", QStringLiteral("S1"));
    QVERIFY2(clock.elapsed() < 3 * 20000, qPrintable(QString::number(clock.elapsed())));
    // Each box says what did not happen («… نشد»); the scoring screen opens (after its boxes), to
    // search once the server is back; the test screen does not, and no subject is "not found".
    for (const QString& text : told) {
        if (text.startsWith(QLatin1String("screen ")))
            QCOMPARE(text, QStringLiteral("screen FrmkLID"));
        else
            QVERIFY2(text.contains(QStringLiteral("نشد")), qPrintable(text));
    }
    QVERIFY(cluster.run("resume"));
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("S2")}));
    QVERIFY(ScreenDriver::answerTest(window, QStringLiteral("S2"), answers));
    QCOMPARE(ScreenDriver::score(window, QStringLiteral("S1")),
             ScreenDriver::score(window, QStringLiteral("S2")));
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QCOMPARE(RegistryCheck::administeredAnswers(db, QStringLiteral("S1"), 1), answers);
    const QStringList faults =
        RegistryCheck::partialSubjects(db) + RegistryCheck::inconsistentAdministrations(db);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 2);
}

// The server ends the workstation's session in the middle of the test screen's save and is there
// again at once (a restart, an administrator): the save is refused in one box, and nothing of it
// goes to the server through a new connection, outside the save's transaction; the same Save then
// stores it all.
void TestServerStore::aSessionEndedInTheMiddleOfASaveWritesNothing()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("T1")});
    ServerStore::Address address;
    Failure problem;
    QVERIFY2(ServerStore::parse(ServerStore::chosenUri(), &address, &problem),
             qPrintable(StoreWords::told(problem)));
    Frm1 window;
    window.show();
    const QString answers = QStringLiteral("111000111000111");
    QStringList refusal;
    bool ended = false;
    bool openAfterRefusal = false;
    bool savedAfterwards = false;
    ModalDriver driver;
    driver.input(QStringLiteral("T1")).then([&](QWidget* screen) {
        QAbstractButton* save = screen->findChild<QAbstractButton*>(QStringLiteral("Command5"));
        ScreenDriver::answerItems(screen, answers);
        {
            // The save reads the subject's details first: it waits, and its session ends.
            LockHolder ending(address, TableName::Subjects, LockHolder::endWaitingWorkstations);
            QTRY_VERIFY(ending.locked());
            ModalDriver boxes;
            boxes.box().box();
            save->click();
            ended = ending.done();
            refusal = boxes.texts();
        }
        openAfterRefusal = screen->isVisible();
        save->click();
        savedAfterwards = !screen->isVisible();
    });
    window.findChild<QAbstractButton*>(QStringLiteral("Command2"))->click();
    QVERIFY(driver.done());
    QVERIFY(ended);
    QVERIFY2(refusal.size() == 1, qPrintable(refusal.join(QStringLiteral("\n----\n"))));
    QVERIFY2(refusal.first().contains(QStringLiteral("قطع شد")), qPrintable(refusal.first()));
    QVERIFY(openAfterRefusal);
    QVERIFY(savedAfterwards);
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QCOMPARE(RegistryCheck::administeredAnswers(db, QStringLiteral("T1"), 1), answers);
    const QStringList faults =
        RegistryCheck::partialSubjects(db) + RegistryCheck::inconsistentAdministrations(db);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestServerStore::eachActionTellsAStoppedServerOnce_data()
{
    // The button is pressed on the main window, on one of its panels (the enrolment filled in,
    // the settings menu or the clinic panel opened beforehand), or on the modal screen the main
    // window's button `screen` opens (opened beforehand).
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("button");
    const auto row = [](const char* name, const char* screen, const char* button) {
        QTest::newRow(name) << QString::fromLatin1(screen) << QString::fromLatin1(button);
    };
    row("enrolment panel", "", "Command1");
    row("enrolment save", "Frame10", "Command8");
    row("test screen", "", "Command2");
    row("scoring screen", "", "Command3");
    row("code finder", "", "Command4");
    row("settings", "", "Command9");
    row("about", "", "Command11");
    row("scoring search", "Command3", "Command1");
    row("code finder print", "Command4", "Command1");
    row("code finder history", "Command4", "CmdHistory");
    row("code finder group picture", "Command4", "CmdGroupPicture");
    row("clinic panel", "Frame8", "Command67");
    row("clinic save", "Frame9", "Command64");
}

// One press of a button with the server stopped: one box that says what did not happen, not one
// for each read behind the press.
void TestServerStore::eachActionTellsAStoppedServerOnce()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    QFETCH(QString, screen);
    QFETCH(QString, button);
    if (!stoppable_)
        stoppable_ = std::make_unique<OwnCluster>();
    OwnCluster& cluster = *stoppable_;
    QVERIFY(cluster.started());
    TestHome home;
    Frm1 window;
    window.show();
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("S1")}));
    QStringList boxes;
    bool stopped = false;
    const auto pressWithTheServerStopped = [&](QWidget* on) {
        stopped = cluster.run("halt");
        boxes = whatComesOf([&] { on->findChild<QAbstractButton*>(button)->click(); },
                            QStringLiteral("S1"));
        stopped = cluster.run("resume") && stopped;
    };
    if (screen.isEmpty()) {
        pressWithTheServerStopped(&window);
    } else if (screen == QLatin1String("Frame10")) {
        pressWithTheServerStopped(
            ScreenDriver::fillEnrolment(window, {.code = QStringLiteral("S2")}));
    } else if (screen.startsWith(QLatin1String("Frame"))) {
        for (const char* opening : {"Command9", "Command67"}) {
            window.findChild<QAbstractButton*>(QLatin1String(opening))->click();
            if (window.findChild<QWidget*>(screen)->isVisible())
                break;
        }
        QWidget* panel = window.findChild<QWidget*>(screen);
        QVERIFY(panel->isVisible());
        if (auto* name = panel->findChild<QLineEdit*>(QStringLiteral("Text2"))) {
            name->setFocus();
            typeText(name, QStringLiteral("کلینیک تازه")); // something to save
        }
        pressWithTheServerStopped(&window);
    } else {
        ModalDriver driver;
        driver.then([&](QWidget* opened) {
            pressWithTheServerStopped(opened);
            opened->close();
        });
        window.findChild<QAbstractButton*>(screen)->click();
        QVERIFY(driver.done());
    }
    QVERIFY(stopped);
    boxes.removeIf([](const QString& text) { return text.startsWith(QLatin1String("screen ")); });
    QVERIFY2(boxes.size() == 1, qPrintable(boxes.join(QStringLiteral("\n----\n"))));
    QVERIFY2(boxes.first().contains(QStringLiteral("نشد")), qPrintable(boxes.first()));
}

void TestServerStore::cleanupTestCase()
{
    stoppable_.reset();
}

QTEST_MAIN(TestServerStore)
#include "tst_serverstore.moc"
