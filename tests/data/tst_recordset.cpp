/*
 * Qt Test cases for RecordSet and for the checks Database::verify makes on the database files.
 * Every test first builds a TestHome, and home.file resolves paths like DBM/DB.mdb under it. One
 * group of tests plants a damaged file, a folder, a foreign database or a blocking file, or
 * removes a permission, then expects the text from StoreWords::told(Database::verify()) to name
 * the affected file, and expects the planted item to be left as it was. The other tests check
 * RecordSet behaviour: exact filtering, pending rows, binding a QLineEdit to a column, and commits
 * inside a Transaction. When TestServerDatabase::wanted() holds, the subjects are on a server, so
 * the cases that need DB2.mdb skip.
 */
#include "data/Database.h"
#include "data/RecordSet.h"
#include "data/Transaction.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

#include <unistd.h>

class TestRecordSet : public QObject
{
    Q_OBJECT

  private slots:
    void createsBothFilesOwnerOnly();
    void refusesDamagedFileAndLeavesItAlone_data();
    void refusesDamagedFileAndLeavesItAlone();
    void refusesFoldersAndForeignDatabases();
    void aFileInPlaceOfTheFolderIsReported();
    void unreadableFileAndReadOnlyFolderAreReported();
    void filterMatchesExactTextOnly_data();
    void filterMatchesExactTextOnly();
    void filterWithoutMatchIsBof();
    void refreshDropsPendingRow();
    void recordSetsOnOneTableAreIndependent();
    void commitWritesBoundEditsOnce();
    void rebindingKeepsTheEditInTheRow();
    void unknownColumnIsRefused();
    void rolledBackRowsArePendingAgain();
};

void TestRecordSet::createsBothFilesOwnerOnly()
{
    TestHome home;
    RecordSet theme(Database::File::Settings, QStringLiteral("Theme"));
    QVERIFY(theme.refresh());
    // On a new settings file, the Theme table already has a row whose TH field reads "1" and whose
    // Name field is empty.
    QCOMPARE(theme.field(QStringLiteral("TH")), QStringLiteral("1"));
    QCOMPARE(theme.field(QStringLiteral("Name")), QString());
    RecordSet subjects(Database::File::Subjects, QStringLiteral("IDE"));
    QVERIFY(subjects.refresh());
    // On a new subjects file the IDE table has no rows, so the record set opens at bof.
    QVERIFY(subjects.bof());
    QStringList files{QStringLiteral("DBM/DB.mdb"), QStringLiteral("DBM/DB2.mdb")};
    // takeLast removes DB2.mdb from the list and checks that it is absent, so the loop below then
    // checks only DB.mdb.
    if (TestServerDatabase::wanted()) // the subjects live on the server: no file is made
        QVERIFY(!QFile::exists(home.file(files.takeLast())));
    for (const QString& file : files) {
        QVERIFY(QFile::exists(home.file(file)));
        // In QFileDevice::Permissions, 0x0077 covers the group and other bits. An empty result
        // means only the owner has any access to the file.
        QCOMPARE(QFile::permissions(home.file(file)) & 0x0077, QFileDevice::Permissions());
    }
    QCOMPARE(Fixture::rowCount(QStringLiteral("Answer")), 0);
}

void TestRecordSet::refusesDamagedFileAndLeavesItAlone_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    // The length 24 is given explicitly so the bytes are taken as written. Repeating them 200
    // times gives 4800 bytes that are not a database.
    const QByteArray random = QByteArray("\x13\x37 not a database at all", 24).repeated(200);
    // These are the 16 bytes of the SQLite magic string, including its NUL, which the explicit
    // length keeps. A file with only this is shorter than the 100-byte SQLite header.
    const QByteArray header("SQLite format 3\0", 16);
    // Three contents for each of two files gives six data rows.
    for (const char* file : {"DBM/DB.mdb", "DBM/DB2.mdb"}) {
        QTest::addRow("%s zero bytes", file) << file << QByteArray();
        QTest::addRow("%s random bytes", file) << file << random;
        QTest::addRow("%s truncated header", file) << file << header;
    }
}

void TestRecordSet::refusesDamagedFileAndLeavesItAlone()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    if (TestServerDatabase::wanted() && file == QLatin1String("DBM/DB2.mdb"))
        QSKIP("the subject file is not used when the subjects live on a server");
    TestHome home;
    QDir().mkpath(home.file(QStringLiteral("DBM")));
    QFile damaged(home.file(file));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(content);
    damaged.close();

    const QString problem = StoreWords::told(Database::verify());
    QVERIFY2(problem.contains(file), qPrintable(problem));
    // Reading the file back must return exactly what was written, so verify must neither repair
    // nor truncate a file it refuses.
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    QCOMPARE(damaged.readAll(), content);
}

void TestRecordSet::refusesFoldersAndForeignDatabases()
{
    if (TestServerDatabase::wanted())
        QSKIP("the subject file is not used when the subjects live on a server");
    TestHome home;
    // A folder occupies the subject file's path. Verify has to report it and leave it as a folder.
    QVERIFY(QDir().mkpath(home.file(QStringLiteral("DBM/DB2.mdb"))));
    QVERIFY(StoreWords::told(Database::verify()).contains(QStringLiteral("DBM/DB2.mdb")));
    QVERIFY(QFileInfo(home.file(QStringLiteral("DBM/DB2.mdb"))).isDir());

    QVERIFY(QDir().rmdir(home.file(QStringLiteral("DBM/DB2.mdb"))));
    // Copying the settings database gives a readable SQLite file at the subjects path. Verify must
    // refuse it and name IDE, the subjects table used throughout these tests.
    QVERIFY(QFile::copy(Database::absolutePath(Database::File::Settings),
                        home.file(QStringLiteral("DBM/DB2.mdb"))));
    const QString problem = StoreWords::told(Database::verify());
    QVERIFY2(problem.contains(QStringLiteral("IDE")), qPrintable(problem));
}

void TestRecordSet::aFileInPlaceOfTheFolderIsReported()
{
    TestHome home;
    // A plain file named DBM stands where the folder should be, so DB.mdb cannot be created inside
    // it. The file must still be there afterwards.
    QFile blocker(home.file(QStringLiteral("DBM")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    const QString problem = StoreWords::told(Database::verify());
    QVERIFY2(problem.contains(QStringLiteral("DBM/DB.mdb")), qPrintable(problem));
    QVERIFY(QFileInfo(home.file(QStringLiteral("DBM"))).isFile());
}

void TestRecordSet::unreadableFileAndReadOnlyFolderAreReported()
{
    // The super-user ignores permission bits, so the refusals below would not happen.
    if (::geteuid() == 0)
        QSKIP("permissions do not bind the super-user");
    if (TestServerDatabase::wanted())
        QSKIP("the subject file is not used when the subjects live on a server");
    TestHome home;
    QVERIFY(QDir().mkpath(home.file(QStringLiteral("DBM"))));
    // With read and execute but no write permission, no file can be created in DBM, so DB.mdb
    // cannot be made.
    QVERIFY(QFile::setPermissions(home.file(QStringLiteral("DBM")),
                                  QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(StoreWords::told(Database::verify()).contains(QStringLiteral("DBM/DB.mdb")));
    QVERIFY(QFile::setPermissions(home.file(QStringLiteral("DBM")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Once write permission is restored, verify creates the files and reports nothing. This is why
    // DB2.mdb exists for the next step.
    QVERIFY(StoreWords::told(Database::verify()).isEmpty());
    // Open connections are dropped so that the next verify has to open DB2.mdb again, now under
    // its write-only mode.
    Database::closeAll();
    QVERIFY(QFile::setPermissions(home.file(QStringLiteral("DBM/DB2.mdb")), QFile::WriteOwner));
    QVERIFY(StoreWords::told(Database::verify()).contains(QStringLiteral("DBM/DB2.mdb")));
}

void TestRecordSet::filterMatchesExactTextOnly_data()
{
    QTest::addColumn<QString>("code");
    // The codes include quotes, the LIKE wildcards % and _, a backslash, SQL fragments, a case
    // variant and a leading space. Each row must find only its own code.
    for (const char* code :
         {"K1", "b'c", "%", "_", "x\\y", "' OR '1'='1", "'; DROP TABLE IDE; --", "k1", " K1"})
        QTest::newRow(code) << QString::fromUtf8(code);
}

void TestRecordSet::filterMatchesExactTextOnly()
{
    QFETCH(QString, code);
    TestHome home;
    // Eleven subjects are enrolled. K10 and bc are near-misses: K10 would match K1 by prefix, and
    // bc is b'c with the quote lost.
    for (const char* other : {"K1", "b'c", "%", "_", "x\\y", "' OR '1'='1", "'; DROP TABLE IDE; --",
                              "k1", " K1", "K10", "bc"})
        Fixture::enrol({.code = QString::fromUtf8(other)});
    RecordSet answers(Database::File::Subjects, QStringLiteral("Answer"));
    // The column is named "code" in lower case here but read back as "Code", so setFilter accepts
    // the column name in either case.
    QVERIFY(answers.setFilter(QStringLiteral("code"), code));
    QCOMPARE(answers.recordCount(), 1);
    QCOMPARE(answers.field(QStringLiteral("Code")), code);
    // All eleven IDE rows still exist, so the DROP TABLE text was matched as data and not run.
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 11);
}

void TestRecordSet::filterWithoutMatchIsBof()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("A1")});
    RecordSet ide(Database::File::Subjects, QStringLiteral("IDE"));
    ide.refresh();
    QVERIFY(ide.hasRows());
    // setFilter returns true even when no row matches. Its result reports whether the query ran,
    // not whether it found anything.
    QVERIFY(ide.setFilter(QStringLiteral("Code"), QStringLiteral("A2")));
    QVERIFY(ide.bof());
    QVERIFY(!ide.hasRows());
    QCOMPARE(ide.recordCount(), 0);
}

void TestRecordSet::refreshDropsPendingRow()
{
    TestHome home;
    RecordSet ide(Database::File::Subjects, QStringLiteral("IDE"));
    ide.refresh();
    ide.addNew();
    ide.setField(QStringLiteral("Code"), QStringLiteral("P"));
    // Refreshing discards the unsaved new row. The commitRow after it has nothing to write but
    // still succeeds, and IDE stays empty.
    ide.refresh();
    QVERIFY(ide.bof());
    QVERIFY(ide.commitRow());
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 0);
}

void TestRecordSet::recordSetsOnOneTableAreIndependent()
{
    TestHome home;
    RecordSet writer(Database::File::Subjects, QStringLiteral("IDE"));
    RecordSet reader(Database::File::Subjects, QStringLiteral("IDE"));
    writer.refresh();
    reader.refresh();
    writer.addNew();
    writer.setField(QStringLiteral("Code"), QStringLiteral("N1"));
    QVERIFY(writer.commitRow());
    // The reader keeps the rows it fetched earlier. It sees the writer's row only after its own
    // refresh.
    QVERIFY(reader.bof());
    QCOMPARE(reader.field(QStringLiteral("Code")), QString());
    reader.refresh();
    QCOMPARE(reader.field(QStringLiteral("Code")), QStringLiteral("N1"));
}

void TestRecordSet::commitWritesBoundEditsOnce()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("E1"), .firstName = QStringLiteral("مریم")});
    RecordSet ide(Database::File::Subjects, QStringLiteral("IDE"));
    QLineEdit box;
    // The box is bound before refresh, and the refresh then fills it from FName. Text typed into
    // the box is written to the row on commitRow.
    ide.bind(&box, QStringLiteral("FName"));
    ide.refresh();
    QCOMPARE(box.text(), QStringLiteral("مریم"));
    box.setText(QStringLiteral("زهرا"));
    QVERIFY(ide.commitRow());
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("E1"), QStringLiteral("FName")),
        QStringLiteral("زهرا"));
    // The rows changed so far: SQLite counts them; a server marks each row version it writes.
    const auto changeMark = [] {
        QSqlQuery changes(Database::connection(Database::File::Subjects));
        changes.exec(TestServerDatabase::wanted()
                         ? QStringLiteral("SELECT string_agg(xmin::text, ',') FROM \"IDE\"")
                         : QStringLiteral("SELECT total_changes()"));
        return changes.next() ? changes.value(0).toString() : QStringLiteral("<error>");
    };
    const QString before = changeMark();
    // A second commit without edits must write nothing. The change mark before and after must
    // therefore be identical.
    QVERIFY(ide.commitRow());
    QCOMPARE(changeMark(), before);
}

void TestRecordSet::rebindingKeepsTheEditInTheRow()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("R1"), .answers = QStringLiteral("1")});
    RecordSet answers(Database::File::Subjects, QStringLiteral("Answer"));
    // The filter loads R1's row, so each bind below fills the buffer from that column straight
    // away.
    answers.setFilter(QStringLiteral("Code"), QStringLiteral("R1"));
    QLineEdit buffer;
    answers.bind(&buffer, QStringLiteral("1"));
    QCOMPARE(buffer.text(), QStringLiteral("1"));
    answers.bind(&buffer, QStringLiteral("2"));
    QCOMPARE(buffer.text(), QString());
    buffer.setText(QStringLiteral("0"));
    // Rebinding stores the buffer's "0" in column "2" of the row. The database still holds the old
    // value until commitRow.
    answers.bind(&buffer, QStringLiteral("3"));
    QCOMPARE(Fixture::answerOf(QStringLiteral("R1"), 2), QString());
    QVERIFY(answers.commitRow());
    QCOMPARE(Fixture::answerOf(QStringLiteral("R1"), 2), QStringLiteral("0"));
    // Column "1" keeps its "1", because rebinding away from it did not change that value.
    QCOMPARE(Fixture::answerOf(QStringLiteral("R1"), 1), QStringLiteral("1"));
}

void TestRecordSet::unknownColumnIsRefused()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("U1")});
    RecordSet answers(Database::File::Subjects, QStringLiteral("Answer"));
    answers.refresh();
    QLineEdit buffer;
    // Neither "16" nor "05" is accepted as a column of Answer by bind, and setField refuses "16"
    // as well.
    QVERIFY(!answers.bind(&buffer, QStringLiteral("16")));
    QVERIFY(!answers.bind(&buffer, QStringLiteral("05")));
    QVERIFY(!answers.setField(QStringLiteral("16"), QStringLiteral("1")));
}

void TestRecordSet::rolledBackRowsArePendingAgain()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("T1")});
    // Print1 already holds the row that enrol created for T1, which is why its count is 1 after
    // the rollback.
    RecordSet added(Database::File::Subjects, QStringLiteral("Print1"));
    RecordSet edited(Database::File::Subjects, QStringLiteral("IDE"));
    edited.setFilter(QStringLiteral("Code"), QStringLiteral("T1"));
    added.addNew();
    added.setField(QStringLiteral("Code"), QStringLiteral("T2"));
    // Without addNew, setField edits the current row, which the filter above selected as T1.
    edited.setField(QStringLiteral("FName"), QStringLiteral("نرگس"));
    {
        // The transaction is never committed, so leaving the block undoes both commits. The record
        // sets must then treat their rows as unsaved again.
        Transaction transaction(Database::File::Subjects);
        QVERIFY(added.commitRow());
        QVERIFY(edited.commitRow());
        QVERIFY(!added.isNewRow());
    } // rolled back
    QVERIFY(added.isNewRow());
    QCOMPARE(Fixture::rowCount(QStringLiteral("Print1")), 1);
    // After the rollback, committing again inserts T2 into Print1 (1 → 2 rows) and writes the
    // FName edit a second time.
    QVERIFY(added.commitRow());
    QVERIFY(edited.commitRow());
    QCOMPARE(Fixture::rowCount(QStringLiteral("Print1")), 2);
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("T1"), QStringLiteral("FName")),
        QStringLiteral("نرگس"));
}

QTEST_MAIN(TestRecordSet)
#include "tst_recordset.moc"
