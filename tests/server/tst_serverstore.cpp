// The subject tables on a PostgreSQL server: choosing it, making its tables, and what the user
// is told when it cannot be used.

#include "app/Frm1.h"
#include "data/Database.h"
#include "data/RecordSet.h"
#include "data/ServerStore.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <QtTest>

class TestServerStore : public QObject
{
    Q_OBJECT

  private slots:
    void readsConnectionUris_data();
    void readsConnectionUris();
    void refusesWhatIsNotAUri_data();
    void refusesWhatIsNotAUri();
    void makesTheTablesOnceAndRefusesANewerLayout();
    void refusesADatabaseWithTablesOfAnotherProgram();
    void twoWorkstationsEnrollingTheSameCodes();
    void aRaceLostAtTheServerGetsTheDuplicateMessage();
    void theServerGoingAwayIsReportedAndOvercome();
};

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
    QString problem;
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QVERIFY2(ServerStore::parse(uri, &address, &problem), qPrintable(problem));
    QCOMPARE(address.host, host);
    QCOMPARE(address.port, port);
    QCOMPARE(address.database, database);
    QCOMPARE(address.user, user);
    QCOMPARE(address.password, password);
}

void TestServerStore::refusesWhatIsNotAUri_data()
{
    QTest::addColumn<QString>("uri");
    QTest::newRow("a file path") << "/srv/DB2.mdb";
    QTest::newRow("another scheme") << "mysql://u@h/senvora";
    QTest::newRow("no database") << "postgresql://u@h";
    QTest::newRow("port not a number") << "postgresql://u@h/db?port=x";
    QTest::newRow("unknown option") << "postgresql://u@h/db?sslmode=require&bogus=1";
}

void TestServerStore::refusesWhatIsNotAUri()
{
    QFETCH(QString, uri);
    ServerStore::Address address;
    QString problem;
    QVERIFY(!ServerStore::parse(uri, &address, &problem));
    QVERIFY2(problem.contains(QLatin1String(ServerStore::Variable)), qPrintable(problem));
}

void TestServerStore::makesTheTablesOnceAndRefusesANewerLayout()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    QCOMPARE(Database::verify(), QString());
    QCOMPARE(storeValue(QStringLiteral("SELECT count(*) FROM \"SenvoraSchema\"")),
             QStringLiteral("1"));
    Fixture::enrol({.code = QStringLiteral("K1")});
    Database::closeAll();
    QCOMPARE(Database::verify(), QString()); // a second start keeps what is there
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 1);

    storeValue(QStringLiteral("UPDATE \"SenvoraSchema\" SET version = 99 RETURNING version"));
    Database::closeAll();
    const QString problem = Database::verify();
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
    const QString problem = Database::verify();
    QVERIFY2(problem.contains(QStringLiteral("این برنامه نساخته است")), qPrintable(problem));
    QVERIFY(!Database::connection(Database::File::Subjects).isOpen());
    Database::closeAll();
}

void TestServerStore::twoWorkstationsEnrollingTheSameCodes()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    QCOMPARE(Database::verify(), QString());
    QStringList codes;
    for (int i = 0; i < 30; ++i)
        codes << QStringLiteral("R%1").arg(i);
    QList<QProcess*> stations;
    QList<QTemporaryDir*> folders;
    for (int i = 0; i < 2; ++i) {
        folders << new QTemporaryDir;
        auto* station = new QProcess(this);
        station->setWorkingDirectory(folders.last()->path());
        station->start(QCoreApplication::applicationDirPath() + "/helper_enrolrace", codes);
        QVERIFY(station->waitForStarted());
        stations << station;
    }
    for (QProcess* station : stations)
        QTRY_VERIFY_WITH_TIMEOUT(station->canReadLine(), 60000);
    for (QProcess* station : stations) {
        QCOMPARE(station->readLine().trimmed(), QByteArray("ready"));
        station->write("go\n");
    }
    QHash<QString, QStringList> outcomes; // code -> what each station was told
    for (QProcess* station : stations) {
        QVERIFY(station->waitForFinished(300000));
        QCOMPARE(station->exitCode(), 0);
        for (const QByteArray& line : station->readAllStandardOutput().split('\n')) {
            const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
            if (parts.size() >= 2)
                outcomes[parts[0]] << parts.mid(1).join(QLatin1Char(' '));
        }
    }
    qDeleteAll(folders);
    const QString taken = QStringLiteral("refused ") + QStringLiteral("فردديگري با اين کد ثبت شده");
    for (const QString& code : codes) {
        QStringList told = outcomes.value(code);
        told.sort();
        QCOMPARE(told, (QStringList{taken, QStringLiteral("saved")}));
    }
    for (const char* table : {"IDE", "Answer", "Print1"})
        QCOMPARE(Fixture::rowCount(QString::fromLatin1(table)), codes.size());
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
}

// The connection is cut under the running program (as a server restart or a network cut
// does): the next action is refused with a message and writes nothing; the one after it works.
void TestServerStore::theServerGoingAwayIsReportedAndOvercome()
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
    QString refusal;
    QVERIFY(!ScreenDriver::enrol(window, {.code = QStringLiteral("S2")}, &refusal));
    QVERIFY2(refusal.contains(QStringLiteral("ممکن نشد")) ||
                 refusal.contains(QStringLiteral("انجام نشد")),
             qPrintable(refusal));
    // The subject of the interrupted action is in all three tables or in none.
    QStringList stored;
    for (const char* table : {"IDE", "Answer", "Print1"})
        stored << Fixture::columnOf(QString::fromLatin1(table), QStringLiteral("S2"),
                                    QStringLiteral("Code"));
    QVERIFY2(stored == QStringList(3, QStringLiteral("S2")) || stored == QStringList(3, QString()),
             qPrintable(stored.join(QLatin1Char(','))));
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("S3")}));
    for (const char* table : {"IDE", "Answer", "Print1"})
        QCOMPARE(Fixture::columnOf(QString::fromLatin1(table), QStringLiteral("S3"),
                                   QStringLiteral("Code")),
                 QStringLiteral("S3"));
}

QTEST_MAIN(TestServerStore)
#include "tst_serverstore.moc"
