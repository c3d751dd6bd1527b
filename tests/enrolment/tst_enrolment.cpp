/*
 * Drives the enrolment panel of the main window through real clicks, key presses and pastes, then
 * reads the Subjects store to check what a save wrote. Each test builds its own Session and opens
 * the panel with Command1. It fills entries through fill in the order Save validates them, and
 * ends with Command8 to save or Command10 to drop the entries. ModalDriver handles the message
 * boxes a save or key filter raises, and Fixture both seeds subjects directly and reads back the
 * IDE, Answer and Print1 tables. Each data-driven test pairs a _data function supplying rows with
 * a test body that runs once per row.
 */
#include "app/Frm1.h"
#include "calendar/SolarHijriDate.h"
#include "data/Database.h"
#include "enrolment/EnrolmentPanel.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

namespace {

// What the operator enters, in the order Save checks the entries.
struct Entries
{
    // The defaults form a complete, acceptable subject, so each test overrides only the entry it
    // is about.
    QString code = QStringLiteral("S-1");
    QString name = QStringLiteral("مریم");
    QString family = QStringLiteral("کاظمی");
    QString gender = QStringLiteral("زن");
    // Kept as text because it is typed key by key into the age box, which filters keys.
    QString age = QStringLiteral("72");
    QString marital = QStringLiteral("متأهل");
    // Must be an item of Combo3, because choose fails when findText cannot find it.
    QString group = QStringLiteral("C");
    QString education = QStringLiteral("دیپلم");
};

// Indexed by the number of entries already filled. With 3 filled, code, name and family pass, so
// the gender message is expected.
const QStringList checkMessages{QStringLiteral("کد آزمودني را وارد کنيد"),
                                QStringLiteral("نام آزمودني را وارد کنيد"),
                                QStringLiteral("نام خانوادگي آزمودني را وارد کنيد"),
                                QStringLiteral("جنسيت آزمودني را مشخص کنيد"),
                                QStringLiteral("سن آزمودني را وارد کنيد"),
                                QStringLiteral("وضعيت تاهل آزمودني را مشخص کنيد"),
                                QStringLiteral("گروه را مشخص کنيد"),
                                QStringLiteral("ميزان تحصيلات آزمودني را وارد کنيد")};
// Parallel to checkMessages: with 3 filled, focus must land on Combo2, the gender list.
const QStringList checkFocus{"Text11", "Text6",  "Text4",  "Combo2",
                             "Text5",  "Combo1", "Combo3", "Text7"};
const QString duplicateMessage = QStringLiteral("فردديگري با اين کد ثبت شده");
const QString numberMessage = QStringLiteral("شما بايد عدد وارد كنيد");

} // namespace

// Each slot makes its own Session, so no test sees another's window or subjects.
class TestEnrolment : public QObject
{
    Q_OBJECT

  private slots:
    void opensWithTodayTimeAndFocusOnCode();
    void savesTheThreeRows();
    void checksEntriesInOrder_data();
    void checksEntriesInOrder();
    void refusesCodeAlreadyEnrolled_data();
    void refusesCodeAlreadyEnrolled();
    void codesDifferingOnlyInDigitScriptAreOne_data();
    void codesDifferingOnlyInDigitScriptAreOne();
    void failedWriteLeavesNoPartialSubject_data();
    void failedWriteLeavesNoPartialSubject();
    void ageKeyFilter();
    void ageBoxTakesThreeDigitsOfEveryScript_data();
    void ageBoxTakesThreeDigitsOfEveryScript();
    void dropDownsKeepTheirChoiceWithinOneWindow();
    void cancelDropsThePendingRow();

  private:
    // Members are constructed in declaration order, so the TestHome exists before the window and
    // outlives it on destruction.
    struct Session
    {
        TestHome home;
        Frm1 window;
        Session()
        {
            window.show();
            // Waiting for activation makes the later focus and key checks act on a window that
            // really has focus.
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
    };

    // Searches only the enrolment panel's children. A missing name aborts the whole run instead of
    // dereferencing null later.
    template <typename T> static T* control(Frm1& window, const QString& name)
    {
        T* found = window.enrolmentPanel()->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    static QLineEdit* box(Frm1& window, const QString& name)
    {
        return control<QLineEdit>(window, name);
    }
    // Searches the whole window rather than just the panel.
    static void click(Frm1& window, const char* name)
    {
        QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(name)),
                          Qt::LeftButton);
    }
    // Focus goes first so typeText's keys reach this box. Text is added to what the box holds, so
    // callers clear it when replacing.
    static void type(Frm1& window, const QString& name, const QString& text)
    {
        QLineEdit* target = box(window, name);
        target->setFocus();
        typeText(target, text);
    }
    // Picks an item of a drop-down list with the arrow keys, as an operator would.
    static void choose(Frm1& window, const QString& name, const QString& item)
    {
        // Example: the item sits at index 2 and nothing is chosen (-1), so Down is pressed until
        // the index reaches 2.
        auto* combo = control<QComboBox>(window, name);
        const int index = combo->findText(item);
        QVERIFY(index >= 0);
        combo->setFocus();
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(combo->currentText(), item);
    }
    // Fills the first `count` entries in the order Save checks them.
    static void fill(Frm1& window, const Entries& e, int count = 8)
    {
        // One step per entry, in the same order as checkMessages, so count selects exactly the
        // entries that precede the one under test.
        const std::function<void()> steps[] = {
            [&] { type(window, "Text11", e.code); },
            [&] { type(window, "Text6", e.name); },
            [&] { type(window, "Text4", e.family); },
            [&] { choose(window, "Combo2", e.gender); },
            [&] { type(window, "Text5", e.age); },
            [&] { choose(window, "Combo1", e.marital); },
            [&] { choose(window, "Combo3", e.group); },
            [&] { type(window, "Text7", e.education); },
        };
        // count must stay within 0..8, the size of steps.
        for (int i = 0; i < count; ++i)
            steps[i]();
    }
    static void openAndFill(Frm1& window, const Entries& e, int count = 8)
    {
        click(window, "Command1");
        fill(window, e, count);
    }
    // Saves, and no box of any kind may appear: the panel closes.
    static void saveQuietly(Frm1& window)
    {
        // Any box that does appear is recorded, and its text becomes the failure message below.
        ModalDriver driver;
        driver.box();
        click(window, "Command8");
        QVERIFY2(driver.boxes().isEmpty(), qPrintable(driver.lastText()));
        // A successful save hides the panel.
        QVERIFY(!window.enrolmentPanel()->isVisible());
    }
    static void enrol(Frm1& window, const Entries& e)
    {
        openAndFill(window, e);
        saveQuietly(window);
    }
    static void saveExpectingNotice(Frm1& window, const QString& message)
    {
        // Exactly one notice with exactly this text must appear. A refused save leaves the panel
        // open for correction.
        ModalDriver driver;
        driver.notice();
        click(window, "Command8");
        QVERIFY(driver.done());
        QCOMPARE(driver.texts(), QStringList{message});
        QVERIFY(window.enrolmentPanel()->isVisible());
    }
    // The control that has (or gets, once the window is active again) the window's focus.
    static QString focusedName(Frm1& window)
    {
        // focusWidget reports the window's focus child even while another window, such as a
        // dismissed box, is active.
        QWidget* focused = window.focusWidget();
        return focused ? focused->objectName() : QString();
    }
    static int subjectRows(const QString& table) { return Fixture::rowCount(table); }
    static void runOnSubjects(const QStringList& statements)
    {
        // Runs each statement on the Subjects connection and names the first one that fails.
        QSqlQuery query(Database::connection(Database::File::Subjects));
        for (const QString& sql : statements)
            QVERIFY2(query.exec(sql), qPrintable(sql));
    }
};

void TestEnrolment::opensWithTodayTimeAndFocusOnCode()
{
    Session s;
    // The date is read on both sides of the click, so a day change during the click still matches
    // one of them.
    const QString before = SolarHijriDate(QDateTime::currentDateTime(), 0);
    click(s.window, "Command1");
    const QString after = SolarHijriDate(QDateTime::currentDateTime(), 0);
    EnrolmentPanel* panel = s.window.enrolmentPanel();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->objectName(), QStringLiteral("Frame10"));
    QCOMPARE(panel->geometry(), QRect(100, 52, 445, 193));
    QVERIFY(QStringList({before, after}).contains(box(s.window, "Text8")->text()));
    // The date can be corrected by the operator, while the time is filled in and read-only.
    QVERIFY(!box(s.window, "Text8")->isReadOnly());
    QVERIFY(box(s.window, "Text9")->isReadOnly());
    QVERIFY(!box(s.window, "Text9")->text().isEmpty());
    QCOMPARE(focusedName(s.window), QStringLiteral("Text11"));
    // No list starts with a choice, so each must be chosen deliberately.
    for (const char* name : {"Combo1", "Combo2", "Combo3"})
        QCOMPARE(control<QComboBox>(s.window, name)->currentIndex(), -1);
    QCOMPARE(control<QComboBox>(s.window, "Combo3")->count(), 7);

    // Each entry must have a label that names it as buddy and carries exactly this caption.
    const QList<std::pair<const char*, QString>> labels{
        {"Text11", QStringLiteral(" :کد")},          {"Text6", QStringLiteral(" :نام")},
        {"Text4", QStringLiteral(" :نام خانوادگي")}, {"Text5", QStringLiteral(" :سن")},
        {"Combo1", QStringLiteral(" :تاهل")},        {"Text8", QStringLiteral(" :تاريخ")},
        {"Text9", QStringLiteral(" :ساعت")},         {"Combo2", QStringLiteral(" :جنس")},
        {"Combo3", QStringLiteral(" :گروه")},        {"Text7", QStringLiteral(" :تحصيلات")}};
    for (const auto& [name, caption] : labels) {
        QWidget* entry = panel->findChild<QWidget*>(QString::fromLatin1(name));
        bool labelled = false;
        // Any one matching label among the panel's labels is enough.
        for (QLabel* label : panel->findChildren<QLabel*>())
            labelled = labelled || (label->buddy() == entry && label->text() == caption);
        QVERIFY2(labelled, name);
    }
    // Right to left: each row starts at the right edge.
    QVERIFY(box(s.window, "Text11")->x() > box(s.window, "Text4")->x());
    QVERIFY(box(s.window, "Text5")->x() > box(s.window, "Text9")->x());
    QVERIFY(control<QComboBox>(s.window, "Combo2")->x() > box(s.window, "Text7")->x());

    // Starting from Text11, each Tab must reach the next name. The read-only time box Text9 is
    // skipped, and the order ends on the two buttons.
    const QStringList tabOrder{"Text6",  "Text4",  "Text5", "Combo1",   "Text8",
                               "Combo2", "Combo3", "Text7", "Command8", "Command10"};
    for (const QString& next : tabOrder) {
        QTest::keyClick(s.window.focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedName(s.window), next);
    }
}

// One save must write one row into each of IDE, Answer and Print1.
void TestEnrolment::savesTheThreeRows()
{
    Session s;
    const Entries e;
    click(s.window, "Command1");
    const QString date = box(s.window, "Text8")->text();
    const QString time = box(s.window, "Text9")->text();
    // Today's date in the Solar Hijri calendar, filled in when the panel opens.
    QCOMPARE(date, SolarHijriDate(QDateTime::currentDateTime(), 0));
    fill(s.window, e);
    saveQuietly(s.window);

    const QList<std::pair<const char*, QString>> subject{
        {"Code", e.code},   {"FName", e.name},     {"LName", e.family},     {"Sen", e.age},
        {"Jens", e.gender}, {"Taahol", e.marital}, {"Tahsil", e.education}, {"Date", date},
        {"Time", time},     {"Group", e.group}};
    for (const auto& [column, value] : subject)
        QCOMPARE(Fixture::columnOf("IDE", e.code, column), value);
    // The Answer row carries only the group, and all 15 answers stay empty until the test is run.
    QCOMPARE(Fixture::columnOf("Answer", e.code, "Group"), e.group);
    for (int item = 1; item <= 15; ++item)
        QCOMPARE(Fixture::answerOf(e.code, item), QString());
    // The report row copies the names and group, and leaves score and comment empty.
    const QList<std::pair<const char*, QString>> report{
        {"FName", e.name}, {"LName", e.family}, {"Group", e.group}, {"Score", {}}, {"Comment", {}}};
    for (const auto& [column, value] : report)
        QCOMPARE(Fixture::columnOf("Print1", e.code, column), value);
    for (const char* table : {"IDE", "Answer", "Print1"})
        QCOMPARE(subjectRows(table), 1);
    ModalDriver runTest; // Run test now acts on the new subject: it asks for the code
    // The driver cancels the input box and then takes one notice, and done confirms both appeared.
    runTest.cancelInput().notice();
    click(s.window, "Command2");
    QVERIFY(runTest.done());
}

void TestEnrolment::checksEntriesInOrder_data()
{
    // filled is how many entries fill types before saving, and name replaces the default name.
    QTest::addColumn<int>("filled");
    QTest::addColumn<QString>("name");
    QTest::newRow("all empty: the code") << 0 << QString();
    QTest::newRow("the name") << 1 << QString();
    QTest::newRow("the family name") << 2 << QStringLiteral("مریم");
    QTest::newRow("gender before an empty age") << 3 << QStringLiteral("مریم");
    // Four entries are filled, so a name of blanks passes its check and the save stops at the
    // empty age.
    QTest::newRow("a name of blanks is filled") << 4 << QStringLiteral("   ");
    QTest::newRow("marital status") << 5 << QStringLiteral("مریم");
    QTest::newRow("group") << 6 << QStringLiteral("مریم");
    QTest::newRow("education") << 7 << QStringLiteral("مریم");
}

void TestEnrolment::checksEntriesInOrder()
{
    QFETCH(int, filled);
    QFETCH(QString, name);
    Session s;
    Entries e;
    e.name = name;
    openAndFill(s.window, e, filled);
    // The first unfilled entry is reported, and no later one.
    saveExpectingNotice(s.window, checkMessages[filled]);
    QCOMPARE(focusedName(s.window), checkFocus[filled]);
    // A refused save writes nothing to any of the three tables.
    QCOMPARE(subjectRows("IDE") + subjectRows("Answer") + subjectRows("Print1"), 0);
    if (filled > 0)
        QCOMPARE(box(s.window, "Text11")->text(), e.code); // what was entered stays
}

void TestEnrolment::refusesCodeAlreadyEnrolled_data()
{
    // Codes holding single quotes must still be matched as literal text.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("inThisWindow");
    QTest::newRow("enrolled before") << QStringLiteral("S-1") << false;
    QTest::newRow("enrolled a moment ago") << QStringLiteral("S-1") << true;
    QTest::newRow("a quote in the code") << QStringLiteral("O'Neil 7") << true;
    QTest::newRow("quote, enrolled before") << QStringLiteral("' OR ''='") << false;
}

void TestEnrolment::refusesCodeAlreadyEnrolled()
{
    QFETCH(QString, code);
    QFETCH(bool, inThisWindow);
    Session s;
    Entries e;
    e.code = code;
    // The first enrolment comes either from the panel itself or straight from the fixture, so both
    // paths are checked.
    if (inThisWindow)
        enrol(s.window, e);
    else
        Fixture::enrol({.code = code});
    QCOMPARE(Fixture::columnOf("IDE", code, "Code"), code);

    Entries again;
    again.code = code;
    again.name = QStringLiteral("دیگری");
    // Same code, different name: the save must be refused.
    openAndFill(s.window, again);
    saveExpectingNotice(s.window, duplicateMessage);
    // Still one row each, so the refused save wrote nothing.
    QCOMPARE(subjectRows("IDE"), 1);
    QCOMPARE(subjectRows("Print1"), 1);

    // The row is still pending: a new code saves it.
    box(s.window, "Text11")->clear();
    // The pending entries are reused with only a new code, and the second subject is then saved in
    // full.
    type(s.window, "Text11", code + QStringLiteral("-2"));
    saveQuietly(s.window);
    QCOMPARE(Fixture::columnOf("IDE", code + QStringLiteral("-2"), "FName"), again.name);
    QCOMPARE(Fixture::columnOf("Answer", code + QStringLiteral("-2"), "Code"),
             code + QStringLiteral("-2"));
    QCOMPARE(subjectRows("IDE"), 2);
}

// A code is one code whatever the script of its digits: the enrolment refuses it in any of
// them, and stores a new code as typed.
void TestEnrolment::codesDifferingOnlyInDigitScriptAreOne_data()
{
    QTest::addColumn<QString>("enrolled");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    // Example: 206 is enrolled, and typing the Persian digits of 206 must be refused as a
    // duplicate.
    QTest::newRow("Persian over ASCII") << "206" << QStringLiteral("۲۰۶") << true;
    QTest::newRow("ASCII over Persian") << QStringLiteral("۲۰۶") << "206" << true;
    QTest::newRow("Arabic-Indic over Persian")
        << QStringLiteral("۲۰۶") << QStringLiteral("٢٠٦") << true;
    QTest::newRow("mixed over ASCII") << "206" << QStringLiteral("۲0٦") << true;
    QTest::newRow("letters kept, digits Persian") << "GD-12 b" << QStringLiteral("GD-۱۲ b") << true;
    QTest::newRow("a quote and Persian digits") << "O'12" << QStringLiteral("O'۱۲") << true;
    // Different digits make a different code, and differing letter case does too, in the row
    // below.
    QTest::newRow("other digits") << "206" << QStringLiteral("۲۰۷") << false;
    QTest::newRow("another letter case") << "gd-12" << QStringLiteral("GD-۱۲") << false;
}

void TestEnrolment::codesDifferingOnlyInDigitScriptAreOne()
{
    QFETCH(QString, enrolled);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    Session s;
    Fixture::enrol({.code = enrolled});
    Entries e;
    e.code = typed;
    openAndFill(s.window, e);
    if (refused) {
        saveExpectingNotice(s.window, duplicateMessage);
        // Three is the fixture's own row in each table, so nothing new was written.
        QCOMPARE(subjectRows("IDE") + subjectRows("Answer") + subjectRows("Print1"), 3);
        return;
    }
    saveQuietly(s.window);
    for (const char* table : {"IDE", "Answer", "Print1"})
        QCOMPARE(Fixture::columnOf(table, typed, "Code"), typed);
}

void TestEnrolment::failedWriteLeavesNoPartialSubject_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<QStringList>("repair");
    // The faults are triggers of the store the run uses: SQLite's, or the server's.
    const bool server = TestServerDatabase::wanted();
    const QString refuse =
        server ? QStringLiteral("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE "
                                "plpgsql AS $$BEGIN RAISE EXCEPTION 'disk refused'; END$$")
               : QString();
    const auto refusedInsert = [&](const char* table) {
        if (server)
            return QStringList{refuse, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON "
                                                      "\"%1\" FOR EACH ROW EXECUTE FUNCTION "
                                                      "refuse()")
                                           .arg(QString::fromLatin1(table))};
        // Every fault trigger is named refuse, so the matching repair can drop it by that name.
        return QStringList{QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN "
                                          "SELECT RAISE(ABORT, 'disk refused'); END")
                               .arg(QString::fromLatin1(table))};
    };
    // SQLite trigger names need no table, while PostgreSQL triggers are named per table.
    const auto dropTrigger = [&](const char* table) {
        return QStringList{
            server ? QStringLiteral("DROP TRIGGER refuse ON \"%1\"").arg(QString::fromLatin1(table))
                   : QStringLiteral("DROP TRIGGER refuse")};
    };
    // Each row refuses the insert into one table, so the save fails at a different point of its
    // sequence of writes.
    QTest::newRow("answer row, first write") << refusedInsert("Answer") << dropTrigger("Answer");
    QTest::newRow("report row, second write") << refusedInsert("Print1") << dropTrigger("Print1");
    QTest::newRow("subject row, third write") << refusedInsert("IDE") << dropTrigger("IDE");
    // All three inserts succeed; the commit itself fails on a deferred constraint.
    const QStringList guard{QStringLiteral("CREATE TABLE Parent (id INTEGER PRIMARY KEY)"),
                            QStringLiteral("CREATE TABLE Guard (x INTEGER REFERENCES Parent(id) "
                                           "DEFERRABLE INITIALLY DEFERRED)")};
    // Guard's key references an empty Parent, so the inserted row breaks the deferred reference
    // only when the transaction commits.
    if (server)
        QTest::newRow("the commit")
            << guard + QStringList{QStringLiteral(
                                       "CREATE FUNCTION guard() RETURNS trigger LANGUAGE plpgsql "
                                       "AS $$BEGIN INSERT INTO Guard VALUES (1); RETURN NEW; "
                                       "END$$"),
                                   QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON \"IDE\" "
                                                  "FOR EACH ROW EXECUTE FUNCTION guard()")}
            << dropTrigger("IDE");
    else
        QTest::newRow("the commit")
            << QStringList{QStringLiteral("PRAGMA foreign_keys = ON")} + guard +
                   QStringList{QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON IDE BEGIN "
                                              "INSERT INTO Guard VALUES (1); END")}
            << QStringList{QStringLiteral("DROP TRIGGER refuse"),
                           QStringLiteral("PRAGMA foreign_keys = OFF")};
}

void TestEnrolment::failedWriteLeavesNoPartialSubject()
{
    QFETCH(QStringList, fault);
    QFETCH(QStringList, repair);
    Session s;
    // A subject already present shows that the failure removes nothing that existed before.
    Fixture::enrol({.code = QStringLiteral("OLD")});
    const Entries e;
    openAndFill(s.window, e);
    // The fault is installed after the entries are typed, so only the save is affected.
    runOnSubjects(fault);
    ModalDriver driver;
    driver.box();
    click(s.window, "Command8");
    QVERIFY(driver.done());
    // Exactly one critical box, titled as an error, is shown for the failed save.
    QCOMPARE(driver.boxes().size(), 1);
    QCOMPARE(driver.boxes().first().title, QStringLiteral("خطا"));
    QCOMPARE(driver.boxes().first().icon, QMessageBox::Critical);
    const QString told = driver.boxes().first().text; // that nothing changed, said at most once
    QVERIFY2(told.count(QStringLiteral("هیچ تغییری")) <= 1, qPrintable(told));
    for (const char* t : {"IDE", "Answer", "Print1"}) {
        QCOMPARE(subjectRows(t), 1);
        // An empty column means no row with the new code was left behind in any table.
        QCOMPARE(Fixture::columnOf(t, e.code, "Code"), QString());
    }
    QVERIFY(s.window.enrolmentPanel()->isVisible());
    // The entries stay in the open panel so the operator can retry.
    QCOMPARE(box(s.window, "Text6")->text(), e.name);

    // Once the fault is gone the same entries save, once.
    runOnSubjects(repair);
    saveQuietly(s.window);
    for (const char* t : {"IDE", "Answer", "Print1"}) {
        // Two rows per table: OLD and the new subject, with no duplicate left over from the failed
        // attempt.
        QCOMPARE(subjectRows(t), 2);
        QCOMPARE(Fixture::columnOf(t, e.code, "Group"), e.group);
    }
    QCOMPARE(Fixture::columnOf("IDE", e.code, "Sen"), e.age);
}

void TestEnrolment::ageKeyFilter()
{
    Session s;
    click(s.window, "Command1");
    QLineEdit* age = box(s.window, "Text5");
    age->setFocus();
    ModalDriver driver;
    // Three refusals are expected: the letter a, the minus sign and Escape.
    driver.notice().notice().notice();
    typeText(age, QStringLiteral("a7"));
    typeText(age, QStringLiteral("-"));
    QTest::keyClick(age, Qt::Key_Escape); // a control character is refused like a letter
    QVERIFY(driver.done());
    QCOMPARE(driver.texts(), QStringList({numberMessage, numberMessage, numberMessage}));
    // Only the 7 got through the filter.
    QCOMPARE(age->text(), QStringLiteral("7"));
    QTest::keyClick(age, Qt::Key_Backspace);
    // Typing 1025 stops at three digits, and the fourth is dropped without a notice, since the
    // count checked below is still 3.
    typeText(age, QStringLiteral("1025"));
    QCOMPARE(age->text(), QStringLiteral("102"));
    QTest::keyClick(age, Qt::Key_Left); // keys that type nothing pass silently
    QTest::keyClick(age, Qt::Key_Shift);
    QTest::keyClick(age, Qt::Key_F2);
    QTest::keyClick(age, Qt::Key_Return);
    // None of the non-typing keys added a fourth box.
    QCOMPARE(driver.boxes().size(), 3);
}

// Typed key by key (through the key filter), then pasted; the age is stored in ASCII digits.
void TestEnrolment::ageBoxTakesThreeDigitsOfEveryScript_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("age");
    QTest::newRow("digits") << QString() << QStringLiteral("65") << QStringLiteral("65");
    // A typed value goes through fill, and pasted text is then added with Ctrl+V.
    QTest::newRow("a hundred") << QStringLiteral("100") << QString() << QStringLiteral("100");
    QTest::newRow("too many digits")
        << QString() << QStringLiteral("1234") << QStringLiteral("123");
    // A paste holding a letter is refused as a whole, so the box stays empty.
    QTest::newRow("letters") << QString() << QStringLiteral("7a") << QString();
    QTest::newRow("typed Persian digits")
        << QStringLiteral("۷۲") << QString() << QStringLiteral("72");
    QTest::newRow("typed Persian hundred")
        << QStringLiteral("۱۰۳") << QString() << QStringLiteral("103");
    QTest::newRow("typed Arabic-Indic digits")
        << QStringLiteral("٨٥") << QString() << QStringLiteral("85");
    QTest::newRow("typed mixed scripts")
        << QStringLiteral("۹5") << QString() << QStringLiteral("95");
    QTest::newRow("pasted Persian digits")
        << QString() << QStringLiteral("۶۵") << QStringLiteral("65");
    QTest::newRow("pasted Arabic-Indic after a Persian digit")
        << QStringLiteral("۱") << QStringLiteral("٠٤") << QStringLiteral("104");
    QTest::newRow("pasted Persian digits and a letter")
        << QString() << QStringLiteral("۶۵a") << QString();
    QTest::newRow("blank after a digit")
        << QStringLiteral("6") << QStringLiteral(" ") << QStringLiteral("6");
    QTest::newRow("quote after a digit")
        << QStringLiteral("6") << QStringLiteral("'") << QStringLiteral("6");
}

void TestEnrolment::ageBoxTakesThreeDigitsOfEveryScript()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, age);
    Session s;
    Entries e;
    e.age = typed;
    openAndFill(s.window, e);
    QApplication::clipboard()->setText(pasted);
    QLineEdit* ageBox = box(s.window, "Text5");
    ageBox->setFocus();
    QTest::keyClick(ageBox, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ageBox->text(), age);
    // An empty age fails the fifth check, whose message is checkMessages[4].
    if (age.isEmpty()) {
        saveExpectingNotice(s.window, checkMessages[4]);
        return;
    }
    saveQuietly(s.window);
    // The stored age is the ASCII form shown in the box.
    QCOMPARE(Fixture::columnOf("IDE", e.code, "Sen"), age);
}

void TestEnrolment::dropDownsKeepTheirChoiceWithinOneWindow()
{
    Session s;
    Entries first;
    first.gender = QStringLiteral("مرد");
    first.marital = QStringLiteral("مجرد");
    first.group = QStringLiteral("G");
    // The first subject picks items that differ from the defaults, so the values carried over can
    // be told apart.
    enrol(s.window, first);

    click(s.window, "Command1");
    // Reopening the panel in the same window keeps the previous choices.
    QCOMPARE(control<QComboBox>(s.window, "Combo2")->currentText(), first.gender);
    QCOMPARE(control<QComboBox>(s.window, "Combo1")->currentText(), first.marital);
    QCOMPARE(control<QComboBox>(s.window, "Combo3")->currentText(), first.group);
    Entries second;
    second.code = QStringLiteral("S-2");
    // Only the text boxes are typed, so the second subject takes the lists' carried choices.
    const QList<std::pair<const char*, QString>> typed{{"Text11", second.code},
                                                       {"Text6", second.name},
                                                       {"Text4", second.family},
                                                       {"Text5", second.age},
                                                       {"Text7", second.education}};
    for (const auto& [name, text] : typed)
        type(s.window, name, text);
    box(s.window, "Text8")->clear();
    type(s.window, "Text8", QStringLiteral("1403/02/05")); // the date may be corrected
    saveQuietly(s.window);
    // The second row holds the first subject's gender, marital status and group.
    QCOMPARE(Fixture::columnOf("IDE", second.code, "Jens"), first.gender);
    QCOMPARE(Fixture::columnOf("IDE", second.code, "Taahol"), first.marital);
    QCOMPARE(Fixture::columnOf("IDE", second.code, "Group"), first.group);
    QCOMPARE(Fixture::columnOf("Answer", second.code, "Group"), first.group);
    // A date typed over the filled one is stored as typed.
    QCOMPARE(Fixture::columnOf("IDE", second.code, "Date"), QStringLiteral("1403/02/05"));

    Frm1 another; // a new main window starts with no choice
    for (const char* name : {"Combo1", "Combo2", "Combo3"})
        QCOMPARE(control<QComboBox>(another, name)->currentIndex(), -1);
}

void TestEnrolment::cancelDropsThePendingRow()
{
    Session s;
    Fixture::enrol({.code = QStringLiteral("OLD")});
    // Only code, name and family are filled before the entries are dropped.
    openAndFill(s.window, Entries{}, 3);
    click(s.window, "Command10");
    QVERIFY(!s.window.enrolmentPanel()->isVisible());
    // Only the fixture's subject is present, so nothing pending was written.
    QCOMPARE(subjectRows("IDE"), 1);
    click(s.window, "Command1");
    // Reopening starts with empty boxes: the dropped entries are gone.
    QCOMPARE(box(s.window, "Text11")->text(), QString());
    QCOMPARE(box(s.window, "Text6")->text(), QString());
}

// Supplies main and the application object, and runs the private slots as test functions.
QTEST_MAIN(TestEnrolment)
#include "tst_enrolment.moc"
