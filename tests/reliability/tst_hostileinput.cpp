// Hostile text through the real panels: every value is stored and found back exactly, never
// matches another subject, and never changes anything but its own rows.

#include "app/Frm1.h"
#include "appearance/ClinicPanel.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

// Drives the main window and its clinic panel with each hostile string from one shared row table,
// then reads the stored values back through the fixture to show they came back unchanged. Each
// test gets a fresh TestHome and a new Frm1, so nothing from one data row reaches the next. The
// subject test first enrols a decoy with all-zero answers, so a value that matched too widely
// would show up as an extra row or a touched decoy. Against a test server, a value holding NUL
// takes a refusal path instead and returns early.
class TestHostileInput : public QObject
{
    Q_OBJECT

  private slots:
    void storedAndFoundBackExactly_data();
    void storedAndFoundBackExactly();
    void clinicDetailsStoredExactly_data();
    void clinicDetailsStoredExactly();
};

// Both data functions call this, so the subject test and the clinic test see the same thirteen
// rows; a row added here runs in both.
static void addHostileRows()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("single quotes") << QStringLiteral("O'Neil ''x'");
    QTest::newRow("double quotes") << QStringLiteral("\"quoted\" \"");
    QTest::newRow("or-true") << QStringLiteral("' OR '1'='1");
    QTest::newRow("drop table") << QStringLiteral("'; DROP TABLE IDE; --");
    QTest::newRow("like wildcards") << QStringLiteral("%_%");
    QTest::newRow("backslashes") << QStringLiteral("C:\\DBM\\'\\\\");
    QTest::newRow("ten thousand characters") << QStringLiteral("ک").repeated(10000);
    QTest::newRow("direction marks") << QStringLiteral("\u200Fکد\u200E-12\u202B");
    QTest::newRow("zero-width joiner") << QStringLiteral("می\u200Cخواهم\u200D");
    QTest::newRow("line breaks") << QStringLiteral("a\nb\r\nc");
    QTest::newRow("emoji") << QStringLiteral("🙂👩‍⚕️");
    // The NUL is joined in as a QChar between two strings, so it sits inside the value rather than
    // ending it.
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    QTest::newRow("blanks only") << QStringLiteral("   ");
}

void TestHostileInput::storedAndFoundBackExactly_data()
{
    addHostileRows();
}

void TestHostileInput::storedAndFoundBackExactly()
{
    QFETCH(QString, value);
    TestHome home;
    Frm1 window;
    window.show();
    // The decoy is enrolled and answered with fifteen zeros before the hostile subject, so the
    // closing checks can show that its answer and its empty score were not touched.
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("decoy")}));
    QVERIFY(ScreenDriver::answerTest(window, QStringLiteral("decoy"),
                                     QStringLiteral("000000000000000")));

    ScreenDriver::Enrolment hostile{.code = value, .firstName = value, .familyName = value};
    hostile.education = value;
    // Only the server refuses NUL; with the local file a NUL value goes through the normal path
    // below.
    if (TestServerDatabase::wanted() && value.contains(QChar(0))) {
        // A server stores no NUL character: the enrolment is refused, saying why, and nothing
        // of it is written.
        QString refusal;
        QVERIFY(!ScreenDriver::enrol(window, hostile, &refusal));
        QVERIFY2(refusal.contains(QStringLiteral("(NUL)")), qPrintable(refusal));
        // Each table still holds just the decoy's one row, so nothing of the refused enrolment was
        // written.
        for (const char* table : {"IDE", "Answer", "Print1"})
            QCOMPARE(Fixture::rowCount(QString::fromLatin1(table)), 1);
        return;
    }
    QVERIFY(ScreenDriver::enrol(window, hostile));
    for (const char* column : {"Code", "FName", "LName", "Tahsil"})
        QCOMPARE(Fixture::columnOf(QStringLiteral("IDE"), value, QString::fromLatin1(column)),
                 value);

    const QString answers = QStringLiteral("111111111111111");
    // Fifteen answers of 1 are expected to score 10, and the same figure must be stored in
    // Print1's Score.
    QVERIFY(ScreenDriver::answerTest(window, value, answers));
    for (int item = 1; item <= 15; ++item)
        QCOMPARE(Fixture::answerOf(value, item), QStringLiteral("1"));
    QCOMPARE(ScreenDriver::score(window, value), 10);
    QCOMPARE(Fixture::columnOf(QStringLiteral("Print1"), value, QStringLiteral("Score")),
             QStringLiteral("10"));

    // The code finder finds exactly this subject by its first name and by its family name.
    for (const char* selector : {"DataCombo6", "DataCombo1"}) {
        int rows = -1;
        QString found;
        ModalDriver finder;
        // The callback is set before Command4 is clicked because the finder opens as a modal
        // screen; it reads the grid, then closes the screen with Command6, and done() confirms it
        // ran.
        finder.then([&](QWidget* screen) {
            screen->findChild<QComboBox*>(QString::fromLatin1(selector))->setEditText(value);
            const QAbstractItemModel* grid =
                screen->findChild<QTableView*>(QStringLiteral("DataGrid1"))->model();
            rows = grid->rowCount();
            found = grid->index(0, 0).data().toString();
            screen->findChild<QAbstractButton*>(QStringLiteral("Command6"))->click();
        });
        window.findChild<QAbstractButton*>(QStringLiteral("Command4"))->click();
        QVERIFY(finder.done());
        // Exactly one row whose first cell is the value, so quotes or wildcards did not widen the
        // match to the decoy.
        QCOMPARE(rows, 1);
        QCOMPARE(found, value);
    }

    // The decoy is untouched and nothing else was added or removed.
    QCOMPARE(Fixture::answerOf(QStringLiteral("decoy"), 1), QStringLiteral("0"));
    // The decoy was answered but never scored, so its Score must still be empty.
    QCOMPARE(Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("decoy"),
                               QStringLiteral("Score")),
             QString());
    // Two rows per table, the decoy and the hostile subject, so nothing was added or removed.
    for (const char* table : {"IDE", "Answer", "Print1"})
        QCOMPARE(Fixture::rowCount(QString::fromLatin1(table)), 2);
}

void TestHostileInput::clinicDetailsStoredExactly_data()
{
    addHostileRows();
}

void TestHostileInput::clinicDetailsStoredExactly()
{
    QFETCH(QString, value);
    TestHome home;
    Frm1 window;
    window.show();
    window.findChild<QAbstractButton*>(QStringLiteral("Command9"))->click();
    window.findChild<QAbstractButton*>(QStringLiteral("Command67"))->click();
    window.clinicPanel()->nameBox()->setText(value);
    // The address is the value twice, so a mix-up between the two settings would show as a
    // mismatch.
    window.clinicPanel()->addressBox()->setText(value + value);
    if (TestServerDatabase::wanted() && value.contains(QChar(0))) {
        // The name and address are the server's, which stores no NUL character: the save is
        // refused, saying why, the panel keeps the typed text and nothing is written.
        ModalDriver refusal;
        // The message box is expected before Command64 is clicked, so the modal refusal is
        // answered and its text kept for lastText().
        refusal.box();
        window.findChild<QAbstractButton*>(QStringLiteral("Command64"))->click();
        QVERIFY(refusal.done());
        QVERIFY2(refusal.lastText().contains(QStringLiteral("(NUL)")),
                 qPrintable(refusal.lastText()));
        QVERIFY(window.clinicPanel()->isVisible());
        QCOMPARE(Fixture::setting(QStringLiteral("Name")), QString());
        return;
    }
    window.findChild<QAbstractButton*>(QStringLiteral("Command64"))->click();
    QCOMPARE(Fixture::setting(QStringLiteral("Name")), value);
    QCOMPARE(Fixture::setting(QStringLiteral("Adress")), value + value);
    QCOMPARE(Fixture::setting(QStringLiteral("TH")), QStringLiteral("1"));
}

QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
