/*
 * Drives the Scoring action on a real subject store in a fresh TestHome. It checks what run()
 * finds for a typed code, the score and band it counts, and what it stores in the result row and
 * the audit trail. It also covers a typed-over score and what is left when the store refuses one
 * of the two writes. Helpers build an answer string worth a chosen score from the standard scale's
 * keys, read one stored result column, and flatten a subject's trail into "action field old>new"
 * lines. Each test enrols through Fixture, calls Scoring, then reads the store back.
 */
#include "actions/Scoring.h"
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "questionnaire/Questionnaires.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QtTest>

namespace {

const Questionnaire& scale()
{
    return Questionnaires::standard();
}

// Answers with the first `score` items keyed and the rest against their key.
QString answersScoring(int score)
{
    QString answers;
    // One character per item, in item order, so the string's length is the scale's item count.
    for (int item = 1; item <= scale().itemCount(); ++item) {
        const bool keyedYes = scale().keyedAnswer(item) == Questionnaire::Yes;
        // An item earns a point when answered as keyed, so the first score items get their keyed
        // answer and the rest the opposite. For an item keyed Yes with score 0: item <= 0 is
        // false, keyedYes is true, the equality fails and '0' is written, against its key.
        answers += (item <= score) == keyedYes ? QLatin1Char('1') : QLatin1Char('0');
    }
    return answers;
}

QString stored(const QString& code, const QString& column)
{
    // Empty when the subject has no result row value in that column.
    return Fixture::columnOf(TableName::Results, code, column);
}

// The subject's trail as "action field old>new" lines.
QStringList trail(const QString& code)
{
    QStringList lines;
    for (const AuditTrail::Entry& entry : AuditTrail::entries(code)) {
        // An empty old value shows as nothing before '>', e.g. "scoring Score >13" when no score
        // was stored.
        lines << QStringLiteral("%1 %2 %3>%4")
                     .arg(entry.action, entry.change.field, entry.change.oldValue,
                          entry.change.newValue);
    }
    return lines;
}

} // namespace

// The scoring action on a real store, without a screen: what it finds, counts and stores.
class TestScoringAction : public QObject
{
    Q_OBJECT

  private slots:
    void storesScoreBandAndTrail_data();
    void storesScoreBandAndTrail();
    void unknownCodeFindsNobodyAndWritesNothing();
    void incompleteAdministrationIsScoredAndListed();
    void typedScoreStoresItsBand_data();
    void typedScoreStoresItsBand();
    void failedWriteLeavesNothingHalfWritten_data();
    void failedWriteLeavesNothingHalfWritten();
    void alertsShownAreTrailedTogether();
};

void TestScoringAction::storesScoreBandAndTrail_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("band");
    // The standard scale's first three bands, in definition order, serve as the none, low and high
    // expectations below.
    const QString none = scale().bands.at(0).text;
    const QString low = scale().bands.at(1).text;
    const QString high = scale().bands.at(2).text;
    // Answering every item '1' scores 10 and every item '0' scores 5, so ten items are keyed Yes
    // and five No.
    QTest::newRow("all yes") << "S1"
                             << "S1" << QString(15, QLatin1Char('1')) << 10 << high;
    QTest::newRow("all no") << "S1"
                            << "S1" << QString(15, QLatin1Char('0')) << 5 << low;
    QTest::newRow("against every key") << "S1"
                                       << "S1" << answersScoring(0) << 0 << none;
    QTest::newRow("4") << "S1"
                       << "S1" << answersScoring(4) << 4 << none;
    QTest::newRow("15") << "S1"
                        << "S1" << answersScoring(15) << 15 << high;
    // A code typed with non-Latin digits must find and score the subject stored as "A12".
    QTest::newRow("Persian digits typed")
        << "A12" << QStringLiteral("A۱۲") << answersScoring(9) << 9 << low;
    // A code holding an apostrophe and a space must be found and written like any other.
    QTest::newRow("a quote in the code") << "O'Hara 7"
                                         << "O'Hara 7" << answersScoring(7) << 7 << low;
}

// The score and band are stored in the subject's result row, under the code as stored, with
// one trail row for the score; the subject beside it keeps its row as it was.
void TestScoringAction::storesScoreBandAndTrail()
{
    QFETCH(QString, code);
    QFETCH(QString, typed);
    QFETCH(QString, answers);
    QFETCH(int, score);
    QFETCH(QString, band);
    TestHome home;
    // A neighbouring subject with answers but no stored score; its result row and trail are
    // checked at the end to be untouched.
    Fixture::enrol({.code = QStringLiteral("other"), .answers = answersScoring(3)});
    // A stored score of "3" before scoring makes the trail row show 3 as the old value.
    Fixture::enrol({.code = code,
                    .firstName = QStringLiteral("مریم"),
                    .answers = answers,
                    .score = QStringLiteral("3")});
    // Scoring is run with the code as typed; the sheet must come back under the code as stored.
    const ScoringOutcome outcome = Scoring(scale()).run(typed);
    QVERIFY2(!outcome.failure, qPrintable(outcome.failure.detail));
    QCOMPARE(outcome.sheet.code, code);
    QCOMPARE(outcome.sheet.details.value(SubjectColumn::FirstName), QStringLiteral("مریم"));
    QCOMPARE(outcome.sheet.answers.join(QString()), answers);
    QCOMPARE(outcome.score, score);
    QCOMPARE(outcome.band, band);
    // Every row answers all 15 items, so answered is 15 and the outcome is complete.
    QCOMPARE(outcome.answered, 15);
    QVERIFY(outcome.complete());
    QCOMPARE(stored(code, ResultColumn::Score), QString::number(score));
    QCOMPARE(stored(code, ResultColumn::Comment), band);
    // Rescoring to the score already stored would change nothing and write no row. No data row
    // scores 3, so each expects exactly one line, e.g. a score of 9 gives "scoring Score 3>9".
    const QString change = score == 3 ? QString() : QStringLiteral("scoring Score 3>%1").arg(score);
    QCOMPARE(trail(code), change.isEmpty() ? QStringList() : QStringList{change});
    QCOMPARE(stored(QStringLiteral("other"), ResultColumn::Score), QString());
    QCOMPARE(trail(QStringLiteral("other")), QStringList());
    // No trail is kept under the typed spelling when it differs from the stored code.
    if (typed != code)
        QCOMPARE(trail(typed), QStringList());
}

void TestScoringAction::unknownCodeFindsNobodyAndWritesNothing()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = answersScoring(8)});
    // Both a code nobody has and one carrying quotes with an always-true condition must come back
    // NotFound instead of matching S1.
    for (const QString& typed : {QStringLiteral("S9"), QStringLiteral("S1' OR '1'='1")}) {
        const ScoringOutcome outcome = Scoring(scale()).run(typed);
        QCOMPARE(outcome.failure.kind, Failure::Kind::NotFound);
    }
    // A lookup that finds no one stores no score and trails nothing for the enrolled subject.
    QCOMPARE(stored(QStringLiteral("S1"), ResultColumn::Score), QString());
    QCOMPARE(trail(QStringLiteral("S1")), QStringList());
}

// Unanswered items are listed for the warning and earn nothing; the score is stored all the same.
void TestScoringAction::incompleteAdministrationIsScoredAndListed()
{
    TestHome home;
    // Starting from all 15 items answered as keyed, blanking indexes 1 and 14 unanswers items 2
    // and 15. That leaves 13 answered and a score of 13.
    QString answers = answersScoring(15);
    answers[1] = QLatin1Char(' ');
    answers[14] = QLatin1Char(' ');
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = answers});
    const ScoringOutcome outcome = Scoring(scale()).run(QStringLiteral("S1"));
    QVERIFY2(!outcome.failure, qPrintable(outcome.failure.detail));
    QCOMPARE(outcome.unanswered, (QList<int>{2, 15}));
    QCOMPARE(outcome.answered, 13);
    QVERIFY(!outcome.complete());
    QCOMPARE(outcome.score, 13);
    QCOMPARE(stored(QStringLiteral("S1"), ResultColumn::Score), QStringLiteral("13"));
    QCOMPARE(stored(QStringLiteral("S1"), ResultColumn::Comment), scale().bandText(13));
    // The subject was enrolled without a score, so the old value in the trail row is empty.
    QCOMPARE(trail(QStringLiteral("S1")), QStringList{QStringLiteral("scoring Score >13")});
}

void TestScoringAction::typedScoreStoresItsBand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("band");
    // Expected bands come from bandText, so rows follow the scale's own ranges. "20" lies past
    // them, "4.5" is not whole, and the emptied score has none, so each stores an empty comment.
    QTest::newRow("12") << "12" << scale().bandText(12);
    QTest::newRow("4") << "4" << scale().bandText(4);
    QTest::newRow("20: no band") << "20" << QString();
    QTest::newRow("4.5: no band") << "4.5" << QString();
    QTest::newRow("emptied: no band") << "" << QString();
}

// A score typed over the counted one is stored as typed, with the band only a whole number
// within the bands has, and its trail row.
void TestScoringAction::typedScoreStoresItsBand()
{
    QFETCH(QString, typed);
    QFETCH(QString, band);
    TestHome home;
    // The comment "stale" must be overwritten even when the typed score has no band and the
    // comment becomes empty.
    Fixture::enrol({.code = QStringLiteral("S1"),
                    .answers = answersScoring(7),
                    .score = QStringLiteral("7"),
                    .comment = QStringLiteral("stale")});
    const Scoring scoring(scale());
    QCOMPARE(scoring.bandOf(typed), band);
    const Failure failure = scoring.storeTyped(QStringLiteral("S1"), typed);
    QVERIFY2(!failure, qPrintable(failure.detail));
    QCOMPARE(stored(QStringLiteral("S1"), ResultColumn::Score), typed);
    QCOMPARE(stored(QStringLiteral("S1"), ResultColumn::Comment), band);
    // The old value is the enrolled 7; for the emptied row the line ends at '>'.
    QCOMPARE(trail(QStringLiteral("S1")), QStringList{QStringLiteral("scoring Score 7>") + typed});
}

void TestScoringAction::failedWriteLeavesNothingHalfWritten_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    // One row per write a scoring makes: the trail row inserted and the result row updated.
    QTest::newRow("trail row refused") << TableName::AuditTrail << "INSERT";
    QTest::newRow("result row refused") << TableName::Results << "UPDATE";
}

// A write refused at either of its two steps leaves the result row and the trail as they were,
// and says that nothing was written; once the store takes writes again the scoring is whole.
void TestScoringAction::failedWriteLeavesNothingHalfWritten()
{
    QFETCH(QString, table);
    QFETCH(QString, event);
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("S1"),
                    .answers = answersScoring(11),
                    .score = QStringLiteral("3"),
                    .comment = QStringLiteral("stale")});
    // From here the subjects file refuses that event on that table until allowWrites lifts it.
    Fixture::refuseWrites(Database::File::Subjects, table, event);
    ScoringOutcome outcome = Scoring(scale()).run(QStringLiteral("S1"));
    QVERIFY(outcome.failure);
    // The refusal may surface as Unwritten or as Server, depending on the store behind the run.
    QVERIFY(outcome.failure.kind == Failure::Kind::Unwritten ||
            outcome.failure.kind == Failure::Kind::Server);
    QVERIFY2(StoreWords::reason(outcome.failure).contains(QStringLiteral("refused")),
             qPrintable(StoreWords::reason(outcome.failure)));
    QCOMPARE(outcome.score, 11); // counted, not stored
    // Neither the score, the comment nor the trail kept a partial write, whichever step was
    // refused.
    QCOMPARE(stored(QStringLiteral("S1"), ResultColumn::Score), QStringLiteral("3"));
    QCOMPARE(stored(QStringLiteral("S1"), ResultColumn::Comment), QStringLiteral("stale"));
    QCOMPARE(trail(QStringLiteral("S1")), QStringList());

    // With writes allowed again, the same scoring stores 11 and its one trail line. The earlier
    // attempt left no row of its own.
    Fixture::allowWrites(Database::File::Subjects, table);
    outcome = Scoring(scale()).run(QStringLiteral("S1"));
    QVERIFY2(!outcome.failure, qPrintable(outcome.failure.detail));
    QCOMPARE(stored(QStringLiteral("S1"), ResultColumn::Score), QStringLiteral("11"));
    QCOMPARE(trail(QStringLiteral("S1")), QStringList{QStringLiteral("scoring Score 3>11")});
}

// A scale of three items answered 0 to 2, alerts on items 2 and 3: the alerts the answers raise
// are given in the definition's order, and their trail rows are written all together or, with
// the trail refusing, not at all.
void TestScoringAction::alertsShownAreTrailedTogether()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("A1")});
    // The hand-built scale has three items keyed t1 to t3 and options 0 to 2. A single band runs 0
    // to 6, covering every possible total (3 items × 2).
    Questionnaire three;
    three.id = QStringLiteral("three");
    three.title = QStringLiteral("Three items");
    for (int item = 1; item <= 3; ++item)
        three.items << QuestionnaireItem{QStringLiteral("Item %1").arg(item), QString(),
                                         QStringLiteral("t%1").arg(item)};
    for (int value = 0; value <= 2; ++value)
        three.options << QuestionnaireOption{QString::number(value), QString::number(value), value};
    three.bands = {{0, 6, QStringLiteral("any")}};
    // Every alert here has threshold 1, so AtLeast fires at 1 or 2 and Above only at 2.
    const auto alert = [](const QString& item, QuestionnaireAlert::Comparison comparison,
                          const QString& text) {
        return QuestionnaireAlert{item, comparison, 1, text};
    };
    // t3's alert is defined before t2's, so the order raised follows the definition, not the item
    // numbers.
    three.alerts = {alert(QStringLiteral("t3"), QuestionnaireAlert::Comparison::AtLeast,
                          QStringLiteral("third")),
                    alert(QStringLiteral("t2"), QuestionnaireAlert::Comparison::Above,
                          QStringLiteral("second"))};
    const Scoring scoring(three);
    ScoringOutcome outcome;
    // The outcome is built directly instead of through run(); only the code and the answers are
    // set.
    outcome.sheet.code = QStringLiteral("A1");
    outcome.sheet.answers = QStringList{QStringLiteral("2"), QStringLiteral("1"), QString()};
    QCOMPARE(scoring.alertsOf(outcome).size(), 0); // item 2 at 1 is not above 1; 3 unanswered
    outcome.sheet.answers =
        QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("1")};
    // Answers 0, 2, 1: item 2 at 2 is above 1 and item 3 at 1 is at least 1, so both alerts rise,
    // t3's first.
    const QList<QuestionnaireAlert> raised = scoring.alertsOf(outcome);
    QCOMPARE(raised.size(), 2);
    QCOMPARE(raised[0].text, QStringLiteral("third"));

    Fixture::refuseWrites(Database::File::Subjects, TableName::AuditTrail,
                          QStringLiteral("INSERT"));
    // With the trail refusing inserts, recordAlertsShown reports a failure and neither alert's row
    // is kept.
    QVERIFY(scoring.recordAlertsShown(outcome, raised));
    QCOMPARE(trail(QStringLiteral("A1")), QStringList());
    Fixture::allowWrites(Database::File::Subjects, TableName::AuditTrail);
    const Failure failure = scoring.recordAlertsShown(outcome, raised);
    QVERIFY2(!failure, qPrintable(failure.detail));
    // Each alert's field is the scale id and item key joined by a dot, with the alert text as new
    // value, in the order raised.
    QCOMPARE(trail(QStringLiteral("A1")),
             (QStringList{QStringLiteral("alert-shown three.t3 >third"),
                          QStringLiteral("alert-shown three.t2 >second")}));
}

QTEST_GUILESS_MAIN(TestScoringAction)
#include "tst_scoringaction.moc"
