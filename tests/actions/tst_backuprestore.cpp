// The backup and restore actions driven without any window, on real files: a backup restores to
// the same rows and trail, a hostile file is refused and changes nothing, and a restore
// interrupted part-way leaves the live data as it was.

#include "actions/Backup.h"
#include "actions/Restore.h"
#include "data/AuditTrail.h"
#include "data/Database.h"
#include "support/ForeignFile.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

class TestBackupRestore : public QObject
{
    Q_OBJECT

  private slots:
    void backupRestoresTheSameRowsAndTrail();
    void hostileFileIsRefusedAndChangesNothing_data();
    void hostileFileIsRefusedAndChangesNothing();
    void interruptedRestoreLeavesTheLiveData_data();
    void interruptedRestoreLeavesTheLiveData();

  private:
    static QString live() { return Database::absolutePath(Database::File::Subjects); }
    // Every row of the subject tables and the trail, as the sqlite3 tool dumps them (the trail
    // last).
    static QString dumped(const QString& path)
    {
        QString all;
        for (const char* tables :
             {".dump IDE Answer Print1 ScaleAdministration ScaleAnswer", ".dump AuditTrail"}) {
            QProcess tool;
            tool.start(QStringLiteral("sqlite3"),
                       {QStringLiteral("-readonly"), path, QString::fromLatin1(tables)});
            tool.waitForFinished();
            all += QString::fromUtf8(tool.readAllStandardOutput());
        }
        return all;
    }
    static void enrolSeveral(const QString& prefix, int count)
    {
        QSqlDatabase db = Database::connection(Database::File::Subjects);
        db.transaction();
        for (int n = 1; n <= count; ++n)
            Fixture::enrol({.code = prefix + QString::number(n),
                            .answers = QStringLiteral("101010101010101"),
                            .score = QString::number(n % 16)});
        db.commit();
    }
    // What DBM/ and Back/ hold once no connection is open.
    static QStringList filesIn(const QString& folder)
    {
        Database::closeAll();
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    static QString safetyCopy(const TestHome& home)
    {
        return home.file(QStringLiteral("Back/safety.mdbB"));
    }
};

void TestBackupRestore::backupRestoresTheSameRowsAndTrail()
{
    TestHome home;
    enrolSeveral(QStringLiteral("S"), 30);
    Failure error;
    QVERIFY2(AuditTrail::append(
                 AuditTrail::Action::SubjectEdit, QStringLiteral("S1"),
                 {{QStringLiteral("FName"), QStringLiteral("علی"), QStringLiteral("O'Neil \"x\"")}},
                 &error),
             qPrintable(StoreWords::told(error)));
    const QString backupFile = home.file(QStringLiteral("kept.mdbB"));
    const QString atBackup = dumped(live());
    QList<qint64> told;
    Backup backup(backupFile);
    backup.followProgress([&told](qint64 done, qint64) { told << done; });
    const FileFailure backedUp = backup.run();
    QVERIFY2(!backedUp, qPrintable(backedUp.failure.step + ": " + backedUp.failure.detail));
    QVERIFY(!told.isEmpty());
    QCOMPARE(QFile::permissions(backupFile) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    QCOMPARE(dumped(backupFile), atBackup);

    Fixture::enrol({.code = QStringLiteral("LATER")});
    const QString beforeRestore = dumped(live());
    const FileFailure restored = Restore(backupFile, safetyCopy(home)).run();
    QVERIFY2(!restored, qPrintable(restored.failure.step + ": " + restored.failure.detail));

    // The same rows as at the backup, and its trail followed by the restore's row.
    const QString now = dumped(live());
    QVERIFY(now.startsWith(atBackup.left(atBackup.lastIndexOf(QStringLiteral("COMMIT;")))));
    // (The first row of no subject is the backup's own: who took it, and where to.)
    const QList<AuditTrail::Entry> restores = AuditTrail::entries(QStringLiteral("")).mid(1);
    QCOMPARE(restores.size(), 2); // and the trail rows each side held
    QCOMPARE(restores.last().change.field, AuditTrail::RestoreField::TrailRows);
    QCOMPARE(restores.first().action, AuditTrail::Action::Restore);
    QCOMPARE(restores.first().change.field, QStringLiteral("kept.mdbB"));
    QCOMPARE(restores.first().change.oldValue, QStringLiteral("31"));
    QCOMPARE(restores.first().change.newValue, QStringLiteral("30"));
    QCOMPARE(AuditTrail::entries(QStringLiteral("S1")).size(), 1);
    QCOMPARE(peek(live(), QStringLiteral("SELECT count(*) FROM IDE WHERE Code = 'LATER'")),
             QStringList{"0"});
    // What the restore replaced is the safety copy, owner-only.
    QCOMPARE(dumped(safetyCopy(home)), beforeRestore);
    QCOMPARE(QFile::permissions(safetyCopy(home)) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    QCOMPARE(filesIn(QStringLiteral("DBM")), QStringList{"DB2.mdb"});
}

void TestBackupRestore::hostileFileIsRefusedAndChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("step"); // the outer step that refuses it
    QTest::newRow("missing") << "missing"
                             << "restore-stage";
    QTest::newRow("a folder") << "folder"
                              << "restore-stage";
    QTest::newRow("a text file") << "text"
                                 << "restore-foreign";
    QTest::newRow("cut in half") << "truncated"
                                 << "restore-foreign";
    QTest::newRow("IDE is a view") << "view"
                                   << "restore-foreign";
    QTest::newRow("codes 0 and 00 collapsed into one number") << "integer codes"
                                                              << "restore-foreign";
}

void TestBackupRestore::hostileFileIsRefusedAndChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, step);
    TestHome home;
    enrolSeveral(QStringLiteral("B"), 40);
    const QString chosen = home.file(QStringLiteral("chosen.mdbB"));
    QVERIFY(!Backup(chosen).run());
    if (kind == QLatin1String("missing"))
        QVERIFY(QFile::remove(chosen));
    if (kind == QLatin1String("folder"))
        QVERIFY(QFile::remove(chosen) && QDir().mkpath(chosen));
    if (kind == QLatin1String("text")) {
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Code,FName\nB1,Ali\n");
    }
    if (kind == QLatin1String("truncated"))
        QVERIFY(QFile::resize(chosen, QFileInfo(chosen).size() / 2));
    if (kind == QLatin1String("view")) {
        QFile::remove(chosen);
        ForeignFile made(chosen, {QStringLiteral("ALTER TABLE IDE RENAME TO Hidden"),
                                  QStringLiteral("CREATE VIEW IDE AS SELECT * FROM Hidden")});
        QCOMPARE(made.problem(), QString());
    }
    if (kind == QLatin1String("integer codes")) {
        QFile::remove(chosen);
        ForeignFile made(chosen, ForeignFile::insertsFor("0") + ForeignFile::insertsFor("00"),
                         false, QStringLiteral("INTEGER"));
        QCOMPARE(made.problem(), QString());
    }
    Fixture::enrol({.code = QStringLiteral("LATEST")});
    const QString before = dumped(live());

    const FileFailure refused = Restore(chosen, safetyCopy(home)).run();
    QVERIFY(refused);
    QVERIFY(!refused.wasStopped());
    QVERIFY2(refused.failure.step.startsWith(step), qPrintable(refused.failure.step));
    QCOMPARE(dumped(live()), before);
    QCOMPARE(filesIn(QStringLiteral("DBM")), QStringList{"DB2.mdb"});
    QVERIFY(!QFileInfo::exists(safetyCopy(home)));
    QCOMPARE(AuditTrail::entries(QStringLiteral("")).size(), 1); // the backup's row alone
}

// The application ends while the restore copies: during the staging copy of the backup, or
// during the safety copy of the live file. Nothing is put in place, and nothing is left behind.
void TestBackupRestore::interruptedRestoreLeavesTheLiveData_data()
{
    QTest::addColumn<int>("copy"); // the copy during which the restore is stopped
    QTest::newRow("staging the backup") << 1;
    QTest::newRow("keeping the safety copy") << 2;
}

void TestBackupRestore::interruptedRestoreLeavesTheLiveData()
{
    QFETCH(int, copy);
    TestHome home;
    enrolSeveral(QStringLiteral("K"), 3000);
    const QString backupFile = home.file(QStringLiteral("kept.mdbB"));
    QVERIFY(!Backup(backupFile).run());
    Fixture::enrol({.code = QStringLiteral("LATER")});
    const QString before = dumped(live());

    int copiesSeen = 0;
    bool stop = false;
    Restore restore(backupFile, safetyCopy(home));
    restore.followProgress(
        [&](qint64 done, qint64 total) {
            if (done == 0)
                ++copiesSeen;
            stop = stop || (copiesSeen == copy && done > 0 && done < total);
        },
        [&stop] { return stop; });
    const FileFailure stopped = restore.run();
    QVERIFY(stop);
    QVERIFY2(stopped.wasStopped(), qPrintable(stopped.failure.step));
    QCOMPARE(filesIn(QStringLiteral("DBM")), QStringList{"DB2.mdb"});
    QCOMPARE(filesIn(home.file(QStringLiteral("Back"))), QStringList());
    QCOMPARE(dumped(live()), before);
    QCOMPARE(peek(live(), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "tst_backuprestore.moc"
