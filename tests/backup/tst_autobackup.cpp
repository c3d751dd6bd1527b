/*
 * Exercises the daily automatic snapshot of the subjects database that AutoBackup::runAtStart
 * makes at start-up: one file per day in AutoBackup::folder(), named by fileName with both
 * calendars, then pruned to the days daysToKeep returns. Tests plant real snapshots by running one
 * start on a fixed day and copying that file under other days' names, then call runAtStart with a
 * chosen date and compare the folder listing. runAtStart returns an empty string on success. When
 * the snapshot fails during StartUp::openMainWindow, one error box is shown and the main window
 * still opens. The sqlite3 tool, raw stat modes and a killed helper process check the results from
 * outside.
 */
#include "app/Frm1.h"
#include "app/StartUp.h"
#include "backup/AutoBackup.h"
#include "calendar/SolarHijriDate.h"
#include "data/Database.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

class TestAutoBackup : public QObject
{
    Q_OBJECT

  private slots:
    void firstStartOfTheDayMakesOneCheckedSnapshot();
    void snapshotNameCarriesBothDates();
    void retentionKeepsSevenDailyAndFourWeekly_data();
    void retentionKeepsSevenDailyAndFourWeekly();
    void prunesOnlyItsOwnSnapshots_data();
    void prunesOnlyItsOwnSnapshots();
    void clockSetAheadThenBackKeepsTheHistory();
    void failureIsToldOnceAndTheStartGoesOn_data();
    void failureIsToldOnceAndTheStartGoesOn();
    void leftoversOfAKilledSnapshotAreRemoved();
    void killDuringSnapshotLeavesLiveDatabaseWholeAndNoStrayFiles();

  private:
    // Hidden and System are included so dot files, pipes and dangling links show in the listing;
    // QDir::Name sorting matches the sorted expectations.
    static QStringList autoFiles()
    {
        return QDir(AutoBackup::folder())
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // Counted by the sqlite3 tool, a reader independent of ours.
    static QString sqlite3(const QString& path, const QString& sql)
    {
        // Only standard output is read, so when sqlite3 reports an error the result is an empty
        // string that fails the caller's compare.
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {path, sql});
        tool.waitForFinished();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    static void enrolSubjects(int count)
    {
        // All rows go into one transaction, so the 2000 inserts of the kill test are a single
        // commit.
        QSqlDatabase db = Database::connection(Database::File::Subjects);
        db.transaction();
        for (int i = 0; i < count; ++i)
            Fixture::enrol({QStringLiteral("C%1").arg(i)});
        db.commit();
    }
    static QString pathOf(const QDate& day)
    {
        return AutoBackup::folder() + QLatin1Char('/') + AutoBackup::fileName(day);
    }
    // Real snapshots of this program on the given days: one made, copied under the others' names.
    static bool plantSnapshots(const QList<QDate>& days)
    {
        // Verifies the database, makes one real snapshot on 3 January 2000 and moves it aside as
        // model.mdbB, so that date's name is never among the planted ones; any failed step returns
        // false.
        const QDate made(2000, 1, 3);
        if (StoreWords::told(Database::verify()) != QString() ||
            AutoBackup::runAtStart(QDateTime(made, QTime(9, 0))) != QString() ||
            !QFile::rename(pathOf(made), QStringLiteral("model.mdbB")))
            return false;
        for (const QDate& day : days) {
            // Every planted day gets a byte copy of the same file, so pruning cannot tell the
            // planted snapshots apart by content.
            if (!QFile::copy(QStringLiteral("model.mdbB"), pathOf(day)))
                return false;
        }
        return true;
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static unsigned modeOf(const QString& path)
    {
        struct stat status
        {
        };
        // Keeps only the permission bits, so the modes compare directly with 0600 and 0700; a
        // failed stat gives 0.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777u
                                                                         : 0u;
    }
};

void TestAutoBackup::firstStartOfTheDayMakesOneCheckedSnapshot()
{
    TestHome home;
    enrolSubjects(3);
    // openMainWindow runs the whole start-up path, the snapshot included.
    QPointer<Frm1> window = StartUp::openMainWindow();
    QVERIFY(window && window->isVisible());
    const QString name = AutoBackup::fileName(QDate::currentDate());
    QTRY_COMPARE(autoFiles(), QStringList{name}); // made beside the shown window
    const QString snapshot = home.file(AutoBackup::folder() + QLatin1Char('/') + name);
    QCOMPARE(modeOf(snapshot), 0600u);
    QCOMPARE(modeOf(home.file(AutoBackup::folder())), 0700u);
    // A row count of 3 from the outside tool and a clean integrity check show that the copy is a
    // complete database.
    QCOMPARE(sqlite3(snapshot, QStringLiteral("SELECT count(*) FROM IDE")), QStringLiteral("3"));
    QCOMPARE(sqlite3(snapshot, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QVERIFY(Database::isSubjectDatabase(snapshot)); // the backup screen's restore accepts it

    // A later start the same day leaves the day's snapshot as it is.
    window->findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("1"));
    window->close();
    QTRY_VERIFY(window.isNull());
    // A fourth subject is added after the snapshot, so if the later start rewrote the file the
    // count below would read 4.
    enrolSubjects(1);
    const QDateTime written = QFileInfo(snapshot).lastModified();
    window = StartUp::openMainWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(autoFiles(), QStringList{name});
    // The unchanged modification time and the count of 3 show that the second start did not touch
    // the file.
    QCOMPARE(QFileInfo(snapshot).lastModified(), written);
    QCOMPARE(sqlite3(snapshot, QStringLiteral("SELECT count(*) FROM IDE")), QStringLiteral("3"));
}

void TestAutoBackup::snapshotNameCarriesBothDates()
{
    const QDate day(2026, 12, 10);
    // The name is "auto-", the Gregorian ISO date, then the Solar Hijri date that SolarHijriDate
    // gives for the same day, in brackets.
    QCOMPARE(AutoBackup::fileName(day), QStringLiteral("auto-2026-12-10 (%1).mdbB")
                                            .arg(SolarHijriDate(QDateTime(day, QTime(8, 0)), 4)));
    // dayOf reads the Gregorian part back; the names below fail it: month 13, a non-date in
    // brackets, a .partial leftover and a name of another pattern.
    QCOMPARE(AutoBackup::dayOf(AutoBackup::fileName(day)), day);
    for (const char* other : {"auto-2026-13-10 (1405.9.19).mdbB", "auto-2026-12-10 (x).mdbB",
                              "auto-2026-12-10 (1405.9.19).mdbB.partial", "DB2.mdbB"})
        QVERIFY2(!AutoBackup::dayOf(QString::fromLatin1(other)).isValid(), other);
}

void TestAutoBackup::retentionKeepsSevenDailyAndFourWeekly_data()
{
    // Days before "today", Thursday 10 December 2026 (ISO week 50), that have snapshots, and
    // those that stay after today's start (today's new snapshot, offset 0, always stays).
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<QList<int>>("kept");
    // everyDay holds offsets 1 to 40, one snapshot for each of the forty days before today.
    QList<int> everyDay;
    for (int back = 1; back <= 40; ++back)
        everyDay << back;
    // Newest seven: 10 … 4 December; weekly: week 49 → Sun 6 Dec, 48 → Sun 29 Nov,
    // 47 → Sun 22 Nov (week 50's newest is today).
    QTest::newRow("every day for forty days")
        << everyDay << QList<int>{0, 1, 2, 3, 4, 5, 6, 11, 18};
    // With offsets 1 and 3 every snapshot is among the newest seven, so none goes; in the Mondays
    // row the newest seven are today and offsets 3 to 38, the weekly picks for weeks 49, 48 and 47
    // (offsets 10, 17, 24) are already among them, and offsets 45 to 59 go.
    QTest::newRow("a few days only") << QList<int>{1, 3} << QList<int>{0, 1, 3};
    // A clinic that opens on Mondays only: the seven newest Mondays, nothing older.
    QTest::newRow("Mondays only") << QList<int>{3, 10, 17, 24, 31, 38, 45, 52, 59}
                                  << QList<int>{0, 3, 10, 17, 24, 31, 38};
    // After a long closure the old snapshots are all that remain: none is deleted.
    QTest::newRow("long closure") << QList<int>{120, 200, 365} << QList<int>{0, 120, 200, 365};
}

void TestAutoBackup::retentionKeepsSevenDailyAndFourWeekly()
{
    QFETCH(QList<int>, existing);
    QFETCH(QList<int>, kept);
    TestHome home;
    const QDate today(2026, 12, 10);
    QList<QDate> days;
    for (int back : existing)
        days << today.addDays(-back);
    QVERIFY(plantSnapshots(days));
    // A file of another kind in the folder must survive pruning.
    const QString foreign = AutoBackup::folder() + QStringLiteral("/notes.txt");
    // Opening for write creates the file empty, and the temporary QFile closes it at once.
    QVERIFY(QFile(foreign).open(QIODevice::WriteOnly));

    // Today's run adds today's snapshot and prunes the planted ones.
    QCOMPARE(AutoBackup::runAtStart(QDateTime(today, QTime(9, 0))), QString());
    QStringList expected;
    for (int back : kept)
        expected << AutoBackup::fileName(today.addDays(-back));
    expected << QStringLiteral("notes.txt");
    expected.sort();
    QCOMPARE(autoFiles(), expected);
}

// Beside forty days of real snapshots, a thing another program or user put there under a name
// of the kind this program writes: the pruning passes it by, whatever it is, and still prunes its
// own snapshots as ever.
void TestAutoBackup::prunesOnlyItsOwnSnapshots_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    const QDate today(2026, 12, 10);
    // Days 30 to 36 back lie outside the kept offsets 0–6, 11 and 18, so pruning would delete
    // these things if it took them for its own.
    const auto snapshot = [&today](int back) { return AutoBackup::fileName(today.addDays(-back)); };
    QTest::newRow("empty file") << snapshot(30) << "empty";
    QTest::newRow("text file") << snapshot(31) << "text";
    QTest::newRow("someone's SQLite file") << snapshot(32) << "sqlite";
    QTest::newRow("copy marked by another program") << snapshot(33) << "other mark";
    QTest::newRow("link to a snapshot elsewhere") << snapshot(34) << "link";
    QTest::newRow("named pipe") << snapshot(35) << "pipe";
    QTest::newRow("another user's copy") << snapshot(36) << "other user";
    // These names only contain .partial, end in it without a snapshot name before it, or carry
    // more after a leftover's name, so none is a leftover of a cut-short snapshot.
    QTest::newRow("partial inside a name") << "notes.partial.txt"
                                           << "text";
    QTest::newRow("partial at the end of a name") << "thesis.partial"
                                                  << "text";
    QTest::newRow("more after a leftover's name") << snapshot(1) + ".partial.bak"
                                                  << "text";
    // A true leftover name whose file belongs to another user is left alone too.
    QTest::newRow("a leftover's name, another user's") << snapshot(1) + ".partial"
                                                       << "other user";
}

void TestAutoBackup::prunesOnlyItsOwnSnapshots()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    TestHome home;
    const QDate today(2026, 12, 10);
    QList<QDate> days;
    for (int back = 1; back <= 40; ++back)
        days << today.addDays(-back);
    QVERIFY(plantSnapshots(days));
    const QString path = home.file(AutoBackup::folder() + QLatin1Char('/') + name);
    // The planted snapshot of that name, if any, is removed so the foreign thing takes its place.
    QFile::remove(path);
    // A real snapshot outside the folder is the link's target, and it must still match model.mdbB
    // after pruning.
    const QString outside = home.file(QStringLiteral("elsewhere.mdbB"));
    QVERIFY(QFile::copy(QStringLiteral("model.mdbB"), outside));
    if (kind == QLatin1String("empty") || kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            file.write("a thesis chapter\n");
    } else if (kind == QLatin1String("sqlite")) {
        // sqlite3 makes a plain SQLite file with a table of its own; SELECT 1 gives output that
        // shows the tool ran.
        QCOMPARE(sqlite3(path, QStringLiteral("CREATE TABLE notes (x); SELECT 1;")),
                 QStringLiteral("1"));
    } else if (kind == QLatin1String("other mark")) {
        QVERIFY(QFile::copy(outside, path));
        // A byte copy of a real snapshot, with its SQLite application_id set to 42 by the tool.
        QCOMPARE(
            sqlite3(path, QStringLiteral("PRAGMA application_id = 42; PRAGMA application_id;")),
            QStringLiteral("42"));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(outside, path));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("other user")) {
        // Changing the owner to another user id needs root, so without it the row is skipped.
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QVERIFY(QFile::copy(outside, path));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    // A pipe with no writer cannot be read, so for that row the outside snapshot's bytes are
    // compared instead.
    const QByteArray before = bytesOf(kind == QLatin1String("pipe") ? outside : path);

    QCOMPARE(AutoBackup::runAtStart(QDateTime(today, QTime(9, 0))), QString());
    QStringList expected;
    // These are the same kept offsets as the forty-day retention row, plus the foreign name.
    for (int back : {0, 1, 2, 3, 4, 5, 6, 11, 18})
        expected << AutoBackup::fileName(today.addDays(-back));
    expected << name;
    expected.sort();
    QCOMPARE(autoFiles(), expected);
    QCOMPARE(bytesOf(kind == QLatin1String("pipe") ? outside : path), before);
    // Pruning neither deleted nor changed the file outside the folder through the link.
    QCOMPARE(bytesOf(outside), bytesOf(QStringLiteral("model.mdbB")));
}

// The clock stood in 2036 for three starts, then was put right: the snapshots dated ahead
// neither count among the kept ones nor push the new ones out, and they go once a week of
// snapshots has been taken since.
void TestAutoBackup::clockSetAheadThenBackKeepsTheHistory()
{
    TestHome home;
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    QList<QDate> ahead;
    // Three starts in December 2036 leave three snapshots dated after every later start.
    for (int day = 1; day <= 3; ++day) {
        ahead << QDate(2036, 12, day);
        QCOMPARE(AutoBackup::runAtStart(QDateTime(ahead.last(), QTime(9, 0))), QString());
    }
    QList<QDate> real;
    for (int day = 1; day <= 9; ++day) {
        real << QDate(2026, 12, day);
        QCOMPARE(AutoBackup::runAtStart(QDateTime(real.last(), QTime(9, 0))), QString());
        QStringList expected;
        // daysToKeep over the real days so far gives the expected set, which holds min(day, 7)
        // entries: 3 after day 3, 7 from day 7 on.
        for (const QDate& kept : AutoBackup::daysToKeep(real))
            expected << AutoBackup::fileName(kept);
        QCOMPARE(expected.size(), qMin(day, 7));
        // While fewer than seven real snapshots exist the 2036 files are still listed; from the
        // seventh real start on they are gone.
        if (real.size() < 7) {
            for (const QDate& later : std::as_const(ahead))
                expected << AutoBackup::fileName(later);
        }
        expected.sort();
        QCOMPARE(autoFiles(), expected);
    }
}

void TestAutoBackup::failureIsToldOnceAndTheStartGoesOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told"); // a piece of the box's text
    // told is a piece the box text must contain: the folder path, the quoted folder name Back, or
    // today's file name.
    QTest::newRow("a file named Back/auto") << "file" << AutoBackup::folder();
    QTest::newRow("Back/auto a link to a shared folder") << "auto link" << AutoBackup::folder();
    QTest::newRow("Back a link to a shared folder") << "back link" << QStringLiteral("«Back»");
    QTest::newRow("today's name taken by a file not ours")
        << "today taken" << AutoBackup::fileName(QDate::currentDate());
}

void TestAutoBackup::failureIsToldOnceAndTheStartGoesOn()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    TestHome home;
    // Back starts as a real folder; the "back link" row turns it into a link.
    QVERIFY(QDir().mkpath(QStringLiteral("Back")));
    // A folder another workstation shares, with a snapshot of its own for today and files of its
    // user named like older ones.
    const QString shared = home.file(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared + QStringLiteral("/auto")));
    // These bits make 0755, which the end of the test checks to show the shared folder's mode was
    // not changed.
    QVERIFY(QFile::setPermissions(shared + QStringLiteral("/auto"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::ExeOther));
    // Twenty files named for today and the nineteen days before, each holding the same marker
    // text.
    for (int back = 0; back < 20; ++back) {
        QFile other(shared + QStringLiteral("/auto/") +
                    AutoBackup::fileName(QDate::currentDate().addDays(-back)));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("the other workstation's");
    }
    const QStringList sharedFiles = QDir(shared + QStringLiteral("/auto")).entryList(QDir::Files);
    const QString today = home.file(AutoBackup::folder() + QLatin1Char('/') +
                                    AutoBackup::fileName(QDate::currentDate()));
    if (kind == QLatin1String("file")) {
        // A plain file stands where the auto folder should be.
        QVERIFY(QFile(home.file(AutoBackup::folder())).open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("auto link")) {
        // The auto folder is a link into the shared folder.
        QVERIFY(QFile::link(shared + QStringLiteral("/auto"), home.file(AutoBackup::folder())));
    } else if (kind == QLatin1String("back link")) {
        // Back itself becomes a link to the shared folder, so auto resolves inside it.
        QVERIFY(QDir(home.path()).rmdir(QStringLiteral("Back")));
        QVERIFY(QFile::link(shared, home.file(QStringLiteral("Back"))));
    } else {
        // Today's name is already taken by a copy of the other workstation's file.
        QVERIFY(QDir().mkpath(AutoBackup::folder()));
        QVERIFY(QFile::copy(
            shared + QStringLiteral("/auto/") + AutoBackup::fileName(QDate::currentDate()), today));
    }
    // The driver is set up before the start so the error box is answered instead of blocking.
    ModalDriver driver;
    driver.box();
    QPointer<Frm1> window = StartUp::openMainWindow();
    QVERIFY(window && window->isVisible());
    // The box may come after the window is shown, so the test waits for the driver to finish.
    QTRY_VERIFY(driver.done());
    QCOMPARE(driver.boxes().size(), 1);
    QCOMPARE(driver.boxes().first().title, QStringLiteral("خطا"));
    QVERIFY2(driver.lastText().contains(told), qPrintable(driver.lastText()));
    QVERIFY(driver.lastText().startsWith(QStringLiteral("نسخه پشتیبان خودکار")));
    // Nothing of anyone else's touched: the shared folder's files, their bytes and its mode.
    QCOMPARE(QDir(shared + QStringLiteral("/auto")).entryList(QDir::Files), sharedFiles);
    for (const QString& name : sharedFiles)
        QCOMPARE(bytesOf(shared + QStringLiteral("/auto/") + name),
                 QByteArray("the other workstation's"));
    QCOMPARE(modeOf(shared + QStringLiteral("/auto")), 0755u);
    // The plain file in the folder's place is neither removed nor replaced.
    if (kind == QLatin1String("file"))
        QVERIFY(QFileInfo(home.file(AutoBackup::folder())).isFile());
    // The file under today's name that is not ours keeps its bytes.
    if (kind == QLatin1String("today taken"))
        QCOMPARE(bytesOf(today), QByteArray("the other workstation's"));
}

void TestAutoBackup::leftoversOfAKilledSnapshotAreRemoved()
{
    TestHome home;
    enrolSubjects(2);
    QVERIFY(QDir().mkpath(AutoBackup::folder()));
    // Yesterday's name with .partial, and its -journal file, like those a killed snapshot leaves.
    const QString cutShort = AutoBackup::folder() + QLatin1Char('/') +
                             AutoBackup::fileName(QDate::currentDate().addDays(-1)) +
                             QStringLiteral(".partial");
    for (const QString& leftover : {cutShort, cutShort + QStringLiteral("-journal")}) {
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half a database");
    }
    // With no argument runAtStart uses the current time, which matches the QDate::currentDate
    // names used here.
    QCOMPARE(AutoBackup::runAtStart(), QString());
    // Only today's snapshot remains: both leftovers are removed and yesterday's .partial is not
    // kept as a snapshot.
    QCOMPARE(autoFiles(), QStringList{AutoBackup::fileName(QDate::currentDate())});
}

// A real kill in the middle of snapshots: the live database stays whole, and the next start
// leaves nothing but complete snapshots behind.
void TestAutoBackup::killDuringSnapshotLeavesLiveDatabaseWholeAndNoStrayFiles()
{
    TestHome home;
    // 2000 subjects make a snapshot take long enough to be caught part way.
    enrolSubjects(2000);
    // This process's connections are closed before the helper opens the same live file.
    Database::closeAll();
    QProcess loop;
    // The helper gets the home path, and the test waits for its first line of output before
    // looking for the partial file.
    loop.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_snapshotloop"),
               {home.path()});
    QTRY_VERIFY(loop.canReadLine());
    const QString partial =
        home.file(AutoBackup::folder() + QLatin1Char('/') +
                  AutoBackup::fileName(QDate::currentDate()) + QStringLiteral(".partial"));
    // Waits up to 20 seconds for today's .partial to exist, so the kill lands while a snapshot is
    // being written.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(partial), 20000);
    ::kill(static_cast<pid_t>(loop.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the helper leaves whatever it was writing half done;
    // waitForFinished reaps the process.
    QVERIFY(loop.waitForFinished());

    // The next start removes the half-written partial and makes a complete snapshot for today.
    QCOMPARE(AutoBackup::runAtStart(), QString());
    QCOMPARE(autoFiles(), QStringList{AutoBackup::fileName(QDate::currentDate())});
    const QString live = Database::absolutePath(Database::File::Subjects);
    QCOMPARE(sqlite3(live, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(sqlite3(live, QStringLiteral("SELECT count(*) FROM IDE")), QStringLiteral("2000"));
    // No -journal or -wal file is left beside the live database after the kill.
    QVERIFY(QDir(home.file(QStringLiteral("DBM")))
                .entryList({QStringLiteral("*-journal"), QStringLiteral("*-wal")}, QDir::Files)
                .isEmpty());
}

QTEST_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
