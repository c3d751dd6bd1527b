// A subject file of an earlier version (IDE, Answer and Print1 only) gains the history tables
// when it is opened, and every subject with answers gets its administration 1 from its rows,
// dated from its enrolment; opened again, nothing is added twice. An old backup restored is
// seeded the same way.

#include "backup/SubjectRestore.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/SubjectHistory.h"
#include "support/ForeignFile.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// An earlier version's subject file at path: only the three first tables of our schema.
QString makeOldFile(const QString& path, const QStringList& inserts)
{
    // A connection with its own name keeps this file apart from the connections the database layer
    // opens.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
    db.setDatabaseName(path);
    QString problem;
    // Errors are collected instead of returned at once: after the first failure the rest of the
    // statements are skipped, but the connection is still closed and removed.
    if (!db.open())
        problem = db.lastError().text();
    const QStringList statements =
        Schema::createStatements(Schema::subjectTables().mid(0, 3)) + inserts;
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (problem.isEmpty() && !query.exec(statement))
            problem = statement + QStringLiteral(": ") + query.lastError().text();
    }
    db.close();
    // The handle is reset before removeDatabase, because Qt warns and keeps a connection while a
    // QSqlDatabase copy of it is still alive.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    // An empty string means that every statement ran.
    return problem;
}

QString subjectInserts(const QString& code, const QString& date, const QString& time,
                       const QString& answers)
{
    // Item n takes the nth character of answers. A space or a position past the end gives NULL, so
    // "1" yields '1' followed by fourteen NULLs.
    QStringList values;
    for (int item = 1; item <= 15; ++item)
        values << (item <= answers.size() && answers[item - 1] != QLatin1Char(' ')
                       ? QStringLiteral("'%1'").arg(answers[item - 1])
                       : QStringLiteral("NULL"));
    // Two INSERT statements joined by "; ". oldRegistry splits them, because QSqlQuery runs one
    // statement per exec.
    return QStringLiteral("INSERT INTO IDE (Code, FName, Date, Time) VALUES ('%1', 'x', '%2', "
                          "'%3'); INSERT INTO Answer (Code, [1],[2],[3],[4],[5],[6],[7],[8],[9],"
                          "[10],[11],[12],[13],[14],[15]) VALUES ('%1', %4)")
        .arg(QString(code).replace(QLatin1Char('\''), QStringLiteral("''")), date, time,
             values.join(QStringLiteral(", ")));
}

QStringList oldRegistry()
{
    QStringList statements;
    // The five subjects cover a full answer set with a 24-hour time, a single answer with a
    // 12-hour time and one-digit fields, an unreadable date with no time, no answers at all, and a
    // code containing a quote.
    for (const QString& pair : {subjectInserts("S1", "1405/09/20", "14:05:09", "101010101010101"),
                                subjectInserts("S2", "1403/1/5", "2:30:00 PM", "1"),
                                subjectInserts("S3", "junk", "", "000000000000000"),
                                subjectInserts("EMPTY", "1403/01/01", "10:00", ""),
                                subjectInserts("O'Brien", "1399/12/30", "23:59:59", "11")})
        statements << pair.split(QStringLiteral("; "));
    // A second Answer row of S1 (added by another tool): the first one is the one shown.
    statements << QStringLiteral("INSERT INTO Answer (Code, [1]) VALUES ('S1', '0')");
    // Six Answer rows in all: one per subject plus S1's second row; checkSeeded expects exactly
    // this count to survive.
    return statements;
}

} // namespace

class TestHistorySeed : public QObject
{
    Q_OBJECT

  private slots:
    void enrolmentMoments_data();
    void enrolmentMoments();
    void oldFileIsSeededOnce();
    void oldBackupRestoredIsSeeded();

  private:
    // Shared by the in-place test and the restore test, which must both leave the same seeded
    // state.
    static void checkSeeded(const QDateTime& before);
};

// Stored-format calendar dates with a time in either clock, paired with the moment expected. An
// empty time gives midnight, and a date that is not a real day (unreadable, past the month's end
// in a common year, or month 13) gives the fallback passed in.
void TestHistorySeed::enrolmentMoments_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("24-hour clock") << "1405/09/20"
                                   << "14:05:09" << QDateTime(QDate(2026, 12, 11), QTime(14, 5, 9));
    QTest::newRow("afternoon, one-digit month and day")
        << "1403/1/5"
        << "2:30:00 PM" << QDateTime(QDate(2024, 3, 24), QTime(14, 30));
    QTest::newRow("leap day of 1399")
        << "1399/12/30"
        << "23:59:59" << QDateTime(QDate(2021, 3, 20), QTime(23, 59, 59));
    QTest::newRow("Persian digits, no time")
        << QStringLiteral("۱۴۰۲/۰۷/۰۱") << "" << QDateTime(QDate(2023, 9, 23), QTime(0, 0));
    const QDateTime fallback(QDate(2000, 1, 1), QTime(1, 2, 3));
    QTest::newRow("unreadable date") << "junk"
                                     << "10:00" << fallback;
    QTest::newRow("day 30 of a common Esfand") << "1402/12/30"
                                               << "10:00" << fallback;
    QTest::newRow("month 13") << "1402/13/01"
                              << "10:00" << fallback;
}

void TestHistorySeed::enrolmentMoments()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QDateTime, expected);
    const QDateTime fallback(QDate(2000, 1, 1), QTime(1, 2, 3));
    // The fallback has an odd time, so a row expecting it cannot pass by matching midnight of some
    // date by chance.
    QCOMPARE(SubjectHistory::enrolmentMoment(date, time, fallback), expected);
    // Stored with its offset and read back as the same moment.
    const QString stored = SubjectHistory::momentText(expected);
    // The stored text must be an ISO date and time to the second, followed by Z or a ±hh:mm
    // offset, and nothing else.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"
                                               "(Z|[+-]\\d\\d:\\d\\d)$"))
                 .match(stored)
                 .hasMatch(),
             qPrintable(stored));
    // The stored text must read back as the same moment, so nothing is lost in the round trip
    // through text.
    QCOMPARE(SubjectHistory::momentOf(stored), expected);
}

// Checks the live subject file after oldRegistry has been seeded: administration 1 for each
// subject with at least one answer, with its answers and moment, and the earlier tables unchanged.
void TestHistorySeed::checkSeeded(const QDateTime& before)
{
    const QString live = Database::absolutePath(Database::File::Subjects);
    // EMPTY has no answer and gets no administration; O'Brien sorts first because the capital O
    // comes before S.
    QCOMPARE(peek(live, QStringLiteral("SELECT Code || ':' || Number FROM Administration "
                                       "ORDER BY Code")),
             QStringList({"O'Brien:1", "S1:1", "S2:1", "S3:1"}));
    // The fifteen items are joined with ||, and coalesce turns each NULL into an empty string, so
    // S2, with only item 1 answered, reads "1".
    const auto answersOf = [&live](const QString& code) {
        // An item not answered has no answer row: the view shows it as NULL.
        QStringList items;
        for (int item = 1; item <= 15; ++item)
            items << QStringLiteral("coalesce([%1], '')").arg(item);
        return peek(live, QStringLiteral("SELECT %1 FROM Administration WHERE Code = '%2'")
                              .arg(items.join(QStringLiteral("||")))
                              .arg(QString(code).replace(QLatin1Char('\''), QStringLiteral("''"))));
    };
    QCOMPARE(answersOf("S1"), QStringList{"101010101010101"});
    QCOMPARE(answersOf("S2"), QStringList{"1"});
    QCOMPARE(answersOf("O'Brien"), QStringList{"11"});
    QCOMPARE(answersOf("S3"), QStringList{"000000000000000"});
    // Unlike answersOf, this lambda does not double quotes, so it is only used for codes without
    // one; value(0) gives an empty text when no row comes back.
    const auto momentOf = [&live](const QString& code) {
        return SubjectHistory::momentOf(
            peek(live, QStringLiteral("SELECT AdministeredAt FROM Administration WHERE Code = "
                                      "'%1'")
                           .arg(code))
                .value(0));
    };
    QCOMPARE(momentOf("S1"), QDateTime(QDate(2026, 12, 11), QTime(14, 5, 9)));
    QCOMPARE(momentOf("S2"), QDateTime(QDate(2024, 3, 24), QTime(14, 30)));
    // An unreadable enrolment date: the moment the file was opened.
    const QDateTime fallback = momentOf("S3");
    QVERIFY(fallback.isValid());
    QVERIFY(fallback >= before.addSecs(-1) && fallback <= QDateTime::currentDateTime());
    // The earlier tables are exactly as they were.
    QCOMPARE(peek(live, QStringLiteral("SELECT count(*) FROM Answer")), QStringList{"6"});
    // Restore entries are allowed so that the restore test can share this check; any other audit
    // entry means seeding wrote something.
    QCOMPARE(
        peek(live, QStringLiteral("SELECT count(*) FROM AuditTrail WHERE Action <> 'restore'")),
        QStringList{"0"});
}

void TestHistorySeed::oldFileIsSeededOnce()
{
    TestHome home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("DBM")));
    const QString live = Database::absolutePath(Database::File::Subjects);
    // An empty result means the old file was created with every insert.
    QCOMPARE(makeOldFile(live, oldRegistry()), QString());
    // The moment is taken before verify, so S3's fallback moment, set while the file is opened,
    // falls after it.
    const QDateTime before = QDateTime::currentDateTime();
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    // Connections are closed before the file is read directly through peek.
    Database::closeAll();
    // Made in place: no rebuild, nothing kept in Back/.
    QCOMPARE(QDir(home.file(QStringLiteral("Back"))).entryList(QDir::Files), QStringList());
    QVERIFY(Database::hasOurSchema(Database::File::Subjects, live));
    checkSeeded(before);
    // Opened again: nothing is added twice, and a subject answered since by another tool
    // gets its administration.
    QVERIFY(
        peek(live, QStringLiteral("UPDATE Answer SET [1] = '1' WHERE Code = 'EMPTY'")).isEmpty());
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    Database::closeAll();
    // Five administrations: the four seeded first plus EMPTY's new one, with no second copy of any
    // earlier one.
    QCOMPARE(peek(live, QStringLiteral("SELECT count(*) FROM Administration")), QStringList{"5"});
    // Number || [1] reads "11": administration 1 with its first item '1'.
    QCOMPARE(peek(live, QStringLiteral("SELECT Number || [1] FROM Administration WHERE Code = "
                                       "'EMPTY'")),
             QStringList{"11"});
}

void TestHistorySeed::oldBackupRestoredIsSeeded()
{
    TestHome home;
    // A live store exists first, so the restore has a current file to replace.
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    // LIVE is enrolled in the live store, yet checkSeeded then finds only the four old codes, so
    // the restored file takes the live file's place instead of merging with it.
    Fixture::enrol({.code = QStringLiteral("LIVE"), .answers = QStringLiteral("1")});
    const QString backup = home.file(QStringLiteral("old.mdbB"));
    QCOMPARE(makeOldFile(backup, oldRegistry()), QString());
    const QDateTime before = QDateTime::currentDateTime();
    // The same moment is passed to the restore, and checkSeeded bounds S3's fallback moment by it.
    const SubjectRestore::Outcome outcome = SubjectRestore::place(backup, before);
    QVERIFY2(outcome.placed, qPrintable(outcome.problem));
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    Database::closeAll();
    checkSeeded(before);
}

QTEST_MAIN(TestHistorySeed)
#include "tst_historyseed.moc"
