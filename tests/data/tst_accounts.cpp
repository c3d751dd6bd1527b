/*
 * Exercises Accounts through its public calls and then reads the Accounts table with raw SQL to
 * see what is actually stored: hashes, names, roles and failure counts. The check calls take an
 * explicit time, so the growing waits are traced second by second without sleeping.
 * Database::closeAll is called between steps to show that a value was read back from the store
 * rather than from memory. cleanup signs out after every test row, so a signed-in account never
 * carries into the next row's checks.
 */
#include "data/Accounts.h"
#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/Operator.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QtTest>

// The accounts on the store of the run (the settings file, or the suite's PostgreSQL cluster):
// passwords of any script and length kept only as hashes, names taken as values, wrong passwords
// slowing the next attempt down with the wait kept in the store.
class TestAccounts : public QObject
{
    Q_OBJECT

  private slots:
    void cleanup() { Accounts::signOut(); }
    void anyPasswordSignsInExactly_data();
    void anyPasswordSignsInExactly();
    void namesAreValues_data();
    void namesAreValues();
    void firstAccountIsAnAdminAndNamesAreUnique();
    void wrongPasswordsSlowTheNextAttempt();
    void theWaitOutlivesTheProgram();
    void aClockSetBackWaitsNoLongerThanTheLongestWait();
    void signInIsTrailedAndSwitchingToo();
    void idleLockMinutesAreKept();

  private:
    // The Accounts table sits in the Subjects file when that file is on the server, and in the
    // Settings file otherwise.
    static Database::File store()
    {
        return Database::isServer(Database::File::Subjects) ? Database::File::Subjects
                                                            : Database::File::Settings;
    }
    // The column name is put into the query as a quoted identifier, and the rows are ordered by
    // ID, so index 0 is the first account added. Every value comes back as a string; for example,
    // a count of 0 reads as "0".
    static QStringList column(const QString& name)
    {
        QSqlQuery query(Database::connection(store()));
        query.exec(QStringLiteral("SELECT \"%1\" FROM \"Accounts\" ORDER BY \"ID\"").arg(name));
        QStringList values;
        while (query.next())
            values << query.value(0).toString();
        return values;
    }
    // The admin's password here is the "right" password used throughout the tests below.
    static void addAdmin()
    {
        QVERIFY(!Accounts::add(QStringLiteral("admin"), Accounts::Role::Admin,
                               QStringLiteral("root-of-all")));
    }
};

using Result = Accounts::Attempt::Result;

void TestAccounts::anyPasswordSignsInExactly_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("persian") << QStringLiteral("گذرواژه‌ی من یک راز است");
    QTest::newRow("emoji") << QStringLiteral("🔐👵🏽🌙");
    // A 10000-character password checks that long input is hashed and matched whole.
    QTest::newRow("ten thousand") << QString(10000, QChar(0x06CC));
    QTest::newRow("quotes and blanks") << QStringLiteral(" ' OR 1=1; -- \" ");
}

void TestAccounts::anyPasswordSignsInExactly()
{
    QFETCH(QString, password);
    TestHome home;
    QVERIFY(!Accounts::add(QStringLiteral("مریم"), Accounts::Role::Admin, password));

    // Only a hash is stored: Argon2id, salted; the password's text is nowhere in it.
    const QString hash = column(QStringLiteral("PasswordHash")).value(0);
    // The PHC string prefix shows the algorithm; the text is printed on failure.
    QVERIFY2(hash.startsWith(QLatin1String("$argon2id$")), qPrintable(hash));
    QVERIFY(!hash.contains(password));

    QCOMPARE(Accounts::check(QStringLiteral("مریم"), password).result, Result::Accepted);
    // Dropping the last character or adding a space both fail, so the match is exact and nothing
    // is trimmed.
    QCOMPARE(Accounts::check(QStringLiteral("مریم"), password.chopped(1)).result, Result::Wrong);
    QCOMPARE(Accounts::check(QStringLiteral("مریم"), password + QLatin1Char(' ')).result,
             Result::Wrong);
}

void TestAccounts::namesAreValues_data()
{
    QTest::addColumn<QString>("name");
    // These are text that would change a query if spliced in, a relative path and a LIKE wildcard;
    // each must be stored and matched literally.
    QTest::newRow("sql") << QStringLiteral("x'); DROP TABLE \"Accounts\"; --");
    QTest::newRow("path") << QStringLiteral("../../DBM/DB2.mdb");
    QTest::newRow("like") << QStringLiteral("%");
}

void TestAccounts::namesAreValues()
{
    QFETCH(QString, name);
    TestHome home;
    addAdmin();
    QVERIFY(!Accounts::add(name, Accounts::Role::Operator, QStringLiteral("pw")));
    QCOMPARE(column(QStringLiteral("Name")), (QStringList{QStringLiteral("admin"), name}));
    QCOMPARE(Accounts::check(name, QStringLiteral("pw")).result, Result::Accepted);
    QCOMPARE(Accounts::check(name, QStringLiteral("pw")).role, Accounts::Role::Operator);
    // "%" matches no other name.
    QCOMPARE(Accounts::check(name, QStringLiteral("root-of-all")).result, Result::Wrong);
}

void TestAccounts::firstAccountIsAnAdminAndNamesAreUnique()
{
    TestHome home;
    // any starts as true, so reading false afterwards proves the call set it.
    bool any = true;
    QVERIFY(!Accounts::any(&any));
    QVERIFY(!any);
    // The first account must be an Admin. The Operator is refused with FirstAdminStep and nothing
    // is stored, as the second any check shows.
    QCOMPARE(
        Accounts::add(QStringLiteral("op"), Accounts::Role::Operator, QStringLiteral("p")).step,
        Accounts::FirstAdminStep);
    QVERIFY(!Accounts::any(&any));
    QVERIFY(!any);
    addAdmin();
    QVERIFY(!Accounts::any(&any));
    QVERIFY(any);
    // A padded " admin " is refused as taken, so names are trimmed before they are compared for
    // uniqueness.
    QCOMPARE(
        Accounts::add(QStringLiteral(" admin "), Accounts::Role::Clinician, QStringLiteral("p"))
            .step,
        Accounts::TakenStep);
    // A name of blanks only is refused with NameStep.
    QCOMPARE(
        Accounts::add(QStringLiteral("  "), Accounts::Role::Clinician, QStringLiteral("p")).step,
        Accounts::NameStep);
    QCOMPARE(column(QStringLiteral("Role")), QStringList{QStringLiteral("admin")});
}

void TestAccounts::wrongPasswordsSlowTheNextAttempt()
{
    TestHome home;
    addAdmin();
    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    const QString right = QStringLiteral("root-of-all");
    // Trace: the first two wrong passwords cost no wait, and the third sets a wait of 2 seconds
    // from t0.
    QCOMPARE(Accounts::check(QStringLiteral("admin"), QStringLiteral("a"), t0).waitSeconds, 0);
    QCOMPARE(Accounts::check(QStringLiteral("admin"), QStringLiteral("b"), t0).waitSeconds, 0);
    const Accounts::Attempt third =
        Accounts::check(QStringLiteral("admin"), QStringLiteral("c"), t0);
    QCOMPARE(third.result, Result::Wrong);
    QCOMPARE(third.waitSeconds, 2);

    // Within the wait even the right password is not looked at.
    const Accounts::Attempt early = Accounts::check(QStringLiteral("admin"), right, t0.addSecs(1));
    QCOMPARE(early.result, Result::Waiting);
    QCOMPARE(early.waitSeconds, 1);

    // Each further wrong one doubles the wait.
    QCOMPARE(
        Accounts::check(QStringLiteral("admin"), QStringLiteral("d"), t0.addSecs(2)).waitSeconds,
        4);
    QCOMPARE(Accounts::check(QStringLiteral("admin"), right, t0.addSecs(5)).result,
             Result::Waiting);
    QCOMPARE(Accounts::check(QStringLiteral("admin"), right, t0.addSecs(6)).result,
             Result::Accepted);
    // The right one clears the count.
    QCOMPARE(column(QStringLiteral("FailedAttempts")), QStringList{QStringLiteral("0")});
    // After the success, a wrong password starts again at no wait.
    QCOMPARE(
        Accounts::check(QStringLiteral("admin"), QStringLiteral("e"), t0.addSecs(7)).waitSeconds,
        0);
}

void TestAccounts::theWaitOutlivesTheProgram()
{
    TestHome home;
    addAdmin();
    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 3; ++i)
        Accounts::check(QStringLiteral("admin"), QStringLiteral("wrong"), t0);
    // Every connection closed, as when the program ends: the store still holds the wait.
    Database::closeAll();
    const Accounts::Attempt later =
        Accounts::check(QStringLiteral("admin"), QStringLiteral("root-of-all"), t0.addSecs(1));
    QCOMPARE(later.result, Result::Waiting);
    // One second has passed since t0, hence waitAfter(3) minus 1.
    QCOMPARE(later.waitSeconds, Accounts::waitAfter(3) - 1);
}

void TestAccounts::aClockSetBackWaitsNoLongerThanTheLongestWait()
{
    TestHome home;
    addAdmin();
    // The failures are stamped a year ahead, as though the clock were later set back. At the real
    // time the wait is capped at waitAfter(3) rather than stretching to a year.
    const QDateTime future = QDateTime::currentDateTimeUtc().addYears(1);
    for (int i = 0; i < 3; ++i)
        Accounts::check(QStringLiteral("admin"), QStringLiteral("wrong"), future);
    const Accounts::Attempt now = Accounts::check(
        QStringLiteral("admin"), QStringLiteral("root-of-all"), QDateTime::currentDateTimeUtc());
    QCOMPARE(now.result, Result::Waiting);
    QVERIFY(now.waitSeconds <= Accounts::waitAfter(3));
}

void TestAccounts::signInIsTrailedAndSwitchingToo()
{
    TestHome home;
    addAdmin();
    QVERIFY(!Accounts::add(QStringLiteral("دکتر رضایی"), Accounts::Role::Clinician,
                           QStringLiteral("x")));
    QCOMPARE(Accounts::signIn(QStringLiteral("admin"), QStringLiteral("no")).result, Result::Wrong);
    // A failed sign-in leaves nobody signed in.
    QCOMPARE(Operator::signedIn(), QString());
    QCOMPARE(Accounts::signIn(QStringLiteral("admin"), QStringLiteral("root-of-all")).result,
             Result::Accepted);
    QCOMPARE(Operator::signedIn(), QStringLiteral("admin"));
    QCOMPARE(Accounts::signedInRole(), Accounts::Role::Admin);
    // Signing in while an account is already signed in is recorded as a switch.
    QCOMPARE(Accounts::signIn(QStringLiteral("دکتر رضایی"), QStringLiteral("x")).result,
             Result::Accepted);
    QCOMPARE(Accounts::signedInRole(), Accounts::Role::Clinician);

    QList<AuditTrail::Entry> rows = AuditTrail::entries(QString());
    // Four rows come from two adds, the admin sign-in and the switch; the failed sign-in adds no
    // row.
    QCOMPARE(rows.size(), 4); // two accounts made, a sign-in, a switch
    QCOMPARE(rows[2].action, Accounts::TrailAction::SignIn);
    QCOMPARE(rows[2].change.newValue, QStringLiteral("admin"));
    QCOMPARE(rows[3].action, Accounts::TrailAction::Switch);
    QCOMPARE(rows[3].change.oldValue, QStringLiteral("admin"));
    QCOMPARE(rows[3].change.newValue, QStringLiteral("دکتر رضایی"));
    // The switch row is credited to the account switched to.
    QCOMPARE(rows[3].user, QStringLiteral("دکتر رضایی"));
}

void TestAccounts::idleLockMinutesAreKept()
{
    TestHome home;
    // minutes starts at -1, so seeing the default proves the value was filled in.
    int minutes = -1;
    QVERIFY(!Accounts::idleLockMinutes(&minutes));
    QCOMPARE(minutes, Accounts::DefaultIdleLockMinutes);
    QVERIFY(!Accounts::setIdleLockMinutes(3));
    // After every connection is closed, the value 3 is read back from the store.
    Database::closeAll();
    QVERIFY(!Accounts::idleLockMinutes(&minutes));
    QCOMPARE(minutes, 3);
}

QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
