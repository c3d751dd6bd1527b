// The audit trail's hash chain on a real store (the SQLite file, or a database of the suite's
// PostgreSQL cluster in the _server run): saves make a whole chain, every kind of edit made
// outside the program is named by its row, a restore keeps the live trail and refuses a backup
// whose own chain is broken, and rows appended at once from two workstations stay one chain.

#include "actions/Backup.h"
#include "actions/Enrolment.h"
#include "actions/Restore.h"
#include "backup/Frmbackup.h"
#include "backup/SubjectRestore.h"
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/Migrations.h"
#include "data/Operator.h"
#include "data/ServerStore.h"
#include "data/StoreReplace.h"
#include "data/TrailChain.h"
#include "data/Transaction.h"
#include "history/RegistryTrail.h"
#include "support/ForeignFile.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QLabel>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QtTest>

// Checks the audit trail's hash chain against a real store, either the SQLite subject file or the
// server database when TestServerDatabase::wanted() is true. The helpers save subjects through
// Enrolment::save, change the store from outside the program with the sqlite3 tool or the server's
// own login, and back up and restore through Backup and StoreReplace. Tests compare
// AuditTrail::verify's verdict with the row they expect it to name, and compare the trail read
// oldest first before and after each operation. Restores are checked through the rows they add
// with an empty code. Both all() and trailId read the live store, so each must be called after the
// change it is meant to observe.
class TestTrailChain : public QObject
{
    Q_OBJECT

  private slots:
    void savesMakeAWholeChain();
    void theUserIsTheSystemAccountNotTheEnvironment();
    void anEditOutsideTheProgramIsNamed_data();
    void anEditOutsideTheProgramIsNamed();
    void theCommandAndTheScreenTellTheVerdict();
    void anOlderTrailIsChainedOnceByTheUpgrade();
    void restoreKeepsTheLiveTrail();
    void restoreBringsInWhatTheRegistryLacks();
    void backupWithABrokenChainIsRefusedUnlessAccepted();
    void theBackupScreenAsksBeforeRestoringABrokenChain_data();
    void theBackupScreenAsksBeforeRestoringABrokenChain();
    void backupOfAnEarlierLayoutIsChainedAsItComesIn();
    void twoWorkstationsAppendingAtOnceMakeOneChain();
    void theWorkstationLoginCannotRewriteTheTrail();

  private:
    // Every subject gets the same details; only the code differs.
    static EnrolmentStore::NewSubject subject(const QString& code)
    {
        return {.code = code,
                .firstName = QStringLiteral("مریم"),
                .lastName = QStringLiteral("کاظمی"),
                .age = QStringLiteral("72"),
                .sex = QStringLiteral("زن"),
                .marital = QStringLiteral("متأهل"),
                .education = QStringLiteral("دیپلم"),
                .date = QStringLiteral("1403/02/05"),
                .time = QStringLiteral("10:15:00"),
                .group = QStringLiteral("C")};
    }
    static void enrol(const QStringList& codes)
    {
        // Each save goes through the program's own enrolment path, which also appends the
        // subject's trail rows.
        for (const QString& code : codes)
            QVERIFY(Enrolment::save(subject(code)).saved());
    }
    // Steps forward nth times, so trailId(1) is the oldest row. Past the last row the query has no
    // current record and the value reads as 0.
    static qint64 trailId(int nth) // the nth row's ID, oldest first (1-based)
    {
        QSqlQuery query(Database::connection(Database::File::Subjects));
        query.exec(QStringLiteral("SELECT \"ID\" FROM \"AuditTrail\" ORDER BY \"ID\""));
        for (int i = 0; i < nth; ++i)
            query.next();
        return query.value(0).toLongLong();
    }
    // Changes the live trail as someone with the store's tools would: sqlite3 on the file, a
    // statement of the server's own login on a server.
    static void editOutside(const QString& sql)
    {
        // On a server, the program's own connection runs the statement, because the suite's login
        // owns the tables.
        if (TestServerDatabase::wanted()) {
            QSqlQuery query(Database::connection(Database::File::Subjects));
            QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
            return;
        }
        editFile(Database::absolutePath(Database::File::Subjects), sql);
    }
    // Runs the sqlite3 command-line tool with the file and the SQL as its arguments; a nonzero
    // exit fails the test and shows the tool's standard error.
    static void editFile(const QString& path, const QString& sql)
    {
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {path, sql});
        QVERIFY(tool.waitForFinished());
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    }
    static QString backUp(const QString& path)
    {
        // Returns an empty string on success, otherwise "step: detail" from the failure.
        const FileFailure failure = Backup(path).run();
        return failure ? failure.failure.step + QStringLiteral(": ") + failure.failure.detail
                       : QString();
    }
    // acceptBrokenTrail must be set before check, which is what refuses a broken chain. replace
    // only runs when the check passes, and it keeps a safety copy named from "safety" and the
    // current time.
    static FileFailure restore(const QString& path, bool acceptBroken = false)
    {
        StoreReplace replacement(path);
        if (acceptBroken)
            replacement.acceptBrokenTrail();
        if (const FileFailure refused = replacement.check(QFileInfo(path).fileName()))
            return refused;
        return replacement.replace(
            Store::safetyCopyPath(QStringLiteral("safety"), QDateTime::currentDateTime()));
    }
    // Rows with an empty code, which these tests read as the rows a restore appends.
    static QList<AuditTrail::Entry> restoreRows() { return AuditTrail::entries(QString()); }
    static QList<AuditTrail::Entry> all()
    {
        // latest gives rows newest first, so reversing them makes before-and-after lists
        // comparable as prefixes with mid(0, n).
        QList<AuditTrail::Entry> rows = AuditTrail::latest(0, 100000);
        std::reverse(rows.begin(), rows.end());
        return rows;
    }
    static void verifyWhole()
    {
        // read reports whether the trail could be read at all; whole reports whether every row
        // follows the one before it.
        const AuditTrail::Verification verdict = AuditTrail::verify();
        QVERIFY2(verdict.read, qPrintable(StoreWords::told(verdict.error)));
        QVERIFY2(verdict.whole, qPrintable(QStringLiteral("broken at %1").arg(verdict.brokenAt)));
    }
};

void TestTrailChain::savesMakeAWholeChain()
{
    TestHome home;
    enrol({QStringLiteral("A1"), QStringLiteral("A2")});
    const QString backwards = QStringLiteral("2020-01-01T09:00:00+03:30");
    {
        // The appends below share one transaction, so they are committed together or not at all.
        Transaction transaction(Database::File::Subjects);
        QSqlDatabase db = Database::connection(Database::File::Subjects);
        Failure failed;
        // A value containing quotes and statement text must be stored and chained like any other
        // text.
        QVERIFY2(AuditTrail::append(AuditTrail::Action::SubjectEdit, QStringLiteral("A1"),
                                    {{QStringLiteral("FName"), QStringLiteral("مریم"),
                                      QStringLiteral("O'Neil \"x\"; DROP TABLE IDE")}},
                                    &failed),
                 qPrintable(StoreWords::told(failed)));
        QString error;
        // A row written while the clock was set years back follows all the same.
        QString previous;
        // head reads the chain's last hash into previous, which the next append links to.
        QVERIFY(TrailChain::head(db, &previous, &error));
        QVERIFY2(TrailChain::append(db,
                                    {backwards, QStringLiteral("u"), QStringLiteral("h"),
                                     AuditTrail::Action::SubjectEdit, QStringLiteral("A2"),
                                     QStringLiteral("FName"), QString(""), QStringLiteral("x"),
                                     QString("")},
                                    &previous, &error),
                 qPrintable(error));
        QVERIFY(transaction.commit());
    }
    // The newest row's time comes back exactly as written, not converted to the current clock or
    // zone.
    QCOMPARE(AuditTrail::latest(0, 1).value(0).at, backwards); // shown as stored
    const AuditTrail::Verification verdict = AuditTrail::verify();
    QVERIFY(verdict.read);
    QVERIFY(verdict.whole);
    // The verdict must have checked every row in the table; more than ten shows the two enrolments
    // and the two appends all went in.
    QCOMPARE(verdict.rows, qint64(Fixture::rowCount(TableName::AuditTrail)));
    QVERIFY(verdict.rows > 10);
    // Every row carries a hash of its own.
    QCOMPARE(Fixture::rowCount(TableName::AuditTrail), int(AuditTrail::latest(0, 1000).size()));
}

void TestTrailChain::theUserIsTheSystemAccountNotTheEnvironment()
{
    TestHome home;
    const QByteArray user = qgetenv("USER");
    // USER is set to another name for the save and restored afterwards. The rows must still carry
    // the system account and host from Operator, which shows the environment variable is not the
    // source.
    qputenv("USER", "dr_mallory");
    enrol({QStringLiteral("M1")});
    qputenv("USER", user);
    const QList<AuditTrail::Entry> rows = AuditTrail::entries(QStringLiteral("M1"));
    QVERIFY(!rows.isEmpty());
    for (const AuditTrail::Entry& row : rows) {
        QCOMPARE(row.user, Operator::systemAccount());
        QVERIFY(row.user != QLatin1String("dr_mallory"));
        QCOMPARE(row.host, Operator::host());
    }
    verifyWhole();
}

void TestTrailChain::anEditOutsideTheProgramIsNamed_data()
{
    // %1 and %2 are replaced by the IDs of the third and fifth rows, read from the live trail
    // before the edit.
    QTest::addColumn<QString>("edit"); // %1: the third row's ID, %2: the fifth's
    QTest::addColumn<int>("named");    // which row (1-based, oldest first) the verdict names
    QTest::addColumn<bool>("unhashed");
    QTest::newRow("a field changed") << "UPDATE \"AuditTrail\" SET \"NewValue\" = 'forged' "
                                        "WHERE \"ID\" = %1"
                                     << 3 << false;
    QTest::newRow("a user changed") << "UPDATE \"AuditTrail\" SET \"User\" = 'dr_mallory' "
                                       "WHERE \"ID\" = %2"
                                    << 5 << false;
    // The expected ID is read after the delete, so trailId(3) is then the row that followed the
    // removed one; with IDs 1 to 6, deleting 3 makes trailId(3) return 4.
    QTest::newRow("a row removed") << "DELETE FROM \"AuditTrail\" WHERE \"ID\" = %1" << 3
                                   << false; // the next row, now fourth, no longer follows
    // The forged row copies the fifth row's hash. named 0 means the new last row, whose ID is
    // trailId(rows + 1) once the insert has added it.
    QTest::newRow("a row forged at the end")
        << "INSERT INTO \"AuditTrail\" (\"At\", \"User\", \"Host\", \"Action\", \"Code\", "
           "\"Field\", \"OldValue\", \"NewValue\", \"Hash\") SELECT '2020-01-01T00:00:00', "
           "'dr_mallory', 'x', 'restore', '', 'f', '1', '2', \"Hash\" FROM \"AuditTrail\" "
           "WHERE \"ID\" = %2"
        << 0 << false;
    QTest::newRow("a row forged with no hash")
        << "INSERT INTO \"AuditTrail\" (\"At\", \"User\", \"Host\", \"Action\", \"Code\", "
           "\"Field\", \"OldValue\", \"NewValue\") VALUES ('2020-01-01T00:00:00', 'dr_mallory', "
           "'x', 'restore', '', 'f', '1', '2')"
        << 0 << true;
    // Lower-casing the hash and appending a digit changes its stored text, so the row no longer
    // matches what its contents produce.
    QTest::newRow("a hash rewritten") << "UPDATE \"AuditTrail\" SET \"Hash\" = lower(\"Hash\") "
                                         "|| '0' WHERE \"ID\" = %1"
                                      << 3 << false;
}

void TestTrailChain::anEditOutsideTheProgramIsNamed()
{
    QFETCH(QString, edit);
    QFETCH(int, named);
    QFETCH(bool, unhashed);
    TestHome home;
    enrol({QStringLiteral("E1"), QStringLiteral("E2")});
    const int rows = Fixture::rowCount(TableName::AuditTrail);
    // At least six rows, so the third and fifth exist and the forged-at-the-end cases add a row
    // after them.
    QVERIFY(rows >= 6);
    editOutside(edit.replace(QLatin1String("%1"), QString::number(trailId(3)))
                    .replace(QLatin1String("%2"), QString::number(trailId(5))));
    // Computed after the edit, because deletes and inserts shift which ID sits at each position.
    const qint64 expected = named == 0 ? trailId(rows + 1) : trailId(named);
    const AuditTrail::Verification verdict = AuditTrail::verify();
    QVERIFY(verdict.read);
    QVERIFY(!verdict.whole);
    QCOMPARE(verdict.brokenAt, expected);
    QCOMPARE(verdict.unhashed, unhashed);
}

void TestTrailChain::theCommandAndTheScreenTellTheVerdict()
{
    TestHome home;
    enrol({QStringLiteral("C1")});
    // Closes the store first so the separate process opens it on its own. SENVORA_HOME points that
    // process at the test's home, and it gets up to a minute to finish.
    const auto command = [&home](int* status) {
        Database::closeAll();
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SENVORA_HOME"), home.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(SENVORA_EXECUTABLE), {QStringLiteral("--verify-trail")});
        program.waitForFinished(60000);
        *status = program.exitCode();
        return QString::fromUtf8(program.readAllStandardOutput());
    };
    int status = -1;
    QString told = command(&status);
    QCOMPARE(status, 0);
    // The command must print exactly one line, with exit status 0 for a whole chain and 1 for a
    // broken one.
    QCOMPARE(told.count(QLatin1Char('\n')), 1);
    QVERIFY2(told.contains(QLatin1String("is whole")), qPrintable(told));

    const qint64 second = trailId(2);
    // Changing the second row's old value must make both the command and the screen name that
    // row's ID.
    editOutside(QStringLiteral("UPDATE \"AuditTrail\" SET \"OldValue\" = 'x' WHERE \"ID\" = %1")
                    .arg(second));
    told = command(&status);
    QCOMPARE(status, 1);
    QCOMPARE(told.count(QLatin1Char('\n')), 1);
    QVERIFY2(told.contains(QStringLiteral("breaks at row %1:").arg(second)), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("در ردیف %1 گسسته").arg(second)), qPrintable(told));

    // The screen must load the trail. The chain state label is checked with QTRY_VERIFY, because
    // its text can arrive after the window is shown.
    FrmRegistryTrail screen;
    QVERIFY(screen.showTrail());
    screen.show();
    auto* state = screen.findChild<QLabel*>(QStringLiteral("TrailChainState"));
    QVERIFY(state);
    QTRY_VERIFY(state->text().contains(QStringLiteral("در ردیف %1 گسسته").arg(second)));
    QCOMPARE(state->property("chainWhole").toBool(), false);
}

void TestTrailChain::anOlderTrailIsChainedOnceByTheUpgrade()
{
    TestHome home;
    // A store of the layout before the chain, with trail rows of its own.
    const bool onServer = TestServerDatabase::wanted();
    const Migrations::Store store =
        onServer ? Migrations::Store::Server : Migrations::Store::SubjectFile;
    // Finds the first migration whose server statements mention the Hash column; every step before
    // it builds the layout from before the chain.
    int chainStep = 0;
    while (!Migrations::steps()[chainStep].server.join(' ').contains("\"Hash\""))
        ++chainStep;
    QDir().mkpath(QStringLiteral("DBM"));
    const QString path = Database::absolutePath(Database::File::Subjects);
    {
        // The file connection is opened in both runs; on a server the statements go to the
        // separately opened "older" connection instead.
        ScopedConnection file(path, Database::Access::ReadWrite);
        QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "older");
        ServerStore::Address address;
        Failure problem;
        if (onServer) {
            QVERIFY(ServerStore::parse(ServerStore::chosenUri(), &address, &problem));
            server.setHostName(address.host);
            // PostgreSQL's default port 5432 is used when the chosen address gives none.
            server.setPort(address.port > 0 ? address.port : 5432);
            server.setUserName(address.user);
            server.setDatabaseName(address.database);
            QVERIFY2(server.open(), qPrintable(server.lastError().text()));
        }
        QSqlQuery query(onServer ? server : file.db());
        for (int step = 0; step < chainStep; ++step) {
            for (const QString& statement :
                 Migrations::statements(Migrations::steps()[step], store))
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
        // Records the version as if the store stopped just before the chain step: the previous
        // step's server layout on a server, or user_version set to the count of steps run on the
        // file. For example, chainStep 5 means steps 0 to 4 ran and user_version becomes 5.
        QVERIFY(query.exec(onServer ? QStringLiteral("UPDATE \"SenvoraSchema\" SET version = %1")
                                          .arg(Migrations::steps()[chainStep - 1].serverLayout)
                                    : QStringLiteral("PRAGMA user_version = %1").arg(chainStep)));
        // Three rows are written in the old layout without any hash, dated from the first to the
        // third of the month.
        for (int row = 1; row <= 3; ++row)
            QVERIFY(query.exec(QStringLiteral("INSERT INTO \"AuditTrail\" (\"At\", \"User\", "
                                              "\"Host\", \"Action\", \"Code\", \"Field\", "
                                              "\"OldValue\", \"NewValue\") VALUES "
                                              "('2024-01-0%1T10:00:00', 'u', 'h', 'enrolment', "
                                              "'OLD', 'FName', NULL, 'n%1')")
                                   .arg(row)));
        server.close();
    }
    // Called only after the block ends, when the QSqlDatabase handles on "older" have gone out of
    // scope.
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    // Opening the store runs the upgrade, which must chain the three old rows. Exactly three rows
    // means the upgrade added none of its own.
    verifyWhole();
    QCOMPARE(AuditTrail::verify().rows, qint64(3));
    if (!onServer) {
        QCOMPARE(peek(path, QStringLiteral("PRAGMA user_version")),
                 QStringList{QString::number(Migrations::latest())});
        // Opened as it is (no rebuild): no copy "before rebuilding" was kept.
        QVERIFY(QDir(QStringLiteral("Back")).isEmpty());
    }
}

void TestTrailChain::restoreKeepsTheLiveTrail()
{
    TestHome home;
    enrol({QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")});
    const QString backupFile = home.file(QStringLiteral("kept.mdbB"));
    // atBackup is the trail's row count at the moment the backup was taken; the LATER enrolment
    // comes after it, so only the live trail has its rows.
    QCOMPARE(backUp(backupFile), QString());
    const int atBackup = Fixture::rowCount(TableName::AuditTrail);
    enrol({QStringLiteral("LATER")});
    const QList<AuditTrail::Entry> before = all();

    const FileFailure restored = restore(backupFile);
    QVERIFY2(!restored, qPrintable(restored.failure.step + ": " + restored.failure.detail));

    // Every live row is still there as it was, the later enrolment's too; then the restore.
    const QList<AuditTrail::Entry> after = all();
    // The restore must leave every live row as it was, with its own rows appended only after them.
    QCOMPARE(after.mid(0, before.size()), before);
    QVERIFY(!AuditTrail::entries(QStringLiteral("LATER")).isEmpty());
    const QList<AuditTrail::Entry> restores = restoreRows();
    QCOMPARE(restores.size(), 2);
    QCOMPARE(after.size(), before.size() + 2);
    // The first restore row names the backup file. Its values 4 and 3 match the subject counts
    // here: K1 to K3 and LATER live, K1 to K3 in the backup.
    QCOMPARE(restores[0].change.field, QStringLiteral("kept.mdbB"));
    QCOMPARE(restores[0].change.oldValue, QStringLiteral("4"));
    QCOMPARE(restores[0].change.newValue, QStringLiteral("3"));
    // The second restore row records the live trail's row count before the restore and the
    // backup's count when it was taken.
    QCOMPARE(restores[1].change.field, AuditTrail::RestoreField::TrailRows);
    QCOMPARE(restores[1].change.oldValue, QString::number(before.size()));
    QCOMPARE(restores[1].change.newValue, QString::number(atBackup));
    QCOMPARE(Fixture::rowCount(TableName::Subjects), 3);
    verifyWhole();
}

void TestTrailChain::restoreBringsInWhatTheRegistryLacks()
{
    // The backup is made in another home and kept in a folder outside both homes, so it survives
    // that home's cleanup.
    QTemporaryDir carried;
    const QString backupFile = carried.filePath(QStringLiteral("other.mdbB"));
    int otherRows = 0;
    {
        TestHome other;
        enrol({QStringLiteral("O1")});
        otherRows = Fixture::rowCount(TableName::AuditTrail);
        QCOMPARE(backUp(backupFile), QString());
    }
    TestHome home;
    enrol({QStringLiteral("H1"), QStringLiteral("H2")});
    const QList<AuditTrail::Entry> before = all();
    QVERIFY(!restore(backupFile));
    const QList<AuditTrail::Entry> after = all();
    QCOMPARE(after.mid(0, before.size()), before);
    // The restore appends the other store's rows, marked as coming from a backup and all with code
    // O1, followed by its two restore rows.
    QCOMPARE(after.size(), before.size() + otherRows + 2);
    for (const AuditTrail::Entry& row : after.mid(before.size(), otherRows)) {
        QCOMPARE(row.origin, AuditTrail::OriginBackup);
        QCOMPARE(row.code, QStringLiteral("O1"));
    }
    verifyWhole();
    // The same backup again brings nothing in twice.
    QVERIFY(!restore(backupFile));
    // A second restore of the same backup adds only its two restore rows, with none of the
    // backup's rows brought in again.
    QCOMPARE(all().size(), after.size() + 2);
    verifyWhole();
}

void TestTrailChain::backupWithABrokenChainIsRefusedUnlessAccepted()
{
    TestHome home;
    enrol({QStringLiteral("B1"), QStringLiteral("B2")});
    const QString backupFile = home.file(QStringLiteral("edited.mdbB"));
    QCOMPARE(backUp(backupFile), QString());
    // The ID of the backup's third trail row, whose time is then changed in the backup file only.
    const QString forged =
        peek(backupFile, QStringLiteral("SELECT ID FROM AuditTrail ORDER BY ID LIMIT 1 OFFSET 2"))
            .value(0);
    editFile(backupFile,
             QStringLiteral("UPDATE AuditTrail SET At = '2020-01-01T00:00:00' WHERE ID = %1")
                 .arg(forged));
    enrol({QStringLiteral("LIVE")});
    const QList<AuditTrail::Entry> before = all();

    const FileFailure refused = restore(backupFile);
    // A refusal names the step and the first row that breaks the chain, and leaves the live trail
    // and the three subjects B1, B2 and LIVE untouched.
    QCOMPARE(refused.failure.step, QStringLiteral("restore-trail-broken"));
    QCOMPARE(refused.failure.detail, forged);
    QCOMPARE(all(), before);
    QCOMPARE(Fixture::rowCount(TableName::Subjects), 3);

    // Accepted, the restore goes ahead; the last restore row records the acceptance and the row
    // where the chain broke.
    const FileFailure accepted = restore(backupFile, true);
    QVERIFY2(!accepted, qPrintable(accepted.failure.step + ": " + accepted.failure.detail));
    const QList<AuditTrail::Entry> restores = restoreRows();
    QCOMPARE(restores.last().change.field, AuditTrail::RestoreField::BrokenAccepted);
    QCOMPARE(restores.last().change.newValue, forged);
    QCOMPARE(all().mid(0, before.size()), before);
    verifyWhole();
}

void TestTrailChain::theBackupScreenAsksBeforeRestoringABrokenChain_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("declined: refused, nothing changes") << false;
    QTest::newRow("confirmed: restored, and the trail says so") << true;
}

void TestTrailChain::theBackupScreenAsksBeforeRestoringABrokenChain()
{
    QFETCH(bool, confirmed);
    TestHome home;
    enrol({QStringLiteral("S1"), QStringLiteral("S2")});
    const QString backupFile = home.file(QStringLiteral("edited.mdbB"));
    QCOMPARE(backUp(backupFile), QString());
    // Deletes the backup's oldest trail row. The backup was taken from this store, so the live
    // trail's second ID is the row that followed the deleted one, which the warning must name.
    editFile(backupFile, QStringLiteral("DELETE FROM AuditTrail WHERE ID = (SELECT min(ID) FROM "
                                        "AuditTrail)"));
    enrol({QStringLiteral("S3")});
    const QList<AuditTrail::Entry> before = all();

    Frmbackup screen;
    screen.show();
    // The driver puts the backup path in the field and presses the button, then answers three
    // message boxes in order: Yes, then Yes or No to the broken-chain warning, then Ok.
    const QList<ModalDriver::Box> boxes = ScreenDriver::backupScreen(
        screen, "Text2", backupFile, "VisualButtonEx3",
        {QMessageBox::Yes, confirmed ? QMessageBox::Yes : QMessageBox::No, QMessageBox::Ok});
    QCOMPARE(boxes.size(), 3);
    QVERIFY2(boxes[1].text.contains(QStringLiteral("گسسته است")), qPrintable(boxes[1].text));
    QCOMPARE(boxes[1].text, SubjectRestore::brokenTrailWarning(QString::number(trailId(2))));
    if (!confirmed) {
        QVERIFY2(boxes[2].text.contains(QStringLiteral("بازیابی نشد")), qPrintable(boxes[2].text));
        QCOMPARE(all(), before);
        QCOMPARE(Fixture::rowCount(TableName::Subjects), 3);
        return;
    }
    QCOMPARE(boxes[2].text, QStringLiteral("بازيابي اطلاعات انجام شد"));
    // Confirmed, the backup's two subjects S1 and S2 replace the three live ones.
    QCOMPARE(Fixture::rowCount(TableName::Subjects), 2);
    QCOMPARE(all().mid(0, before.size()), before);
    QCOMPARE(restoreRows().last().change.field, AuditTrail::RestoreField::BrokenAccepted);
    verifyWhole();
}

void TestTrailChain::backupOfAnEarlierLayoutIsChainedAsItComesIn()
{
    QTemporaryDir carried;
    const QString backupFile = carried.filePath(QStringLiteral("old.mdbB"));
    {
        TestHome other;
        enrol({QStringLiteral("P1")});
        QCOMPARE(backUp(backupFile), QString());
    }
    // Dropping Hash and Origin and setting user_version to 5 makes the backup look like a file
    // from before the chain.
    editFile(backupFile, QStringLiteral("ALTER TABLE AuditTrail DROP COLUMN Hash; ALTER TABLE "
                                        "AuditTrail DROP COLUMN Origin; PRAGMA user_version = 5"));
    const int rows =
        peek(backupFile, QStringLiteral("SELECT count(*) FROM AuditTrail")).value(0).toInt();
    TestHome home;
    QVERIFY(!restore(backupFile));
    const QList<AuditTrail::Entry> restores = restoreRows();
    // A third restore row records that the backup's rows were chained as they came in, with their
    // count as its new value.
    QCOMPARE(restores.size(), 3);
    QCOMPARE(restores[2].change.field, AuditTrail::RestoreField::ChainedOnRestore);
    QCOMPARE(restores[2].change.newValue, QString::number(rows));
    QCOMPARE(int(AuditTrail::entries(QStringLiteral("P1")).size()), rows);
    verifyWhole();
}

void TestTrailChain::twoWorkstationsAppendingAtOnceMakeOneChain()
{
    // Runs only on a server, since a SQLite file has one writer at a time.
    if (!TestServerDatabase::wanted())
        QSKIP("one file has one writer at a time; workstations share a server");
    TestHome home;
    enrol({QStringLiteral("W0")});
    constexpr int Rows = 40;
    // Each thread opens its own server connection and appends forty rows, each in its own
    // transaction. The interleaved commits must still leave one whole chain holding every row of
    // both threads.
    const auto workstation = [](const QString& name) {
        ServerStore::Connection server;
        QVERIFY2(!server.problem(), qPrintable(StoreWords::told(server.problem())));
        for (int row = 0; row < Rows; ++row) {
            QVERIFY(server.db().transaction());
            Failure error;
            QVERIFY2(AuditTrail::append(server.db(), AuditTrail::Action::SubjectEdit, name,
                                        {{QStringLiteral("FName"), QString::number(row),
                                          QString::number(row + 1)}},
                                        &error),
                     qPrintable(StoreWords::told(error)));
            QVERIFY(server.db().commit());
        }
    };
    std::unique_ptr<QThread> first(QThread::create(workstation, QStringLiteral("W1")));
    std::unique_ptr<QThread> second(QThread::create(workstation, QStringLiteral("W2")));
    first->start();
    second->start();
    // Each thread gets up to two minutes before the test fails.
    QVERIFY(first->wait(120000));
    QVERIFY(second->wait(120000));
    QCOMPARE(AuditTrail::entries(QStringLiteral("W1")).size(), Rows);
    QCOMPARE(AuditTrail::entries(QStringLiteral("W2")).size(), Rows);
    verifyWhole();
}

// README's grants for the workstations' login, on the test's database (the suite's own login
// owns the tables, as the owner's login does).
void TestTrailChain::theWorkstationLoginCannotRewriteTheTrail()
{
    if (!TestServerDatabase::wanted())
        QSKIP("logins are a server's");
    // A login name made unique from part of a fresh UUID, so one run's role cannot clash with
    // another's.
    const QString login =
        QStringLiteral("senvora_ws_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QVERIFY(TestServerDatabase::administer(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login)));
    {
        TestHome home;
        enrol({QStringLiteral("G1")});
        // Under the owner's login, the trail can still be rewritten.
        QVERIFY(AuditTrail::rewritable()); // the owner could
        const QString backupFile = home.file(QStringLiteral("g.mdbB"));
        QCOMPARE(backUp(backupFile), QString());
        const QString database = Database::connection(Database::File::Subjects).databaseName();
        // The grants run under the owner's login, with %1 replaced by the new login and %2 by the
        // test's database. They give the trail only SELECT and INSERT, and its sequence only
        // USAGE.
        for (const QString& grant :
             {QStringLiteral("REVOKE ALL ON DATABASE %2 FROM PUBLIC"),
              QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %2 TO %1"),
              QStringLiteral("GRANT USAGE ON SCHEMA public TO %1"),
              QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
              QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"IDE\", \"Answer\", "
                             "\"Print1\", \"ScaleAdministration\", \"ScaleAnswer\", \"Scale\", "
                             "\"Clinic\", \"Signature\" TO %1"),
              QStringLiteral("GRANT SELECT ON \"Administration\" TO %1"),
              QStringLiteral("GRANT SELECT, INSERT ON \"AuditTrail\" TO %1"),
              QStringLiteral("GRANT SELECT ON \"SenvoraSchema\" TO %1"),
              QStringLiteral(
                  "GRANT USAGE, SELECT, UPDATE ON SEQUENCE \"IDE_ID_seq\", "
                  "\"Answer_ID_seq\", \"Print1_ID_seq\", \"ScaleAdministration_ID_seq\", "
                  "\"ScaleAnswer_ID_seq\", \"Scale_ID_seq\", \"Clinic_ID_seq\", "
                  "\"Signature_ID_seq\" TO %1"),
              QStringLiteral("GRANT USAGE ON SEQUENCE \"AuditTrail_ID_seq\" TO %1")})
            editOutside(QString(grant)
                            .replace(QLatin1String("%1"), login)
                            .replace(QLatin1String("%2"), database));
        // The owner's address is kept, then repeated with the new login's user name. Connections
        // are closed first, so the next one opens under the workstation login.
        const QByteArray owner = qgetenv(ServerStore::Variable);
        QUrl uri(QString::fromUtf8(owner));
        uri.setUserName(login);
        Database::closeAll();
        qputenv(ServerStore::Variable, uri.toString().toUtf8());

        QVERIFY(!AuditTrail::rewritable());
        // Each rewrite must fail with PostgreSQL's permission or ownership error, covering
        // updates, deletes, truncation, resetting the ID sequence and dropping the hash column.
        for (const QString& rewrite :
             {QStringLiteral("UPDATE \"AuditTrail\" SET \"User\" = 'dr_mallory'"),
              QStringLiteral("DELETE FROM \"AuditTrail\""),
              QStringLiteral("TRUNCATE \"AuditTrail\""),
              QStringLiteral("SELECT setval('\"AuditTrail_ID_seq\"', 1)"),
              QStringLiteral("ALTER TABLE \"AuditTrail\" DROP COLUMN \"Hash\"")}) {
            QSqlQuery query(Database::connection(Database::File::Subjects));
            QVERIFY2(!query.exec(rewrite), qPrintable(rewrite));
            QVERIFY2(query.lastError().text().contains(QLatin1String("permission denied")) ||
                         query.lastError().text().contains(QLatin1String("must be owner")),
                     qPrintable(query.lastError().text()));
        }
        // The program works under it: a save, a backup and a restore.
        enrol({QStringLiteral("G2")});
        QCOMPARE(backUp(home.file(QStringLiteral("g2.mdbB"))), QString());
        const FileFailure restored = restore(backupFile);
        QVERIFY2(!restored, qPrintable(restored.failure.step + ": " + restored.failure.detail));
        // The backup was taken when only G1 existed, so one subject remains after the restore,
        // while G2's trail rows stay in the live trail.
        QCOMPARE(Fixture::rowCount(TableName::Subjects), 1);
        QVERIFY(!AuditTrail::entries(QStringLiteral("G2")).isEmpty());
        verifyWhole();
        // Connections are closed and the owner's address is put back before the home is left, so
        // the role can be dropped afterwards.
        Database::closeAll();
        qputenv(ServerStore::Variable, owner);
    }
    QVERIFY(TestServerDatabase::administer(QStringLiteral("DROP ROLE %1").arg(login)));
}

QTEST_MAIN(TestTrailChain)
#include "tst_trailchain.moc"
