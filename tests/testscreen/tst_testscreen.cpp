/*
 * Drives the test screen end to end from the main window: Command2 brings up the code prompt, a
 * ModalDriver types the code, and the modal FrmTest is driven from a callback, then saved and
 * closed. The tests check movement through the items with Back, Next and the item-number box, how
 * typed or pasted numbers in Latin, Persian and Arabic-Indic digits are read, and which timed
 * notices appear at the ends of the range. They also check what reaches the subject's rows after
 * each Next, on closing and when a save is refused. Each test starts from a fresh TestHome with
 * subjects seeded through Fixture.
 */
#include "app/Frm1.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/SubjectHistory.h"
#include "questionnaire/Questionnaires.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <functional>

namespace {

// Compared character for character with what the screen shows, so the letter forms in these texts
// must match exactly.
const QString startNotice = QStringLiteral("شروع");
const QString endNotice = QStringLiteral("پايان");
const QString notANumber = QStringLiteral("شما بايد عدد وارد كنيد");

template <typename T = QWidget> T* part(QWidget& screen, const char* name)
{
    return screen.findChild<T*>(QString::fromLatin1(name));
}

void click(QWidget& screen, const char* name)
{
    // QAbstractButton::click() needs no position on screen, and returns only after the click's
    // handlers, including any modal window they open, have finished.
    part<QAbstractButton>(screen, name)->click();
}

QLineEdit* box(QWidget& screen, const char* name)
{
    return part<QLineEdit>(screen, name);
}

// Replaces the text of a box key by key; '\b' is Backspace.
void retype(QLineEdit* edit, const QString& keys)
{
    // Selecting first makes the first key replace the old text; keys of just "\b" empty the box.
    edit->selectAll();
    for (const QChar c : keys) {
        // One key at a time, so the box's handling of each typed character runs as it would for a
        // user.
        if (c == QLatin1Char('\b'))
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            typeText(edit, QString(c));
    }
}

// Runs action and answers the timed notices it shows (one more than expected, so that a stray
// notice is seen too); returns their texts.
QStringList noticesOf(int expected, const std::function<void()>& action)
{
    ModalDriver notices;
    // One more step than expected: a stray notice is answered and recorded, so the comparison
    // fails instead of the test hanging on an unanswered modal window; an unused extra step leaves
    // the texts unchanged.
    for (int i = 0; i <= expected; ++i)
        notices.notice();
    action();
    return notices.texts();
}

// The screen shows item with the stored answer ("1", "0" or empty) selected.
void expectItem(FrmTest& screen, int item, const QString& answer)
{
    const QString number = QString::number(item);
    QCOMPARE(box(screen, "Text6")->text(), number);
    QCOMPARE(part<QGroupBox>(screen, "Frame2")->title(), number);
    QCOMPARE(part<QLabel>(screen, "SkinLbl5")->text(), Questionnaires::standard().itemText(item));
    // Option1 stands for a stored "1" and Option2 for "0"; an empty answer leaves both unchecked.
    QCOMPARE(part<QRadioButton>(screen, "Option1")->isChecked(), answer == QLatin1String("1"));
    QCOMPARE(part<QRadioButton>(screen, "Option2")->isChecked(), answer == QLatin1String("0"));
}

// Clicks Run test, enters code and drives the test screen; the screen is left with Save and
// exit unless drive closed it.
void runTest(Frm1& window, const QString& code, const std::function<void(FrmTest&)>& drive)
{
    ModalDriver driver;
    driver.input(code).then([&](QWidget* modal) {
        auto* screen = qobject_cast<FrmTest*>(modal);
        QVERIFY(screen);
        drive(*screen);
        if (screen->isVisible())
            click(*screen, "Command5");
    });
    // The click returns only after the modal screen has closed, so done() is checked at once, with
    // no retry.
    window.findChild<QAbstractButton*>(QStringLiteral("Command2"))->click();
    QVERIFY(driver.done());
    // No visible test screen remains after the run.
    QVERIFY(!findWindow<FrmTest>());
}

} // namespace

class TestTestScreen : public QObject
{
    Q_OBJECT

  private slots:
    void answersReachTheSubjectsRow();
    void endsOfTheRangeAndTheQuietZero();
    void typingAnItemNumber_data();
    void typingAnItemNumber();
    void storedAnswersAndTheLaterIntroduction();
    void codeWithAQuote();
    void missingOrUnknownCode_data();
    void missingOrUnknownCode();
    void closeControlKeepsTheChosenAnswer();
    void hiddenBoxesShowTheSession();
    void failedSaveWritesNothingAndKeepsTheEdits();
};

void TestTestScreen::answersReachTheSubjectsRow()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("101")});
    Fixture::enrol({.code = QStringLiteral("102")});
    Frm1 window;
    window.show();
    // One character per item: item k is answered yes when the k-th character is '1'.
    const QString pattern = QStringLiteral("110100111010001");
    runTest(window, QStringLiteral("101"), [&](FrmTest& screen) {
        click(screen, "Command1");
        QVERIFY(box(screen, "Text1")->isReadOnly());
        QCOMPARE(box(screen, "Text1")->text(), QStringLiteral("101"));
        QCOMPARE(box(screen, "Text3")->text(), QStringLiteral("علی"));
        for (int item = 1; item <= Questionnaires::standard().itemCount(); ++item) {
            expectItem(screen, item, QString());
            const bool yes = pattern.at(item - 1) == QLatin1Char('1');
            click(screen, yes ? "Option1" : "Option2");
            // Only the Next on the last item, 15, brings the end notice; every earlier Next is
            // quiet.
            const int notices = item == Questionnaires::standard().itemCount() ? 1 : 0;
            const QStringList shown = noticesOf(notices, [&] { click(screen, "CmdNext"); });
            QCOMPARE(shown, notices ? QStringList{endNotice} : QStringList{});
            // Each Next stores its item's answer at once, without waiting for Save.
            QCOMPARE(Fixture::answerOf(QStringLiteral("101"), item), pattern.mid(item - 1, 1));
            // Next stores the answer as the latest administration's too.
            const QList<SubjectHistory::Administration> given =
                SubjectHistory::administrations(QStringLiteral("101"), Questionnaires::standard());
            // Still a single administration after every Next: the answers extend the latest one
            // rather than adding one per item.
            QCOMPARE(given.size(), 1);
            QCOMPARE(given.first().answers.mid(0, item).join(QString()), pattern.left(item));
        }
        expectItem(screen, 15, pattern.right(1));
        retype(box(screen, "Text7"), QStringLiteral("لیسانس"));
        // The x is refused with the notice while 8 and 1 are kept, giving "81".
        QCOMPARE(noticesOf(1, [&] { retype(box(screen, "Text5"), QStringLiteral("8x1")); }),
                 QStringList{notANumber});
        QCOMPARE(box(screen, "Text5")->text(), QStringLiteral("81"));
        // The Persian keyboard's digits are digits; an age has up to three.
        QCOMPARE(noticesOf(0, [&] { retype(box(screen, "Text5"), QStringLiteral("۱۰۲")); }),
                 QStringList{});
        QCOMPARE(box(screen, "Text5")->text(), QStringLiteral("102"));
    });
    for (int item = 1; item <= Questionnaires::standard().itemCount(); ++item)
        QCOMPARE(Fixture::answerOf(QStringLiteral("101"), item), pattern.mid(item - 1, 1));
    // Text typed into Text7 and Text5 lands in the Tahsil and Sen columns of IDE.
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("101"), QStringLiteral("Tahsil")),
        QStringLiteral("لیسانس"));
    QCOMPARE(Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("101"), QStringLiteral("Sen")),
             QStringLiteral("102"));
    // The other subject's answers stay empty: the writes reach only the subject whose code was
    // typed.
    for (int item = 1; item <= Questionnaires::standard().itemCount(); ++item)
        QCOMPARE(Fixture::answerOf(QStringLiteral("102"), item), QString());
}

void TestTestScreen::endsOfTheRangeAndTheQuietZero()
{
    TestHome home;
    // Only item 1 is stored, as yes; the rest are empty.
    Fixture::enrol({.code = QStringLiteral("7"), .answers = QStringLiteral("1")});
    Frm1 window;
    window.show();
    runTest(window, QStringLiteral("7"), [&](FrmTest& screen) {
        click(screen, "Command1");
        expectItem(screen, 1, QStringLiteral("1"));
        click(screen, "Option2");
        // Back from item 1 goes quietly to 0: the box reads "0" while item 1 stays shown, and the
        // change to no is stored by this Back.
        QCOMPARE(noticesOf(0, [&] { click(screen, "CmdBack"); }), QStringList{});
        QCOMPARE(box(screen, "Text6")->text(), QStringLiteral("0"));
        QCOMPARE(part<QLabel>(screen, "SkinLbl5")->text(), Questionnaires::standard().itemText(1));
        QCOMPARE(part<QGroupBox>(screen, "Frame2")->title(), QStringLiteral("1"));
        QVERIFY(part<QRadioButton>(screen, "Option2")->isChecked());
        QCOMPARE(Fixture::answerOf(QStringLiteral("7"), 1), QStringLiteral("0"));

        click(screen, "CmdNext");
        expectItem(screen, 1, QStringLiteral("0"));
        click(screen, "CmdBack");
        // A Back from 0 brings the start notice and keeps item 1 shown.
        QCOMPARE(noticesOf(1, [&] { click(screen, "CmdBack"); }), QStringList{startNotice});
        expectItem(screen, 1, QStringLiteral("0"));

        retype(box(screen, "Text6"), QStringLiteral("15"));
        expectItem(screen, 15, QString());
        click(screen, "Option1");
        // Next from the last item brings the end notice, stays on 15 and stores the answer.
        QCOMPARE(noticesOf(1, [&] { click(screen, "CmdNext"); }), QStringList{endNotice});
        expectItem(screen, 15, QStringLiteral("1"));
        QCOMPARE(Fixture::answerOf(QStringLiteral("7"), 15), QStringLiteral("1"));
    });
}

void TestTestScreen::typingAnItemNumber_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("digit") << "7" << false << "7" << 7 << QStringList{};
    QTest::newRow("two digits") << "12" << false << "12" << 12 << QStringList{};
    // A refused key brings the notice and puts the box back to "1", item 1.
    QTest::newRow("latin letter") << "a" << false << "1" << 1 << QStringList{notANumber};
    QTest::newRow("persian letter") << "ب" << false << "1" << 1 << QStringList{notANumber};
    QTest::newRow("persian digit") << "۷" << false << "7" << 7 << QStringList{};
    QTest::newRow("arabic-indic digits") << "١٢" << false << "12" << 12 << QStringList{};
    QTest::newRow("pasted persian digits") << "۰۹" << true << "9" << 9 << QStringList{};
    QTest::newRow("escape") << "\x1b" << false << "1" << 1 << QStringList{notANumber};
    // An emptied box reads as item 1 with no notice.
    QTest::newRow("emptied") << "\b" << false << "1" << 1 << QStringList{};
    // A number past the last item is shown as 15 with the end notice.
    QTest::newRow("above the last") << "99" << false << "15" << 15 << QStringList{endNotice};
    // Zero stays in the box with item 1 shown and no notice, as after a Back from item 1.
    QTest::newRow("zero is quiet") << "0" << false << "0" << 1 << QStringList{};
    // Leading zeros are dropped: "05" reads as 5.
    QTest::newRow("leading zero") << "05" << false << "5" << 5 << QStringList{};
    QTest::newRow("pasted zeros") << "0009" << true << "9" << 9 << QStringList{};
    QTest::newRow("pasted words") << "abc" << true << "1" << 1 << QStringList{notANumber};
    QTest::newRow("pasted number and words")
        << "3 items" << true << "1" << 1 << QStringList{notANumber};
}

void TestTestScreen::typingAnItemNumber()
{
    QFETCH(QString, keys);
    QFETCH(bool, pasted);
    QFETCH(QString, number);
    QFETCH(int, item);
    QFETCH(QStringList, notices);
    TestHome home;
    // Answers alternate, so item n's stored answer is n % 2: odd items yes, even items no.
    Fixture::enrol({.code = QStringLiteral("5"), .answers = QStringLiteral("101010101010101")});
    Frm1 window;
    window.show();
    runTest(window, QStringLiteral("5"), [&](FrmTest& screen) {
        click(screen, "Command1");
        QLineEdit* text6 = box(screen, "Text6");
        const QStringList shown = noticesOf(static_cast<int>(notices.size()), [&] {
            if (pasted) {
                // insert() puts the whole text in as one edit, as a paste would, instead of key by
                // key.
                text6->selectAll();
                text6->insert(keys);
            } else {
                retype(text6, keys);
            }
        });
        QCOMPARE(shown, notices);
        QCOMPARE(text6->text(), number);
        const QString stored = item % 2 ? QStringLiteral("1") : QStringLiteral("0");
        QCOMPARE(part<QLabel>(screen, "SkinLbl5")->text(),
                 Questionnaires::standard().itemText(item));
        QCOMPARE(part<QGroupBox>(screen, "Frame2")->title(), QString::number(item));
        QCOMPARE(part<QRadioButton>(screen, "Option1")->isChecked(), stored == "1");
        QCOMPARE(part<QRadioButton>(screen, "Option2")->isChecked(), stored == "0");
    });
    // Moving by typing saved nothing and changed nothing.
    for (int n = 1; n <= Questionnaires::standard().itemCount(); ++n)
        QCOMPARE(Fixture::answerOf(QStringLiteral("5"), n), QString::number(n % 2));
}

void TestTestScreen::storedAnswersAndTheLaterIntroduction()
{
    TestHome home;
    // Item 1 yes, 2 no, 3 unanswered, 4 yes; items 5 to 15 empty.
    Fixture::enrol({.code = QStringLiteral("55"), .answers = QStringLiteral("10 1")});
    Frm1 window;
    window.show();
    runTest(window, QStringLiteral("55"), [&](FrmTest& screen) {
        QCOMPARE(screen.windowTitle(), QStringLiteral("صفحه اجراي تست"));
        // Before Command1 only the introduction is shown; the question page and its buttons stay
        // hidden.
        for (const char* shown : {"SkinLabel3", "SkinLabel4", "Command1"})
            QVERIFY2(part(screen, shown)->isVisible(), shown);
        for (const char* hidden :
             {"Frame1", "SkinLbl5", "Frame2", "Text6", "CmdBack", "CmdNext", "Command5"})
            QVERIFY2(!part(screen, hidden)->isVisible(), hidden);
        QCOMPARE(part(screen, "SkinLabel4")->geometry(), twipsRect(600, 3000, 9075, 4095));
        click(screen, "Command1");
        QCOMPARE(part(screen, "SkinLbl5")->geometry(), twipsRect(480, 3360, 8535, 1455));
        for (const char* hidden : {"SkinLabel3", "SkinLabel4", "Command1"})
            QVERIFY2(!part(screen, hidden)->isVisible(), hidden);
        expectItem(screen, 1, QStringLiteral("1"));
        click(screen, "CmdNext");
        expectItem(screen, 2, QStringLiteral("0"));
        click(screen, "CmdNext");
        expectItem(screen, 3, QString());
        // The answer chosen on item 3 is kept, and Next shows item 4 with its stored yes.
        click(screen, "Option1");
        click(screen, "CmdNext");
        expectItem(screen, 4, QStringLiteral("1"));
    });
    // Reopened for a subject with stored answers, the screen shows the introduction together with
    // the question frame, the question text a single blank and the number box at "0".
    runTest(window, QStringLiteral("55"), [&](FrmTest& screen) {
        for (const char* shown : {"SkinLabel4", "Command1", "Frame1", "SkinLbl5"})
            QVERIFY2(part(screen, shown)->isVisible(), shown);
        for (const char* hidden :
             {"SkinLabel3", "Text6", "Frame2", "CmdBack", "CmdNext", "Command5"})
            QVERIFY2(!part(screen, hidden)->isVisible(), hidden);
        QCOMPARE(part<QLabel>(screen, "SkinLbl5")->text(), QStringLiteral(" "));
        QCOMPARE(box(screen, "Text6")->text(), QStringLiteral("0"));
        QCOMPARE(box(screen, "Text1")->text(), QStringLiteral("55"));
        click(screen, "Command1");
        expectItem(screen, 1, QStringLiteral("1"));
        // Typing 3 shows the yes chosen in the first run, so that run saved it.
        retype(box(screen, "Text6"), QStringLiteral("3"));
        expectItem(screen, 3, QStringLiteral("1"));
    });
}

void TestTestScreen::codeWithAQuote()
{
    TestHome home;
    // Subject "a" is seeded so that a write reaching the wrong row through the quoted code would
    // show up on it.
    Fixture::enrol({.code = QStringLiteral("a")});
    Fixture::enrol({.code = QStringLiteral("a'b")});
    Frm1 window;
    window.show();
    runTest(window, QStringLiteral("a'b"), [&](FrmTest& screen) {
        QCOMPARE(box(screen, "Text1")->text(), QStringLiteral("a'b"));
        click(screen, "Command1");
        click(screen, "Option1");
    });
    QCOMPARE(Fixture::answerOf(QStringLiteral("a'b"), 1), QStringLiteral("1"));
    QCOMPARE(Fixture::answerOf(QStringLiteral("a"), 1), QString());
}

void TestTestScreen::missingOrUnknownCode_data()
{
    // Rows for a cancelled prompt, an empty code, "999" and a lone quote; none of them finds a
    // subject.
    CodePrompt::addRefusals({QStringLiteral("999"), QStringLiteral("'")});
}

void TestTestScreen::missingOrUnknownCode()
{
    QFETCH(QString, notice);
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("1")});
    Frm1 window;
    window.show();
    ModalDriver driver;
    CodePrompt::refuse(driver);
    window.findChild<QAbstractButton*>(QStringLiteral("Command2"))->click();
    QVERIFY(driver.done());
    // Exactly one notice, the one the row names.
    QCOMPARE(driver.texts(), QStringList{notice});
    QVERIFY(!findWindow<FrmTest>());
}

void TestTestScreen::closeControlKeepsTheChosenAnswer()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("3")});
    Frm1 window;
    window.show();
    runTest(window, QStringLiteral("3"), [&](FrmTest& screen) {
        click(screen, "Command1");
        click(screen, "CmdNext");
        click(screen, "Option2");
        retype(box(screen, "Text7"), QStringLiteral("دکتری"));
        // Closing with the window's close control keeps the chosen answer and the typed Text7, as
        // Save and exit would.
        QVERIFY(screen.close());
    });
    QCOMPARE(Fixture::answerOf(QStringLiteral("3"), 2), QStringLiteral("0"));
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("3"), QStringLiteral("Tahsil")),
        QStringLiteral("دکتری"));
}

// The answer buffer and the row number are views: they show the chosen answer and the subject's
// Answer row, and what is written into them stores nothing.
void TestTestScreen::hiddenBoxesShowTheSession()
{
    TestHome home;
    // Item 1 unanswered, item 2 no.
    Fixture::enrol({.code = QStringLiteral("4"), .answers = QStringLiteral(" 0")});
    Frm1 window;
    window.show();
    runTest(window, QStringLiteral("4"), [&](FrmTest& screen) {
        // Text15 shows the ID column of the subject's Answer row.
        QCOMPARE(
            box(screen, "Text15")->text(),
            Fixture::columnOf(QStringLiteral("Answer"), QStringLiteral("4"), QStringLiteral("ID")));
        click(screen, "Command1");
        QCOMPARE(box(screen, "Text12")->text(), QString());
        click(screen, "Option1");
        QCOMPARE(box(screen, "Text12")->text(), QStringLiteral("1"));
        // Writing into the answer buffer stores nothing: item 1 keeps the chosen yes, and after
        // Next the buffer shows item 2's stored no.
        box(screen, "Text12")->setText(QStringLiteral("0"));
        click(screen, "CmdNext");
        QCOMPARE(box(screen, "Text12")->text(), QStringLiteral("0"));
        expectItem(screen, 2, QStringLiteral("0"));
    });
    QCOMPARE(Fixture::answerOf(QStringLiteral("4"), 1), QStringLiteral("1"));
    QCOMPARE(Fixture::answerOf(QStringLiteral("4"), 2), QStringLiteral("0"));
}

void TestTestScreen::failedSaveWritesNothingAndKeepsTheEdits()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("9")});
    Frm1 window;
    window.show();
    // Read before any edit, to show after the failed save that the column was left as it was.
    const QString education =
        Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("9"), QStringLiteral("Tahsil"));
    runTest(window, QStringLiteral("9"), [&](FrmTest& screen) {
        click(screen, "Command1");
        click(screen, "Option1");
        retype(box(screen, "Text7"), QStringLiteral("ارشد"));
        // From here on the store refuses every UPDATE of the subjects table.
        Fixture::refuseWrites(Database::File::Subjects, TableName::Subjects,
                              QStringLiteral("UPDATE"));

        ModalDriver failures;
        // Two error boxes are expected across the Save and exit click and the close(): the first
        // is taken with its default button, the second answered No, and the screen stays open.
        failures.box().box(QMessageBox::No);
        click(screen, "Command5");
        QVERIFY(!screen.close());
        QVERIFY(failures.done());
        QCOMPARE(failures.boxes().size(), 2);
        for (const ModalDriver::Box& shown : failures.boxes()) {
            QCOMPARE(shown.title, QStringLiteral("خطا"));
            QVERIFY2(shown.text.contains(QStringLiteral("ذخیره نشد")), qPrintable(shown.text));
            // Each box says once that nothing was changed.
            QVERIFY2(shown.text.count(QStringLiteral("هیچ تغییری")) == 1, qPrintable(shown.text));
        }
        QVERIFY(screen.isVisible());
        // Nothing reached the store, yet the chosen answer and the typed education are still on
        // the screen.
        QCOMPARE(Fixture::answerOf(QStringLiteral("9"), 1), QString());
        QCOMPARE(
            Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("9"), QStringLiteral("Tahsil")),
            education);
        expectItem(screen, 1, QStringLiteral("1"));
        QCOMPARE(box(screen, "Text7")->text(), QStringLiteral("ارشد"));
        // Writes are allowed again inside the callback, so runTest's own Save and exit stores the
        // edits that were kept.
        Fixture::allowWrites(Database::File::Subjects, TableName::Subjects);
    });
    QCOMPARE(Fixture::answerOf(QStringLiteral("9"), 1), QStringLiteral("1"));
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("9"), QStringLiteral("Tahsil")),
        QStringLiteral("ارشد"));
}

QTEST_MAIN(TestTestScreen)
#include "tst_testscreen.moc"
