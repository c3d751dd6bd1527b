/*
 * Drives the People actions, which check the signed-in role and then change accounts, and reads
 * the results back through Accounts and the trail. Each test starts in a fresh TestHome, and
 * cleanup signs out afterwards so no sign-in carries into the next one. The first account must be
 * an admin and is signed in at once, and every later People call acts as whoever is signed in; the
 * tests rely on this order to act either as the admin or as another role. Results are Failure
 * values, false on success, whose kind, step and detail the checks compare.
 */
#include "actions/People.h"
#include "actions/Permissions.h"
#include "data/Accounts.h"
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/Operator.h"
#include "support/TestSupport.h"

#include <QtTest>

// The people's actions on the store of the run (the settings file, or the suite's PostgreSQL
// cluster): each change with its trail row, applied at the next sign-in; an account switched off,
// never deleted; the last active admin never demoted nor switched off; and only an admin acts.
class TestPeople : public QObject
{
    Q_OBJECT

  private slots:
    // Signing out after every test function and data row keeps a sign-in from one row from
    // authorising the next.
    void cleanup() { Accounts::signOut(); }
    void theFirstAdminIsSignedInAtOnce();
    void eachChangeIsTrailedAndTakesEffect();
    void theLastActiveAdminStays_data();
    void theLastActiveAdminStays();
    void onlyAnAdminManagesPeople_data();
    void onlyAnAdminManagesPeople();

  private:
    static void signInAs(const QString& name, const QString& password)
    {
        // Fails the calling test unless the sign-in is accepted.
        QCOMPARE(Accounts::signIn(name, password).result, Accounts::Attempt::Result::Accepted);
    }
    static QList<Accounts::Account> people()
    {
        QList<Accounts::Account> listed;
        // A listing failure is only logged, and the caller then gets an empty list.
        const Failure failure = Accounts::list(&listed);
        if (failure)
            qWarning() << failure.step << failure.detail;
        return listed;
    }
    static const Accounts::Account* find(const QList<Accounts::Account>& listed,
                                         const QString& name)
    {
        // Returns a pointer into listed, so the list must outlive its use; returns null when no
        // account has that name.
        for (const Accounts::Account& one : listed) {
            if (one.name == name)
                return &one;
        }
        return nullptr;
    }
};

using Role = Accounts::Role;
using Result = Accounts::Attempt::Result;

void TestPeople::theFirstAdminIsSignedInAtOnce()
{
    TestHome home;
    // With no account anyone may make the first, which must be an admin.
    QCOMPARE(People::add(QStringLiteral("ops"), Role::Operator, QStringLiteral("o")).step,
             Accounts::FirstAdminStep);
    QCOMPARE(Operator::signedIn(), QString());
    // The first admin is signed in at once, and the name and password may be in any script.
    QVERIFY(!People::add(QStringLiteral("دکتر رحیمی"), Role::Admin, QStringLiteral("رمز")));
    QCOMPARE(Operator::signedIn(), QStringLiteral("دکتر رحیمی"));
    QCOMPARE(Accounts::signedInRole(), Role::Admin);
    // Sign-in is on: the next account is no one's but an admin's to make.
    QVERIFY(!People::add(QStringLiteral("نرگس"), Role::Operator, QStringLiteral("ن")));
    QCOMPARE(Operator::signedIn(), QStringLiteral("دکتر رحیمی"));
    const QList<AuditTrail::Entry> trail = AuditTrail::entries(QString());
    QCOMPARE(trail.constLast().action, Accounts::TrailAction::AddAccount);
    QCOMPARE(trail.constLast().user, QStringLiteral("دکتر رحیمی"));
}

void TestPeople::eachChangeIsTrailedAndTakesEffect()
{
    TestHome home;
    // The admin added first is signed in, so the later changes run as admin and the trail names
    // admin.
    QVERIFY(!People::add(QStringLiteral("admin"), Role::Admin, QStringLiteral("a")));
    QVERIFY(!People::add(QStringLiteral("سارا"), Role::Operator, QStringLiteral("s-1")));
    // Reads the trail's last row afresh after each change.
    const auto lastRow = [] { return AuditTrail::entries(QString()).constLast(); };

    // A role changed: trailed with the old and the new role, in force at the next sign-in.
    QVERIFY(!People::setRole(QStringLiteral("سارا"), Role::Clinician));
    QCOMPARE(lastRow().action, Accounts::TrailAction::ChangeRole);
    QCOMPARE(lastRow().user, QStringLiteral("admin"));
    QCOMPARE(lastRow().change,
             (AuditTrail::Change{QStringLiteral("سارا"), QStringLiteral("operator"),
                                 QStringLiteral("clinician")}));
    // The new role shows both in the listing and in a fresh credential check.
    QCOMPARE(find(people(), QStringLiteral("سارا"))->role, Role::Clinician);
    QCOMPARE(Accounts::check(QStringLiteral("سارا"), QStringLiteral("s-1")).role, Role::Clinician);

    // A password reset: the old one no longer opens, the new one does; the trail says it was
    // reset and holds no password.
    for (int i = 0; i < 3; ++i)
        Accounts::check(QStringLiteral("سارا"), QStringLiteral("wrong"));
    // Three wrong attempts come first, so the check below shows the reset clears whatever they
    // left and the new password opens at once.
    QVERIFY(!People::resetPassword(QStringLiteral("سارا"), QStringLiteral("تازه-۲")));
    QCOMPARE(lastRow().action, Accounts::TrailAction::ResetPassword);
    // Old and new values are both empty, so no password reaches the trail.
    QCOMPARE(lastRow().change.oldValue, QString());
    QCOMPARE(lastRow().change.newValue, QString());
    QCOMPARE(Accounts::check(QStringLiteral("سارا"), QStringLiteral("s-1")).result, Result::Wrong);
    QCOMPARE(Accounts::check(QStringLiteral("سارا"), QStringLiteral("تازه-۲")).result,
             Result::Accepted); // no wait left from the wrong ones before the reset

    // Switched off: listed still (the trail names them), signs in no more, as if unknown.
    QVERIFY(!People::setActive(QStringLiteral("سارا"), false));
    QCOMPARE(lastRow().action, Accounts::TrailAction::ChangeState);
    QCOMPARE(lastRow().change,
             (AuditTrail::Change{QStringLiteral("سارا"), Accounts::StateOn, Accounts::StateOff}));
    QVERIFY(find(people(), QStringLiteral("سارا")));
    QVERIFY(!find(people(), QStringLiteral("سارا"))->active);
    // The switched-off account gets Wrong at sign-in; once switched back on, the same password is
    // accepted again.
    QCOMPARE(Accounts::signIn(QStringLiteral("سارا"), QStringLiteral("تازه-۲")).result,
             Result::Wrong);
    QVERIFY(!People::setActive(QStringLiteral("سارا"), true));
    QCOMPARE(Accounts::check(QStringLiteral("سارا"), QStringLiteral("تازه-۲")).result,
             Result::Accepted);

    // The idle lock's minutes.
    QVERIFY(!People::setIdleLockMinutes(5));
    int minutes = 0;
    QVERIFY(!Accounts::idleLockMinutes(&minutes));
    QCOMPARE(minutes, 5);
    QCOMPARE(lastRow().action, Accounts::TrailAction::IdleLock);
    // The old value is the default number of minutes, so no idle lock had been set before.
    QCOMPARE(lastRow().change.oldValue, QString::number(Accounts::DefaultIdleLockMinutes));
    QCOMPARE(lastRow().change.newValue, QStringLiteral("5"));

    // A name that is no account is refused, and nothing is trailed.
    const int rows = Fixture::rowCount(TableName::AuditTrail);
    // An unknown name is refused at UnknownStep and adds no trail row.
    QCOMPARE(People::setRole(QStringLiteral("nobody"), Role::Admin).step, Accounts::UnknownStep);
    QCOMPARE(Fixture::rowCount(TableName::AuditTrail), rows);
}

void TestPeople::theLastActiveAdminStays_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("secondAdmin"); // another admin exists
    QTest::addColumn<bool>("secondAdminActive");
    QTest::addColumn<bool>("refused");
    // Both changes are tried in three setups, and only an active second admin lets the first admin
    // be demoted or switched off; a second admin who is switched off does not count.
    for (const char* change : {"demote", "switch off"}) {
        QTest::addRow("%s, the only admin", change)
            << QString::fromLatin1(change) << false << false << true;
        QTest::addRow("%s, the other admin off", change)
            << QString::fromLatin1(change) << true << false << true;
        QTest::addRow("%s, another admin active", change)
            << QString::fromLatin1(change) << true << true << false;
    }
}

void TestPeople::theLastActiveAdminStays()
{
    QFETCH(QString, change);
    QFETCH(bool, secondAdmin);
    QFETCH(bool, secondAdminActive);
    QFETCH(bool, refused);
    TestHome home;
    QVERIFY(!People::add(QStringLiteral("admin"), Role::Admin, QStringLiteral("a")));
    if (secondAdmin) {
        QVERIFY(!People::add(QStringLiteral("admin 2"), Role::Admin, QStringLiteral("b")));
        if (!secondAdminActive)
            QVERIFY(!People::setActive(QStringLiteral("admin 2"), false));
    }
    const int rows = Fixture::rowCount(TableName::AuditTrail);
    // The change falls on admin, who is also the one signed in, so the action judges a change to
    // the acting admin's own account.
    const Failure failure = change == QLatin1String("demote")
                                ? People::setRole(QStringLiteral("admin"), Role::Clinician)
                                : People::setActive(QStringLiteral("admin"), false);
    const QList<Accounts::Account> listed = people();
    const Accounts::Account* admin = find(listed, QStringLiteral("admin"));
    QVERIFY(admin);
    // A refusal is Refused at LastAdminStep, leaves role and state as they were and writes no
    // trail row; an allowed change writes exactly one row.
    if (refused) {
        QCOMPARE(failure.kind, Failure::Kind::Refused);
        QCOMPARE(failure.step, Accounts::LastAdminStep);
        QCOMPARE(admin->role, Role::Admin);
        QVERIFY(admin->active);
        QCOMPARE(Fixture::rowCount(TableName::AuditTrail), rows);
    } else {
        QVERIFY2(!failure, qPrintable(failure.step + ": " + failure.detail));
        QCOMPARE(Fixture::rowCount(TableName::AuditTrail), rows + 1);
    }
}

void TestPeople::onlyAnAdminManagesPeople_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("action");
    // Every role is paired with all six actions; the admin's rows show that each action works when
    // allowed.
    for (Role role : Accounts::roles()) {
        for (const char* action : {"list", "add", "role", "switch off", "password", "idle lock"})
            QTest::addRow("%s %s", qPrintable(Accounts::key(role)), action)
                << int(role) << QString::fromLatin1(action);
    }
}

// The actions refuse a role other than the admin's before they read or write anything.
void TestPeople::onlyAnAdminManagesPeople()
{
    QFETCH(int, role);
    QFETCH(QString, action);
    TestHome home;
    QVERIFY(!People::add(QStringLiteral("admin"), Role::Admin, QStringLiteral("a")));
    QVERIFY(!People::add(QStringLiteral("other"), Role::Operator, QStringLiteral("o")));
    // For any other role, the admin makes a third account, person, with that role, and person is
    // then signed in in the admin's place.
    if (Role(role) != Role::Admin) {
        QVERIFY(!People::add(QStringLiteral("person"), Role(role), QStringLiteral("p")));
        signInAs(QStringLiteral("person"), QStringLiteral("p"));
    }
    const int rows = Fixture::rowCount(TableName::AuditTrail);
    QList<Accounts::Account> listed;
    const QString other = QStringLiteral("other");
    // Each action targets other or adds an admin, so a call wrongly allowed would leave a visible
    // change.
    const Failure failure =
        action == QLatin1String("list") ? People::list(&listed)
        : action == QLatin1String("add")
            ? People::add(QStringLiteral("new"), Role::Admin, QStringLiteral("n"))
        : action == QLatin1String("role")       ? People::setRole(other, Role::Admin)
        : action == QLatin1String("switch off") ? People::setActive(other, false)
        : action == QLatin1String("password")   ? People::resetPassword(other, QStringLiteral("x"))
                                                : People::setIdleLockMinutes(1);
    if (Role(role) == Role::Admin) {
        QVERIFY2(!failure, qPrintable(failure.step));
        return;
    }
    // The refusal is NotAllowed, and its detail carries the key of the refused role.
    QCOMPARE(failure.kind, Failure::Kind::NotAllowed);
    QCOMPARE(failure.detail, Accounts::key(Role(role)));
    // The list stays empty and no trail row is written. other keeps its state, role and password,
    // and the three accounts admin, other and person are still the only ones, so add made none.
    QVERIFY(listed.isEmpty());
    QCOMPARE(Fixture::rowCount(TableName::AuditTrail), rows);
    const QList<Accounts::Account> now = people();
    const Accounts::Account* untouched = find(now, other);
    QVERIFY(untouched && untouched->active && untouched->role == Role::Operator);
    QCOMPARE(now.size(), 3);
    QCOMPARE(Accounts::check(other, QStringLiteral("o")).result, Result::Accepted);
}

QTEST_MAIN(TestPeople)
#include "tst_people.moc"
