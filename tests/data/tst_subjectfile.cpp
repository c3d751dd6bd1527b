// The subject file as the program finds it at the start: placed by hand with schema or a
// journal mode of its own, left behind by an interrupted restore, and the settings every
// connection to our files carries.

#include "data/Database.h"
#include "data/Store.h"
#include "support/ForeignFile.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>

class TestSubjectFile : public QObject
{
    Q_OBJECT

  private slots:
    void handPlacedFile_data();
    void handPlacedFile();
    void leftoversGoAtTheStart();
    void connectionsDistrustSchemaCode_data();
    void connectionsDistrustSchemaCode();
    void startNamesTheFileThatCannotBeUsed_data();
    void startNamesTheFileThatCannotBeUsed();
    void damagedAfterCleanCloseIsCaught_data();
    void damagedAfterCleanCloseIsCaught();

  private:
    // The absolute path of the subject file; the refusal messages these tests expect name it as
    // DBM/DB2.mdb.
    static QString live() { return Database::absolutePath(Database::File::Subjects); }
    // Gives an empty array when the file cannot be opened, so a missing file compares equal to an
    // empty one.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // QDir::Hidden includes dot-files such as the .part leftovers, and sorting by name makes the
    // lists comparable with fixed expectations; a folder that does not exist gives an empty list.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

void TestSubjectFile::handPlacedFile_data()
{
    // Each row gives statements run on the hand-made file, whether its -wal log is copied with it,
    // the declared type of IDE's Code column, the expected outcome, and the codes expected in IDE
    // before the test enrols NEW.
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("keepLog");
    QTest::addColumn<QString>("codeType");
    QTest::addColumn<QString>("outcome"); // kept, rebuilt or refused
    QTest::addColumn<QStringList>("codes");
    // The codes every row except the refused one expects to find in the hand-made file.
    const QStringList three{"B1", "B2", "B3"};
    QTest::newRow("our own schema") << QStringList() << false << "TEXT"
                                    << "kept" << three;
    // The row's name puts W1 in the log rather than the main file, which is why keepLog also
    // copies the -wal file; without it W1 would not be found.
    QTest::newRow("WAL mode, subjects in the log")
        << ForeignFile::insertsFor("W1") << true << "TEXT"
        << "kept" << QStringList{"B1", "B2", "B3", "W1"};
    // This trigger deletes every other code on each insert, so enrolling NEW would empty the
    // registry if the file were kept as it is; the row expects a rebuild that still holds B1 to
    // B3.
    QTest::newRow("trigger wipes the registry")
        << QStringList{"CREATE TRIGGER wipe AFTER INSERT ON IDE BEGIN "
                       "DELETE FROM IDE WHERE Code <> NEW.Code; END"}
        << false << "TEXT"
        << "rebuilt" << three;
    QTest::newRow("INTEGER Code column") << QStringList() << false << "INTEGER"
                                         << "rebuilt" << three;
    // With an INTEGER Code column, SQLite's type affinity stores "000", "00" and "0" all as the
    // integer 0, so the three codes can no longer be told apart; the file is expected to be
    // refused and no codes are checked.
    QTest::newRow("codes 000, 00 and 0 collapsed")
        << (ForeignFile::insertsFor("000") + ForeignFile::insertsFor("00") +
            ForeignFile::insertsFor("0"))
        << false << "INTEGER"
        << "refused" << QStringList();
}

void TestSubjectFile::handPlacedFile()
{
    QFETCH(QStringList, extra);
    QFETCH(bool, keepLog);
    QFETCH(QString, codeType);
    QFETCH(QString, outcome);
    QFETCH(QStringList, codes);
    TestHome home;
    // QFile::copy does not create folders, so DBM must exist before the hand-made file is copied
    // to the live path.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("DBM")));
    const QString made = home.file(QStringLiteral("made.mdb"));
    ForeignFile foreign(made, extra, keepLog, codeType);
    QCOMPARE(foreign.problem(), QString());
    QVERIFY(QFile::copy(made, live()));
    // The log is given the live file's name plus -wal so SQLite pairs it with the copied file.
    if (keepLog)
        QVERIFY(QFile::copy(made + QStringLiteral("-wal"), live() + QStringLiteral("-wal")));
    // Taken before the check runs, so a refused file and a kept backup copy can both be compared
    // with it byte for byte.
    const QByteArray original = bytesOf(live());

    const QString problem = StoreWords::told(Database::verify());
    // A refusal must name the file and one of the collapsed codes, whether written as 000 or as
    // «0». It must leave the file byte-identical, leave only DB.mdb and DB2.mdb in DBM, and put
    // nothing in Back.
    if (outcome == QLatin1String("refused")) {
        QVERIFY2(problem.contains(QStringLiteral("DBM/DB2.mdb")), qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("000")) || problem.contains(QStringLiteral("«0»")),
                 qPrintable(problem));
        Database::closeAll();
        QCOMPARE(bytesOf(live()), original);
        QCOMPARE(filesIn(home.file(QStringLiteral("DBM"))), QStringList({"DB.mdb", "DB2.mdb"}));
        QCOMPARE(filesIn(home.file(QStringLiteral("Back"))), QStringList());
        return;
    }
    QCOMPARE(problem, QString());
    // Enrolling NEW proves the file accepts writes. The expected codes gain NEW and are sorted to
    // match ORDER BY Code: B1, B2, B3, W1 plus NEW gives B1, B2, B3, NEW, W1.
    Fixture::enrol({.code = QStringLiteral("NEW")});
    Database::closeAll();
    codes << QStringLiteral("NEW");
    codes.sort();
    QCOMPARE(peek(live(), QStringLiteral("SELECT Code FROM IDE ORDER BY Code")), codes);
    QCOMPARE(filesIn(home.file(QStringLiteral("DBM"))), QStringList({"DB.mdb", "DB2.mdb"}));
    // Last: a read-only look at a file in WAL mode leaves SQLite's empty -wal and -shm beside it.
    QVERIFY(Database::hasOurSchema(Database::File::Subjects, live()));
    // A kept file leaves Back empty; a rebuilt one leaves exactly one copy there.
    const QStringList kept = filesIn(home.file(QStringLiteral("Back")));
    if (outcome == QLatin1String("kept")) {
        QCOMPARE(kept, QStringList());
    } else { // the original, byte for byte, owner-only
        QCOMPARE(kept.size(), 1);
        const QString copy = QDir(home.file(QStringLiteral("Back"))).filePath(kept.first());
        QCOMPARE(bytesOf(copy), original);
        // Masking with the group and other read bits leaves an empty set only if neither bit is
        // set on the copy.
        QCOMPARE(QFile::permissions(copy) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }
}

void TestSubjectFile::leftoversGoAtTheStart()
{
    TestHome home;
    // The first start creates both store files, and closing them makes the second check a fresh
    // start.
    QVERIFY(StoreWords::told(Database::verify()).isEmpty());
    Database::closeAll();
    // mkdir fails if the folder already exists, so this also requires that the first start left no
    // Back folder.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Back")));
    const QStringList leftovers{"DBM/DB2.mdb.restore",
                                "DBM/DB2.mdb.restore-wal",
                                "DBM/DB2.mdb.restore-ours",
                                "DBM/DB2.mdb.restore-rebuilt-journal",
                                "DBM/.DB2.mdb.restore.Xa12Bc.part",
                                "DBM/DB2.mdb.new",
                                "Back/.پیش از بازیابی 1404.1.1.mdbB.Qw34Er.part"};
    // Every name gets the same bytes, which are not a database. kept.mdbB is an ordinary backup
    // name and must survive, while each restore, .new and .part leftover must be gone after the
    // next start.
    for (const QString& name : leftovers + QStringList{"Back/kept.mdbB"}) {
        QFile file(home.file(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("patients");
    }
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    Database::closeAll();
    QCOMPARE(filesIn(home.file(QStringLiteral("DBM"))), QStringList({"DB.mdb", "DB2.mdb"}));
    QCOMPARE(filesIn(home.file(QStringLiteral("Back"))), QStringList{"kept.mdbB"});
}

void TestSubjectFile::connectionsDistrustSchemaCode_data()
{
    QTest::addColumn<Database::File>("file");
    // Both store files are checked, since every connection to either must carry the same settings.
    QTest::newRow("settings") << Database::File::Settings;
    QTest::newRow("subjects") << Database::File::Subjects;
}

void TestSubjectFile::connectionsDistrustSchemaCode()
{
    QFETCH(Database::File, file);
    TestHome home;
    QSqlDatabase db = Database::connection(file);
    QVERIFY(db.isOpen());
    const auto pragma = [&db](const char* name) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
        return query.next() ? query.value(0).toString() : QString();
    };
    // With trusted_schema off, SQLite limits what functions and virtual tables that triggers and
    // views in the file's own schema may use.
    QCOMPARE(pragma("trusted_schema"), QStringLiteral("0"));
    QCOMPARE(pragma("busy_timeout"), QString::number(Database::BusyTimeoutMs));
    // SQLite reports the journal mode in lower case, so the configured name is lowered before
    // comparing.
    QCOMPARE(pragma("journal_mode"), QString::fromLatin1(Database::JournalMode).toLower());
    QCOMPARE(pragma("application_id").toUInt(), 0x534E5644u); // "SNVD": a file of ours
    // Defensive mode: the schema cannot be written around SQLite's own statements.
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA writable_schema = ON"));
    QVERIFY(!query.exec(QStringLiteral("UPDATE sqlite_master SET sql = sql")));
}

QTEST_MAIN(TestSubjectFile)
void TestSubjectFile::startNamesTheFileThatCannotBeUsed_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("step");
    // The step column holds the name the failure is expected to give for each file.
    QTest::newRow("settings file") << int(Database::File::Settings) << "settings";
    QTest::newRow("subject file") << int(Database::File::Subjects) << "subjects";
}

// A folder where a file of ours belongs: the start is refused with the store's words for that
// file, and the failure says which one it was.
void TestSubjectFile::startNamesTheFileThatCannotBeUsed()
{
    QFETCH(int, file);
    QFETCH(QString, step);
    TestHome home;
    const auto which = Database::File(file);
    // A directory created at the file's own path stands where the database belongs, so it cannot
    // be opened as one.
    QVERIFY(QDir().mkpath(Database::absolutePath(which)));
    Database::closeAll();
    const Failure failed = Store::verify();
    // Both files are expected to fail as Unreadable, and the step tells which file it was.
    QCOMPARE(failed.kind, Failure::Kind::Unreadable);
    QCOMPARE(failed.step, step);
    const QString told = StoreWords::reason(failed);
    // The words shown to the user must include the file's path relative to the home.
    QVERIFY2(told.contains(Database::relativePath(which)), qPrintable(told));
    Database::closeAll();
}

void TestSubjectFile::damagedAfterCleanCloseIsCaught_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("damaged in place, its time set back") << true;
    QTest::newRow("a damaged copy put in its place") << false;
}

// A file of ours that the program closed cleanly opens without being read whole; one damaged
// since, in place or by a copy placed by hand, is read whole again and refused, unchanged. The
// damage is in the trail's table, which nothing else at the opening reads.
void TestSubjectFile::damagedAfterCleanCloseIsCaught()
{
    QFETCH(bool, inPlace);
    TestHome home;
    // The first check creates the store, and the enrolment puts rows into the trail that the
    // damage will later hit.
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = QStringLiteral("1")});
    Database::closeAll();
    QCOMPARE(StoreWords::told(Database::verify()),
             QString()); // closed cleanly: opens again as it was left
    Database::closeAll();
    // The table's root page, taken from the schema after the file is closed; exactly one row must
    // match.
    const QStringList page = peek(
        live(), QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'AuditTrail'"));
    QCOMPARE(page.size(), 1);
    const qint64 pageSize = peek(live(), QStringLiteral("PRAGMA page_size")).value(0).toLongLong();
    const QString damagedPath = inPlace ? live() : home.file(QStringLiteral("copy.mdb"));
    if (!inPlace)
        QVERIFY(QFile::copy(live(), damagedPath));
    QFile damaged(damagedPath);
    // The live file's modification time is read before any writing and set back on the damaged
    // file, so a check that looks only at the time sees no change.
    const QDateTime modified = QFileInfo(live()).lastModified();
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page p starts at byte (p - 1) * pageSize; for example, root
    // page 5 with 4096-byte pages starts at byte 16384.
    QVERIFY(damaged.seek((page.first().toLongLong() - 1) * pageSize));
    // Overwrites the whole root page with a single repeated byte, and the write must report every
    // byte as written.
    QCOMPARE(damaged.write(QByteArray(int(pageSize), '\xA5')), pageSize);
    QVERIFY(damaged.setFileTime(modified, QFileDevice::FileModificationTime));
    damaged.close();
    // The damaged copy replaces the live file by rename, which returns 0 on success.
    if (!inPlace)
        QVERIFY(::rename(QFile::encodeName(damagedPath).constData(),
                         QFile::encodeName(live()).constData()) == 0);
    // Taken after the damage, so the check can be shown to leave the refused file exactly as it
    // found it.
    const QByteArray before = bytesOf(live());

    const QString problem = StoreWords::told(Database::verify());
    QVERIFY2(problem.contains(QStringLiteral("DBM/DB2.mdb")), qPrintable(problem));
    Database::closeAll();
    QCOMPARE(bytesOf(live()), before);
}

#include "tst_subjectfile.moc"
