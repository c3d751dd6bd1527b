/*
 * Drives the backup-and-restore screen through Qt Test and checks what it leaves on disk. Each
 * slot builds a fresh TestHome, shows a Frmbackup, fills a path box, presses a button and answers
 * the modal boxes that ModalDriver catches in order. It then checks the box texts, titles and
 * icons, whether ApplicationEnd reports that the program is ending, and the bytes and rows in the
 * files. The private helpers look up widgets by object name, read files and dump databases through
 * the sqlite3 command-line tool, so a backup is compared row for row with the live subjects file.
 * Some slots start a second process or a second QSQLITE connection so the live file is held open
 * while the backup runs.
 */
#include "actions/Backup.h"
#include "backup/CopyFileInBlocks.h"
#include "backup/Frmbackup.h"
#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/SealedBackup.h"
#include "support/ForeignFile.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"
#include "ui/ApplicationEnd.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

// Qt Test runs every private slot as a test function. The `_data` slots supply the rows for the
// slot of the same name, and `cleanup` runs after each test function.
class TestBackupScreen : public QObject
{
    Q_OBJECT

  private slots:
    // The naming test installs a clock lambda that captures a local QDateTime by reference.
    // Passing an empty clock here keeps later screens from calling that lambda after the local is
    // gone.
    void cleanup() { Frmbackup::setClock({}); }
    void proposesANameAndKeepsTheDialogName();
    void emptyPathIsRefused_data();
    void emptyPathIsRefused();
    void backupEndsTheApplication();
    void backupOntoAnExistingFile_data();
    void backupOntoAnExistingFile();
    void failedBackupIsToldOverTheScreen();
    void restoreBringsTheOldSubjectsBack();
    void refusedRestoreLeavesTheLiveDatabase_data();
    void refusedRestoreLeavesTheLiveDatabase();
    void foreignRestoreBringsInRowsOnly_data();
    void foreignRestoreBringsInRowsOnly();
    void backupHoldsWhatTheLogHeld();
    void backupWhileTheSqliteToolHoldsTheFile_data();
    void backupWhileTheSqliteToolHoldsTheFile();
    void snapshotTellsItsProgress();
    void exitEndsTheApplication();
    void sealedBackupMadeAndRestoredOnTheScreen();
    void passphrasesThatDifferMakeNoBackup();

  private:
    // The sqlite3 tool, another program, with the live file open: it runs statements and waits.
    class SqliteTool
    {
      public:
        // `stdbuf -o0` turns off output buffering in sqlite3, so the marker line that `run` waits
        // for arrives at once instead of sitting in a pipe buffer. `-batch` keeps the tool from
        // prompting. The process is started without waiting, and later writes are queued until it
        // runs.
        explicit SqliteTool(const QString& path)
        {
            tool_.start(QStringLiteral("stdbuf"), {QStringLiteral("-o0"), QStringLiteral("sqlite3"),
                                                   QStringLiteral("-batch"), path});
        }
        // Closing stdin gives sqlite3 end of input, and the tool then exits and drops its hold on
        // the file. The process is killed only if it has not finished within waitForFinished's
        // default wait.
        ~SqliteTool()
        {
            tool_.closeWriteChannel();
            if (!tool_.waitForFinished())
                tool_.kill();
        }
        // Runs the statements and waits until the tool has done them (it then stays idle).
        bool run(const QString& statements)
        {
            // sqlite3 runs its input in order, so the trailing `SELECT 'done'` prints its line
            // only after every earlier statement has run. That makes the line a marker that the
            // held state, such as an open transaction, is in place.
            tool_.write((statements + QStringLiteral("\nSELECT 'done';\n")).toUtf8());
            QByteArray said;
            // The loop reads output until the marker appears. Each wait is bounded to ten seconds,
            // and a silent tool makes `run` return false rather than hang.
            while (!said.contains("done\n")) {
                if (!tool_.waitForReadyRead(10000))
                    return false;
                said += tool_.readAllStandardOutput();
            }
            // Any text on stderr, which is where the tool reports a failed statement, makes the
            // run count as failed even though the marker came.
            return tool_.readAllStandardError().isEmpty();
        }

      private:
        QProcess tool_;
    };
    // Finds a widget by objectName and type. It returns null when none matches, and callers use
    // the result at once, so the names here must match the screen's object names exactly.
    template <typename T> static T* child(Frmbackup& screen, const char* name)
    {
        return screen.findChild<T*>(QString::fromLatin1(name));
    }
    static void click(Frmbackup& screen, const char* name)
    {
        QTest::mouseClick(child<QPushButton>(screen, name), Qt::LeftButton);
    }
    // Puts the path into the path box, presses the button and answers the boxes that follow in
    // order; returns what they said (nothing when fewer boxes came than expected).
    static QList<ModalDriver::Box> press(Frmbackup& screen, const char* pathBox,
                                         const QString& path, const char* button,
                                         const QList<QMessageBox::StandardButton>& answers)
    {
        // The driver puts the text into the named path box and clicks the button. It answers each
        // box in turn with the next entry of `answers` and returns the boxes it saw.
        return ScreenDriver::backupScreen(screen, pathBox, path, button, answers);
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty array. A missing file therefore compares
        // equal to a zero-byte one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString live() { return Database::absolutePath(Database::File::Subjects); }
    // A backup passes SQLite's own check and holds the live file's subjects and answers, as the
    // sqlite3 tool dumps them.
    static QString dumped(const QString& path, const QString& command)
    {
        // The tool is opened read-only with the path and a single command. Only stdout is
        // returned, so a file it cannot read, such as a sealed backup, yields an empty string.
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, command});
        tool.waitForFinished();
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
    static bool holdsWhatLiveHolds(const QString& backup)
    {
        // The three tables whose rows must match: IDE, Answer and Print1.
        const QString rows = QStringLiteral(".dump IDE Answer Print1");
        // The dump must contain a CREATE TABLE, so that two files the tool cannot read do not pass
        // merely because both dump to the same empty text. It must also equal the live file's dump
        // and pass SQLite's integrity check.
        return dumped(backup, QStringLiteral("PRAGMA integrity_check")) == QStringLiteral("ok\n") &&
               dumped(backup, rows).contains(QStringLiteral("CREATE TABLE")) &&
               dumped(backup, rows) == dumped(live(), rows);
    }
    // A copy of the live file as the backup screen made it before it took snapshots: the log
    // carried into the file and the file released first, so that the copy alone holds every
    // confirmed subject.
    static bool copyOfLive(const QString& to)
    {
        // Release fills `busy` with the reason when it cannot release the file. The copy is
        // counted as made only when CopyFileInBlocks returns 1.
        Failure busy;
        return Database::release(Database::File::Subjects, &busy) &&
               CopyFileInBlocks(live(), to) == 1;
    }
    static void enrolSeveral(const QString& prefix, int count)
    {
        QSqlDatabase db = Database::connection(Database::File::Subjects);
        // All enrolments go into one transaction. Large counts, such as the 6000 in the progress
        // test, then commit once instead of once per subject.
        db.transaction();
        for (int n = 1; n <= count; ++n)
            Fixture::enrol({.code = prefix + QString::number(n), .answers = "101010101010101"});
        db.commit();
    }
    static QStringList codesIn(const QString& path)
    {
        // `peek` returns one string per result row. Ordering by Code makes the lists compare as
        // sorted text, so "12" comes before "7", which comes before "B1".
        return peek(path, QStringLiteral("SELECT Code FROM IDE ORDER BY Code"));
    }
    // The files the program folder's DBM/ holds: nothing but the two databases once no
    // connection is open and no restore runs.
    static QStringList dbmFiles()
    {
        // Closing every connection first means that log or journal files held by this process's
        // own connections do not show up. Including Hidden also catches dot files that a restore
        // might leave.
        Database::closeAll();
        return QDir(QStringLiteral("DBM")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

void TestBackupScreen::proposesANameAndKeepsTheDialogName()
{
    TestHome home;
    // The Back folder must exist so that the save dialog can open in it, as checked below.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Back")));
    QDateTime moment(QDate(2014, 11, 2), QTime(9, 5, 40));
    // The fixed moment drives the date and time labels and the proposed file name. It is captured
    // by reference, so changing `moment` later moves the screen's clock.
    Frmbackup::setClock([&moment] { return moment; });
    Frmbackup screen;
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("Back up ...  Reastor"));
    QCOMPARE(child<QLabel>(screen, "Label1")->text(), QStringLiteral("1393.8.11"));
    QCOMPARE(child<QLabel>(screen, "Label3")->text(), QStringLiteral("1393.8.11"));
    QCOMPARE(child<QLabel>(screen, "Label2")->text(), QStringLiteral("9.05"));
    // Only the presence of the property is checked, not its value.
    QVERIFY(screen.property("themeFile").isValid());

    // Cancelled: the preset name, without a folder, still lands in Text1.
    const QString proposed = QStringLiteral("در تاريخ1393.8.11 ساعت)9.05).mdbB");
    QString shownName;
    ModalDriver driver;
    // The callback receives the modal widget once the screen opens it and must close it, or the
    // click below would not return.
    driver.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("CommonDialog1"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Database Backup (*.mdbB)")});
        QCOMPARE(QDir(dialog->directory()).canonicalPath(),
                 QDir(home.file(QStringLiteral("Back"))).canonicalPath());
        // The name the dialog shows before anything is chosen is the screen's proposal, taken
        // without its folder.
        shownName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        // Rejecting still leaves the proposed bare name in Text1, as the next checks require.
        dialog->reject();
    });
    click(screen, "b1");
    QVERIFY(driver.done());
    QCOMPARE(shownName, proposed);
    QCOMPARE(child<QLineEdit>(screen, "Text1")->text(), proposed);

    // After midnight the clock moves on, the date part stays; a confirmed name is a full path.
    moment = QDateTime(QDate(2014, 11, 3), QTime(14, 30));
    // QTRY_COMPARE keeps the event loop turning until the screen's own refresh shows the new time.
    // The expected name below keeps the first day's date part but takes the new time.
    QTRY_COMPARE(child<QLabel>(screen, "Label2")->text(), QStringLiteral("14.30"));
    const QString laterName = QStringLiteral("در تاريخ1393.8.11 ساعت)14.30).mdbB");
    QString chosen;
    ModalDriver save;
    save.then([&](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        chosen = dialog->selectedFiles().value(0);
        // `accept` is called by name through the meta-object so that the dialog finishes as if the
        // user had confirmed it. Text1 then holds the full selected path rather than a bare name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    click(screen, "b1");
    QVERIFY(save.done());
    QCOMPARE(QFileInfo(chosen).fileName(), laterName);
    QCOMPARE(child<QLineEdit>(screen, "Text1")->text(), chosen);

    // The open dialog, cancelled, hands on the last name the save dialog held.
    ModalDriver open;
    // The open dialog comes from b2. It is rejected, yet Text2 still receives the last path that
    // the save dialog confirmed.
    open.then([](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        dialog->reject();
    });
    click(screen, "b2");
    QVERIFY(open.done());
    QCOMPARE(child<QLineEdit>(screen, "Text2")->text(), chosen);
}

void TestBackupScreen::emptyPathIsRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    // Each row names the button to press and the exact warning text expected.
    QTest::newRow("backup") << "VisualButtonEx2"
                            << QStringLiteral("لطفا مسير تهيه نسخه پشتيبان را وارد کنيد");
    QTest::newRow("restore") << "VisualButtonEx3"
                             << QStringLiteral("لطفا مسير فايل مربوطه را وارد کنيد");
}

void TestBackupScreen::emptyPathIsRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    TestHome home;
    Frmbackup screen;
    screen.show();
    // Text1 is emptied in both rows, and the restore row expects Text2 to start empty as well. A
    // single Ok answers the one warning.
    const auto boxes = press(screen, "Text1", QString(), qPrintable(button), {QMessageBox::Ok});
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, text);
    QCOMPARE(boxes.first().title, QStringLiteral("خطا"));
    QCOMPARE(boxes.first().icon, QMessageBox::Warning);
    // A refused path leaves the screen open and does not end the application.
    QVERIFY(screen.isVisible());
    QVERIFY(!ApplicationEnd::isEnding());
}

void TestBackupScreen::backupEndsTheApplication()
{
    TestHome home;
    // Twenty subjects give the copy real rows to carry.
    enrolSeveral(QStringLiteral("S"), 20);
    Frmbackup screen;
    screen.show();
    const QString target = home.file(QStringLiteral("out.mdbB"));

    // While the copy runs: the progress bar shows and the other buttons wait.
    auto* bar = child<QProgressBar>(screen, "ProgressBar1");
    bool barSeen = false;
    bool restoreHeld = false;
    QTimer watcher;
    // A zero interval fires on every pass of the event loop. The flags therefore become true only
    // if the backup lets the loop turn while it copies.
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, this, [&] {
        barSeen = barSeen || bar->isVisible();
        restoreHeld = restoreHeld || !child<QPushButton>(screen, "VisualButtonEx3")->isEnabled();
    });
    watcher.start();
    // One Ok answers the success box. More boxes, or fewer, would change the size checked next.
    const auto boxes = press(screen, "Text1", target, "VisualButtonEx2", {QMessageBox::Ok});
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("نسخه پشتيبان تهيه گرديد"));
    QCOMPARE(boxes.first().title, QStringLiteral("Senvora"));
    QCOMPARE(boxes.first().icon, QMessageBox::NoIcon);
    QVERIFY(barSeen);
    QVERIFY(restoreHeld);
    QVERIFY(ApplicationEnd::isEnding());
    QVERIFY(!screen.isVisible());
    QVERIFY(holdsWhatLiveHolds(target));
    // The backup must carry no group or other read permission.
    QCOMPARE(QFile::permissions(target) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
}

void TestBackupScreen::backupOntoAnExistingFile_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("No leaves it") << QMessageBox::No;
    QTest::newRow("Yes replaces it") << QMessageBox::Yes;
}

void TestBackupScreen::backupOntoAnExistingFile()
{
    QFETCH(QMessageBox::StandardButton, answer);
    TestHome home;
    // `verify` prepares the databases, and `told` is empty when it reports no problem. The live
    // file must exist before its size is read below.
    QVERIFY(StoreWords::told(Database::verify()).isEmpty());
    const QString target = home.file(QStringLiteral("old.mdbB"));
    // The old file is 5000 bytes longer than the live database. A replace that overwrote it
    // without cutting it to length would leave trailing bytes and fail the checks.
    const QByteArray longer(QFileInfo(live()).size() + 5000, 'o');
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(longer);
    }
    Frmbackup screen;
    screen.show();
    // The first answer goes to the question about replacing the file, and Ok goes to the outcome
    // box.
    const auto boxes = press(screen, "Text1", target, "VisualButtonEx2", {answer, QMessageBox::Ok});
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.first().text,
             QStringLiteral(
                 "فايل پشتيباني با اين نام قبلا ايجاد شده آيا ميخواهيد اين فايل را جايگزين کنيد؟"));
    QCOMPARE(boxes.first().icon, QMessageBox::NoIcon);
    if (answer == QMessageBox::No) {
        QCOMPARE(boxes.last().text, QStringLiteral("عدم موفقيت در تهيه نسخه پشتيبان"));
        QCOMPARE(boxes.last().icon, QMessageBox::Information);
        // After No, the old file is byte for byte what was written, and the screen stays open.
        QCOMPARE(bytesOf(target), longer);
        QVERIFY(screen.isVisible());
    } else {
        QCOMPARE(boxes.last().text, QStringLiteral("نسخه پشتيبان تهيه گرديد"));
        QVERIFY(holdsWhatLiveHolds(target));
        QVERIFY(ApplicationEnd::isEnding());
    }
}

// The copy cannot even start (its folder is missing): one stop box over the screen, which stays
// open, and nothing is written.
void TestBackupScreen::failedBackupIsToldOverTheScreen()
{
    TestHome home;
    QVERIFY(StoreWords::told(Database::verify()).isEmpty());
    // The parent folder is never created, so the copy cannot open its target.
    const QString target = home.file(QStringLiteral("missing/out.mdbB"));
    Frmbackup screen;
    screen.show();
    screen.activateWindow();
    // Waiting until the screen is the active window makes the error box appear over it.
    QTRY_VERIFY(QApplication::activeWindow() == &screen);
    const auto boxes = press(screen, "Text1", target, "VisualButtonEx2", {QMessageBox::Ok});
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Senvora"));
    QCOMPARE(boxes.first().icon, QMessageBox::Critical);
    // The message is a fixed first line ending in CRLF, followed by details that include the
    // target in native separators.
    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("اشکال در ايجاد نسخه پشتيباني") +
                                           QStringLiteral("\r\n")),
             qPrintable(boxes.first().text));
    QVERIFY(boxes.first().text.contains(QDir::toNativeSeparators(target)));
    QVERIFY(!ApplicationEnd::isEnding());
    QVERIFY(screen.isVisible());
    // The failed backup must not create the missing folder.
    QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("missing"))));
}

void TestBackupScreen::restoreBringsTheOldSubjectsBack()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("OLD")});
    const QString backup = home.file(QStringLiteral("kept.mdbB"));
    // The backup holds OLD only, and NEW is enrolled after it, so the live file has two subjects
    // when the restore starts.
    QVERIFY(copyOfLive(backup));
    Fixture::enrol({.code = QStringLiteral("NEW")});

    Frmbackup screen;
    screen.show();
    // Yes confirms the restore question, and Ok closes the success box.
    const auto boxes =
        press(screen, "Text2", backup, "VisualButtonEx3", {QMessageBox::Yes, QMessageBox::Ok});
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.first().text, QStringLiteral("آيا ميخواهيد اطلاعات را بازيابي کنيد؟"));
    QCOMPARE(boxes.last().text, QStringLiteral("بازيابي اطلاعات انجام شد"));
    QVERIFY(ApplicationEnd::isEnding());
    // After the restore only OLD remains.
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 1);
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("OLD"), QStringLiteral("Code")),
        QStringLiteral("OLD"));

    // The restored file's trail tells of the restore once: which file, subjects before and after
    // (then the trail rows each side held).
    const QList<AuditTrail::Entry> trail = AuditTrail::entries(QStringLiteral(""));
    QCOMPARE(trail.size(), 2);
    QCOMPARE(trail.last().change.field, AuditTrail::RestoreField::TrailRows);
    QCOMPARE(trail.first().action, AuditTrail::Action::Restore);
    QCOMPARE(trail.first().code, QString(""));
    QCOMPARE(trail.first().change.field, QStringLiteral("kept.mdbB"));
    // For this restore the old and new values count subjects before and after: OLD and NEW make 2
    // before, and OLD alone makes 1 after. The field holds the backup's bare file name.
    QCOMPARE(trail.first().change.oldValue, QStringLiteral("2"));
    QCOMPARE(trail.first().change.newValue, QStringLiteral("1"));
    QCOMPARE(trail.first().user, AuditTrail::currentUser());

    // The database it replaced is kept in Back/, owner-only.
    const QFileInfoList kept = QDir(home.file(QStringLiteral("Back"))).entryInfoList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(codesIn(kept.first().filePath()), QStringList({"NEW", "OLD"}));
    QCOMPARE(kept.first().permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    // No staging file with the `.restore` suffix is left next to the live file.
    QVERIFY(!QFile::exists(live() + QStringLiteral(".restore")));
}

void TestBackupScreen::refusedRestoreLeavesTheLiveDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("told"); // how the last box begins
    QTest::addColumn<QMessageBox::Icon>("icon");
    // Each row gives the kind of chosen file, the answer to the confirmation, how the last box's
    // text begins, and its icon. Answering No restores nothing.
    QTest::newRow("answer No") << "backup" << QMessageBox::No << "عدم موفقيت در بازيابي اطلاعات "
                               << QMessageBox::NoIcon;
    // A missing file or a folder gets this Critical message. The other refused kinds get a Warning
    // whose text begins with the same short prefix.
    const QString notStaged = QStringLiteral("بازیابی اطلاعات انجام نشد.");
    QTest::newRow("missing file") << "missing" << QMessageBox::Yes << notStaged
                                  << QMessageBox::Critical;
    QTest::newRow("not a database")
        << "text" << QMessageBox::Yes << "پرونده «" << QMessageBox::Warning;
    QTest::newRow("truncated database")
        << "truncated" << QMessageBox::Yes << "پرونده «" << QMessageBox::Warning;
    QTest::newRow("damaged database")
        << "damaged" << QMessageBox::Yes << "پرونده «" << QMessageBox::Warning;
    QTest::newRow("zero bytes") << "empty" << QMessageBox::Yes << "پرونده «"
                                << QMessageBox::Warning;
    QTest::newRow("random bytes") << "random" << QMessageBox::Yes << "پرونده «"
                                  << QMessageBox::Warning;
    QTest::newRow("a folder") << "folder" << QMessageBox::Yes << notStaged << QMessageBox::Critical;
    // In an INTEGER column the three codes all become the number 0, so the file would hold
    // duplicate codes.
    QTest::newRow("codes 000, 00 and 0 collapsed into one number")
        << "integer codes" << QMessageBox::Yes << "پرونده «" << QMessageBox::Warning;
    QTest::newRow("IDE is a view")
        << "view" << QMessageBox::Yes << "پرونده «" << QMessageBox::Warning;
    QTest::newRow("a settings database")
        << "settings" << QMessageBox::Yes << "پرونده «" << QMessageBox::Warning;
}

void TestBackupScreen::refusedRestoreLeavesTheLiveDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, told);
    QFETCH(QMessageBox::Icon, icon);
    TestHome home;
    // Forty subjects make the copy large enough that halving it or wiping its last 4096 bytes
    // leaves a real file.
    enrolSeveral(QStringLiteral("B"), 40);
    const QString chosen = home.file(QStringLiteral("chosen.mdbB"));
    // Every row starts from a good copy of the live file, and the `if` blocks below then spoil it
    // according to the kind.
    QVERIFY(copyOfLive(chosen));
    if (kind == QLatin1String("missing"))
        QFile::remove(chosen);
    if (kind == QLatin1String("text")) {
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Code,FName\nB1,Ali\n");
    }
    if (kind == QLatin1String("empty"))
        QVERIFY(QFile::resize(chosen, 0));
    if (kind == QLatin1String("random")) {
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The random file is 64 writes, each of one random 64-bit number in decimal repeated 50
        // times.
        for (int i = 0; i < 64; ++i)
            file.write(QByteArray::number(QRandomGenerator::global()->generate64()).repeated(50));
    }
    if (kind == QLatin1String("folder")) {
        QFile::remove(chosen);
        QVERIFY(QDir().mkpath(chosen));
    }
    if (kind == QLatin1String("truncated"))
        QVERIFY(QFile::resize(chosen, QFileInfo(chosen).size() / 2));
    if (kind == QLatin1String("damaged")) { // full length, its last page wiped
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(file.size() - 4096));
        file.write(QByteArray(4096, '\0'));
    }
    if (kind == QLatin1String("settings")) {
        QFile::remove(chosen);
        // `verify` is called so that the settings database exists before it is copied in as the
        // chosen file.
        QVERIFY(StoreWords::told(Database::verify()).isEmpty());
        QVERIFY(QFile::copy(Database::absolutePath(Database::File::Settings), chosen));
    }
    if (kind == QLatin1String("integer codes")) {
        QFile::remove(chosen);
        // The file is built from the three code inserts with `false` for the log argument and
        // INTEGER for the code column type. `problem()` is empty when the file was made.
        ForeignFile made(chosen,
                         ForeignFile::insertsFor("000") + ForeignFile::insertsFor("00") +
                             ForeignFile::insertsFor("0"),
                         false, QStringLiteral("INTEGER"));
        QCOMPARE(made.problem(), QString());
    }
    if (kind == QLatin1String("view")) {
        QFile::remove(chosen);
        // IDE is renamed to Hidden and a view takes its name, so a query on IDE still returns rows
        // although IDE is no longer a table.
        ForeignFile made(chosen, {QStringLiteral("ALTER TABLE IDE RENAME TO Hidden"),
                                  QStringLiteral("CREATE VIEW IDE AS SELECT * FROM Hidden")});
        QCOMPARE(made.problem(), QString());
    }
    // LATEST is enrolled after the copy, so the live file differs from the chosen one. Its bytes
    // are then recorded.
    Fixture::enrol({.code = QStringLiteral("LATEST")});
    const QByteArray before = bytesOf(live());

    Frmbackup screen;
    screen.show();
    const auto boxes = press(screen, "Text2", chosen, "VisualButtonEx3", {answer, QMessageBox::Ok});
    // Every row expects two boxes: the confirmation question and the outcome.
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.last().text.startsWith(told), qPrintable(boxes.last().text));
    QCOMPARE(boxes.last().icon, icon);
    QVERIFY(!ApplicationEnd::isEnding());
    QVERIFY(screen.isVisible());
    // The live file is compared byte for byte, so even a restore that wrote and then rolled back
    // would fail this check.
    QCOMPARE(bytesOf(live()), before);
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("LATEST"), QStringLiteral("Code")),
        QStringLiteral("LATEST"));
    // A refused restore sets no file aside in Back/.
    QVERIFY(!QDir(home.file(QStringLiteral("Back"))).exists());
    // Only the two databases remain in DBM/, with no staging, log or journal files left by the
    // attempt.
    QCOMPARE(dbmFiles(), QStringList({"DB.mdb", "DB2.mdb"}));
}

// Files another program made: whatever schema or journal mode they carry, the restored file
// holds their rows in our own schema, is worked on in our journal mode, and later work stays
// whole.
void TestBackupScreen::foreignRestoreBringsInRowsOnly_data()
{
    // Each row gives extra statements that ForeignFile applies to its file, whether to keep the
    // WAL log, the Code column type, and the codes expected after the restore in sorted order.
    // Every expected list contains B1 to B3.
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("keepLog");
    QTest::addColumn<QString>("codeType");
    QTest::addColumn<QStringList>("codes");
    const QStringList three{"B1", "B2", "B3"};
    // With the log kept, W1 exists only in the -wal file, yet it must still be restored.
    QTest::newRow("WAL mode, subjects still in the log")
        << ForeignFile::insertsFor("W1") << true << "TEXT" << QStringList{"B1", "B2", "B3", "W1"};
    QTest::newRow("trigger wipes the registry on enrolment")
        << QStringList{"CREATE TRIGGER wipe AFTER INSERT ON IDE BEGIN "
                       "DELETE FROM IDE WHERE Code <> NEW.Code; END"}
        << false << "TEXT" << three;
    QTest::newRow("trigger rewrites stored scores")
        << QStringList{"CREATE TRIGGER fake AFTER UPDATE ON Print1 BEGIN "
                       "UPDATE Print1 SET Score = '0' WHERE ID = NEW.ID AND Score <> '0'; END"}
        << false << "TEXT" << three;
    QTest::newRow("extra table, index and view")
        << QStringList{"CREATE TABLE Spy (x)", "CREATE INDEX odd ON IDE (LName, Sen)",
                       "CREATE VIEW Seen AS SELECT * FROM IDE"}
        << false << "TEXT" << three;
    // In an INTEGER column, "0012" is stored as 12. It comes back as the text "12" and sorts
    // before "7".
    QTest::newRow("codes in an INTEGER column")
        << (ForeignFile::insertsFor("7") + ForeignFile::insertsFor("0012")) << false << "INTEGER"
        << QStringList{"12", "7", "B1", "B2", "B3"};
    QTest::newRow("earlier version without Print1")
        << QStringList{"DROP TABLE Print1"} << false << "TEXT" << three;
}

void TestBackupScreen::foreignRestoreBringsInRowsOnly()
{
    QFETCH(QStringList, extra);
    QFETCH(bool, keepLog);
    QFETCH(QString, codeType);
    QFETCH(QStringList, codes);
    TestHome home;
    // LIVE is absent from every expected list, so the restore must replace the live rows rather
    // than merge with them.
    Fixture::enrol({.code = QStringLiteral("LIVE")});
    const QString chosen = home.file(QStringLiteral("foreign.mdbB"));
    ForeignFile made(chosen, extra, keepLog, codeType);
    QCOMPARE(made.problem(), QString());
    {
        Frmbackup screen;
        screen.show();
        const auto boxes =
            press(screen, "Text2", chosen, "VisualButtonEx3", {QMessageBox::Yes, QMessageBox::Ok});
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.last().text, QStringLiteral("بازيابي اطلاعات انجام شد"));
    }
    QCOMPARE(codesIn(live()), codes);
    QVERIFY(Database::hasOurSchema(Database::File::Subjects, live()));
    // Codes that arrived as integers are stored as text.
    QCOMPARE(peek(live(), "SELECT DISTINCT typeof(Code) FROM IDE"), QStringList{"text"});
    QCOMPARE(dbmFiles(), QStringList({"DB.mdb", "DB2.mdb"}));
    // Whatever mode the file came in, the program works on it in its own.
    QSqlQuery mode(Database::connection(Database::File::Subjects));
    QVERIFY(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    QCOMPARE(mode.value(0).toString(), QString::fromLatin1(Database::JournalMode).toLower());
    // Finishing the query releases its statement before the next screen works on the file.
    mode.finish();

    // The next working period: an enrolment and a changed score stay as confirmed, and the
    // backup made afterwards holds them, read from the one backup file alone.
    ApplicationEnd::reset();
    Fixture::enrol({.code = QStringLiteral("NEW"), .score = QStringLiteral("3")});
    // Raising the score from 3 to 9 after enrolment checks that an update, not only an insert,
    // survives into the next backup.
    QSqlQuery(Database::connection(Database::File::Subjects))
        .exec(QStringLiteral("UPDATE Print1 SET Score = '9' WHERE Code = 'NEW'"));
    const QString backup = home.file(QStringLiteral("later/next.mdbB"));
    QVERIFY(QDir().mkpath(home.file(QStringLiteral("later"))));
    {
        Frmbackup screen;
        screen.show();
        QCOMPARE(press(screen, "Text1", backup, "VisualButtonEx2", {QMessageBox::Ok}).size(), 1);
    }
    // The later folder holds only the backup, with no log or journal beside it, so the checks that
    // follow read that one file alone.
    QCOMPARE(QDir(home.file(QStringLiteral("later"))).entryList(QDir::Files),
             QStringList{"next.mdbB"});
    // The expected codes are re-sorted because NEW can fall anywhere among the earlier codes.
    QStringList withNew = codes + QStringList{"NEW"};
    withNew.sort();
    QCOMPARE(codesIn(backup), withNew);
    QCOMPARE(peek(backup, "SELECT Score FROM Print1 WHERE Code = 'NEW'"), QStringList{"9"});
}

// Another program switched the live file to WAL mode and keeps it open: confirmed subjects sit
// in the log, and the backup still holds every one of them.
void TestBackupScreen::backupHoldsWhatTheLogHeld()
{
    TestHome home;
    QVERIFY(StoreWords::told(Database::verify())
                .isEmpty()); // our connection is open before the other's
    // A second connection under its own name opens the live file next to the program's own
    // connection.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
    other.setDatabaseName(live());
    QVERIFY(other.open());
    QSqlQuery(other).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    // Turning off automatic checkpoints keeps the committed rows in the -wal file instead of
    // moving them into the main file.
    QSqlQuery(other).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    // The read makes this connection open the file and take part in WAL mode.
    QSqlQuery(other).exec(QStringLiteral("SELECT count(*) FROM IDE"));
    enrolSeveral(QStringLiteral("L"), 3);
    // A non-empty -wal file shows that the three new subjects sit in the log.
    QVERIFY(QFileInfo(live() + QStringLiteral("-wal")).size() > 0);
    const QString backup = home.file(QStringLiteral("copy.mdbB"));
    {
        Frmbackup screen;
        screen.show();
        const auto boxes = press(screen, "Text1", backup, "VisualButtonEx2", {QMessageBox::Ok});
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("نسخه پشتيبان تهيه گرديد"));
    }
    other.close();
    // The handle is dropped before removeDatabase, because Qt removes a connection only once no
    // QSqlDatabase still refers to it.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QCOMPARE(codesIn(backup), QStringList({"L1", "L2", "L3"}));
}

// The sqlite3 tool keeps the live file open, idle, reading, or in the middle of a change it has
// not committed: the backup is a snapshot of every confirmed row all the same, checked, and the
// change not yet committed is not in it. A writer that shuts every reader out (the file switched
// to the old journal and locked exclusively) makes the backup wait a bounded time and then say
// so; nothing is written then.
void TestBackupScreen::backupWhileTheSqliteToolHoldsTheFile_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("madeBackup");
    QTest::addColumn<bool>("trailed"); // the backup's trail row written (the file not locked)
    // Each row gives the statements that the tool runs and then holds, whether a backup is made,
    // and whether its trail row is written.
    QTest::newRow("idle after a read") << "SELECT count(*) FROM IDE;" << true << true;
    QTest::newRow("open read transaction") << "BEGIN; SELECT count(*) FROM IDE;" << true << true;
    QTest::newRow("write transaction not committed")
        << "BEGIN IMMEDIATE; INSERT INTO IDE (Code) VALUES ('UNCONFIRMED');" << true << false;
    QTest::newRow("exclusive lock on the old journal")
        << "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE; "
           "INSERT INTO IDE (Code) VALUES ('UNCONFIRMED');"
        << false << false;
}

void TestBackupScreen::backupWhileTheSqliteToolHoldsTheFile()
{
    QFETCH(QString, held);
    QFETCH(bool, madeBackup);
    QFETCH(bool, trailed);
    TestHome home;
    // Three hundred subjects give a fixed count that each backup must reproduce exactly.
    enrolSeveral(QStringLiteral("T"), 300);
    if (!madeBackup)
        Database::closeAll(); // the old journal can be chosen only by the file's one connection
    SqliteTool tool(live());
    // The tool has run its statements before the screen starts, so its read or write state is held
    // throughout the backup.
    QVERIFY(tool.run(held));
    const QString backup = home.file(QStringLiteral("Back/held.mdbB"));
    QVERIFY(QDir().mkpath(home.file(QStringLiteral("Back"))));

    Frmbackup screen;
    screen.show();
    auto* bar = child<QProgressBar>(screen, "ProgressBar1");
    bool barSeen = false;
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, this, [&] { barSeen = barSeen || bar->isVisible(); });
    watcher.start();
    // A backup made while another program holds the file for writing is kept, and the trail
    // row it could not write is told after it.
    const bool told = madeBackup && !trailed;
    const auto boxes =
        press(screen, "Text1", backup, "VisualButtonEx2",
              told ? QList{QMessageBox::Ok, QMessageBox::Ok} : QList{QMessageBox::Ok});
    watcher.stop();
    QCOMPARE(boxes.size(), told ? 2 : 1);
    if (told) {
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("ردپای تغییرات نوشته نشد")),
                 qPrintable(boxes.last().text));
    }
    if (madeBackup) {
        QCOMPARE(boxes.first().text, QStringLiteral("نسخه پشتيبان تهيه گرديد"));
        QVERIFY(ApplicationEnd::isEnding());
        QVERIFY(barSeen);
        QCOMPARE(peek(backup, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        QCOMPARE(peek(backup, QStringLiteral("PRAGMA journal_mode")), QStringList{"delete"});
        // Exactly 300 rows, with T300 among them, means every confirmed subject is present and the
        // uncommitted row is not.
        QCOMPARE(peek(backup, QStringLiteral("SELECT count(*) FROM IDE")), QStringList{"300"});
        QCOMPARE(peek(backup, QStringLiteral("SELECT count(*) FROM IDE WHERE Code = 'T300'")),
                 QStringList{"1"});
        QCOMPARE(QFile::permissions(backup) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    } else {
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        QVERIFY2(boxes.first().text.startsWith(QStringLiteral("اشکال در ايجاد نسخه پشتيباني")),
                 qPrintable(boxes.first().text));
        // The failure text names the live file that could not be read, not the target.
        QVERIFY2(boxes.first().text.contains(QDir::toNativeSeparators(live())),
                 qPrintable(boxes.first().text));
        QVERIFY(!ApplicationEnd::isEnding());
        QVERIFY(screen.isVisible());
    }
    // Hidden files are listed too, so a leftover journal in Back/ would show. The folder holds the
    // backup alone, or nothing when none was made.
    QCOMPARE(QDir(home.file(QStringLiteral("Back"))).entryList(QDir::Files | QDir::Hidden),
             madeBackup ? QStringList{"held.mdbB"} : QStringList());
}

// The snapshot of a registry of some megabytes tells its progress as it goes, block by block up
// to the whole, while the event loop keeps turning.
void TestBackupScreen::snapshotTellsItsProgress()
{
    TestHome home;
    // Six thousand subjects make the file large enough for many progress reports.
    enrolSeveral(QStringLiteral("P"), 6000);
    QList<qint64> told;
    qint64 whole = 0;
    int turns = 0;
    QTimer turning;
    connect(&turning, &QTimer::timeout, this, [&turns] { ++turns; });
    // This timer counts event-loop turns that happen while the snapshot runs.
    turning.start(0);
    // The Backup action is used directly, without the screen, so progress can be followed through
    // its callback.
    Backup backup(home.file(QStringLiteral("big.mdbB")));
    // Each report gives the bytes done so far and the total. The total is kept from the last
    // report.
    backup.followProgress([&](qint64 done, qint64 total) {
        told << done;
        whole = total;
    });
    // `run()` is tested with `!`, so a result that converts to false counts as success here.
    QVERIFY(!backup.run());
    QVERIFY2(told.size() > 100, qPrintable(QString::number(told.size())));
    // The reported values must never go down, and the last one must equal the total.
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    QCOMPARE(told.last(), whole);
    QVERIFY(whole >= 1024 * 1024);
    QVERIFY(turns > 0);
    QVERIFY(holdsWhatLiveHolds(home.file(QStringLiteral("big.mdbB"))));
}

void TestBackupScreen::exitEndsTheApplication()
{
    TestHome home;
    Frmbackup screen;
    screen.show();
    // Command1 closes the screen and starts the end of the application without asking anything.
    click(screen, "Command1");
    QVERIFY(ApplicationEnd::isEnding());
    QVERIFY(!screen.isVisible());
}

// A passphrase typed twice seals the backup (the hint follows what is typed); the restore
// recognises the sealed file and asks for its passphrase: cancelled, or wrong, it changes
// nothing and says so; the right one restores.
void TestBackupScreen::sealedBackupMadeAndRestoredOnTheScreen()
{
    SealedBackup::setWork({1, 8192}); // the cheapest key derivation: the file records it
    TestHome home;
    enrolSeveral(QStringLiteral("E"), 20);
    const QString target = home.file(QStringLiteral("sealed.mdbB"));
    const QString passphrase = QStringLiteral("three plain words");
    {
        Frmbackup screen;
        screen.show();
        auto* hint = child<QLabel>(screen, "LblStrength");
        // The hint already shows text before any passphrase is typed.
        const QString unsealedHint = hint->text();
        QVERIFY(!unsealedHint.isEmpty());
        QVERIFY(!child<QLabel>(screen, "LblPassphraseWarning")->text().isEmpty());
        QCOMPARE(child<QLineEdit>(screen, "TxtPassphrase")->echoMode(), QLineEdit::Password);
        // A short passphrase changes the hint, and the longer one typed afterwards changes it
        // again.
        QTest::keyClicks(child<QLineEdit>(screen, "TxtPassphrase"), QStringLiteral("abc"));
        const QString weakHint = hint->text();
        QVERIFY(weakHint != unsealedHint);
        child<QLineEdit>(screen, "TxtPassphrase")->clear();
        QTest::keyClicks(child<QLineEdit>(screen, "TxtPassphrase"), passphrase);
        // The same passphrase is typed into both boxes, which is what seals the backup.
        QTest::keyClicks(child<QLineEdit>(screen, "TxtPassphrase2"), passphrase);
        QVERIFY(hint->text() != weakHint);
        const auto boxes = press(screen, "Text1", target, "VisualButtonEx2", {QMessageBox::Ok});
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("نسخه پشتيبان تهيه گرديد"));
    }
    QVERIFY(SealedBackup::isSealed(target));
    // The tool's output is empty, so the sealed file does not open as a plain SQLite database.
    QVERIFY(dumped(target, QStringLiteral("SELECT count(*) FROM IDE")).isEmpty());

    ApplicationEnd::reset();
    // LATER exists only in the live file. A successful restore must drop it.
    Fixture::enrol({.code = QStringLiteral("LATER")});
    Frmbackup screen;
    screen.show();
    // The path is set directly, and the driver below answers the boxes.
    child<QLineEdit>(screen, "Text2")->setText(target);
    // Each attempt queues, in order, Yes to the question, then the passphrase or a cancelled
    // input, then Ok to the outcome. The boxes are returned only when all the expected modals
    // came.
    const auto restoreWith = [&](const QString* typed) {
        ModalDriver driver;
        driver.box(QMessageBox::Yes);
        if (typed)
            driver.input(*typed);
        else
            driver.cancelInput();
        driver.box(QMessageBox::Ok);
        click(screen, "VisualButtonEx3");
        return driver.done() ? driver.boxes() : QList<ModalDriver::Box>();
    };
    const QByteArray before = bytesOf(live());
    auto boxes = restoreWith(nullptr);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last().text, QStringLiteral("عدم موفقيت در بازيابي اطلاعات "));
    // The wrong passphrase differs from the right one only by a missing last letter.
    const QString wrong = QStringLiteral("three plain word");
    boxes = restoreWith(&wrong);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last().title, QStringLiteral("خطا"));
    QCOMPARE(boxes.last().icon, QMessageBox::Warning);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("گذرواژه نادرست است")),
             qPrintable(boxes.last().text));
    QVERIFY(boxes.last().text.contains(QStringLiteral("دست نخورده ماند")));
    QVERIFY(screen.isVisible());
    // The cancelled and wrong attempts leave the live file byte for byte as it was, and leave no
    // stray files in DBM/.
    QCOMPARE(bytesOf(live()), before);
    QCOMPARE(dbmFiles(), QStringList({"DB.mdb", "DB2.mdb"}));

    boxes = restoreWith(&passphrase);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last().text, QStringLiteral("بازيابي اطلاعات انجام شد"));
    QVERIFY(ApplicationEnd::isEnding());
    // The twenty enrolled subjects are back, and LATER is gone.
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 20);
}

void TestBackupScreen::passphrasesThatDifferMakeNoBackup()
{
    TestHome home;
    Frmbackup screen;
    screen.show();
    // The two passphrases differ only in their last character.
    QTest::keyClicks(child<QLineEdit>(screen, "TxtPassphrase"), QStringLiteral("one passphrase"));
    QTest::keyClicks(child<QLineEdit>(screen, "TxtPassphrase2"), QStringLiteral("one passphrasf"));
    // The hint already shows the mismatch before the button is pressed.
    QCOMPARE(child<QLabel>(screen, "LblStrength")->text(),
             QStringLiteral("دو گذرواژه یکی نیستند: گذرواژه را دو بار یکسان بنویسید."));
    const QString target = home.file(QStringLiteral("never.mdbB"));
    // The press gets the same text as an error box, and no file is created.
    const auto boxes = press(screen, "Text1", target, "VisualButtonEx2", {QMessageBox::Ok});
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("خطا"));
    QCOMPARE(boxes.first().text,
             QStringLiteral("دو گذرواژه یکی نیستند: گذرواژه را دو بار یکسان بنویسید."));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(screen.isVisible());
    QVERIFY(!ApplicationEnd::isEnding());
}

// Creates the application object and runs every private slot of the test class in declaration
// order.
QTEST_MAIN(TestBackupScreen)
#include "tst_backupscreen.moc"
