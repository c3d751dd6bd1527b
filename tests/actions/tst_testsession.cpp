// The test session without its screen: what each save stores, on a real subject store (the
// SQLite file of a fresh program folder, or the test cluster's server).

#include "actions/TestSession.h"
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/ExportCursor.h"
#include "data/GroupStatistics.h"
#include "data/LatestResults.h"
#include "data/SubjectHistory.h"
#include "questionnaire/Questionnaires.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QtTest>

namespace {

const Questionnaire& scale()
{
    return Questionnaires::standard();
}

// Reads the stored answer of each item of the built-in scale, items counted from 1, so the list
// always has one entry per item, in item order.
QStringList answerRowOf(const QString& code)
{
    QStringList answers;
    for (int item = 1; item <= scale().itemCount(); ++item)
        answers << Fixture::answerOf(code, item);
    return answers;
}

// The answers the audit trail tells, replayed from its first row: a retest's new number starts
// an administration with no answer; every row of an answer sets it.
QStringList trailAnswersOf(const QString& code)
{
    // Replays the trail in its own order, so a later row for an item overwrites an earlier one. A
    // retest row whose field is the administration number clears every answer, because a new
    // administration starts empty. Rows with any other action, such as subject edits, leave the
    // answers alone. For example, a test-save of item 1, then a retest number row, then a retest
    // row for item 2 ends with only item 2 answered.
    const QStringList columns = scale().answerColumns();
    QStringList answers(columns.size(), QString());
    for (const AuditTrail::Entry& entry : AuditTrail::entries(code)) {
        if (entry.action == AuditTrail::Action::Retest &&
            entry.change.field == AdministrationColumn::Number)
            answers = QStringList(columns.size(), QString());
        else if (entry.action == AuditTrail::Action::TestSave ||
                 entry.action == AuditTrail::Action::Retest)
            answers[columns.indexOf(entry.change.field)] = entry.change.newValue;
    }
    return answers;
}

// What the store holds of the subject: the Answer row, the administrations, the trail's rows.
struct Stored
{
    QStringList answerRow;
    QList<SubjectHistory::Administration> administrations;
    qsizetype trailRows = 0;
    QString education;

    // Takes all four readings at one moment, so a snapshot taken before a save can be compared
    // field by field with one taken after it.
    static Stored of(const QString& code)
    {
        return {answerRowOf(code),
                SubjectHistory::administrations(code, Questionnaires::standard()),
                AuditTrail::entries(code).size(),
                Fixture::columnOf(TableName::Subjects, code, SubjectColumn::Education)};
    }
    QStringList latest() const
    {
        // An empty list when the subject has no administration, so it compares equal to another
        // subject with none.
        return administrations.isEmpty() ? QStringList() : administrations.last().answers;
    }
};

// The Answer row, the latest administration and the trail tell the same answers.
void expectAgreement(const QString& code, const QStringList& answers)
{
    // The three comparisons read the store three different ways: the Answer row, the latest
    // administration of the history, and the answers replayed from the trail. A save that wrote
    // only some of them fails here.
    const Stored stored = Stored::of(code);
    QCOMPARE(stored.answerRow, answers);
    QCOMPARE(stored.latest(), answers);
    QCOMPARE(trailAnswersOf(code), answers);
}

void answer(TestSession& session, int item, const QString& value)
{
    session.setItem(item);
    session.setAnswer(value);
}

} // namespace

class TestTestSession : public QObject
{
    Q_OBJECT

  private slots:
    void openFindsTheStoredSpelling_data();
    void openFindsTheStoredSpelling();
    void nextStoresTheAnswersTheAdministrationAndTheTrailTogether();
    void retestAddsItsAdministrationOnlyAtSave();
    void anotherScaleKeepsItsAdministrationsApart();
    void failedSaveLeavesNothingHalfWritten_data();
    void failedSaveLeavesNothingHalfWritten();
};

// Each row pairs the code as typed with the stored code the session should settle on. An empty
// stored code marks a row that must not open at all.
void TestTestSession::openFindsTheStoredSpelling_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("as stored") << "101"
                               << "101";
    QTest::newRow("persian digits") << "۱۰۱"
                                    << "101";
    QTest::newRow("arabic-indic digits") << "١٠١"
                                         << "101";
    QTest::newRow("unknown") << "999" << QString();
}

void TestTestSession::openFindsTheStoredSpelling()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestHome home;
    // The answers "10" fill items 1 and 2 only. This is why item 1 reads back as Yes, item 2 as No
    // and item 3 as unanswered below.
    Fixture::enrol({.code = QStringLiteral("101"), .answers = QStringLiteral("10")});
    TestSession session(scale());
    // A Failure tests true only when something failed, which is why success is checked as !failure
    // throughout.
    const Failure failure = session.open(typed);
    if (stored.isEmpty()) {
        QCOMPARE(failure.kind, Failure::Kind::NotFound);
        QVERIFY(!session.isOpen());
        return;
    }
    QVERIFY2(!failure, qPrintable(failure.detail));
    QCOMPARE(session.code(), stored);
    QCOMPARE(session.detail(SubjectColumn::FirstName), QStringLiteral("علی"));
    QCOMPARE(session.answer(1), Questionnaire::Yes);
    QCOMPARE(session.answer(2), Questionnaire::No);
    QCOMPARE(session.answer(3), QString());
}

void TestTestSession::nextStoresTheAnswersTheAdministrationAndTheTrailTogether()
{
    TestHome home;
    const QString code = QStringLiteral("7");
    // A second subject is enrolled as a control, so the end of the test can prove that saving one
    // subject touches no other.
    Fixture::enrol({.code = code});
    Fixture::enrol({.code = QStringLiteral("8")});
    TestSession session(scale());
    QVERIFY(!session.open(code));
    // Items are numbered from 1 and the list from 0, hence item - 1. The third step changes item 1
    // from Yes to No, so the last save overwrites an answer instead of adding one.
    QStringList expected(scale().itemCount(), QString());
    for (const auto& [item, value] :
         {std::pair{1, Questionnaire::Yes}, {2, Questionnaire::No}, {1, Questionnaire::No}}) {
        answer(session, item, value);
        expected[item - 1] = value;
        QVERIFY(!session.saveAnswers());
        expectAgreement(code, expected);
        // Every save in the same session updates one and the same administration; the count stays
        // at 1 through all three steps.
        QCOMPARE(Stored::of(code).administrations.size(), 1);
    }
    // A step with nothing changed stores nothing.
    const qsizetype trailRows = Stored::of(code).trailRows;
    QVERIFY(!session.saveAnswers());
    QCOMPARE(Stored::of(code).trailRows, trailRows);
    // Save and exit stores the details with their own trail rows, the answers as they are.
    session.setDetail(SubjectColumn::Education, QStringLiteral("لیسانس"));
    QVERIFY(!session.saveAll());
    QCOMPARE(Stored::of(code).education, QStringLiteral("لیسانس"));
    // The subject-edit rows come after the answer rows, so the last trail entry is the edit. The
    // answers are unchanged by this save, so the three readings still agree.
    QCOMPARE(AuditTrail::entries(code).last().action, AuditTrail::Action::SubjectEdit);
    expectAgreement(code, expected);
    // The other subject is untouched.
    QCOMPARE(Stored::of(QStringLiteral("8")).trailRows, 0);
    QVERIFY(Stored::of(QStringLiteral("8")).administrations.isEmpty());
}

void TestTestSession::retestAddsItsAdministrationOnlyAtSave()
{
    TestHome home;
    const QString code = QStringLiteral("12");
    const QString first = QStringLiteral("110100111010001");
    // One character per item. The answer row compares equal to the split string only because the
    // scale has as many items as first has characters.
    Fixture::enrol({.code = code, .answers = first});
    TestSession session(scale());
    QVERIFY(!session.open(code));
    QVERIFY(session.canRetest());
    session.startRetest();
    QVERIFY(session.isRetest());
    QStringList again(scale().itemCount(), Questionnaire::No);
    // Each retest answer is followed by a step save. The snapshot after the loop shows that these
    // saves keep the retest answers in the session: the Answer row still holds the first answers.
    for (int item = 1; item <= scale().itemCount(); ++item) {
        answer(session, item, Questionnaire::No);
        QVERIFY(!session.saveAnswers());
    }
    const Stored before = Stored::of(code);
    QCOMPARE(before.answerRow, first.split(QString(), Qt::SkipEmptyParts));
    // At most one, because whether enrolling with answers already made an administration is left
    // open. What matters is that the retest has added none yet.
    QVERIFY(before.administrations.size() <= 1);

    // Only the final save writes the retest. It adds the second administration, leaves the first
    // one's answers as enrolled, and ends retest mode.
    QVERIFY(!session.saveAll());
    QVERIFY(!session.isRetest());
    const Stored after = Stored::of(code);
    QCOMPARE(after.administrations.size(), 2);
    QCOMPARE(after.administrations.first().answers, first.split(QString(), Qt::SkipEmptyParts));
    // The trail agrees too, because the retest's number row resets the replay before the all-No
    // answers are applied.
    expectAgreement(code, again);
}

// A scale made up here: nine items answered 0 to 3, under a version and checksum of its own.
Questionnaire madeUpScale()
{
    // Nine items of at most 3 each give a top score of 27, which is where the upper band ends.
    Questionnaire scale;
    scale.id = QStringLiteral("madeup9");
    scale.shortName = QStringLiteral("MU9");
    scale.title = QStringLiteral("Made-up scale");
    scale.version = QStringLiteral("2");
    scale.checksum = QStringLiteral("c0ffee");
    for (int item = 1; item <= 9; ++item)
        scale.items << QuestionnaireItem{QStringLiteral("Made-up item %1").arg(item), QString(),
                                         QString::number(item)};
    for (int value = 0; value <= 3; ++value)
        scale.options << QuestionnaireOption{QString::number(value),
                                             QStringLiteral("Option %1").arg(value), value};
    scale.bands = {{0, 13, QStringLiteral("low")}, {14, 27, QStringLiteral("high")}};
    return scale;
}

void TestTestSession::anotherScaleKeepsItsAdministrationsApart()
{
    TestHome home;
    const QString code = QStringLiteral("S9");
    // The subject gets a built-in answer first, so the test can show that the made-up scale's
    // saves leave it as it was.
    Fixture::enrol({.code = code, .answers = QStringLiteral("1")});
    const Questionnaire madeUp = madeUpScale();
    const QStringList gdsRow = answerRowOf(code);
    const qsizetype gdsGiven = SubjectHistory::administrations(code, scale()).size();
    // Turns a string into one answer per character; a space stands for an unanswered item. For
    // example, "0123 3210" leaves item 5 empty.
    const auto given = [&](const QString& values) {
        QStringList answers;
        for (const QChar value : values)
            answers << (value == QLatin1Char(' ') ? QString() : QString(value));
        return answers;
    };

    TestSession session(madeUp);
    QVERIFY(!session.open(QStringLiteral("S9")));
    // Nine empty answers: the built-in answer given at enrolment is not read as this scale's
    // answer.
    QCOMPARE(session.answers(), QStringList(9));
    for (int item = 1; item <= 9; ++item)
        answer(session, item, given(QStringLiteral("0123 3210")).at(item - 1));
    QVERIFY(!session.saveAnswers());
    session.startRetest();
    for (int item = 1; item <= 9; ++item)
        answer(session, item, QString::number(item % 4));
    QVERIFY(!session.saveAll());

    // Read back through the history, under the scale's version and checksum.
    Failure error;
    const QList<SubjectHistory::Administration> all =
        SubjectHistory::administrations(code, madeUp, &error);
    QVERIFY2(!error, qPrintable(StoreWords::told(error)));
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].number, 1);
    QCOMPARE(all[0].answers, given(QStringLiteral("0123 3210")));
    QCOMPARE(all[1].number, 2);
    QCOMPARE(all[1].answers, given(QStringLiteral("123012301")));
    for (const SubjectHistory::Administration& one : all)
        QCOMPARE(one.version + QLatin1Char('/') + one.checksum, QStringLiteral("2/c0ffee"));
    // A new session reads the latest one back.
    TestSession again(madeUp);
    QVERIFY(!again.open(code));
    QCOMPARE(again.answers(), all[1].answers);
    // The built-in scale's answers and administrations are untouched by it.
    QCOMPARE(answerRowOf(code), gdsRow);
    QCOMPARE(SubjectHistory::administrations(code, scale()).size(), gdsGiven);
    // The group picture, the report's rows and the export read the same administrations.
    GroupStatistics statistics;
    QVERIFY2(GroupStatistics::of(madeUp, QString(), &statistics, &error),
             qPrintable(StoreWords::told(error)));
    // One subject and its latest administration only. The mean of 13 is the sum of the retest's
    // answers; the first administration would have given 12.
    QCOMPARE(statistics.count, 1);
    QCOMPARE(statistics.mean, 13.0); // 1 + 2 + 3 + 0 + 1 + 2 + 3 + 0 + 1
    LatestResults results(ResultRows::ofSubject(code), madeUp);
    ResultLine line;
    QVERIFY(results.next(&line));
    QCOMPARE(line.answers, all[1].answers);
    QVERIFY(!results.next(&line));
    ExportCursor cursor(madeUp);
    // An empty selection; success is a Failure that tests false, as elsewhere.
    QVERIFY(!cursor.open({}));
    // One export row per administration, unlike the statistics and the report, which read only the
    // latest one.
    QCOMPARE(cursor.rowCount(), 2);
    ExportCursor::Record record;
    QVERIFY(cursor.next(record));
    QCOMPARE(record.number, QStringLiteral("1"));
    QCOMPARE(record.answers, all[0].answers); // the scale's own options, 0 to 3
    // Eight, because item 5 of the first administration was left blank.
    QCOMPARE(record.answered, 8);
    QCOMPARE(record.score, 12); // 0 + 1 + 2 + 3 + 3 + 2 + 1 + 0
    QVERIFY(cursor.next(record));
    QVERIFY(!cursor.next(record));
    // The trail names the other scale's answers by scale and item.
    QStringList fields;
    for (const AuditTrail::Entry& entry : AuditTrail::entries(code))
        fields << entry.action + QLatin1Char(' ') + entry.change.field;
    QVERIFY2(fields.contains(QStringLiteral("test-save madeup9.3")), qPrintable(fields.join(',')));
    QVERIFY2(fields.contains(QStringLiteral("retest madeup9.Number")),
             qPrintable(fields.join(',')));
}

// Each row names one write a full save makes, as a table and the kind of statement, and whether
// the save is a retest. Refusing that one write must undo all the others.
void TestTestSession::failedSaveLeavesNothingHalfWritten_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("retest");
    QTest::newRow("answer row") << TableName::Answers << "UPDATE" << false;
    QTest::newRow("new administration") << TableName::ScaleAdministrations << "INSERT" << false;
    QTest::newRow("its answers") << TableName::ScaleAnswers << "INSERT" << false;
    QTest::newRow("trail") << TableName::AuditTrail << "INSERT" << false;
    QTest::newRow("details") << TableName::Subjects << "UPDATE" << false;
    QTest::newRow("retest's administration") << TableName::ScaleAdministrations << "INSERT" << true;
    QTest::newRow("retest's answers") << TableName::ScaleAnswers << "INSERT" << true;
    QTest::newRow("retest's trail") << TableName::AuditTrail << "INSERT" << true;
}

void TestTestSession::failedSaveLeavesNothingHalfWritten()
{
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(bool, retest);
    TestHome home;
    const QString code = QStringLiteral("9");
    // Every item answered, so a refused save that lost or changed any answer would show up in the
    // Answer row.
    Fixture::enrol({.code = code, .answers = QStringLiteral("111111111111111")});
    TestSession session(scale());
    QVERIFY(!session.open(code));
    if (retest)
        session.startRetest();
    // One answer and one detail are changed, so the save has rows to write in answers,
    // administrations, trail and subjects alike.
    answer(session, 4, Questionnaire::No);
    session.setDetail(SubjectColumn::Education, QStringLiteral("ارشد"));
    const Stored before = Stored::of(code);

    // From here on, this one table refuses this one kind of write in the subject file.
    Fixture::refuseWrites(Database::File::Subjects, table, event);
    const Failure failure = session.saveAll();
    // The failure has to carry the store's own refusal as its reason, not some other fault of the
    // session.
    QCOMPARE(failure.kind, Failure::Kind::Unwritten);
    QVERIFY2(StoreWords::reason(failure).contains(QLatin1String("refused")),
             qPrintable(StoreWords::reason(failure)));
    // Every reading matches the snapshot: a refusal in any one table left the other tables
    // unwritten too.
    const Stored unchanged = Stored::of(code);
    QCOMPARE(unchanged.answerRow, before.answerRow);
    QCOMPARE(unchanged.administrations.size(), before.administrations.size());
    QCOMPARE(unchanged.latest(), before.latest());
    QCOMPARE(unchanged.trailRows, before.trailRows);
    QCOMPARE(unchanged.education, before.education);

    // The session kept everything: once the store takes writes again, the same save stores it.
    Fixture::allowWrites(Database::File::Subjects, table);
    QVERIFY(!session.saveAll());
    // A retest starts from empty answers, so only item 4 is answered after it. A plain save keeps
    // the enrolled Yes answers with item 4 changed to No. Index 3 is item 4.
    QStringList expected(scale().itemCount(), retest ? QString() : Questionnaire::Yes);
    expected[3] = Questionnaire::No;
    expectAgreement(code, expected);
    QCOMPARE(Stored::of(code).education, QStringLiteral("ارشد"));
}

QTEST_MAIN(TestTestSession)
#include "tst_testsession.moc"
