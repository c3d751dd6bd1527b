// Backup and restore through the real backup screen while the subjects live on a server: the
// backup is a subject file like a local one, a restore puts its rows back exactly, and a file
// that is refused, or fails on the way in, leaves the server as it was.

#include "backup/AutoBackup.h"
#include "backup/Frmbackup.h"
#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/OutgoingTrail.h"
#include "data/Schema.h"
#include "data/ServerStore.h"
#include "support/EarlierAdministrations.h"
#include "support/ForeignFile.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"
#include "ui/ApplicationEnd.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class TestServerBackup : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void backupAndRestoreBringTheRowsBackExactly();
    void refusedFileLeavesTheServerAsItWas_data();
    void refusedFileLeavesTheServerAsItWas();
    void localRegistryMovedOntoTheServer();
    void automaticBackupAtStartIsASnapshot();
};

namespace {

const QString backupMade = QStringLiteral("نسخه پشتيبان تهيه گرديد");
const QString restored = QStringLiteral("بازيابي اطلاعات انجام شد");

// Texts that must come back exactly (PostgreSQL holds no NUL character in a text).
const QStringList hostile{
    QStringLiteral("O'Neil ''x'"),       QStringLiteral("'; DROP TABLE IDE; --"),
    QStringLiteral("C:\\DBM\\'\\\\"),    QStringLiteral("%_%"),
    QStringLiteral("a\nb\r\nc"),         QStringLiteral("\u200Fکد\u200E-12\u202B"),
    QStringLiteral("🙂👩‍⚕️"), QStringLiteral("   "),
    QStringLiteral("ک").repeated(10000), QStringLiteral("\"quoted\" \"")};

// Every row of every subject table, IDs and NULLs included, one text per row in ID order.
QStringList storeRows()
{
    QStringList rows;
    for (const TableSchema& table : Schema::subjectTables()) {
        QSqlQuery query(Database::connection(Database::File::Subjects));
        QStringList columns;
        for (const QString& column : Database::columns(Database::File::Subjects, table.name))
            columns << Schema::quoted(column);
        if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY \"ID\"")
                            .arg(columns.join(QStringLiteral(", ")), Schema::quoted(table.name))))
            return {QStringLiteral("<error> ") + query.lastError().text()};
        while (query.next()) {
            QStringList values{table.name};
            for (int i = 0; i < columns.size(); ++i)
                values << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
            rows << values.join(QChar(0x1f));
        }
    }
    return rows;
}

void enrolHostileSubjects()
{
    for (qsizetype i = 0; i < hostile.size(); ++i)
        Fixture::enrol({.code = QStringLiteral("H%1").arg(i),
                        .firstName = hostile[i],
                        .familyName = hostile[(i + 1) % hostile.size()],
                        .answers = QStringLiteral("10 1010101 10"),
                        .score = QString::number(i),
                        .comment = hostile[(i + 2) % hostile.size()]});
    // As the test screen leaves them: each answered subject has its first administration.
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QString moveError;
    QVERIFY2(EarlierAdministrations::begin(db, &moveError), qPrintable(moveError));
    QSqlQuery administrations(db);
    QVERIFY2(administrations.exec(
                 QStringLiteral("INSERT INTO \"EarlierAdministration\" (\"Code\", \"Number\", "
                                "\"AdministeredAt\", \"1\", \"2\") SELECT \"Code\", 1, "
                                "'2026-12-01T10:00:00+03:30', \"1\", \"2\" FROM \"Answer\"")),
             qPrintable(administrations.lastError().text()));
    QVERIFY2(EarlierAdministrations::move(db, &moveError), qPrintable(moveError));
    Failure error;
    QVERIFY2(AuditTrail::append(AuditTrail::Action::SubjectEdit, QStringLiteral("H1"),
                                {{QStringLiteral("FName"), hostile[0], hostile[1]}}, &error),
             qPrintable(StoreWords::told(error)));
}

QList<ModalDriver::Box> onBackupScreen(const char* pathBox, const QString& path, const char* button,
                                       const QList<QMessageBox::StandardButton>& answers)
{
    ApplicationEnd::reset();
    Frmbackup screen;
    screen.show();
    return ScreenDriver::backupScreen(screen, pathBox, path, button, answers);
}

QString restoreThroughTheScreen(const QString& path)
{
    const auto boxes =
        onBackupScreen("Text2", path, "VisualButtonEx3", {QMessageBox::Yes, QMessageBox::Ok});
    return boxes.size() == 2 ? boxes.last().text : QStringLiteral("<no box>");
}

QFileInfoList backFiles(const TestHome& home)
{
    return QDir(home.file(QStringLiteral("Back"))).entryInfoList(QDir::Files | QDir::Hidden);
}

} // namespace

void TestServerBackup::init()
{
    if (!TestServerDatabase::wanted())
        QSKIP("runs against the test cluster only (the _server entry of this test)");
}

void TestServerBackup::backupAndRestoreBringTheRowsBackExactly()
{
    TestHome home;
    enrolHostileSubjects();
    const QStringList before = storeRows();
    const QString backup = home.file(QStringLiteral("server.mdbB"));
    QCOMPARE(onBackupScreen("Text1", backup, "VisualButtonEx2", {QMessageBox::Ok}).value(0).text,
             backupMade);

    // A subject file of our own, owner-only, read by a plain reader with nothing of ours.
    QVERIFY(Database::hasOurSchema(Database::File::Subjects, backup));
    QCOMPARE(QFile::permissions(backup) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    QCOMPARE(peek(backup, QStringLiteral("SELECT FName FROM IDE ORDER BY ID")), hostile);
    // Every trail row but the backup's own, written once it was made.
    QCOMPARE(peek(backup, QStringLiteral("SELECT count(*) FROM AuditTrail")),
             QStringList{QString::number(Fixture::rowCount(QStringLiteral("AuditTrail")) - 1)});
    QCOMPARE(QDir(home.path()).entryList({QStringLiteral(".*part*")}, QDir::Files | QDir::Hidden),
             QStringList());

    // Changes made afterwards are undone by the restore; what they made is kept in Back/.
    Fixture::enrol({.code = QStringLiteral("LATER")});
    QSqlQuery(Database::connection(Database::File::Subjects))
        .exec(QStringLiteral("UPDATE \"Print1\" SET \"Score\" = '99' WHERE \"Code\" = 'H3'"));
    QCOMPARE(restoreThroughTheScreen(backup), restored);
    QVERIFY(ApplicationEnd::isEnding());
    QStringList after = storeRows();
    QVERIFY(after.size() > 2);
    // AuditTrail is the last table: its rows stay, and the restore's two follow them.
    const QString trailRowsRow = after.takeLast();
    const QString trailRow = after.takeLast();
    // Before them, the backup's own row, written once it was made.
    QVERIFY(after.takeLast().contains(QChar(0x1f) + OutgoingTrail::Action::Backup + QChar(0x1f)));
    QCOMPARE(after, before);
    const QList<AuditTrail::Entry> trail = AuditTrail::entries(QString("")).mid(1);
    QCOMPARE(trail.size(), 2);
    QVERIFY(trailRow.contains(QStringLiteral("server.mdbB")));
    QVERIFY(trailRowsRow.contains(QChar(0x1f) + AuditTrail::RestoreField::TrailRows + QChar(0x1f)));
    QCOMPARE(trail.first().action, AuditTrail::Action::Restore);
    QCOMPARE(trail.first().change.field, QStringLiteral("server.mdbB"));
    QCOMPARE(trail.first().change.oldValue, QString::number(hostile.size() + 1));
    QCOMPARE(trail.first().change.newValue, QString::number(hostile.size()));
    QVERIFY(trailRow.contains(AuditTrail::Action::Restore));

    const QFileInfoList kept = backFiles(home);
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept.first().fileName().startsWith(QStringLiteral("پیش از بازیابی")));
    QCOMPARE(peek(kept.first().filePath(), QStringLiteral("SELECT Score FROM Print1 WHERE "
                                                          "Code IN ('H3', 'LATER') ORDER BY ID")),
             (QStringList{"99", QString()}));

    // The server hands out IDs after the restored ones: the next enrolment is stored.
    Fixture::enrol({.code = QStringLiteral("NEXT")});
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), hostile.size() + 1);
}

void TestServerBackup::refusedFileLeavesTheServerAsItWas_data()
{
    QTest::addColumn<QStringList>("extra"); // statements on a subject file another program made
    QTest::addColumn<QString>("codeType");
    QTest::addColumn<QString>("told"); // how the last box begins
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<bool>("safetyCopy");   // whether one was written before the failure
    QTest::addColumn<QStringList>("named"); // what else the last box names
    const QString refused = QStringLiteral("پرونده «");
    QTest::newRow("not a database") << QStringList{"<text>"} << "TEXT" << refused
                                    << QMessageBox::Warning << false << QStringList();
    QTest::newRow("IDE is a view")
        << QStringList{"ALTER TABLE IDE RENAME TO Hidden",
                       "CREATE VIEW IDE AS SELECT * FROM Hidden"}
        << "TEXT" << refused << QMessageBox::Warning << false << QStringList();
    QTest::newRow("codes 0 and 00 collapsed into one number")
        << (ForeignFile::insertsFor("0") + ForeignFile::insertsFor("00")) << "INTEGER" << refused
        << QMessageBox::Warning << false << QStringList{"«0»"};
    // Checked and accepted, then refused on the way into the server, which holds no NUL: the
    // subject and the field are named, as a code held twice is.
    const QString notDone = QStringLiteral("بازیابی اطلاعات انجام نشد.");
    QTest::newRow("a NUL character in a band text")
        << QStringList{"UPDATE Print1 SET Comment = 'a' || char(0) || 'b' WHERE Code = 'B3'"}
        << "TEXT" << notDone << QMessageBox::Critical << true
        << QStringList{"NUL", "«Comment»", "«Print1»", "«B3»"};
    QTest::newRow("a NUL character at the start of a first name")
        << QStringList{"UPDATE IDE SET FName = char(0) || '=2*21' WHERE Code = 'B1'"} << "TEXT"
        << notDone << QMessageBox::Critical << true
        << QStringList{"NUL", "«FName»", "«IDE»", "«B1»"};
}

void TestServerBackup::refusedFileLeavesTheServerAsItWas()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, codeType);
    QFETCH(QString, told);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(bool, safetyCopy);
    QFETCH(QStringList, named);
    TestHome home;
    enrolHostileSubjects();
    const QStringList before = storeRows();
    const QString chosen = home.file(QStringLiteral("chosen.mdbB"));
    if (extra == QStringList{"<text>"}) {
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Code,FName\nB1,Ali\n");
    } else {
        ForeignFile made(chosen, extra, false, codeType);
        QCOMPARE(made.problem(), QString());
    }
    const auto boxes =
        onBackupScreen("Text2", chosen, "VisualButtonEx3", {QMessageBox::Yes, QMessageBox::Ok});
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.last().text.startsWith(told), qPrintable(boxes.last().text));
    for (const QString& part : named)
        QVERIFY2(boxes.last().text.contains(part), qPrintable(part + ": " + boxes.last().text));
    // Nothing here is the network's fault.
    QVERIFY2(!boxes.last().text.contains(QStringLiteral("اتصال شبکه")),
             qPrintable(boxes.last().text));
    QCOMPARE(boxes.last().icon, icon);
    QVERIFY(!ApplicationEnd::isEnding());
    QCOMPARE(storeRows(), before);
    const QFileInfoList kept = backFiles(home);
    QCOMPARE(kept.size(), safetyCopy ? 1 : 0);
    if (safetyCopy) // it holds what the server held
        QCOMPARE(peek(kept.first().filePath(), QStringLiteral("SELECT FName FROM IDE ORDER BY ID")),
                 hostile);
    QCOMPARE(QDir(home.file(QStringLiteral("DBM"))).entryList({QStringLiteral("*.restore*")}),
             QStringList());
}

// A workstation's own registry is backed up on its local file and restored onto the server.
void TestServerBackup::localRegistryMovedOntoTheServer()
{
    TestHome home;
    const QByteArray server = qgetenv(ServerStore::Variable);
    const QString carried = home.file(QStringLiteral("local.mdbB"));
    qputenv(ServerStore::Variable, QByteArray());
    Database::closeAll();
    Fixture::enrol({.code = QStringLiteral("L1"), .answers = QStringLiteral("111111111111111")});
    Fixture::enrol({.code = QStringLiteral("L2"), .firstName = hostile[0]});
    QCOMPARE(onBackupScreen("Text1", carried, "VisualButtonEx2", {QMessageBox::Ok}).value(0).text,
             backupMade);
    qputenv(ServerStore::Variable, server);
    Database::closeAll();
    QVERIFY(Database::isServer(Database::File::Subjects));

    QCOMPARE(restoreThroughTheScreen(carried), restored);
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("L2"), QStringLiteral("FName")),
        hostile[0]);
    QCOMPARE(Fixture::answerOf(QStringLiteral("L1"), 15), QStringLiteral("1"));
    // The history of the first answers came along.
    QCOMPARE(Fixture::columnOf(QStringLiteral("Administration"), QStringLiteral("L1"),
                               QStringLiteral("Number")),
             QStringLiteral("1"));
    QCOMPARE(AuditTrail::entries(QString("")).value(0).change.newValue, QStringLiteral("2"));
}

void TestServerBackup::automaticBackupAtStartIsASnapshot()
{
    TestHome home;
    enrolHostileSubjects();
    const QDateTime now(QDate(2026, 12, 10), QTime(9, 0));
    QCOMPARE(AutoBackup::runAtStart(now), QString());
    const QString made =
        home.file(AutoBackup::folder() + QLatin1Char('/') + AutoBackup::fileName(now.date()));
    QVERIFY(Database::hasOurSchema(Database::File::Subjects, made));
    QCOMPARE(peek(made, QStringLiteral("SELECT LName FROM IDE ORDER BY ID")).size(),
             hostile.size());
    QCOMPARE(QDir(home.file(AutoBackup::folder())).entryList(QDir::Files | QDir::Hidden),
             QStringList{AutoBackup::fileName(now.date())});
}

QTEST_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
