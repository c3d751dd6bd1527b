/*
 * Checks, for every role against each action in a fixed table, that a signed-in person is refused
 * exactly the actions their role lacks. A refusal is a NotAllowed failure that names the
 * permission step and the role. It also checks that a refused enrolment writes no subject, answer
 * or trail row, and that actions go through when no one is signed in. The data function crosses
 * the table with all roles, one row per pair. attempt() turns each action name into the call its
 * screen makes, against a fresh TestHome per row.
 */
#include "actions/Backup.h"
#include "actions/Enrolment.h"
#include "actions/Export.h"
#include "actions/Permissions.h"
#include "actions/Restore.h"
#include "actions/ScaleSetup.h"
#include "actions/Scoring.h"
#include "actions/Signing.h"
#include "actions/TestSession.h"
#include "data/Accounts.h"
#include "data/Columns.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "support/TestSupport.h"

#include <QtTest>

// The role × action table through the actions themselves, on the store of the run: a person
// signed in is refused what their role lacks, before anything is read or written; with no one
// signed in (no accounts, or the program folder's owner at the command line) all is allowed.
class TestPermissions : public QObject
{
    Q_OBJECT

  private slots:
    // Signing out after every test function and data row keeps one row's session from governing
    // the actions of the next.
    void cleanup() { Accounts::signOut(); }
    void eachRoleDoesOnlyItsActions_data();
    void eachRoleDoesOnlyItsActions();
    void aRefusedEnrolmentWritesNothing();
    void withNoOneSignedInEverythingIsAllowed();
};

namespace {

using Role = Accounts::Role;

// Runs the action the way its screen does; returns what it failed with.
Failure attempt(const QString& action, const QString& folder)
{
    // The standard scale is what score, export and the scales install work on; the other actions
    // ignore it.
    const Questionnaire& scale = Questionnaires::standard();
    if (action == QLatin1String("enrol"))
        return Enrolment::save(Fixture::newSubject(QStringLiteral("P-1"))).failure;
    if (action == QLatin1String("administer"))
        return TestSession::checkStore();
    if (action == QLatin1String("score"))
        return Scoring(scale).find(QStringLiteral("P-0")).failure;
    if (action == QLatin1String("export"))
        return Export(scale).start(folder + QStringLiteral("/out.csv"), {});
    if (action == QLatin1String("sign"))
        return Signing::sign({1, {}, QStringLiteral("p")});
    if (action == QLatin1String("backup"))
        return Backup(folder + QStringLiteral("/b.mdbB")).run().failure;
    // A copy of the standard scale under another id, with its checksum recomputed from its new
    // content, is installed rather than the standard scale itself. Any definition problem lands in
    // refused and is not inspected.
    if (action == QLatin1String("scales")) {
        Questionnaire other = scale;
        other.id = QStringLiteral("other");
        other.checksum = ScaleDefinition::checksumOf(other);
        DefinitionProblem refused;
        return ScaleSetup::install(other, &refused);
    }
    // Any name not matched above, in the table only "restore", falls through to a restore from a
    // backup file that was never made. An allowed role is then expected to fail for some other
    // reason, never with NotAllowed.
    return Restore(folder + QStringLiteral("/none.mdbB"), folder + QStringLiteral("/safety"))
        .run()
        .failure;
}

} // namespace

void TestPermissions::eachRoleDoesOnlyItsActions_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("allowed");
    // The table as README gives it.
    const QList<std::pair<const char*, QList<Role>>> table{
        {"enrol", {Role::Clinician, Role::Operator}},
        {"administer", {Role::Clinician, Role::Operator}},
        {"score", {Role::Clinician}},
        {"export", {Role::Clinician}},
        {"backup", {Role::Admin, Role::Clinician}},
        {"restore", {Role::Admin}},
        {"sign", {Role::Admin, Role::Clinician}},
        {"scales", {Role::Admin}},
    };
    // Each action is paired with every role from Accounts::roles(). A role absent from the
    // action's list yields a row expecting refusal, so the table only has to list who may act.
    for (const auto& [action, allowed] : table) {
        for (Role role : Accounts::roles())
            QTest::addRow("%s %s", qPrintable(Accounts::key(role)), action)
                << int(role) << QString::fromLatin1(action) << allowed.contains(role);
    }
}

void TestPermissions::eachRoleDoesOnlyItsActions()
{
    QFETCH(int, role);
    QFETCH(QString, action);
    QFETCH(bool, allowed);
    TestHome home;
    Fixture::enrol({QStringLiteral("P-0")});
    // add returns a failure that tests false on success. For the Admin row the add of "person" may
    // fail, which the || tolerates, because that row signs in as "admin" instead.
    QVERIFY(!Accounts::add(QStringLiteral("admin"), Role::Admin, QStringLiteral("a")));
    QVERIFY(!Accounts::add(QStringLiteral("person"), Role(role), QStringLiteral("p")) ||
            Role(role) == Role::Admin);
    const QString name =
        Role(role) == Role::Admin ? QStringLiteral("admin") : QStringLiteral("person");
    QCOMPARE(Accounts::signIn(name,
                              Role(role) == Role::Admin ? QStringLiteral("a") : QStringLiteral("p"))
                 .result,
             Accounts::Attempt::Result::Accepted);

    // The action runs with the role's session in place and a subject "P-0" enrolled, so score has
    // someone to find.
    const Failure failure = attempt(action, home.path());
    if (allowed) {
        // An allowed action may still fail at a later step in this bare folder. Only NotAllowed
        // counts against it, and the step it failed at is printed.
        QVERIFY2(failure.kind != Failure::Kind::NotAllowed, qPrintable(failure.step));
    } else {
        QCOMPARE(failure.kind, Failure::Kind::NotAllowed);
        // The refused step is Permissions::Step, a slash and the action word, so the table's
        // action names must be the ones Permissions uses. The detail carries the role's key.
        QCOMPARE(failure.step, Permissions::Step + QLatin1Char('/') + action);
        QCOMPARE(failure.detail, Accounts::key(Role(role)));
    }
}

void TestPermissions::aRefusedEnrolmentWritesNothing()
{
    TestHome home;
    QVERIFY(!Accounts::add(QStringLiteral("admin"), Role::Admin, QStringLiteral("a")));
    QVERIFY(!Accounts::add(QStringLiteral("r"), Role::Researcher, QStringLiteral("r")));
    QCOMPARE(Accounts::signIn(QStringLiteral("r"), QStringLiteral("r")).result,
             Accounts::Attempt::Result::Accepted);
    // Counted after the accounts are added and the researcher signed in, so only rows the refused
    // enrolment itself might add are compared.
    const int trailBefore = Fixture::rowCount(TableName::AuditTrail);
    QCOMPARE(Enrolment::save(Fixture::newSubject(QStringLiteral("P-1"))).failure.kind,
             Failure::Kind::NotAllowed);
    // The refusal comes before any write: no subject, no answers, and the trail length unchanged.
    QCOMPARE(Fixture::rowCount(TableName::Subjects), 0);
    QCOMPARE(Fixture::rowCount(TableName::Answers), 0);
    QCOMPARE(Fixture::rowCount(TableName::AuditTrail), trailBefore);
}

void TestPermissions::withNoOneSignedInEverythingIsAllowed()
{
    TestHome home;
    QVERIFY(
        Enrolment::save(Fixture::newSubject(QStringLiteral("P-1"))).saved()); // no account at all
    QVERIFY(!Accounts::add(QStringLiteral("admin"), Role::Admin, QStringLiteral("a")));
    // Accounts exist, no one signed in: the program folder's owner at the command line.
    QVERIFY(!Export(Questionnaires::standard()).run(home.file(QStringLiteral("all.csv")), {}));
    // The subject saved before any account existed is still the only one after the unattended
    // export.
    QCOMPARE(Fixture::rowCount(TableName::Subjects), 1);
}

QTEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
