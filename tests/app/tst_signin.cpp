/*
 * Drives start-up and sign-in the way a person would. Each test makes a fresh TestHome and, where
 * needed, adds one admin and one operator through accounts(). It then runs Store::verify and
 * StartUp::begin in the order main() uses, finds the windows StartUp opened, and types into their
 * child widgets by object name. Results are read back from those widgets, from Operator and
 * Accounts, and from the last AuditTrail entry. cleanup stops the idle lock, deletes any main or
 * sign-in window still open and signs out, so the next test starts with no window and no session.
 */
#include "app/Frm1.h"
#include "app/FrmSignIn.h"
#include "app/IdleLock.h"
#include "app/StartUp.h"
#include "appearance/ClinicPanel.h"
#include "backup/AutoBackup.h"
#include "data/Accounts.h"
#include "data/AuditTrail.h"
#include "data/ClinicSettings.h"
#include "data/Operator.h"
#include "data/Store.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The start with and without accounts and the sign-in window through its real widgets: a wrong
// password, the wait after several, the main window after the right one, the idle lock and a
// switch to another person.
class TestSignIn : public QObject
{
    Q_OBJECT

  private slots:
    // IdleLock is reached through instance(), so one lock serves every test; it is stopped here so
    // that a lock started in one test does not carry into the next.
    void cleanup();
    void withNoAccountTheMainWindowOpensAtOnce();
    void theMainWindowFollowsTheRightPasswordOnly();
    void repeatedWrongPasswordsMakeTheWindowWait();
    void theIdleLockCoversTheWindowsAndAnotherPersonMaySwitch();
    void theLockComesByItselfAfterTheIdleTime();
    void onlyAnAdminChangesTheClinicsName();

  private:
    // Accounts::add gives a false value on success, so each QVERIFY(!…) fails when an account is
    // refused. A QVERIFY inside a helper only returns from the helper, not from the calling test.
    static void accounts()
    {
        QVERIFY(!Accounts::add(QStringLiteral("admin"), Accounts::Role::Admin,
                               QStringLiteral("مدیر-۱")));
        QVERIFY(!Accounts::add(QStringLiteral("نرگس"), Accounts::Role::Operator,
                               QStringLiteral("ماه-۲")));
    }
    // The user field is cleared before typing because the lock window arrives with the last
    // person's name already in it, as the idle-lock test shows. The password field must mask what
    // is typed.
    static void signIn(FrmSignIn* window, const QString& name, const QString& password)
    {
        auto* user = window->findChild<QLineEdit*>(QStringLiteral("TxtUser"));
        auto* secret = window->findChild<QLineEdit*>(QStringLiteral("TxtPassword"));
        QVERIFY(user && secret);
        QCOMPARE(secret->echoMode(), QLineEdit::Password);
        user->clear();
        typeText(user, name);
        typeText(secret, password);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CmdSignIn")),
                          Qt::LeftButton);
    }
    // The main window's start makes the day's snapshot on a thread of its own: the test waits
    // for it before its program folder goes.
    static void waitForTheDaysSnapshot(const TestHome& home)
    {
        // Polls for up to 30 seconds while processing events. The path is the snapshot folder
        // joined to today's file name, resolved inside the test home.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(home.file(AutoBackup::folder() + QLatin1Char('/') +
                                        AutoBackup::fileName(QDate::currentDate()))),
            30000);
    }
    static QString message(FrmSignIn* window)
    {
        // LblMessage is where the window writes refusals and the wait before the next try.
        return window->findChild<QLabel*>(QStringLiteral("LblMessage"))->text();
    }
};

void TestSignIn::cleanup()
{
    IdleLock::instance().stop();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only the program's own main and sign-in windows are deleted; other top-level widgets are
        // left alone.
        if (qobject_cast<Frm1*>(window) || qobject_cast<FrmSignIn*>(window))
            delete window;
    }
    // Clears the session so that Operator::signedIn is empty when the next test begins.
    Accounts::signOut();
}

void TestSignIn::withNoAccountTheMainWindowOpensAtOnce()
{
    TestHome home;
    QVERIFY(!Store::verify()); // as main() does first
    // With no account stored, begin opens the main window straight away and no sign-in window
    // appears.
    QVERIFY(StartUp::begin());
    QVERIFY(findWindow<Frm1>());
    QVERIFY(!findWindow<FrmSignIn>());
    // The main window opened, so its snapshot thread is running and must finish before home is
    // removed.
    waitForTheDaysSnapshot(home);
}

void TestSignIn::theMainWindowFollowsTheRightPasswordOnly()
{
    TestHome home;
    accounts();
    QVERIFY(!Store::verify()); // as main() does first
    QVERIFY(StartUp::begin());
    FrmSignIn* window = findWindow<FrmSignIn>(QStringLiteral("FrmSignIn"));
    QVERIFY(window);
    // The sign-in window is laid out right to left, for the Persian interface.
    QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
    QVERIFY(!findWindow<Frm1>());

    // The right password with one extra character is refused: the message is set, no main window
    // opens and no one is signed in.
    signIn(window, QStringLiteral("نرگس"), QStringLiteral("ماه-۲!"));
    QCOMPARE(message(window), QStringLiteral("نام کاربر یا گذرواژه درست نیست."));
    QVERIFY(!findWindow<Frm1>());
    QCOMPARE(Operator::signedIn(), QString());

    signIn(window, QStringLiteral("نرگس"), QStringLiteral("ماه-۲"));
    // QTRY_ is used because the main window takes the sign-in window's place through the event
    // loop, not inside the click.
    QTRY_VERIFY(findWindow<Frm1>());
    QTRY_VERIFY(!findWindow<FrmSignIn>());
    QCOMPARE(Operator::signedIn(), QStringLiteral("نرگس"));
    // The last entry the trail returns must record this sign-in, under the operator's name.
    const QList<AuditTrail::Entry> rows = AuditTrail::entries(QString());
    QCOMPARE(rows.constLast().action, Accounts::TrailAction::SignIn);
    QCOMPARE(rows.constLast().user, QStringLiteral("نرگس"));
    waitForTheDaysSnapshot(home);
}

void TestSignIn::repeatedWrongPasswordsMakeTheWindowWait()
{
    TestHome home;
    accounts();
    QVERIFY(!Store::verify()); // as main() does first
    QVERIFY(StartUp::begin());
    FrmSignIn* window = findWindow<FrmSignIn>();
    QVERIFY(window);
    // Three wrong passwords for the admin; by the third, the message carries the Persian text that
    // tells how many seconds to wait.
    for (int i = 0; i < 3; ++i)
        signIn(window, QStringLiteral("admin"), QStringLiteral("guess"));
    QVERIFY2(message(window).contains(QStringLiteral("ثانیه دیگر دوباره بکوشید")),
             qPrintable(message(window)));
    // The right password within the wait opens nothing.
    signIn(window, QStringLiteral("admin"), QStringLiteral("مدیر-۱"));
    // The wait message is still shown, the main window stays closed and no one is signed in.
    QVERIFY2(message(window).contains(QStringLiteral("ثانیه دیگر دوباره بکوشید")),
             qPrintable(message(window)));
    QVERIFY(!findWindow<Frm1>());
    QCOMPARE(Operator::signedIn(), QString());
}

void TestSignIn::theIdleLockCoversTheWindowsAndAnotherPersonMaySwitch()
{
    TestHome home;
    accounts();
    QVERIFY(!Store::verify()); // as main() does first
    QVERIFY(StartUp::begin());
    signIn(findWindow<FrmSignIn>(), QStringLiteral("نرگس"), QStringLiteral("ماه-۲"));
    QTRY_VERIFY(findWindow<Frm1>());
    waitForTheDaysSnapshot(home);
    // Kept so that its cover can be inspected after the lock.
    Frm1* main = findWindow<Frm1>();

    // lockNow locks without waiting out the idle time. A sign-in window opens with the locked
    // person's name filled in.
    IdleLock::instance().lockNow();
    FrmSignIn* lock = findWindow<FrmSignIn>();
    QVERIFY(lock);
    QCOMPARE(lock->findChild<QLineEdit*>(QStringLiteral("TxtUser"))->text(),
             QStringLiteral("نرگس"));
    QWidget* cover = main->findChild<QWidget*>(QStringLiteral("IdleCover"));
    QVERIFY(cover && cover->isVisible());
    // The cover fills exactly the main window's rect.
    QCOMPARE(cover->geometry(), main->rect());

    // On the server the suite's login owns the tables: the admin is told so once.
    ModalDriver told;
    // The driver is armed before the click because the box appears during it; with no server, no
    // box is expected and done() holds at once.
    if (TestServerDatabase::wanted())
        told.box();
    // A different person signs in on the lock, so the session switches from the operator to the
    // admin.
    signIn(lock, QStringLiteral("admin"), QStringLiteral("مدیر-۱"));
    QTRY_VERIFY(told.done());
    QTRY_VERIFY(!findWindow<FrmSignIn>());
    // findChild must return null, so the cover is removed rather than just hidden.
    QTRY_VERIFY(!main->findChild<QWidget*>(QStringLiteral("IdleCover")));
    QVERIFY(main->isVisible());
    QCOMPARE(Operator::signedIn(), QStringLiteral("admin"));
    QCOMPARE(Accounts::signedInRole(), Accounts::Role::Admin);
    const AuditTrail::Entry last = AuditTrail::entries(QString()).constLast();
    // A switch is recorded with the previous name as the old value and the new name as the new
    // value.
    QCOMPARE(last.action, Accounts::TrailAction::Switch);
    QCOMPARE(last.change.oldValue, QStringLiteral("نرگس"));
    QCOMPARE(last.change.newValue, QStringLiteral("admin"));
}

void TestSignIn::theLockComesByItselfAfterTheIdleTime()
{
    TestHome home;
    accounts();
    QVERIFY(!Store::verify()); // as main() does first
    QVERIFY(StartUp::begin());
    ModalDriver told; // on the server, as above
    if (TestServerDatabase::wanted())
        told.box();
    signIn(findWindow<FrmSignIn>(), QStringLiteral("admin"), QStringLiteral("مدیر-۱"));
    QTRY_VERIFY(told.done());
    QTRY_VERIFY(findWindow<Frm1>());
    waitForTheDaysSnapshot(home);
    QVERIFY(!IdleLock::instance().isLocked());
    // start(200) restarts the idle watch with a short time, so the lock comes within QTRY_VERIFY's
    // polling.
    IdleLock::instance().start(200);
    QTRY_VERIFY(IdleLock::instance().isLocked());
    // Closed without signing in, it comes back over the covered windows.
    findWindow<FrmSignIn>()->close();
    QTRY_VERIFY(findWindow<FrmSignIn>());
    // The window is looked up again, since the closed one was replaced.
    signIn(findWindow<FrmSignIn>(), QStringLiteral("admin"), QStringLiteral("مدیر-۱"));
    QTRY_VERIFY(!IdleLock::instance().isLocked());
    // Signing back in as the same person is recorded as a sign-in, not as a switch.
    QCOMPARE(AuditTrail::entries(QString()).constLast().action, Accounts::TrailAction::SignIn);
}

// The clinic's name is a setting: an operator signed in is refused it on the panel (told in
// Persian, nothing stored); the admin stores it.
void TestSignIn::onlyAnAdminChangesTheClinicsName()
{
    TestHome home;
    accounts();
    // Signed in directly through Accounts, without StartUp, so the main window is built by hand
    // below.
    QCOMPARE(Accounts::signIn(QStringLiteral("نرگس"), QStringLiteral("ماه-۲")).result,
             Accounts::Attempt::Result::Accepted);
    Frm1 window;
    window.show();
    const auto click = [&window](const char* name) {
        QTest::mouseClick(window.findChild<QAbstractButton*>(QString::fromLatin1(name)),
                          Qt::LeftButton);
    };
    // These two clicks on the main window bring up the clinic panel, whose name box is then
    // filled.
    click("Command9");
    click("Command67");
    window.clinicPanel()->nameBox()->setText(QStringLiteral("کلینیک تازه"));
    // Armed before the save click so that the refusal box is answered with Ok.
    ModalDriver driver;
    driver.box(QMessageBox::Ok);
    click("Command64");
    QVERIFY(driver.done());
    // Exactly one box appears, the Persian refusal for the operator's role, and the panel stays
    // open.
    QCOMPARE(driver.boxes().size(), 1);
    QVERIFY2(
        driver.boxes().first().text.contains(QStringLiteral("این کار در نقش «متصدی» مجاز نیست")),
        qPrintable(driver.boxes().first().text));
    QVERIFY(window.clinicPanel()->isVisible());
    QCOMPARE(ClinicSettings::instance().clinicName(), QString());

    // The admin signs in while the panel is still open; the same text in the name box is saved on
    // the next press.
    QCOMPARE(Accounts::signIn(QStringLiteral("admin"), QStringLiteral("مدیر-۱")).result,
             Accounts::Attempt::Result::Accepted);
    click("Command64");
    // Still one box in total, so the admin's save raised none.
    QCOMPARE(driver.boxes().size(), 1);
    QCOMPARE(ClinicSettings::instance().clinicName(), QStringLiteral("کلینیک تازه"));
}

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
