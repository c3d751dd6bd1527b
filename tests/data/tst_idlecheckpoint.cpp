// The write-ahead log is carried into the subject file while the user is idle, never inside a
// commit at SQLite's old 1,000-page mark, and inside a commit only past the safety limit. What
// the file itself holds is read by an independent reader from a copy of the file alone.

#include "data/Database.h"
#include "data/IdleCheckpoint.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <sqlite3.h>

class TestIdleCheckpoint : public QObject
{
    Q_OBJECT

  private slots:
    void cleanup();
    void logCarriedWhenIdle();
    void noCheckpointInsideCommits_data();
    void noCheckpointInsideCommits();

  private:
    static QString live() { return Database::absolutePath(Database::File::Subjects); }
    // Enrols count subjects in one transaction, each with a first name of nameLength letters.
    static void enrol(QSqlDatabase& db, int count, int nameLength = 1);
    // The subjects the database file holds without its log, counted by a reader of its own.
    static int subjectsInFileAlone();
};

void TestIdleCheckpoint::cleanup()
{
    Database::closeAll();
    IdleCheckpoint::setPolicy({});
}

void TestIdleCheckpoint::enrol(QSqlDatabase& db, int count, int nameLength)
{
    static int enrolled = 0;
    QVERIFY(db.transaction());
    QSqlQuery insert(db);
    QVERIFY(insert.prepare(QStringLiteral("INSERT INTO IDE (Code, FName) VALUES (?, ?)")));
    for (int i = 0; i < count; ++i) {
        const QString code = QString::number(++enrolled);
        insert.addBindValue(code);
        insert.addBindValue(code.leftJustified(nameLength, QLatin1Char('x')));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    QVERIFY(db.commit());
}

int TestIdleCheckpoint::subjectsInFileAlone()
{
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("alone.db"));
    if (!QFile::copy(live(), copy))
        return -1;
    sqlite3* reader = nullptr;
    sqlite3_stmt* count = nullptr;
    int subjects = -1;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &reader, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(reader, "SELECT count(*) FROM IDE", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        subjects = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(reader);
    return subjects;
}

void TestIdleCheckpoint::logCarriedWhenIdle()
{
    TestHome home;
    IdleCheckpoint::setPolicy({.idlePages = 40, .idleDelayMs = 0, .limitPages = 100000});
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QVERIFY(db.isOpen());

    // Below the mark: each commit is in the log only, however long the program idles.
    for (int action = 0; action < 3; ++action)
        enrol(db, 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(subjectsInFileAlone(), 0);

    // Past it: the commit itself carries nothing, the idle time after it carries everything.
    enrol(db, 300, 400);
    QCOMPARE(subjectsInFileAlone(), 0);
    QTRY_COMPARE(subjectsInFileAlone(), 303);

    // A further burst: the checkpoint waits for the quiet after its last commit.
    enrol(db, 300, 400);
    enrol(db, 300, 400);
    QCOMPARE(subjectsInFileAlone(), 303);
    QTRY_COMPARE(subjectsInFileAlone(), 903);

    // A screen still reading a list on the same connection: what was committed before it
    // began is carried all the same.
    enrol(db, 300, 400);
    QSqlQuery reading(db);
    QVERIFY(reading.exec(QStringLiteral("SELECT Code FROM IDE")) && reading.next());
    QTRY_COMPARE(subjectsInFileAlone(), 1203);
    reading.finish();

    // The connection closed with a checkpoint pending: nothing runs on it afterwards, and the
    // close itself carried the log.
    enrol(db, 300, 400);
    db = QSqlDatabase();
    Database::closeAll();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(subjectsInFileAlone(), 1503);
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral("-wal")));
}

void TestIdleCheckpoint::noCheckpointInsideCommits_data()
{
    QTest::addColumn<int>("limitPages");
    QTest::addColumn<bool>("inFile");
    QTest::newRow("as shipped, past SQLite's old mark of 1,000 pages")
        << IdleCheckpoint::Policy{}.limitPages << false;
    QTest::newRow("past the safety limit") << 500 << true;
}

void TestIdleCheckpoint::noCheckpointInsideCommits()
{
    QFETCH(int, limitPages);
    QFETCH(bool, inFile);
    TestHome home;
    IdleCheckpoint::Policy policy;
    policy.limitPages = limitPages;
    IdleCheckpoint::setPolicy(policy);
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QVERIFY(db.isOpen());

    // About 1,500 pages in one commit (each name in the table and in its index), then a small
    // one; no event is handled in between, so no idle time passes.
    enrol(db, 2000, 1500);
    enrol(db, 1);
    QSqlQuery pageSize(db);
    QVERIFY(pageSize.exec(QStringLiteral("PRAGMA page_size")) && pageSize.next());
    QVERIFY(QFileInfo(live() + QStringLiteral("-wal")).size() >
            (inFile ? 0 : 1000 * pageSize.value(0).toLongLong()));
    QCOMPARE(subjectsInFileAlone(), inFile ? 2000 : 0);
}

QTEST_MAIN(TestIdleCheckpoint)
#include "tst_idlecheckpoint.moc"
