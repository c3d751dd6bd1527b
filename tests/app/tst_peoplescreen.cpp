#include "app/Frm1.h"
#include "app/FrmPeople.h"
#include "app/IdleLock.h"
#include "app/TrailWarning.h"
#include "data/Accounts.h"
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/Operator.h"
#include "lookup/FrmCode.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

// The people screen through its real widgets, opened from the settings menu as an admin opens
// it; the first admin made there; the screens a role may not open (the history, printing, the
// group picture) refused on the way; and the one-time notice of a server login that could
// rewrite the trail.
class TestPeopleScreen : public QObject
{
    Q_OBJECT

  private slots:
    void cleanup();
    void theFirstAdminIsMadeOnTheScreen();
    void anAdminManagesPeopleOnTheScreen();
    void thePeopleEntryIsOnlyAnAdmins_data();
    void thePeopleEntryIsOnlyAnAdmins();
    void eachRoleOpensOnlyItsScreens_data();
    void eachRoleOpensOnlyItsScreens();
    void aSwitchClosesWhatTheNewPersonMayNotSee();
    void aLoginThatCouldRewriteTheTrailIsToldOnce();

  private:
    // Opens the people screen from the settings menu of a main window.
    static FrmPeople* openFromMenu(Frm1& window)
    {
        window.show();
        click(&window, "Command9");
        auto* entry = window.findChild<QAbstractButton*>(QStringLiteral("CmdPeople"));
        if (!entry || !entry->isVisible())
            return nullptr;
        entry->click();
        return findWindow<FrmPeople>(QStringLiteral("FrmPeople"));
    }
    static void click(QWidget* window, const char* name)
    {
        auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void type(QWidget* window, const char* name, const QString& text)
    {
        auto* box = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        QVERIFY2(box, name);
        box->clear();
        typeText(box, text);
    }
    static void choose(QWidget* window, const char* name, Accounts::Role role)
    {
        auto* box = window->findChild<QComboBox*>(QString::fromLatin1(name));
        box->setCurrentIndex(box->findData(int(role)));
    }
    // The rows of the list as "name|role|state".
    static QStringList rows(FrmPeople* screen)
    {
        auto* grid = screen->findChild<QTableWidget*>(QStringLiteral("GridPeople"));
        QStringList all;
        for (int row = 0; row < grid->rowCount(); ++row)
            all << grid->item(row, 0)->text() + '|' + grid->item(row, 1)->text() + '|' +
                       grid->item(row, 2)->text();
        return all;
    }
    static void pick(FrmPeople* screen, const QString& name)
    {
        auto* grid = screen->findChild<QTableWidget*>(QStringLiteral("GridPeople"));
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->text() == name)
                grid->setCurrentCell(row, 0); // as a click on the name chooses it
        }
    }
    static void accounts()
    {
        QVERIFY(
            !Accounts::add(QStringLiteral("admin"), Accounts::Role::Admin, QStringLiteral("a")));
        for (Accounts::Role role : Accounts::roles()) {
            if (role != Accounts::Role::Admin)
                QVERIFY(!Accounts::add(Accounts::key(role), role, QStringLiteral("p")));
        }
    }
    static void signInAs(Accounts::Role role)
    {
        const bool admin = role == Accounts::Role::Admin;
        QCOMPARE(
            Accounts::signIn(Accounts::key(role), admin ? QStringLiteral("a") : QStringLiteral("p"))
                .result,
            Accounts::Attempt::Result::Accepted);
    }
};

void TestPeopleScreen::cleanup()
{
    IdleLock::instance().stop();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow())
            window->close();
    }
    Accounts::signOut();
}

void TestPeopleScreen::theFirstAdminIsMadeOnTheScreen()
{
    TestHome home;
    Frm1 window;
    FrmPeople* screen = openFromMenu(window);
    QVERIFY(screen);
    QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
    QVERIFY(screen->property("themeFile").isValid());
    QVERIFY(rows(screen).isEmpty());
    QVERIFY2(screen->findChild<QLabel*>(QStringLiteral("LblLead"))
                 ->text()
                 .contains(QStringLiteral("نخستین کاربر")),
             qPrintable(screen->findChild<QLabel*>(QStringLiteral("LblLead"))->text()));
    auto* role = screen->findChild<QComboBox*>(QStringLiteral("CboRole"));
    QCOMPARE(role->currentData().toInt(), int(Accounts::Role::Admin));
    QVERIFY(!role->isEnabled());
    QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("FrameChosen"))->isVisible());

    // Two passwords that differ: told, nothing made.
    type(screen, "TxtName", QStringLiteral("دکتر رحیمی"));
    type(screen, "TxtPassword", QStringLiteral("رمز-۱"));
    type(screen, "TxtPasswordAgain", QStringLiteral("رمز-۲"));
    ModalDriver driver;
    driver.box();
    click(screen, "CmdAdd");
    QVERIFY(driver.done());
    QCOMPARE(driver.lastText(), QStringLiteral("دو گذرواژه یکی نیستند. هر دو را دوباره بنویسید."));
    bool any = true;
    QVERIFY(!Accounts::any(&any));
    QVERIFY(!any);

    type(screen, "TxtPassword", QStringLiteral("رمز-۱"));
    type(screen, "TxtPasswordAgain", QStringLiteral("رمز-۱"));
    click(screen, "CmdAdd");
    QCOMPARE(rows(screen), QStringList{QStringLiteral("دکتر رحیمی|مدیر|فعال")});
    QCOMPARE(Operator::signedIn(), QStringLiteral("دکتر رحیمی"));
    QCOMPARE(Accounts::signedInRole(), Accounts::Role::Admin);
    QVERIFY(screen->findChild<QWidget*>(QStringLiteral("FrameChosen"))->isVisible());
    QVERIFY(screen->findChild<QComboBox*>(QStringLiteral("CboRole"))->isEnabled());
    // Sign-in is on: the lock watches the input from now on.
    IdleLock::instance().lockNow();
    QTRY_VERIFY(IdleLock::instance().isLocked());
    auto* lock = findWindow<QWidget>(QStringLiteral("FrmSignIn"));
    QVERIFY(lock);
    typeText(lock->findChild<QLineEdit*>(QStringLiteral("TxtPassword")), QStringLiteral("رمز-۱"));
    ModalDriver told; // on the server the suite's login owns the tables: the admin is told so
    if (TestServerDatabase::wanted())
        told.box();
    click(lock, "CmdSignIn");
    QTRY_VERIFY(told.done());
    QTRY_VERIFY(!IdleLock::instance().isLocked());
    QCOMPARE(AuditTrail::entries(QString()).constLast().action, Accounts::TrailAction::SignIn);
}

void TestPeopleScreen::anAdminManagesPeopleOnTheScreen()
{
    TestHome home;
    QVERIFY(!Accounts::add(QStringLiteral("admin"), Accounts::Role::Admin, QStringLiteral("a")));
    signInAs(Accounts::Role::Admin);
    Frm1 window;
    FrmPeople* screen = openFromMenu(window);
    QVERIFY(screen);
    QCOMPARE(rows(screen), QStringList{QStringLiteral("admin|مدیر|فعال")});

    // A person added, with a role.
    type(screen, "TxtName", QStringLiteral("نرگس"));
    choose(screen, "CboRole", Accounts::Role::Operator);
    type(screen, "TxtPassword", QStringLiteral("ماه"));
    type(screen, "TxtPasswordAgain", QStringLiteral("ماه"));
    click(screen, "CmdAdd");
    QCOMPARE(rows(screen),
             (QStringList{QStringLiteral("admin|مدیر|فعال"), QStringLiteral("نرگس|متصدی|فعال")}));

    // Her role changed, her account switched off; both in the trail under the admin's name.
    pick(screen, QStringLiteral("نرگس"));
    choose(screen, "CboNewRole", Accounts::Role::Clinician);
    click(screen, "CmdRole");
    QCOMPARE(rows(screen).at(1), QStringLiteral("نرگس|درمانگر|فعال"));
    pick(screen, QStringLiteral("نرگس"));
    QCOMPARE(screen->findChild<QAbstractButton*>(QStringLiteral("CmdState"))->text(),
             QStringLiteral("غیرفعال کردن"));
    click(screen, "CmdState");
    QCOMPARE(rows(screen).at(1), QStringLiteral("نرگس|درمانگر|غیرفعال"));
    QCOMPARE(Accounts::check(QStringLiteral("نرگس"), QStringLiteral("ماه")).result,
             Accounts::Attempt::Result::Wrong);
    const AuditTrail::Entry last = AuditTrail::entries(QString()).constLast();
    QCOMPARE(last.action, Accounts::TrailAction::ChangeState);
    QCOMPARE(last.user, QStringLiteral("admin"));

    // The admin may not switch off the last active admin, themself: told, nothing changed.
    pick(screen, QStringLiteral("admin"));
    ModalDriver driver;
    driver.box();
    click(screen, "CmdState");
    QVERIFY(driver.done());
    QVERIFY2(driver.lastText().contains(QStringLiteral("تنها مدیر فعال")),
             qPrintable(driver.lastText()));
    QCOMPARE(rows(screen).at(0), QStringLiteral("admin|مدیر|فعال"));

    // A password reset, the two typed alike.
    pick(screen, QStringLiteral("نرگس"));
    click(screen, "CmdState"); // on again
    pick(screen, QStringLiteral("نرگس"));
    type(screen, "TxtNewPassword", QStringLiteral("خورشید"));
    type(screen, "TxtNewPasswordAgain", QStringLiteral("خورشید"));
    click(screen, "CmdPassword");
    QCOMPARE(Accounts::check(QStringLiteral("نرگس"), QStringLiteral("خورشید")).result,
             Accounts::Attempt::Result::Accepted);
    QVERIFY(screen->findChild<QLabel*>(QStringLiteral("LblMessage"))
                ->text()
                .contains(QStringLiteral("گذرواژه «نرگس» عوض شد")));

    // The idle lock's minutes, stored and in force.
    screen->findChild<QSpinBox*>(QStringLiteral("SpnIdleMinutes"))->setValue(7);
    click(screen, "CmdIdleLock");
    int minutes = 0;
    QVERIFY(!Accounts::idleLockMinutes(&minutes));
    QCOMPARE(minutes, 7);
}

void TestPeopleScreen::thePeopleEntryIsOnlyAnAdmins_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("offered");
    for (Accounts::Role role : Accounts::roles())
        QTest::newRow(qPrintable(Accounts::key(role)))
            << int(role) << (role == Accounts::Role::Admin);
}

void TestPeopleScreen::thePeopleEntryIsOnlyAnAdmins()
{
    QFETCH(int, role);
    QFETCH(bool, offered);
    TestHome home;
    accounts();
    signInAs(Accounts::Role(role));
    Frm1 window;
    QCOMPARE(openFromMenu(window) != nullptr, offered);
}

void TestPeopleScreen::eachRoleOpensOnlyItsScreens_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("allowed");
    using Role = Accounts::Role;
    const QList<std::pair<const char*, QList<Role>>> table{
        {"CmdHistory", {Role::Clinician}},
        {"CmdGroupPicture", {Role::Clinician, Role::Researcher}},
        {"Command1", {Role::Clinician, Role::Operator}}, // print the group's results
    };
    for (const auto& [button, allowed] : table) {
        for (Role role : Accounts::roles())
            QTest::addRow("%s %s", qPrintable(Accounts::key(role)), button)
                << int(role) << QString::fromLatin1(button) << allowed.contains(role);
    }
}

// The code finder's history, group picture and print, as each role clicks them: a role without
// the right is told so in Persian and sees nothing (no window, no report).
void TestPeopleScreen::eachRoleOpensOnlyItsScreens()
{
    QFETCH(int, role);
    QFETCH(QString, button);
    QFETCH(bool, allowed);
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("H1"), .answers = QStringLiteral("101010101010101")});
    accounts();
    signInAs(Accounts::Role(role));
    FrmCode finder;
    finder.show();
    auto* grid = finder.findChild<QTableView*>(QStringLiteral("DataGrid1"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QString seen;
    QString told;
    ModalDriver driver;
    driver.then([&](QWidget* modal) {
        seen = modal->objectName();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            told = box->text();
        modal->close();
    });
    click(&finder, qPrintable(button));
    QTRY_VERIFY(driver.done());
    const bool refused = told.contains(QStringLiteral("مجاز نیست"));
    QCOMPARE(refused, !allowed);
    if (!allowed) {
        QVERIFY2(told.contains(QStringLiteral("«%1»").arg(
                     QStringList{QStringLiteral("مدیر"), QStringLiteral("درمانگر"),
                                 QStringLiteral("متصدی"), QStringLiteral("پژوهشگر")}[role])),
                 qPrintable(told));
        QVERIFY(Reports::files().isEmpty());
    } else if (button == QLatin1String("Command1")) {
        QTRY_COMPARE(Reports::files().size(), 1);
    } else {
        QVERIFY2(seen.startsWith(QStringLiteral("Frm")), qPrintable(seen + told));
    }
}

// At the lock a researcher takes over from a clinician: the subject's history the clinician had
// open is closed, not uncovered.
void TestPeopleScreen::aSwitchClosesWhatTheNewPersonMayNotSee()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("H1"), .answers = QStringLiteral("101010101010101")});
    accounts();
    signInAs(Accounts::Role::Clinician);
    FrmCode finder;
    finder.show();
    auto* grid = finder.findChild<QTableView*>(QStringLiteral("DataGrid1"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    bool closedBehind = false;
    ModalDriver driver;
    driver.then([&](QWidget* history) {
        QCOMPARE(history->objectName(), QStringLiteral("FrmHistory"));
        IdleLock::instance().lockNow();
        auto* lock = findWindow<QWidget>(QStringLiteral("FrmSignIn"));
        QVERIFY(lock);
        QPointer<QWidget> shown(history);
        auto* user = lock->findChild<QLineEdit*>(QStringLiteral("TxtUser"));
        user->clear();
        typeText(user, QStringLiteral("researcher"));
        typeText(lock->findChild<QLineEdit*>(QStringLiteral("TxtPassword")), QStringLiteral("p"));
        QTest::mouseClick(lock->findChild<QAbstractButton*>(QStringLiteral("CmdSignIn")),
                          Qt::LeftButton);
        QTRY_VERIFY(!shown || !shown->isVisible());
        closedBehind = true;
    });
    click(&finder, "CmdHistory");
    QTRY_VERIFY(driver.done());
    QTRY_VERIFY(closedBehind);
    QCOMPARE(Operator::signedIn(), QStringLiteral("researcher"));
    QCOMPARE(AuditTrail::entries(QString()).constLast().action, Accounts::TrailAction::Switch);
}

// On a server, an admin whose workstation logs in as the tables' owner is told once that the
// login could rewrite the trail; with README's workstation login, never; nor anyone not admin.
void TestPeopleScreen::aLoginThatCouldRewriteTheTrailIsToldOnce()
{
    if (!TestServerDatabase::wanted())
        QSKIP("logins are a server's");
    TestHome home;
    accounts();
    Frm1 window;
    window.show();
    const auto toldTimes = [&window] {
        ModalDriver driver;
        driver.box();
        TrailWarning::tellAdminOnce(&window);
        return driver.done() ? 1 : 0;
    };
    signInAs(Accounts::Role::Clinician);
    QCOMPARE(toldTimes(), 0); // the owner's login, but no admin at the keyboard
    signInAs(Accounts::Role::Admin);
    ModalDriver driver;
    driver.box();
    TrailWarning::tellAdminOnce(&window);
    QVERIFY(driver.done());
    QVERIFY2(driver.lastText().contains(QStringLiteral("ردپا")), qPrintable(driver.lastText()));
    QCOMPARE(toldTimes(), 0); // once per login on this workstation

    {
        WorkstationLogin workstation;
        signInAs(Accounts::Role::Admin);
        QCOMPARE(toldTimes(), 0); // it may only add to the trail
    }
}

QTEST_MAIN(TestPeopleScreen)
#include "tst_peoplescreen.moc"
