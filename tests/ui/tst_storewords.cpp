/*
 * Tests how store failures are put into words and shown. Failure values are built with a kind and
 * a step, then given fields with naming() and a cause with after(). StoreWords::told must turn
 * each one into exactly the expected Persian text. withBusyNote and serverFailure are checked for
 * the lines they add. DataFailureBox is checked both when called directly and when reached through
 * a failing settings read, with ModalDriver answering each box it opens and recording its title,
 * icon and text.
 */
#include "data/ClinicSettings.h"
#include "data/Failure.h"
#include "support/TestSupport.h"
#include "ui/DataFailureBox.h"
#include "ui/StoreWords.h"

#include <QAbstractButton>
#include <QDir>
#include <QtTest>

// Without this declaration Failure could not be a QTest column type or a QFETCH value.
Q_DECLARE_METATYPE(Failure)

// The store returns its failures as values; ui/ words them (StoreWords) and shows them in the
// box of failed reads and writes (DataFailureBox).
class TestStoreWords : public QObject
{
    Q_OBJECT

  private slots:
    void storeFailuresAreWorded_data();
    void storeFailuresAreWorded();
    void busyFileIsExplained();
    void boxIsTheErrorBox();
    void failedSettingsReadReachesTheBox();
    void serverFailureTellsWhatToDoBeforeTheDriversWords_data();
    void serverFailureTellsWhatToDoBeforeTheDriversWords();
};

namespace {

// Fields default to empty; naming() attaches them in order, and the expected texts show them
// filling the wording's quoted slots in that order.
Failure refused(const QString& step, const QStringList& fields = {})
{
    return Failure::of(Failure::Kind::Refused, step).naming(fields);
}

// Starts with a newline, so in the expectations it becomes its own line after the headline; the
// last test checks fragments of this same line.
const QString NothingHalfWay = QStringLiteral(
    "\nهیچ تغییری نیمه‌کاره ثبت نشد و اطلاعاتی از دست نرفت. اتصال شبکه و روشن بودن سرور "
    "پایگاه داده را بررسی کنید و دوباره تلاش کنید.");

} // namespace

void TestStoreWords::storeFailuresAreWorded_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("told");
    // A failure carrying only driver words is told as those words, unchanged.
    QTest::newRow("driver's words alone")
        << Failure::words(Failure::Kind::Unreadable, QStringLiteral("disk I/O error"))
        << "disk I/O error";
    // This step has no wording of its own, so the text told is that of its cause.
    QTest::newRow("a step of no words of its own tells its cause")
        << Failure::of(Failure::Kind::Unwritten, QStringLiteral("save-test-session"))
               .after(refused(QStringLiteral("file-missing")))
        << "پرونده پیدا نشد.";
    QTest::newRow("fields in their places")
        << refused(QStringLiteral("column-missing"),
                   {QStringLiteral("Q3"), QStringLiteral("Answer")})
        << "ستون «Q3» در جدول «Answer» نیست.";
    // The field must come out literally, so substitution must not treat text it inserted as new
    // placeholders.
    QTest::newRow("a field holding %1 stays as it is")
        << refused(QStringLiteral("code-twice"), {QStringLiteral("%1%2")})
        << "کد «%1%2» در این پرونده بیش از یک بار آمده است؛ آزمودنی‌های آن از هم جدا نمی‌شوند.";
    // The middle failure's wording is followed by the driver words after a colon, and the outer
    // failure's closing line comes last, so the cause is placed inside the outer wording rather
    // than appended at its end.
    QTest::newRow("the cause within the words, two deep")
        << refused(QStringLiteral("file-unusable"), {QStringLiteral("DBM/DB2.mdb")})
               .after(Failure::of(Failure::Kind::Unwritten, QStringLiteral("history-unmade"))
                          .after(Failure::words(Failure::Kind::Unwritten,
                                                QStringLiteral("no such table: IDE"))))
        << "پرونده پایگاه داده «DBM/DB2.mdb» قابل استفاده نیست.\n"
           "سابقه آزمون‌های آزمودنی‌ها ساخته نشد: no such table: IDE\n"
           "برنامه این پرونده را تغییر نمی‌دهد تا بتوانید آن را بازیابی کنید.";
    // With no driver words, the second line states the reason instead.
    QTest::newRow("the file not made, no reason given")
        << Failure::of(Failure::Kind::Unwritten, QStringLiteral("file-unmade"))
               .naming({QStringLiteral("DBM/DB.mdb")})
        << "پرونده پایگاه داده «DBM/DB.mdb» ساخته نشد.\nنوشتن در پوشه ممکن نیست.";
    QTest::newRow("a read of a file")
        << Failure::of(Failure::Kind::Unreadable, QStringLiteral("store-read"),
                       QStringLiteral("database disk image is malformed"))
               .naming({QStringLiteral("DBM/DB2.mdb")})
        << "خواندن اطلاعات از «DBM/DB2.mdb» ممکن نشد.\ndatabase disk image is malformed";
    QTest::newRow("a commit on a file")
        << Failure::of(Failure::Kind::Unwritten, QStringLiteral("store-commit"),
                       QStringLiteral("disk full"))
               .naming({QStringLiteral("DBM/DB2.mdb")})
        << "ذخیره اطلاعات در «DBM/DB2.mdb» انجام نشد و هیچ تغییری ثبت نشد.\ndisk full";
    // The Server kind adds the shared guidance line and puts the driver words on a last line
    // marked as technical, unlike the file commit above.
    QTest::newRow("a commit on a server")
        << Failure::of(Failure::Kind::Server, QStringLiteral("store-commit"),
                       QStringLiteral("server closed the connection"))
               .naming({QStringLiteral("senvora@db")})
        << "ذخیره اطلاعات در «senvora@db» انجام نشد." + NothingHalfWay +
               "\nجزئیات فنی: server closed the connection";
    // A file transaction that did not begin is told by the driver words alone, with no wording and
    // no file name.
    QTest::newRow("a transaction a file did not begin: the driver's words")
        << Failure::of(Failure::Kind::Unwritten, QStringLiteral("store-begin"),
                       QStringLiteral("database is locked"))
               .naming({QStringLiteral("DBM/DB2.mdb")})
        << "database is locked";
    QTest::newRow("a server's layout refused, with the driver's words")
        << Failure::of(Failure::Kind::Server, QStringLiteral("server-unusable"),
                       QStringLiteral("permission denied"))
               .naming({QStringLiteral("senvora@db")})
               .after(refused(QStringLiteral("server-tables-unmade")))
        << "پایگاه داده سرور «senvora@db» قابل استفاده نیست.\n"
           "جدول‌های برنامه روی سرور ساخته نشد." +
               NothingHalfWay + "\nجزئیات فنی: permission denied";
    // The kind here is Refused and there are no driver words, so no technical line follows.
    QTest::newRow("a server's layout refused, nothing from the driver")
        << Failure::of(Failure::Kind::Refused, QStringLiteral("server-unusable"))
               .naming({QStringLiteral("senvora@db")})
               .after(refused(QStringLiteral("server-newer-layout"),
                              {QStringLiteral("9"), QStringLiteral("5")}))
        << "پایگاه داده سرور «senvora@db» قابل استفاده نیست.\n"
           "پایگاه داده سرور را نسخه تازه‌تری از برنامه ساخته است (نسخه 9 جدول‌ها؛ این برنامه "
           "نسخه 5 را می‌شناسد). این ایستگاه را به‌روز کنید.";
    // The empty user field shows up as fixed wording inside the quotes, not as an empty pair of
    // quotes.
    QTest::newRow("a login without a user named")
        << Failure::of(Failure::Kind::Refused, QStringLiteral("server-password-refused"),
                       QStringLiteral("password authentication failed"))
               .naming({QStringLiteral("senvora@db"), QString()})
        << "سرور پایگاه داده «senvora@db» گذرواژه کاربر «کاربر سیستم» را نپذیرفت: گذرواژه یا نام "
           "کاربر درست نیست. گذرواژه درست را در صفحه سرور بنویسید.\n"
           "جزئیات فنی: password authentication failed";
    // Here the cause's wording continues the same line after a colon instead of starting a new
    // line.
    QTest::newRow("an address from the variable")
        << refused(QStringLiteral("server-address"),
                   {QStringLiteral("variable"), QStringLiteral("SENVORA_DATABASE")})
               .after(refused(QStringLiteral("uri-port"), {QStringLiteral("x")}))
        << "نشانی سرور پایگاه داده در متغیر SENVORA_DATABASE درست نیست: درگاه «x» عدد نیست.";
}

// Each failure of the store is told as the store told it before its words moved to ui/: the
// step's words, its fields, and the failure it follows from where the words place it.
void TestStoreWords::storeFailuresAreWorded()
{
    QFETCH(Failure, failure);
    QFETCH(QString, told);
    // The comparison is exact, so every newline, quote mark and space counts.
    QCOMPARE(StoreWords::told(failure), told);
}

void TestStoreWords::busyFileIsExplained()
{
    // withBusyNote adds its note after a newline only to locked-database text; the second check
    // shows other text comes back untouched.
    const QString locked = QStringLiteral("database is locked Unable to fetch row");
    const QString explained = StoreWords::withBusyNote(locked);
    QVERIFY(explained.startsWith(locked + QLatin1Char('\n')));
    QVERIFY(explained.contains(
        QStringLiteral("چیزی نیمه‌کاره ذخیره نشده است")));
    QCOMPARE(StoreWords::withBusyNote(QStringLiteral("no such table")),
             QStringLiteral("no such table"));
}

void TestStoreWords::boxIsTheErrorBox()
{
    QWidget owner;
    // The owner is made the active window first, because the box is later expected to be parented
    // to it.
    owner.show();
    owner.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &owner);
    ModalDriver driver;
    QWidget* parent = nullptr;
    // The handler runs once the modal box is open; it must click OK, or show() would not return.
    driver.then([&](QWidget* modal) {
        parent = modal->parentWidget();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    DataFailureBox::show(QStringLiteral("خواندن ممکن نشد"));
    QVERIFY(driver.done());
    QCOMPARE(parent, &owner);
    // boxes() records each box the driver met, so exactly one box was opened.
    QCOMPARE(driver.boxes().size(), 1);
    QCOMPARE(driver.boxes().first().title, QStringLiteral("خطا"));
    QCOMPARE(driver.boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(driver.lastText(), QStringLiteral("خواندن ممکن نشد"));
}

// A getter of the settings that cannot read them returns what it had and the failure reaches the
// box, told as the store tells it: the settings file first, then the clinic beside it.
void TestStoreWords::failedSettingsReadReachesTheBox()
{
    TestHome home;
    // A folder created at the database file's path makes every read of the file fail.
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("DBM/DB.mdb"))); // a folder in its place
    // The box is installed before the read, so the failure the getter meets is shown.
    DataFailureBox::install();
    ModalDriver driver;
    const auto ok = [](QWidget* modal) {
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    };
    // One queued handler per expected box: the settings file's failure, then the clinic's.
    driver.then(ok).then(ok);
    // The getter still returns an empty theme after its read has failed.
    QCOMPARE(ClinicSettings::instance().theme(), QString());
    QVERIFY(driver.done());
    const QString unusable = QStringLiteral(
        "پرونده پایگاه داده «DBM/DB.mdb» قابل استفاده نیست.\n"
        "به جای پرونده، پوشه‌ای با این نام هست.\n"
        "برنامه این پرونده را تغییر نمی‌دهد تا بتوانید آن را بازیابی کنید.");
    QCOMPARE(driver.boxes().size(), 2);
    // Only the first box's text is checked; the second is only counted.
    QCOMPARE(driver.boxes().first().text, unusable);
    QCOMPARE(driver.boxes().first().icon, QMessageBox::Critical);
}

void TestStoreWords::serverFailureTellsWhatToDoBeforeTheDriversWords_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("lastLine"); // empty: no technical line
    QTest::newRow("one line") << "server closed the connection unexpectedly"
                              << "جزئیات فنی: server closed the connection unexpectedly";
    // Runs of spaces, tabs and line breaks collapse to single spaces and the ends are trimmed: "
    // could not connect to server:\n\tNo such file\r\n..." becomes "could not connect to server:
    // No such file ...".
    QTest::newRow("several lines, blanks around")
        << "  could not connect to server:\n\tNo such file\r\n(08001) QPSQL: Unable to connect \n"
        << "جزئیات فنی: could not connect to server: No such file (08001) QPSQL: Unable to connect";
    QTest::newRow("none") << ""
                          << "";
    // Text made only of blanks counts as no detail, so no technical line follows.
    QTest::newRow("only blanks") << " \n\t"
                                 << "";
}

// Persian first (what failed; nothing half-written or lost; check and retry), the driver's
// words, when there are any, on one last line marked as technical.
void TestStoreWords::serverFailureTellsWhatToDoBeforeTheDriversWords()
{
    QFETCH(QString, detail);
    QFETCH(QString, lastLine);
    const QString headline = QStringLiteral("ذخیره اطلاعات در «senvora@db» انجام نشد.");
    // Without driver words the result is two lines (headline, guidance); with them it is three.
    const QStringList lines = StoreWords::serverFailure(headline, detail).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), lastLine.isEmpty() ? 2 : 3);
    QCOMPARE(lines[0], headline);
    // The guidance line is checked through two fragments rather than in full.
    QVERIFY(lines[1].contains(QStringLiteral("نیمه‌کاره ثبت نشد")));
    QVERIFY(lines[1].contains(QStringLiteral("دوباره تلاش کنید")));
    if (!lastLine.isEmpty())
        QCOMPARE(lines[2], lastLine);
}

QTEST_MAIN(TestStoreWords)
#include "tst_storewords.moc"
