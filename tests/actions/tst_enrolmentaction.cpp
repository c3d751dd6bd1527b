/*
 * Drives Enrolment::save and EnrolmentStore::enrol against a fresh store in each test, then reads
 * the tables back through Fixture. A successful save shows as Outcome::saved(), a refused entry as
 * Outcome::missing, and a duplicate or failed write as Outcome::failure. storedRows sums the
 * subject tables and the trail, so every refusal can be shown to leave the store as it was. The
 * write-failure case uses Fixture::refuseWrites to make one table reject inserts, and allowWrites
 * to let it take them again.
 */
#include "actions/Enrolment.h"
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/EnrolmentStore.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QtTest>

// The enrolment action without any widget, on the store of the run (a real SQLite file, or the
// suite's PostgreSQL cluster): what it refuses, what it writes and that a failed write leaves
// nothing behind.
class TestEnrolmentAction : public QObject
{
    Q_OBJECT

  private slots:
    void writesTheRowsAndTheTrailTogether();
    void stopsAtTheFirstMissingEntry_data();
    void stopsAtTheFirstMissingEntry();
    void refusesACodeAlreadyEnrolled_data();
    void refusesACodeAlreadyEnrolled();
    void storeRefusesATakenCodeItself();
    void failedWriteLeavesNothingHalfWritten_data();
    void failedWriteLeavesNothingHalfWritten();

  private:
    // Rows of the subject tables and of the trail, all together.
    static int storedRows()
    {
        // The four tables are summed rather than checked one by one, so a write to any of them
        // changes the total. Callers compare the total before and after, or against zero on a
        // fresh store.
        int rows = 0;
        for (const QString& table :
             {TableName::Subjects, TableName::Answers, TableName::Results, TableName::AuditTrail})
            rows += Fixture::rowCount(table);
        return rows;
    }
};

void TestEnrolmentAction::writesTheRowsAndTheTrailTogether()
{
    // Each test gets its own TestHome, so the store starts empty; that is why the refusal cases
    // can expect a total of zero.
    TestHome home;
    const EnrolmentStore::NewSubject s = Fixture::newSubject();
    const Enrolment::Outcome outcome = Enrolment::save(s);
    QVERIFY(outcome.saved());

    // Each IDE column is paired with the field it should hold, and the same pairs are reused below
    // to check that the trail carries each value under its column name.
    const QList<std::pair<QString, QString>> ide{
        {QStringLiteral("FName"), s.firstName}, {QStringLiteral("LName"), s.lastName},
        {QStringLiteral("Sen"), s.age},         {QStringLiteral("Jens"), s.sex},
        {QStringLiteral("Taahol"), s.marital},  {QStringLiteral("Tahsil"), s.education},
        {QStringLiteral("Date"), s.date},       {QStringLiteral("Time"), s.time},
        {QStringLiteral("Group"), s.group}};
    for (const auto& [column, value] : ide)
        QCOMPARE(Fixture::columnOf(QStringLiteral("IDE"), s.code, column), value);
    QCOMPARE(Fixture::columnOf(QStringLiteral("Answer"), s.code, QStringLiteral("Group")), s.group);
    // All fifteen answer items start blank: the answer row gets its group at enrolment but no
    // answers.
    for (int item = 1; item <= 15; ++item)
        QCOMPARE(Fixture::answerOf(s.code, item), QString());
    QCOMPARE(Fixture::columnOf(QStringLiteral("Print1"), s.code, QStringLiteral("LName")),
             s.lastName);
    // The report row copies the last name but has no score yet.
    QCOMPARE(Fixture::columnOf(QStringLiteral("Print1"), s.code, QStringLiteral("Score")),
             QString());

    // The trail holds the enrolment's details, one row per filled field.
    QHash<QString, QString> trail;
    for (const AuditTrail::Entry& entry : AuditTrail::entries(s.code)) {
        QCOMPARE(entry.action, AuditTrail::Action::Enrolment);
        // An enrolment has no earlier value, so the old value is empty in every trail row.
        QCOMPARE(entry.change.oldValue, QString());
        trail.insert(entry.change.field, entry.change.newValue);
    }
    for (const auto& [column, value] : ide)
        QCOMPARE(trail.value(column), value);

    bool any = false;
    // hasSubjects returns a Failure that is false on success and sets any; any being true shows
    // that the new subject counts.
    QVERIFY(!EnrolmentStore::hasSubjects(&any));
    QVERIFY(any);
}

void TestEnrolmentAction::stopsAtTheFirstMissingEntry_data()
{
    // empty names the fields to clear, where "all" replaces the whole subject with a default-built
    // one. missing is the Enrolment::Entry expected back, or -1 when the save should go through.
    QTest::addColumn<QStringList>("empty");
    QTest::addColumn<int>("missing");
    using E = Enrolment::Entry;
    QTest::newRow("everything: the code") << QStringList{"all"} << int(E::Code);
    QTest::newRow("the first name") << QStringList{"firstName"} << int(E::FirstName);
    // With both fields empty the reported entry is Sex, so sex is checked before age. Marital
    // before group in a later row works the same way, and only the first missing entry is
    // reported.
    QTest::newRow("gender before an empty age") << QStringList{"age", "sex"} << int(E::Sex);
    QTest::newRow("the age") << QStringList{"age"} << int(E::Age);
    QTest::newRow("marital status before the group")
        << QStringList{"group", "marital"} << int(E::Marital);
    QTest::newRow("the education") << QStringList{"education"} << int(E::Education);
    // A first name of three spaces still counts as given, and an empty date and time do not stop
    // the save.
    QTest::newRow("blanks are an entry; the date is not checked")
        << QStringList{"date", "time", "blankName"} << -1;
}

void TestEnrolmentAction::stopsAtTheFirstMissingEntry()
{
    QFETCH(QStringList, empty);
    QFETCH(int, missing);
    TestHome home;
    EnrolmentStore::NewSubject s = Fixture::newSubject();
    // A default-built subject has no code either, which is why this row expects Code.
    if (empty.contains(QStringLiteral("all")))
        s = {};
    // Pointers into s let one loop clear whichever fields the row names.
    const QList<std::pair<const char*, QString*>> fields{{"firstName", &s.firstName},
                                                         {"age", &s.age},
                                                         {"sex", &s.sex},
                                                         {"group", &s.group},
                                                         {"marital", &s.marital},
                                                         {"date", &s.date},
                                                         {"time", &s.time},
                                                         {"education", &s.education}};
    for (const auto& [name, field] : fields) {
        if (empty.contains(QLatin1String(name)))
            field->clear();
    }
    if (empty.contains(QStringLiteral("blankName")))
        s.firstName = QStringLiteral("   ");
    const Enrolment::Outcome outcome = Enrolment::save(s);
    if (missing < 0) {
        QVERIFY(outcome.saved());
        return;
    }
    QVERIFY(outcome.missing);
    // missing is set only when the save was refused; it is dereferenced only after the QVERIFY
    // above has shown it is set.
    QCOMPARE(int(*outcome.missing), missing);
    // When an entry is missing, nothing reaches any of the four tables.
    QCOMPARE(storedRows(), 0);
}

// A code is one code whatever the script of its digits, and a quote is a character like any
// other; the refusal writes nothing.
void TestEnrolmentAction::refusesACodeAlreadyEnrolled_data()
{
    QTest::addColumn<QString>("enrolled");
    QTest::addColumn<QString>("typed");
    QTest::newRow("the same code") << "S-1"
                                   << "S-1";
    QTest::newRow("Persian digits over ASCII") << "206" << QStringLiteral("۲۰۶");
    QTest::newRow("Arabic-Indic over Persian") << QStringLiteral("۲۰۶") << QStringLiteral("٢٠٦");
    QTest::newRow("a quote") << "' OR ''='"
                             << "' OR ''='";
}

void TestEnrolmentAction::refusesACodeAlreadyEnrolled()
{
    QFETCH(QString, enrolled);
    QFETCH(QString, typed);
    TestHome home;
    // The first save must succeed, so that the second one is a duplicate rather than a first
    // enrolment.
    QVERIFY(Enrolment::save(Fixture::newSubject(enrolled)).saved());
    const int before = storedRows();
    const Enrolment::Outcome outcome = Enrolment::save(Fixture::newSubject(typed));
    // Codes that differ only in the script of their digits count as one code, so each of these
    // rows is refused.
    QCOMPARE(outcome.failure.kind, Failure::Kind::DuplicateCode);
    QCOMPARE(storedRows(), before);
}

// The store checks again inside its transaction: a code taken since the action's check (as by
// another workstation) is refused there, and nothing is written.
void TestEnrolmentAction::storeRefusesATakenCodeItself()
{
    TestHome home;
    // Fixture::enrol writes the subject directly. The call below goes straight to
    // EnrolmentStore::enrol, skipping the check in Enrolment::save, so the refusal comes from the
    // store's own check.
    Fixture::enrol({.code = QStringLiteral("206")});
    const int before = storedRows();
    QCOMPARE(EnrolmentStore::enrol(Fixture::newSubject(QStringLiteral("۲۰۶"))).kind,
             Failure::Kind::DuplicateCode);
    QCOMPARE(storedRows(), before);
}

void TestEnrolmentAction::failedWriteLeavesNothingHalfWritten_data()
{
    QTest::addColumn<QString>("table");
    // Each row makes one of the four tables reject inserts; by the row names, the answer row is
    // written first and the trail last.
    QTest::newRow("the answer row, written first") << TableName::Answers;
    QTest::newRow("the report row") << TableName::Results;
    QTest::newRow("the subject row") << TableName::Subjects;
    QTest::newRow("the trail, written last") << TableName::AuditTrail;
}

void TestEnrolmentAction::failedWriteLeavesNothingHalfWritten()
{
    QFETCH(QString, table);
    TestHome home;
    // A subject enrolled earlier shows that the failure removes only the new rows and keeps what
    // was already there.
    Fixture::enrol({.code = QStringLiteral("OLD")});
    const int before = storedRows();
    // From here on, inserts into the named table of the subjects file fail until allowWrites is
    // called.
    Fixture::refuseWrites(Database::File::Subjects, table, QStringLiteral("INSERT"));
    const Enrolment::Outcome outcome = Enrolment::save(Fixture::newSubject());
    QCOMPARE(outcome.failure.kind, Failure::Kind::Unwritten);
    QCOMPARE(outcome.failure.step, QStringLiteral("enrol"));
    // StoreWords::reason must give some text for an unwritten failure, so the user is never shown
    // an empty reason.
    QVERIFY(!StoreWords::reason(outcome.failure).isEmpty());
    QCOMPARE(storedRows(), before);

    // Once the store takes writes again, the same subject is enrolled, once.
    Fixture::allowWrites(Database::File::Subjects, table);
    // The same subject now saves, so the failed attempt left no row holding its code. The Sen
    // check relies on the default fixture subject having code S-1 and age 72.
    QVERIFY(Enrolment::save(Fixture::newSubject()).saved());
    QCOMPARE(Fixture::columnOf(QStringLiteral("IDE"), QStringLiteral("S-1"), QStringLiteral("Sen")),
             QStringLiteral("72"));
}

QTEST_MAIN(TestEnrolmentAction)
#include "tst_enrolmentaction.moc"
