// Electronic signatures on the real screens, offscreen, on the store of the run: the history's
// Sign button (only with accounts) signs the chosen administration after the password is entered
// again and lists the signature; the test screen asks for a reason before it changes a signed
// result; the printed result report carries the signature's line.

#include "actions/Signing.h"
#include "actions/TestSession.h"
#include "data/Accounts.h"
#include "data/AuditTrail.h"
#include "data/LatestResults.h"
#include "data/Signatures.h"
#include "history/FrmHistory.h"
#include "questionnaire/Questionnaires.h"
#include "report/PrintResultReport.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"

#include <QAbstractButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// The subject code used by every test; the password mixes Latin and Persian characters.
const QString Code = QStringLiteral("S-1");
const QString Password = QStringLiteral("pass-دکتر");

const Questionnaire& scale()
{
    return Questionnaires::standard();
}

// The subject's last administration on the standard scale, or a default-constructed one when there
// is none.
Signatures::Administration latest()
{
    QList<Signatures::Administration> all;
    Signatures::ofSubject(Code, scale().id, &all);
    return all.isEmpty() ? Signatures::Administration() : all.last();
}

// A subject with one complete administration (item 1 answered yes).
void administer()
{
    Fixture::enrol({.code = Code});
    TestSession session(scale());
    // open and saveAll are expected to return something false on success, hence the negations.
    QVERIFY(!session.open(Code));
    for (int item = 1; item <= scale().itemCount(); ++item) {
        session.setItem(item);
        // Odd items are answered yes and even items no.
        session.setAnswer(item % 2 ? Questionnaire::Yes : Questionnaire::No);
    }
    QVERIFY(!session.saveAll());
}

void signInClinician()
{
    // An admin account is added before the clinician; only the clinician, with Password, is signed
    // in.
    QVERIFY(!Accounts::add(QStringLiteral("admin"), Accounts::Role::Admin, QStringLiteral("a")));
    QVERIFY(!Accounts::add(QStringLiteral("dr"), Accounts::Role::Clinician, Password));
    QCOMPARE(Accounts::signIn(QStringLiteral("dr"), Password).result,
             Accounts::Attempt::Result::Accepted);
}

// Clicks the first administration in the history's list, as the user chooses it.
void chooseFirstAdministration(QWidget* history);

// Finds a descendant by object name and logs a warning when there is none, so a renamed widget
// shows up in the output.
template <typename T> T* child(QWidget* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

void chooseFirstAdministration(QWidget* history)
{
    auto* table = child<QTableWidget>(history, QStringLiteral("AdministrationTable"));
    // Clicks the centre of the first cell in the viewport, as a user would, and then checks that
    // the click selected it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(0, 0)).center());
    QVERIFY(table->item(0, 0)->isSelected());
}

} // namespace

class TestSignatureScreens : public QObject
{
    Q_OBJECT

  private slots:
    // Signs out after every test, so an account signed in by one test is not still signed in for
    // the next.
    void cleanup() { Accounts::signOut(); }
    void noAccountsNoSignButton();
    void historySignsTheChosenAdministration();
    void historyTellsAWrongPassword();
    void testScreenAsksWhyASignedResultChanges();
    void reportPrintsTheSignature();
};

// No account is ever added here, so the Sign button must stay hidden and no signature is listed.
void TestSignatureScreens::noAccountsNoSignButton()
{
    TestHome home;
    administer();
    FrmHistory history(scale());
    QVERIFY(history.showSubject(Code));
    history.show();
    QVERIFY(!child<QAbstractButton>(&history, QStringLiteral("CmdSign"))->isVisible());
    QCOMPARE(child<QTableWidget>(&history, QStringLiteral("SignatureTable"))->rowCount(), 0);
}

void TestSignatureScreens::historySignsTheChosenAdministration()
{
    TestHome home;
    administer();
    signInClinician();
    FrmHistory history(scale());
    QVERIFY(history.showSubject(Code));
    history.show();
    auto* sign = child<QAbstractButton>(&history, QStringLiteral("CmdSign"));
    QVERIFY(sign->isVisible());
    chooseFirstAdministration(&history);

    // The driver is set up before the click, because the dialogs it answers open modally inside
    // click().
    ModalDriver driver;
    driver.input(Password).box();
    sign->click();
    // QTRY_VERIFY keeps processing events until the driver has answered everything it was set up
    // for.
    QTRY_VERIFY(driver.done());
    QCOMPARE(driver.lastText(), QStringLiteral("نتیجه امضا شد."));

    QVERIFY(latest().intact());
    auto* table = child<QTableWidget>(&history, QStringLiteral("SignatureTable"));
    QCOMPARE(table->rowCount(), 1);
    // The first row names administration 1, its state, the signer, the meaning and the version,
    // the last of which must equal the stored version.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("امضا شده"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("dr"));
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("تأیید پس از بازبینی"));
    QCOMPARE(table->item(0, 5)->text(), latest().version);

    // Signing it once more is refused, naming who signed.
    ModalDriver again;
    again.input(Password).box();
    sign->click();
    QTRY_VERIFY(again.done());
    QVERIFY2(again.lastText().contains(QStringLiteral("پیش‌تر dr")),
             qPrintable(again.lastText()));
    // Still one signature: the refused attempt stored nothing.
    QCOMPARE(latest().signatures.size(), 1);
}

void TestSignatureScreens::historyTellsAWrongPassword()
{
    TestHome home;
    administer();
    signInClinician();
    FrmHistory history(scale());
    QVERIFY(history.showSubject(Code));
    history.show();
    chooseFirstAdministration(&history);
    ModalDriver driver;
    driver.input(QStringLiteral("not it")).box();
    child<QAbstractButton>(&history, QStringLiteral("CmdSign"))->click();
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.lastText().contains(QStringLiteral("گذرواژه درست نیست")),
             qPrintable(driver.lastText()));
    // A wrong password stores no signature and leaves the list empty.
    QCOMPARE(latest().signatures.size(), 0);
    QCOMPARE(child<QTableWidget>(&history, QStringLiteral("SignatureTable"))->rowCount(), 0);
}

void TestSignatureScreens::testScreenAsksWhyASignedResultChanges()
{
    TestHome home;
    administer();
    signInClinician();
    const Signatures::Administration shown = latest();
    // The result is signed directly with the latest administration's id and content, so the screen
    // opens on a signed result.
    QVERIFY(!Signing::sign({shown.id, shown.content, Password}));

    FrmTest screen;
    QVERIFY(!screen.open(Code, scale()));
    screen.show();
    child<QAbstractButton>(&screen, QStringLiteral("Command1"))->click();
    child<QAbstractButton>(&screen, QStringLiteral("Option2"))->click(); // item 1: yes → no

    // Asked why, and cancelled: nothing is saved, and the operator is told why.
    ModalDriver cancelled;
    // The first driver cancels the reason prompt and then answers the message box that follows it.
    cancelled.cancelInput().box();
    child<QAbstractButton>(&screen, QStringLiteral("CmdNext"))->click();
    QTRY_VERIFY(cancelled.done());
    QVERIFY2(cancelled.lastText().contains(QStringLiteral("دلیل اصلاح")),
             qPrintable(cancelled.lastText()));
    // After the cancel, item 1 is still yes and the signature is still intact.
    QCOMPARE(Fixture::answerOf(Code, 1), Questionnaire::Yes);
    QVERIFY(latest().intact());

    // Asked again, and answered: saved, the signature superseded with the reason.
    const QString reason = QStringLiteral("پاسخ اول اشتباه زده شده بود");
    ModalDriver answered;
    // The second driver answers the reason prompt with reason, and the same Next click is made
    // again.
    answered.input(reason);
    child<QAbstractButton>(&screen, QStringLiteral("CmdNext"))->click();
    QTRY_VERIFY(answered.done());
    QCOMPARE(Fixture::answerOf(Code, 1), Questionnaire::No);
    // The first signature is now superseded and carries the reason, which is also the new value of
    // the subject's latest audit entry.
    const Signatures::Signature superseded = latest().signatures.first();
    QCOMPARE(superseded.state, Signatures::Superseded);
    QCOMPARE(superseded.reason, reason);
    QCOMPARE(AuditTrail::entries(Code).last().change.newValue, reason);
    screen.hide();
}

void TestSignatureScreens::reportPrintsTheSignature()
{
    TestHome home;
    administer();
    // S-2 is enrolled but never signed, so exactly one signed result should show a signature line.
    Fixture::enrol({.code = QStringLiteral("S-2"), .answers = QStringLiteral("111111111111111")});
    signInClinician();
    const Signatures::Administration shown = latest();
    QVERIFY(!Signing::sign({shown.id, shown.content, Password}));

    QWidget owner;
    ModalDriver driver;
    // The box answered here is the notice shown once the report has been printed.
    driver.box();
    QVERIFY(PrintResultReport(&owner, scale(), ResultRows::all()).printed);
    QTRY_VERIFY(driver.done());
    const QStringList reports = Reports::files();
    QCOMPARE(reports.size(), 1);
    const QString text = Reports::text(reports.first(), true);
    QStringList signatureLines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // The phrase goes through Reports::plain, so it matches the form in which the report text
        // is read back.
        if (line.contains(Reports::plain(QStringLiteral("امضای الکترونیکی"))))
            signatureLines << line;
    }
    // One line, for the one signed result, naming the signer, the meaning and the version.
    QCOMPARE(signatureLines.size(), 1);
    QVERIFY2(signatureLines.first().contains(QStringLiteral("dr")), qPrintable(text));
    QVERIFY2(signatureLines.first().contains(Reports::plain(QStringLiteral("تأیید پس از بازبینی"))),
             qPrintable(signatureLines.first()));
}

QTEST_MAIN(TestSignatureScreens)
#include "tst_signaturescreens.moc"
