// `senvora --backup` and `senvora --restore` through the built program on the program folder of
// the test (and, in the run against the server, the server's database): sealed and plain
// backups made and restored with their trail rows and safety copy; every refused passphrase
// file, name and backup told in one line with nothing changed; a kill -9 in the middle of either
// leaving the registry whole and nothing partial; a sealed backup of this store restored into a
// program folder of its own, on a file.

#include "SealedFixture.h"
#include "actions/Backup.h"
#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/OutgoingTrail.h"
#include "data/SealedBackup.h"
#include "data/Store.h"
#include "support/ForeignFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>

using namespace SealedFixture;

class TestBackupCommands : public QObject
{
    Q_OBJECT

  private slots:
    void sealedAndPlainBackupsGoOutAndComeBack();
    void refusals_data();
    void refusals();
    void killLeavesTheRegistryWholeAndNothingPartial_data();
    void killLeavesTheRegistryWholeAndNothingPartial();
    void sealedBackupOfThisStoreRestoresOnAFile();

  private:
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    static QProcessEnvironment environment(const QString& home, bool onAFile = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SENVORA_HOME"), home);
        if (onAFile)
            environment.remove(QStringLiteral("SENVORA_DATABASE"));
        return environment;
    }
    static Run run(const QString& home, const QStringList& arguments, bool onAFile = false)
    {
        // The program replaces the live file: this process lets go of it first.
        Database::closeAll();
        QProcess program;
        program.setProcessEnvironment(environment(home, onAFile));
        program.start(QStringLiteral(SENVORA_EXECUTABLE), arguments);
        Run done;
        if (!program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished();
            return done;
        }
        done.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        done.out = QString::fromUtf8(program.readAllStandardOutput());
        done.err = QString::fromUtf8(program.readAllStandardError());
        return done;
    }
    static QString passphraseFile(const TestHome& home, const QByteArray& contents,
                                  QFile::Permissions permissions = QFile::ReadOwner |
                                                                   QFile::WriteOwner)
    {
        const QString path = home.file(QStringLiteral("passphrase"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(contents);
        file.close();
        QFile::setPermissions(path, permissions);
        return path;
    }
    // Whether the process has stopped itself (its state in /proc is "T").
    static bool isHeld(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end >= 0 && line.mid(end + 2, 1) == "T";
    }
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A sealed backup of the registry made in this process, with the cheapest key derivation
    // (the file records it) unless the program's own is asked for.
    static bool sealedBackup(const QString& target, const QString& passphrase, bool cheap = true)
    {
        const SealedBackup::Work own = SealedBackup::work();
        if (cheap)
            SealedBackup::setWork({1, 8192});
        Backup backup(target);
        backup.sealWith(passphrase);
        const bool made = !backup.run();
        SealedBackup::setWork(own);
        return made;
    }
};

void TestBackupCommands::sealedAndPlainBackupsGoOutAndComeBack()
{
    TestHome home;
    enrolSeveral(QStringLiteral("S"), 50);
    const QStringList atBackup = codesNow();
    const QString sealed = home.file(QStringLiteral("out/night.mdbB"));
    QVERIFY(QDir().mkpath(home.file(QStringLiteral("out"))));

    // The passphrase file's one final newline is not part of the passphrase.
    const Run made =
        run(home.path(), {QStringLiteral("--backup"), sealed, QStringLiteral("--passphrase-file"),
                          passphraseFile(home, "two words\n")});
    QCOMPARE(made.status, 0);
    QVERIFY2(made.out.contains(QStringLiteral("backup written to %1 (sealed)").arg(sealed)),
             qPrintable(made.out + made.err));
    QVERIFY(SealedBackup::isSealed(sealed));
    QVERIFY(!made.out.contains(QStringLiteral("two words")));
    QCOMPARE(filesIn(home.file(QStringLiteral("out"))), QStringList{"night.mdbB"});
    const QString plain = home.file(QStringLiteral("out/plain.mdbB"));
    QCOMPARE(run(home.path(), {QStringLiteral("--backup"), plain}).status, 0);
    QCOMPARE(peek(plain, QStringLiteral("SELECT count(*) FROM IDE")), QStringList{"50"});

    const QList<AuditTrail::Entry> taken = AuditTrail::entries(QStringLiteral(""));
    QCOMPARE(taken.size(), 2);
    QCOMPARE(taken.first().action, OutgoingTrail::Action::Backup);
    QCOMPARE(taken.first().change.field, sealed);
    QCOMPARE(taken.first().change.newValue, OutgoingTrail::Sealed);
    QCOMPARE(taken.last().change.newValue, OutgoingTrail::Plain);

    for (const QString& backup : {sealed, plain}) {
        Fixture::enrol({.code = QStringLiteral("LATER")});
        QStringList arguments{QStringLiteral("--restore"), backup};
        if (backup == sealed)
            arguments << QStringLiteral("--passphrase-file")
                      << passphraseFile(home, "two words"); // no newline: the same passphrase
        const Run restored = run(home.path(), arguments);
        QCOMPARE(restored.status, 0);
        QVERIFY2(restored.out.contains(QStringLiteral("restored from %1").arg(backup)),
                 qPrintable(restored.out + restored.err));
        QCOMPARE(codesNow(), atBackup);
    }
    // Each restore kept what it replaced in Back/, and wrote its trail row.
    QCOMPARE(filesIn(home.file(QStringLiteral("Back"))).size(), 2);
    int restores = 0;
    for (const AuditTrail::Entry& row : AuditTrail::entries(QStringLiteral("")))
        restores += row.action == AuditTrail::Action::Restore &&
                    row.change.field == QStringLiteral("night.mdbB");
    QCOMPARE(restores, 1);
    QVERIFY(AuditTrail::verify().whole);
    QCOMPARE(leftInDbm(home.path()), QStringList());
}

void TestBackupCommands::refusals_data()
{
    QTest::addColumn<QString>("command");    // backup or restore
    QTest::addColumn<QString>("passphrase"); // how the passphrase file is made
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("english");
    QTest::newRow("empty passphrase file") << "backup"
                                           << "empty" << 2 << "is empty";
    QTest::newRow("only a newline") << "backup"
                                    << "newline" << 2 << "is empty";
    QTest::newRow("5000 bytes") << "backup"
                                << "huge" << 2 << "at most 4096 bytes";
    QTest::newRow("a FIFO") << "backup"
                            << "fifo" << 2 << "a regular file";
    QTest::newRow("a device") << "backup"
                              << "device" << 2 << "a regular file";
    QTest::newRow("a folder") << "restore"
                              << "folder" << 2 << "a regular file";
    QTest::newRow("readable by the group") << "backup"
                                           << "group" << 2 << "chmod 600";
    QTest::newRow("missing") << "backup"
                             << "missing" << 2 << "not found";
    QTest::newRow("not UTF-8") << "backup"
                               << "latin1" << 2 << "is not UTF-8";
    QTest::newRow("backup onto a file already there")
        << "backup onto"
        << "good" << 2 << "exists and is not replaced";
    QTest::newRow("sealed backup without a passphrase")
        << "restore"
        << "none" << 2 << "is sealed: give its passphrase";
    QTest::newRow("wrong passphrase") << "restore"
                                      << "wrong" << 1 << "restore failed";
    QTest::newRow("a changed byte") << "restore changed"
                                    << "good" << 1 << "restore failed";
    QTest::newRow("cut short") << "restore cut"
                               << "good" << 1 << "restore failed";
    QTest::newRow("passphrase file alone") << "alone"
                                           << "good" << 2 << "needs --backup";
}

void TestBackupCommands::refusals()
{
    QFETCH(QString, command);
    QFETCH(QString, passphrase);
    QFETCH(int, status);
    QFETCH(QString, english);
    TestHome home;
    enrolSeveral(QStringLiteral("R"), 20);
    const QString backup = home.file(QStringLiteral("kept.mdbB"));
    QVERIFY(sealedBackup(backup, QStringLiteral("good one")));
    if (command.endsWith(QLatin1String("changed"))) {
        QFile file(backup);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(file.size() - 100));
        const char byte = file.peek(1).at(0);
        QVERIFY(file.write(QByteArray(1, char(byte ^ 0x10))) == 1);
    }
    if (command.endsWith(QLatin1String("cut")))
        QVERIFY(QFile::resize(backup, QFileInfo(backup).size() - 1000));

    QString file = home.file(QStringLiteral("passphrase"));
    if (passphrase == QLatin1String("good"))
        passphraseFile(home, "good one\n");
    if (passphrase == QLatin1String("wrong"))
        passphraseFile(home, "good one.\n");
    if (passphrase == QLatin1String("empty"))
        passphraseFile(home, {});
    if (passphrase == QLatin1String("newline"))
        passphraseFile(home, "\n");
    if (passphrase == QLatin1String("huge"))
        passphraseFile(home, QByteArray(5000, 'p'));
    if (passphrase == QLatin1String("group"))
        passphraseFile(home, "good one\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    if (passphrase == QLatin1String("latin1"))
        passphraseFile(home, "r\xe9sum\xe9\n");
    if (passphrase == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    if (passphrase == QLatin1String("device"))
        file = QStringLiteral("/dev/zero");
    if (passphrase == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    QStringList arguments;
    const QString target = home.file(QStringLiteral("new.mdbB"));
    if (command.startsWith(QLatin1String("backup")))
        arguments << QStringLiteral("--backup")
                  << (command == QLatin1String("backup onto") ? backup : target);
    if (command.startsWith(QLatin1String("restore")))
        arguments << QStringLiteral("--restore") << backup;
    if (passphrase != QLatin1String("none"))
        arguments << QStringLiteral("--passphrase-file") << file;
    const QByteArray backupBefore = bytesOf(backup);
    const QStringList before = codesNow();
    const int trailBefore = AuditTrail::entries(QStringLiteral("")).size();

    const Run refused = run(home.path(), arguments);
    QCOMPARE(refused.status, status);
    QVERIFY2(refused.err.contains(english), qPrintable(refused.err));
    QCOMPARE(refused.err.count(QLatin1Char('\n')), 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY(!refused.err.contains(QStringLiteral("good one")));
    // Nothing changed: no new file, the backup as it was, the registry and its trail as they
    // were, and nothing left beside the live file.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(bytesOf(backup), backupBefore);
    QCOMPARE(codesNow(), before);
    QCOMPARE(AuditTrail::entries(QStringLiteral("")).size(), trailBefore);
    QVERIFY(!QDir(home.file(QStringLiteral("Back"))).exists() ||
            filesIn(home.file(QStringLiteral("Back"))).isEmpty());
    QCOMPARE(leftInDbm(home.path()), QStringList());
}

// The program is killed while it seals a backup (after the snapshot, during the key or the
// seal), or while it opens and brings in a sealed one: the target never appears, the registry
// is whole and as it was, and what the kill left beside the live file goes at the next start.
void TestBackupCommands::killLeavesTheRegistryWholeAndNothingPartial_data()
{
    QTest::addColumn<bool>("restoring");
    QTest::newRow("sealing a backup") << false;
    QTest::newRow("restoring a sealed backup") << true;
}

void TestBackupCommands::killLeavesTheRegistryWholeAndNothingPartial()
{
    QFETCH(bool, restoring);
    TestHome home;
    enrolSeveral(QStringLiteral("K"), 20000);
    const QString backup = home.file(QStringLiteral("out/kept.mdbB"));
    QVERIFY(QDir().mkpath(home.file(QStringLiteral("out"))));
    if (restoring) {
        QVERIFY(sealedBackup(backup, QStringLiteral("kill me not"), false));
        Fixture::enrol({.code = QStringLiteral("LATER")});
    }
    const QStringList before = codesNow();
    const QString live = Database::absolutePath(Database::File::Subjects);
    const bool onServer = Database::isServer(Database::File::Subjects);
    Database::closeAll(); // its log goes into the file: the snapshot is as long as the file
    const QByteArray liveBefore = onServer ? QByteArray() : bytesOf(live);
    const qint64 liveSize = QFileInfo(live).size();

    // The moment to kill, where the program holds itself: the backup's snapshot is whole in its
    // staging file (the key and the seal follow), or the restore has begun to write the opened
    // backup beside the live file.
    QProcess program;
    QProcessEnvironment held = environment(home.path());
    held.insert(QStringLiteral("SENVORA_HOLD_AT"),
                restoring ? QStringLiteral("unseal") : QStringLiteral("seal"));
    program.setProcessEnvironment(held);
    program.start(QStringLiteral(SENVORA_EXECUTABLE),
                  {restoring ? QStringLiteral("--restore") : QStringLiteral("--backup"), backup,
                   QStringLiteral("--passphrase-file"), passphraseFile(home, "kill me not")});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(isHeld(program.processId()) ||
                                  program.state() == QProcess::NotRunning,
                              "the program did not reach its hold", 60000);
    QVERIFY2(program.state() != QProcess::NotRunning,
             qPrintable(QString::fromUtf8(program.readAllStandardError())));
    const QFileInfoList staged =
        QDir(home.file(QStringLiteral("DBM")))
            .entryInfoList({QStringLiteral("DB2.mdb.restore*")}, QDir::Files | QDir::Hidden);
    QVERIFY(std::any_of(staged.cbegin(), staged.cend(), [&](const QFileInfo& file) {
        return restoring || onServer || file.size() >= liveSize;
    }));
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    // Nothing partial beside the target, nor at its name.
    QCOMPARE(filesIn(home.file(QStringLiteral("out"))),
             restoring ? QStringList{"kept.mdbB"} : QStringList());
    if (!onServer) {
        QCOMPARE(bytesOf(live), liveBefore);
        QCOMPARE(peek(live, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    }
    // The next start removes what the kill left; the registry is as it was.
    QVERIFY(!Store::verify());
    QCOMPARE(leftInDbm(home.path()), QStringList());
    QCOMPARE(codesNow(), before);
}

// A sealed backup of the store of this run (on the server, in the run against it) restored by
// the program into a program folder of its own, on a file.
void TestBackupCommands::sealedBackupOfThisStoreRestoresOnAFile()
{
    TestHome home;
    enrolSeveral(QStringLiteral("M"), 30);
    Fixture::enrol({.code = QStringLiteral("O'Neil \"x\" کد")});
    const QStringList codes = codesNow();
    const QString sealed = home.file(QStringLiteral("moved.mdbB"));
    const QString passphrase = passphraseFile(home, "\xd8\xb1\xd9\x85\xd8\xb2 moved\n");
    QCOMPARE(run(home.path(), {QStringLiteral("--backup"), sealed,
                               QStringLiteral("--passphrase-file"), passphrase})
                 .status,
             0);

    QTemporaryDir elsewhere;
    QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("DBM")));
    const Run restored =
        run(elsewhere.path(),
            {QStringLiteral("--restore"), sealed, QStringLiteral("--passphrase-file"), passphrase},
            true);
    QCOMPARE(restored.status, 0);
    const QString file = elsewhere.filePath(QStringLiteral("DBM/DB2.mdb"));
    QStringList restoredCodes = peek(file, QStringLiteral("SELECT Code FROM IDE"));
    restoredCodes.sort();
    QCOMPARE(restoredCodes, codes);
    QCOMPARE(codes.size(), 31);
    QCOMPARE(peek(file, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    QCOMPARE(peek(file, QStringLiteral("SELECT count(*) FROM AuditTrail WHERE Action = 'restore' "
                                       "AND Field = 'moved.mdbB'")),
             QStringList{"1"});
}

QTEST_GUILESS_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
