// Sealed backups: files of any length come back byte for byte with their passphrase; a wrong
// passphrase, a changed, moved or missing byte, an unknown format version or a header asking
// for too much memory is refused and leaves nothing; the backup and restore actions seal and
// open them (on the server too), trail who took a backup and where to, and a full disk leaves
// the target as it was.

#include "SealedFixture.h"
#include "actions/Backup.h"
#include "actions/Restore.h"
#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/OutgoingTrail.h"
#include "data/SealedBackup.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

constexpr qint64 Chunk = 256 * 1024; // the chunk size version 1 writes
constexpr qint64 HeaderSize = 80;
constexpr qint64 Overhead = 17; // what each chunk adds

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray randomBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

using namespace SealedFixture;

class TestSealedBackup : public QObject
{
    Q_OBJECT

  private slots:
    // The cheapest key derivation libsodium allows: the tests seal many files. The file records
    // the limits it was sealed with; one test below seals with the program's own.
    void init() { SealedBackup::setWork({1, 8192}); }
    void cleanupTestCase() { SealedBackup::setWork({3, 256 * 1024 * 1024}); }
    void sealedFileOpensToTheSameBytes_data();
    void sealedFileOpensToTheSameBytes();
    void changedFileIsRefusedAndLeavesNothing_data();
    void changedFileIsRefusedAndLeavesNothing();
    void passphraseIsTheSameFromEitherKeyboard();
    void sealedBackupRestoresWithItsPassphraseOnly();
    void backupsAreTrailedWithWhoAndWhereTo();
    void fullDiskLeavesTheTargetAsItWas();

  private:
    static FileFailure sealFile(const QString& plain, const QString& target,
                                const QString& passphrase)
    {
        Pace pace;
        return SealedBackup::seal(plain, target, passphrase, pace);
    }
    static FileFailure unsealFile(const QString& sealed, const QString& plain,
                                  const QString& passphrase)
    {
        Pace pace;
        return SealedBackup::unseal(sealed, plain, passphrase, pace);
    }
};

// Lengths around the chunk's: the empty file, one byte, a chunk less one, one chunk exactly,
// one more, and several chunks.
void TestSealedBackup::sealedFileOpensToTheSameBytes_data()
{
    QTest::addColumn<qint64>("size");
    for (const qint64 size : {qint64(0), qint64(1), Chunk - 1, Chunk, Chunk + 1, 3 * Chunk + 77})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestSealedBackup::sealedFileOpensToTheSameBytes()
{
    QFETCH(qint64, size);
    QTemporaryDir dir;
    const QByteArray plain = randomBytes(size);
    writeBytes(dir.filePath(QStringLiteral("plain")), plain);
    const QString sealed = dir.filePath(QStringLiteral("sealed.mdbB"));
    const QString passphrase = QStringLiteral("گذرواژهٔ بلند و پرمعنا 🙂");
    QVERIFY(!sealFile(dir.filePath(QStringLiteral("plain")), sealed, passphrase));

    QVERIFY(SealedBackup::isSealed(sealed));
    const qint64 chunks = size == 0 ? 1 : (size + Chunk - 1) / Chunk;
    QCOMPARE(QFileInfo(sealed).size(), HeaderSize + Overhead + size + chunks * Overhead);
    QCOMPARE(QFile::permissions(sealed) &
                 ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
    if (size >= 64) // no run of the plain bytes is in the sealed file
        QVERIFY(!bytesOf(sealed).contains(plain.mid(size / 2, 32)));
    // Only the sealed file is left in its folder: no temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"plain", "sealed.mdbB"}));

    const QString opened = dir.filePath(QStringLiteral("opened"));
    QVERIFY(!unsealFile(sealed, opened, passphrase));
    QCOMPARE(bytesOf(opened), plain);
    QCOMPARE(QFile::permissions(opened) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
}

void TestSealedBackup::changedFileIsRefusedAndLeavesNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("step");
    QTest::newRow("wrong passphrase") << "passphrase"
                                      << "unseal-passphrase";
    QTest::newRow("a byte of the salt") << "flip 40"
                                        << "unseal-passphrase";
    QTest::newRow("the recorded length") << "flip 33"
                                         << "unseal-passphrase";
    QTest::newRow("a byte of the second chunk") << "flip middle"
                                                << "unseal-damaged";
    QTest::newRow("a byte of the last chunk") << "flip last"
                                              << "unseal-damaged";
    QTest::newRow("two chunks swapped") << "swap"
                                        << "unseal-damaged";
    QTest::newRow("a byte added at the end") << "append"
                                             << "unseal-damaged";
    QTest::newRow("cut by one byte") << "cut 1"
                                     << "unseal-short";
    QTest::newRow("cut by a whole chunk") << "cut chunk"
                                          << "unseal-short";
    QTest::newRow("header only") << "header only"
                                 << "unseal-short";
    QTest::newRow("older format version 0") << "version 0"
                                            << "unseal-version";
    QTest::newRow("newer format version 2") << "version 2"
                                            << "unseal-version";
    QTest::newRow("not a sealed file") << "magic"
                                       << "unseal-header";
    QTest::newRow("asks for 2 GiB of memory") << "memory"
                                              << "unseal-header";
    QTest::newRow("cut inside the header") << "cut header"
                                           << "unseal-header";
}

void TestSealedBackup::changedFileIsRefusedAndLeavesNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, step);
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("plain")), randomBytes(3 * Chunk + 100));
    const QString sealed = dir.filePath(QStringLiteral("sealed.mdbB"));
    QVERIFY(!sealFile(dir.filePath(QStringLiteral("plain")), sealed, QStringLiteral("right")));
    QByteArray bytes = bytesOf(sealed);
    const qint64 sealedChunk = Chunk + Overhead;
    const qint64 firstChunkAt = HeaderSize + Overhead;
    const auto flip = [&bytes](qint64 at) { bytes[at] = char(bytes.at(at) ^ 0x01); };
    if (change.startsWith(QLatin1String("flip ")) && change.section(' ', 1).toInt() > 0)
        flip(change.section(' ', 1).toInt());
    if (change == QLatin1String("flip middle"))
        flip(firstChunkAt + sealedChunk + 1000);
    if (change == QLatin1String("flip last"))
        flip(bytes.size() - 5);
    if (change == QLatin1String("swap"))
        bytes = bytes.left(firstChunkAt) + bytes.mid(firstChunkAt + sealedChunk, sealedChunk) +
                bytes.mid(firstChunkAt, sealedChunk) + bytes.mid(firstChunkAt + 2 * sealedChunk);
    if (change == QLatin1String("append"))
        bytes.append('\0');
    if (change == QLatin1String("cut 1"))
        bytes.chop(1);
    if (change == QLatin1String("cut chunk"))
        bytes.chop(sealedChunk);
    if (change == QLatin1String("header only"))
        bytes.truncate(firstChunkAt);
    if (change == QLatin1String("cut header"))
        bytes.truncate(30);
    if (change.startsWith(QLatin1String("version ")))
        bytes[9] = char(change.section(' ', 1).toInt());
    if (change == QLatin1String("magic"))
        bytes[1] = 'X';
    if (change == QLatin1String("memory")) // the memory limit's 8 bytes begin at 24
        bytes.replace(24, 8, QByteArray::fromHex("0000000080000000"));
    writeBytes(sealed, bytes);

    const QString opened = dir.filePath(QStringLiteral("opened"));
    const FileFailure refused = unsealFile(
        sealed, opened,
        change == QLatin1String("passphrase") ? QStringLiteral("wrong") : QStringLiteral("right"));
    QCOMPARE(refused.failure.step, step);
    QCOMPARE(refused.file, sealed);
    if (step == QLatin1String("unseal-version"))
        QCOMPARE(refused.failure.detail, change.section(' ', 1));
    QVERIFY(!QFileInfo::exists(opened));
}

// Arabic Yeh and Kaf typed on one keyboard, the Persian letters on another, a letter and its
// mark composed or not: one passphrase.
void TestSealedBackup::passphraseIsTheSameFromEitherKeyboard()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("plain")), QByteArrayLiteral("subjects"));
    const QString sealed = dir.filePath(QStringLiteral("sealed.mdbB"));
    QVERIFY(!sealFile(dir.filePath(QStringLiteral("plain")), sealed,
                      QStringLiteral("كليد ") + QChar(0x0627) + QChar(0x0653)));
    QVERIFY(!unsealFile(sealed, dir.filePath(QStringLiteral("a")),
                        QStringLiteral("کلید ") + QChar(0x0622)));
    QCOMPARE(bytesOf(dir.filePath(QStringLiteral("a"))), QByteArrayLiteral("subjects"));
    QCOMPARE(
        unsealFile(sealed, dir.filePath(QStringLiteral("b")), QStringLiteral("کلید")).failure.step,
        QStringLiteral("unseal-passphrase"));
}

// The actions, on the store of the run (a file, or the server): the sealed backup carries every
// subject, is refused without its passphrase or with a wrong one (the registry unchanged), and
// restores with it. Sealed with the program's own key derivation limits.
void TestSealedBackup::sealedBackupRestoresWithItsPassphraseOnly()
{
    SealedBackup::setWork({3, 256 * 1024 * 1024});
    TestHome home;
    enrolSeveral(QStringLiteral("S"), 200);
    const QString target = home.file(QStringLiteral("Back/sealed.mdbB"));
    QVERIFY(QDir().mkpath(home.file(QStringLiteral("Back"))));
    Backup backup(target);
    backup.sealWith(QStringLiteral("یک گذرواژه خوب"));
    QList<qint64> told;
    backup.followProgress([&told](qint64 done, qint64) { told << done; });
    const FileFailure made = backup.run();
    QVERIFY2(!made, qPrintable(made.failure.step + ": " + made.failure.detail));
    QVERIFY(Restore::isSealed(target));
    QVERIFY(!told.isEmpty());
    QVERIFY(!bytesOf(target).contains("SQLite format 3"));
    QVERIFY(!bytesOf(target).contains("S199"));
    // Nothing plain is left beside the live file or the backup.
    QCOMPARE(QDir(home.file(QStringLiteral("Back"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"sealed.mdbB"});
    QCOMPARE(leftInDbm(home.path()), QStringList());

    Fixture::enrol({.code = QStringLiteral("LATER")});
    const QStringList before = codesNow();
    const auto restoreWith = [&](const QString& passphrase) {
        Restore restore(target, home.file(QStringLiteral("Back/safety.mdbB")));
        restore.unsealWith(passphrase);
        return restore.run();
    };
    for (const QString& wrong : {QString(), QStringLiteral("یک گذرواژه بد")}) {
        const FileFailure refused = restoreWith(wrong);
        QCOMPARE(refused.failure.step, wrong.isEmpty()
                                           ? QStringLiteral("restore-stage/unseal-needed")
                                           : QStringLiteral("restore-stage/unseal-passphrase"));
        QCOMPARE(codesNow(), before);
        QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("Back/safety.mdbB"))));
    }
    const FileFailure restored = restoreWith(QStringLiteral("یک گذرواژه خوب"));
    QVERIFY2(!restored, qPrintable(restored.failure.step + ": " + restored.failure.detail));
    QCOMPARE(codesNow().size(), 200);
    QVERIFY(!codesNow().contains(QStringLiteral("LATER")));
    QVERIFY(QFileInfo::exists(home.file(QStringLiteral("Back/safety.mdbB"))));
    QCOMPARE(leftInDbm(home.path()), QStringList());
}

// A person's backup leaves one trail row of no subject: who (the trail's user and computer),
// where to (the whole path) and whether it was sealed. The automatic backup leaves none.
void TestSealedBackup::backupsAreTrailedWithWhoAndWhereTo()
{
    TestHome home;
    enrolSeveral(QStringLiteral("T"), 3);
    const QString plain = home.file(QStringLiteral("plain.mdbB"));
    const QString sealed = home.file(QStringLiteral("sealed.mdbB"));
    QVERIFY(!Backup(plain).run());
    Backup sealing(sealed);
    sealing.sealWith(QStringLiteral("pass phrase"));
    QVERIFY(!sealing.run());
    Backup automatic(home.file(QStringLiteral("auto.mdbB")));
    automatic.buildIn(home.file(QStringLiteral("auto.mdbB.partial")), 0x534E5652);
    QVERIFY(!automatic.run());

    const QList<AuditTrail::Entry> rows = AuditTrail::entries(QStringLiteral(""));
    QCOMPARE(rows.size(), 2);
    const QList<QPair<QString, QString>> expected{{plain, OutgoingTrail::Plain},
                                                  {sealed, OutgoingTrail::Sealed}};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(rows[i].action, OutgoingTrail::Action::Backup);
        QCOMPARE(rows[i].change.field, QDir::toNativeSeparators(expected[i].first));
        QCOMPARE(rows[i].change.newValue, expected[i].second);
        QCOMPARE(rows[i].user, AuditTrail::currentUser());
        QCOMPARE(rows[i].host, AuditTrail::currentHost());
    }
    QVERIFY(AuditTrail::verify().whole);
}

// The disk fills while the sealed backup is written (a file-size limit, as a full disk fails a
// write): the target already there stays as it was, nothing is left beside it, and the failure
// names the target.
void TestSealedBackup::fullDiskLeavesTheTargetAsItWas()
{
    TestHome home;
    enrolSeveral(QStringLiteral("F"), 2000);
    const QString target = home.file(QStringLiteral("out/full.mdbB"));
    QVERIFY(QDir().mkpath(home.file(QStringLiteral("out"))));
    writeBytes(target, QByteArrayLiteral("an older backup"));
    // The snapshot fits within the limit; its sealed copy, a little longer, does not.
    const QString probe = home.file(QStringLiteral("probe.mdbB"));
    QVERIFY(!Backup(probe).run());
    const qint64 snapshotSize = QFileInfo(probe).size();
    struct rlimit before
    {
    };
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    limited.rlim_cur = rlim_t(snapshotSize + HeaderSize + 2 * Overhead);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    Backup backup(target);
    backup.sealWith(QStringLiteral("pass phrase"));
    const FileFailure failed = backup.run();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(failed);
    QVERIFY2(failed.failure.step == QLatin1String("seal-write") ||
                 failed.failure.step.startsWith(QLatin1String("server-")),
             qPrintable(failed.failure.step + ": " + failed.failure.detail));
    QCOMPARE(bytesOf(target), QByteArrayLiteral("an older backup"));
    QCOMPARE(QDir(home.file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"full.mdbB"});
    QCOMPARE(AuditTrail::entries(QStringLiteral("")).size(), 1); // the probe's row alone
    QCOMPARE(leftInDbm(home.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestSealedBackup)
#include "tst_sealedbackup.moc"
