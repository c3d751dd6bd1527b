// Electronic signatures through the actions, on the store of the run (the subject file of a fresh
// program folder, or the test cluster's server): who may sign, the password asked again, the
// signature stored and trailed, a signed result locked against a correction without a reason, two
// rooms signing one result at once, and a clock set backwards.

#include "actions/Signing.h"
#include "actions/TestSession.h"
#include "data/Accounts.h"
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/Signatures.h"
#include "data/SubjectHistory.h"
#include "questionnaire/Questionnaires.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

using Role = Accounts::Role;
// The one subject code every test enrols and signs for.
const QString Code = QStringLiteral("S-1");
// The clinician "dr" signs with this password: non-ASCII text with spaces and a character beyond
// the Basic Multilingual Plane.
const QString Password = QStringLiteral("گذرواژه دکتر 🌙");

const Questionnaire& scale()
{
    return Questionnaires::standard();
}

// The subject's administrations as the signatures see them.
QList<Signatures::Administration> administrations()
{
    QList<Signatures::Administration> all;
    // A failed read gives an empty list, so latest() then yields a default Administration.
    const Failure failure = Signatures::ofSubject(Code, scale().id, &all);
    return failure ? QList<Signatures::Administration>() : all;
}

Signatures::Administration latest()
{
    const QList<Signatures::Administration> all = administrations();
    return all.isEmpty() ? Signatures::Administration() : all.last();
}

// A subject with one complete administration, saved through the test session as the screen
// saves it.
void administer(const QString& answers)
{
    TestSession session(scale());
    // open and saveAll return a failure that tests false on success.
    QVERIFY(!session.open(Code));
    for (int item = 1; item <= scale().itemCount(); ++item) {
        session.setItem(item);
        // Item n takes the nth character, so Answers sets item 1 to "1".
        session.setAnswer(answers.mid(item - 1, 1));
    }
    QVERIFY(!session.saveAll());
}

// The registry's people: an admin and the clinician "dr", the given role signed in.
void signInAs(Role role)
{
    // All four accounts are added on every call, so the registry is the same whatever role is
    // signed in afterwards.
    QVERIFY(!Accounts::add(QStringLiteral("admin"), Role::Admin, QStringLiteral("a")));
    QVERIFY(!Accounts::add(QStringLiteral("dr"), Role::Clinician, Password));
    QVERIFY(!Accounts::add(QStringLiteral("op"), Role::Operator, QStringLiteral("o")));
    QVERIFY(!Accounts::add(QStringLiteral("re"), Role::Researcher, QStringLiteral("r")));
    const QHash<Role, std::pair<QString, QString>> people{
        {Role::Admin, {QStringLiteral("admin"), QStringLiteral("a")}},
        {Role::Clinician, {QStringLiteral("dr"), Password}},
        {Role::Operator, {QStringLiteral("op"), QStringLiteral("o")}},
        {Role::Researcher, {QStringLiteral("re"), QStringLiteral("r")}}};
    QCOMPARE(Accounts::signIn(people[role].first, people[role].second).result,
             Accounts::Attempt::Result::Accepted);
}

// Signs the latest administration exactly as now read, with the meaning ReviewedAndApproved. An
// empty clock and a null made are passed on as given.
Failure sign(const QString& password, const Signing::Clock& clock = {},
             Signatures::Signature* made = nullptr)
{
    const Signatures::Administration shown = latest();
    return Signing::sign({shown.id, shown.content, password, Signatures::ReviewedAndApproved}, made,
                         clock);
}

QList<AuditTrail::Entry> trailOf(const QString& action)
{
    QList<AuditTrail::Entry> rows;
    // Only the rows whose action matches are kept, in the order the trail returns them.
    for (const AuditTrail::Entry& entry : AuditTrail::entries(Code)) {
        if (entry.action == action)
            rows << entry;
    }
    return rows;
}

// Sets item 1's answer to value and saves it, as Next does, with the reason given (none: empty).
Failure correctFirstItem(const QString& value, const QString& reason)
{
    TestSession session(scale());
    if (Failure failure = session.open(Code))
        return failure;
    session.setItem(1);
    session.setAnswer(value);
    session.setCorrectionReason(reason);
    // Saves the answers only, so a correction goes through the same reason check the screen
    // applies.
    return session.saveAnswers();
}

// Fifteen answers alternating 1 and 0, one per item of the standard scale.
const QString Answers = QStringLiteral("101010101010101");

} // namespace

class TestSigning : public QObject
{
    Q_OBJECT

  private slots:
    void cleanup() { Accounts::signOut(); }
    void aClinicianSignsWithTheMeaningVersionAndChecksum();
    void onlyASignedInSignerWithTheRightPasswordSigns_data();
    void onlyASignedInSignerWithTheRightPasswordSigns();
    void wrongPasswordsSlowSigningDown();
    void aSignedResultIsSignedOnceAndAsShown();
    void aCorrectionOfASignedResultNeedsAReasonAndSupersedesIt();
    void aRetestLeavesTheSignatureInForce();
    void aClockSetBackwardsIsShownAsStored();
    void twoRoomsSigningAtOnceOneWins();
};

void TestSigning::aClinicianSignsWithTheMeaningVersionAndChecksum()
{
    TestHome home;
    Fixture::enrol({.code = Code});
    administer(Answers);
    signInAs(Role::Clinician);
    // Counted after the administration and the sign-in, so only the signature's own rows are
    // compared.
    const qsizetype trailBefore = AuditTrail::entries(Code).size();

    Signatures::Signature made;
    QVERIFY(!sign(Password, {}, &made));

    const Signatures::Administration signedOne = latest();
    QCOMPARE(signedOne.signatures.size(), 1);
    const Signatures::Signature& stored = signedOne.signatures.first();
    // The signature handed back through made equals the one read back from the store.
    QCOMPARE(stored, made);
    QCOMPARE(stored.person, QStringLiteral("dr"));
    QCOMPARE(stored.meaning, Signatures::ReviewedAndApproved);
    QCOMPARE(stored.state, Signatures::Signed);
    QCOMPARE(stored.number, 1);
    QCOMPARE(stored.scale, scale().id);
    const QList<SubjectHistory::Administration> history =
        SubjectHistory::administrations(Code, scale());
    // Version and checksum are those of the administration as the subject's history records it.
    QCOMPARE(stored.version, history.first().version);
    QCOMPARE(stored.checksum, history.first().checksum);
    QVERIFY(SubjectHistory::momentOf(stored.signedAt).isValid());
    QVERIFY(signedOne.intact());
    // The trail's one new row names the administration and the meaning, and the signer.
    const QList<AuditTrail::Entry> trail = AuditTrail::entries(Code);
    // Exactly one trail row is added, with an empty old value and the meaning as new value.
    QCOMPARE(trail.size(), trailBefore + 1);
    QCOMPARE(trail.last().action, Signatures::TrailAction::Sign);
    QCOMPARE(trail.last().user, QStringLiteral("dr"));
    QCOMPARE(trail.last().change, (AuditTrail::Change{QStringLiteral("Signature.gds15.1"),
                                                      QString(), Signatures::ReviewedAndApproved}));
    // The trail as a whole still verifies after the signature row is added.
    QVERIFY(AuditTrail::verify().whole);
}

void TestSigning::onlyASignedInSignerWithTheRightPasswordSigns_data()
{
    QTest::addColumn<int>("role"); // -1: accounts, no one signed in
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("trailed"); // the refusal's trail row, if any
    const auto none = int(Failure::Kind::None);
    const auto notAllowed = int(Failure::Kind::NotAllowed);
    const auto refused = int(Failure::Kind::Refused);
    QTest::newRow("clinician") << int(Role::Clinician) << Password << none << QString()
                               << QString();
    QTest::newRow("admin") << int(Role::Admin) << QStringLiteral("a") << none << QString()
                           << QString();
    QTest::newRow("operator") << int(Role::Operator) << QStringLiteral("o") << notAllowed
                              << QStringLiteral("permission/sign") << QString();
    QTest::newRow("researcher") << int(Role::Researcher) << QStringLiteral("r") << notAllowed
                                << QStringLiteral("permission/sign") << QString();
    // Unlike the permission check, which lets everything through when no one is signed in, signing
    // is refused at NoPersonStep. It writes no refusal row.
    QTest::newRow("no one signed in")
        << -1 << Password << refused << Signing::NoPersonStep << QString();
    // chopped(1) drops only the last UTF-16 unit, the second half of the closing character's
    // surrogate pair. The wrong password therefore differs from the right one by half a character.
    QTest::newRow("wrong password") << int(Role::Clinician) << Password.chopped(1) << refused
                                    << Signing::PasswordStep << Signing::WrongPassword;
    // The admin's password, given while the clinician is signed in, is refused like any wrong one.
    QTest::newRow("another's password") << int(Role::Clinician) << QStringLiteral("a") << refused
                                        << Signing::PasswordStep << Signing::WrongPassword;
}

void TestSigning::onlyASignedInSignerWithTheRightPasswordSigns()
{
    QFETCH(int, role);
    QFETCH(QString, password);
    QFETCH(int, kind);
    QFETCH(QString, step);
    QFETCH(QString, trailed);
    TestHome home;
    Fixture::enrol({.code = Code});
    administer(Answers);
    // For -1 the admin signs in and out again, so accounts exist but no one is signed in.
    signInAs(role < 0 ? Role::Admin : Role(role));
    if (role < 0)
        Accounts::signOut();

    const Failure failure = sign(password);
    QCOMPARE(int(failure.kind), kind);
    QCOMPARE(failure.step, step);
    // A refused signing stores no signature; any accepted row stores exactly one.
    QCOMPARE(latest().signatures.size(), failure ? 0 : 1);
    const QList<AuditTrail::Entry> refusals = trailOf(Signatures::TrailAction::Refused);
    // Only wrong-password refusals are trailed here; role and no-person refusals leave no refusal
    // row.
    QCOMPARE(refusals.size(), trailed.isEmpty() ? 0 : 1);
    if (!trailed.isEmpty())
        QCOMPARE(refusals.first().change.newValue, trailed);
}

void TestSigning::wrongPasswordsSlowSigningDown()
{
    TestHome home;
    Fixture::enrol({.code = Code});
    administer(Answers);
    signInAs(Role::Clinician);
    // Wrong passwords in a row: two are free, then the next attempt must wait.
    int attempts = 0;
    Failure failure;
    // At most 10 tries, so the loop ends even if no wait is ever imposed; the compare below then
    // fails.
    do {
        failure = sign(QStringLiteral("wrong"));
        ++attempts;
        QVERIFY(failure.step == Signing::PasswordStep || failure.step == Signing::WaitStep);
    } while (failure.step == Signing::PasswordStep && attempts < 10);
    QCOMPARE(failure.step, Signing::WaitStep);
    // attempts also counts the call that came back with WaitStep.
    QVERIFY(attempts >= 4);
    // Within the wait even the right password is not looked at, as at sign-in.
    const Failure waiting = sign(Password);
    QCOMPARE(waiting.step, Signing::WaitStep);
    // The detail gives a positive wait.
    QVERIFY(waiting.detail.toInt() > 0);
    QCOMPARE(latest().signatures.size(), 0);
    const QList<AuditTrail::Entry> refusals = trailOf(Signatures::TrailAction::Refused);
    // Every refusal is trailed: each wrong password, the one that hit the wait, and the right
    // password refused within it, the last recorded as TooSoon.
    QCOMPARE(refusals.size(), attempts + 1);
    QCOMPARE(refusals.first().change.newValue, Signing::WrongPassword);
    QCOMPARE(refusals.last().change.newValue, Signing::TooSoon);
}

void TestSigning::aSignedResultIsSignedOnceAndAsShown()
{
    TestHome home;
    Fixture::enrol({.code = Code});
    administer(Answers);
    signInAs(Role::Clinician);
    // Captured before signing, so it can be offered again after the result has changed.
    const Signatures::Administration shown = latest();
    QVERIFY(!sign(Password));

    // Signed already: refused, naming who signed.
    const Failure again = sign(Password);
    QCOMPARE(again.step, Signatures::TakenStep);
    // The refusal's first field names the person who signed.
    QCOMPARE(again.fields.value(0), QStringLiteral("dr"));
    QCOMPARE(latest().signatures.size(), 1);

    // A result that changed after it was shown is not signed as shown.
    QVERIFY(!correctFirstItem(QStringLiteral("0"), QStringLiteral("typing slip")));
    // The id and content shown before the correction no longer match, so the signature is refused
    // at ChangedStep.
    const Failure stale = Signing::sign({shown.id, shown.content, Password});
    QCOMPARE(stale.step, Signatures::ChangedStep);
    // Gone altogether.
    QCOMPARE(Signing::sign({shown.id + 1000, {}, Password}).kind, Failure::Kind::NotFound);
}

void TestSigning::aCorrectionOfASignedResultNeedsAReasonAndSupersedesIt()
{
    TestHome home;
    Fixture::enrol({.code = Code});
    administer(Answers);
    signInAs(Role::Clinician);
    QVERIFY(!sign(Password));
    const qsizetype trailBefore = AuditTrail::entries(Code).size();

    // Without a reason the correction is refused whole: answers, administration, signature and
    // trail as they were.
    const Failure refused = correctFirstItem(QStringLiteral("0"), QString());
    // needsReason tells this refusal apart from other failures; the stored answer and the history
    // both still hold "1".
    QVERIFY(Signatures::needsReason(refused));
    QCOMPARE(Fixture::answerOf(Code, 1), QStringLiteral("1"));
    QCOMPARE(SubjectHistory::administrations(Code, scale()).last().answers.first(),
             QStringLiteral("1"));
    QVERIFY(latest().intact());
    QCOMPARE(AuditTrail::entries(Code).size(), trailBefore);
    // A reason of only a space is treated as no reason.
    QVERIFY(Signatures::needsReason(correctFirstItem(QStringLiteral("0"), QStringLiteral(" "))));

    // A save that changes nothing needs none.
    QVERIFY(!correctFirstItem(QStringLiteral("1"), QString()));

    // With a reason: saved, the signature superseded with it, and trailed.
    const QString reason = QStringLiteral("پاسخ پرسش ۱ اشتباه ثبت شده بود");
    QVERIFY(!correctFirstItem(QStringLiteral("0"), reason));
    QCOMPARE(Fixture::answerOf(Code, 1), QStringLiteral("0"));
    const Signatures::Administration corrected = latest();
    // Once superseded, the administration has no signature in force.
    QCOMPARE(corrected.inForce(), nullptr);
    const Signatures::Signature& old = corrected.signatures.first();
    QCOMPARE(old.state, Signatures::Superseded);
    QCOMPARE(old.reason, reason);
    QCOMPARE(old.changedBy, QStringLiteral("dr"));
    const QList<AuditTrail::Entry> superseded = trailOf(Signatures::TrailAction::Supersede);
    QCOMPARE(superseded.size(), 1);
    // The supersede row moves the signature's state from Signed to the reason given.
    QCOMPARE(superseded.first().change,
             (AuditTrail::Change{QStringLiteral("Signature.gds15.1"), Signatures::Signed, reason}));

    // Signed again: the new signature is in force, the old one kept.
    QVERIFY(!sign(Password));
    // The new signature is added after the superseded one, which is kept.
    QCOMPARE(latest().signatures.size(), 2);
    QVERIFY(latest().intact());
    QVERIFY(AuditTrail::verify().whole);
}

void TestSigning::aRetestLeavesTheSignatureInForce()
{
    TestHome home;
    Fixture::enrol({.code = Code});
    administer(Answers);
    signInAs(Role::Clinician);
    QVERIFY(!sign(Password));
    TestSession session(scale());
    QVERIFY(!session.open(Code));
    // The retest makes a second administration; the first keeps its signature intact and the new
    // one has none.
    session.startRetest();
    for (int item = 1; item <= scale().itemCount(); ++item) {
        session.setItem(item);
        session.setAnswer(QStringLiteral("0"));
    }
    QVERIFY(!session.saveAll());
    const QList<Signatures::Administration> all = administrations();
    QCOMPARE(all.size(), 2);
    QVERIFY(all.first().intact());
    QVERIFY(all.last().signatures.isEmpty());
}

void TestSigning::aClockSetBackwardsIsShownAsStored()
{
    TestHome home;
    Fixture::enrol({.code = Code});
    administer(Answers);
    signInAs(Role::Clinician);
    // The first signing's clock gives a later moment than the second's, as if the clock were set
    // back between them.
    const QDateTime late(QDate(2026, 3, 1), QTime(10, 0));
    const QDateTime early(QDate(2020, 1, 1), QTime(9, 30));
    QVERIFY(!sign(Password, [&] { return late; }));
    QVERIFY(!correctFirstItem(QStringLiteral("0"), QStringLiteral("slip")));
    Signatures::Signature second;
    QVERIFY(!sign(
        Password, [&] { return early; }, &second));

    // Kept in the order they were made, each with the moment its clock gave.
    const QList<Signatures::Signature> signatures = latest().signatures;
    QCOMPARE(signatures.size(), 2);
    // Each stored moment is its clock's text; the store neither reorders nor corrects them.
    QCOMPARE(signatures[0].signedAt, SubjectHistory::momentText(late));
    QCOMPARE(signatures[1].signedAt, SubjectHistory::momentText(early));
    QCOMPARE(signatures[1], second);
    // The signature made last is in force even though its moment is the earlier one.
    QVERIFY(signatures[1].inForce());
    QVERIFY(AuditTrail::verify().whole);
}

// Two workstations (helper_signrace) sign one result at the same moment: one signature is
// stored, the other room is told who signed.
void TestSigning::twoRoomsSigningAtOnceOneWins()
{
    TestHome home;
    Fixture::enrol({.code = Code});
    administer(Answers);
    signInAs(Role::Clinician);
    // A second clinician, so each room signs as a different person.
    QVERIFY(!Accounts::add(QStringLiteral("dr2"), Role::Clinician, QStringLiteral("p2")));
    const Signatures::Administration shown = latest();
    std::vector<std::unique_ptr<QProcess>> rooms;
    for (const auto& [name, password] : {std::pair{QStringLiteral("dr"), Password},
                                         std::pair{QStringLiteral("dr2"), QStringLiteral("p2")}}) {
        rooms.push_back(std::make_unique<QProcess>());
        QProcess& room = *rooms.back();
        room.setWorkingDirectory(home.path());
        room.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each room is a separate helper process in the same program folder, given name, password
        // and the administration's id and content as shown; its error output is forwarded to this
        // test's.
        room.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_signrace"),
                   {name, password, QString::number(shown.id), shown.content});
        QVERIFY(room.waitForStarted());
    }
    for (const auto& room : rooms)
        QTRY_VERIFY_WITH_TIMEOUT(room->canReadLine() || room->state() == QProcess::NotRunning,
                                 60000);
    for (const auto& room : rooms)
        QCOMPARE(room->readLine().trimmed(), QByteArray("ready"));
    for (const auto& room : rooms)
        room->write("go\n");
    QStringList outcomes;
    for (const auto& room : rooms) {
        QVERIFY(room->waitForFinished(60000));
        outcomes << QString::fromUtf8(room->readAll().trimmed());
    }
    // Sorting puts the "refused …" line before "signed", whichever room won.
    outcomes.sort();
    QCOMPARE(outcomes.size(), 2);
    QVERIFY2(outcomes[1] == QLatin1String("signed") &&
                 outcomes[0].startsWith(QStringLiteral("refused ") + Signatures::TakenStep),
             qPrintable(outcomes.join(QLatin1String(" | "))));
    const Signatures::Administration after = latest();
    QCOMPARE(after.signatures.size(), 1);
    // The losing room's line ends with the name of the person whose signature was stored.
    QVERIFY(outcomes[0].endsWith(after.signatures.first().person));
    // Only the winning signature was trailed.
    QCOMPARE(trailOf(Signatures::TrailAction::Sign).size(), 1);
}

QTEST_MAIN(TestSigning)
#include "tst_signing.moc"
