/*
 * Checks the built-in fifteen-item yes/no scale from Questionnaires::standard(): the exact text
 * and keyed answer of each item, that numbers outside 1 to 15 have no item, the scores of answer
 * sets, the band text for each stored score, and the answer column names. Each test slot reads
 * rows from its matching _data slot through QFETCH. Scoring rows are built with answersOf, which
 * turns one character into one answer.
 */
#include "questionnaire/Questionnaires.h"

#include <QtTest>

// The fifteen items are shown exactly as written, blanks included, and each scores on its key;
// the score of a set of answers and its band come from the description alone.
class TestQuestionnaire : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test runs each _data slot to fill the rows that the test slot of the same name reads, so
    // each pair must keep matching names and columns.
    void itemsAreExactAndKeyed_data();
    void itemsAreExactAndKeyed();
    void numbersOutsideTheScaleHaveNoItem();
    void scoresAnswerSets_data();
    void scoresAnswerSets();
    void bandsOfScores_data();
    void bandsOfScores();
    void answerColumnsAreTheItemNumbers();
};

namespace {

// Short name for the built-in scale, used by the scoring and band tests.
const Questionnaire& scale()
{
    return Questionnaires::standard();
}

// The answers of all fifteen items as one text of "1"/"0", or with blanks for unanswered items.
QStringList answersOf(const QString& letters)
{
    // One answer per character, so the list is exactly as long as the text. A blank becomes a null
    // QString (unanswered). For example " 11" gives {null, "1", "1"}.
    QStringList answers;
    for (const QChar letter : letters)
        answers << (letter == QLatin1Char(' ') ? QString() : QString(letter));
    return answers;
}

} // namespace

// The texts keep their leading and trailing blanks and doubled spaces, because itemText is
// compared exactly. The keyed column is the answer that earns the item's point.
void TestQuestionnaire::itemsAreExactAndKeyed_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyed");
    QTest::newRow("1") << 1 << QStringLiteral(" آيا بطور کلي از زندگيتان راضي هستيد؟")
                       << QStringLiteral("0");
    // The double space inside this text is part of the expected string.
    QTest::newRow("2") << 2
                       << QStringLiteral(
                              " آيا از بسياري از فعاليتها  و علائقتان صرفنظر کرده ايد ؟ ")
                       << QStringLiteral("1");
    QTest::newRow("3") << 3 << QStringLiteral(" آيا احساس مي کنيد که زندگيتان پوچ است ؟")
                       << QStringLiteral("1");
    QTest::newRow("4") << 4 << QStringLiteral(" آيا اغلب اوقات کسل مي شويد ؟ ")
                       << QStringLiteral("1");
    QTest::newRow("5") << 5 << QStringLiteral(" آيا اکثر اوقات روحيه خوبي داريد ؟ ")
                       << QStringLiteral("0");
    QTest::newRow("6") << 6 << QStringLiteral(" آيا مي ترسيد که اتفاق بدي برايتان بيفتد ؟ ")
                       << QStringLiteral("1");
    QTest::newRow("7") << 7 << QStringLiteral(" آيا اکثر اوقات شاد هستيد ؟ ")
                       << QStringLiteral("0");
    QTest::newRow("8") << 8 << QStringLiteral(" آيا اغلب اوقات احساس درماندگي مي کنيد ؟ ")
                       << QStringLiteral("1");
    // Unlike most items, this one has no leading blank.
    QTest::newRow("9")
        << 9
        << QStringLiteral(
               "آيا بيشتر ترجيح مي دهيد در خانه بمانيد تا اين که بيرون برويد و کارهاي تازه اي انجام دهيد ؟ ")
        << QStringLiteral("1");
    QTest::newRow("10") << 10
                        << QStringLiteral(
                               " آيا احساس مي کنيد که مشکل حافظه شما از اکثر مردم بيشتر است ؟ ")
                        << QStringLiteral("1");
    // This text ends in two blanks.
    QTest::newRow("11") << 11
                        << QStringLiteral(" آيا از اين که زنده هستيد احساس خيلي خوبي داريد ؟  ")
                        << QStringLiteral("0");
    QTest::newRow("12") << 12
                        << QStringLiteral(" آيا فکر مي کنيد اينطور که هستيد، هيچ ارزشي نداريد ؟ ")
                        << QStringLiteral("1");
    QTest::newRow("13") << 13 << QStringLiteral(" آيا احساس مي کنيد که سرشار از انرژي هستيد ؟ ")
                        << QStringLiteral("0");
    QTest::newRow("14") << 14
                        << QStringLiteral(" آيا احساس مي کنيد که موقعيت  شما مأيوس کننده است؟ ")
                        << QStringLiteral("1");
    QTest::newRow("15") << 15
                        << QStringLiteral(
                               "آيا فکر مي کنيد که حال و روز اکثر مردم از شما بهتر است ؟ ")
                        << QStringLiteral("1");
}

// The row's number is the 1-based item number passed to all three lookups.
void TestQuestionnaire::itemsAreExactAndKeyed()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QFETCH(QString, keyed);
    QVERIFY(Questionnaires::standard().isItem(number));
    QCOMPARE(Questionnaires::standard().itemText(number), text);
    QCOMPARE(Questionnaires::standard().keyedAnswer(number), keyed);
}

void TestQuestionnaire::numbersOutsideTheScaleHaveNoItem()
{
    // -1, 0 and 16 lie just outside 1 to 15 on both sides. Each lookup must give nothing, not a
    // neighbouring item.
    for (int number : {-1, 0, 16}) {
        QVERIFY(!Questionnaires::standard().isItem(number));
        QVERIFY(Questionnaires::standard().itemText(number).isEmpty());
        QVERIFY(Questionnaires::standard().keyedAnswer(number).isEmpty());
    }
}

void TestQuestionnaire::scoresAnswerSets_data()
{
    // The keys hold ten "1" and five "0", so all yes scores 10 and all no scores 5.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("score");
    // Keys, item 1 to 15: 0 1 1 1 0 1 0 1 1 1 0 1 0 1 1.
    QTest::newRow("all yes") << answersOf(QStringLiteral("111111111111111")) << 10;
    QTest::newRow("all no") << answersOf(QStringLiteral("000000000000000")) << 5;
    QTest::newRow("every key") << answersOf(QStringLiteral("011101011101011")) << 15;
    QTest::newRow("against every key") << answersOf(QStringLiteral("100010100010100")) << 0;
    // Blanks score nothing, even on the five items keyed "no".
    QTest::newRow("none answered") << answersOf(QString(15, QLatin1Char(' '))) << 0;
    // Item 1 is keyed "no": left unanswered it does not count as a "no".
    QTest::newRow("unanswered keyed no") << answersOf(QStringLiteral(" 11101011101011")) << 14;
    // "0111" matches the keys of items 1 to 4 (0 1 1 1), so the score is 4. The eleven missing
    // answers add nothing.
    QTest::newRow("fewer answers than items") << answersOf(QStringLiteral("0111")) << 4;
    // An empty list is allowed and scores 0.
    QTest::newRow("no answers") << QStringList() << 0;
    // Answers are read as numbers, as the boxes are: " 1" and "1.0" are a yes, and "x" reads
    // as 0, a no (item 1 is keyed "no"); the other twelve answers are against their keys.
    QTest::newRow("numeric reading")
        << (QStringList{QStringLiteral("x"), QStringLiteral(" 1"), QStringLiteral("1.0")} +
            answersOf(QStringLiteral("010100010100")))
        << 3;
}

// Every row goes through the same score() of the built-in scale.
void TestQuestionnaire::scoresAnswerSets()
{
    QFETCH(QStringList, answers);
    QFETCH(int, score);
    QCOMPARE(scale().score(answers), score);
}

void TestQuestionnaire::bandsOfScores_data()
{
    // The three band texts are compared exactly, blanks included.
    const QString none = QStringLiteral(" بدون افسردگي ");
    const QString low = QStringLiteral(" احتمال افسردگي وجود دارد ، ولي اين احتمال کم است ");
    const QString high = QStringLiteral("احتمال افسردگي وجود دارد و اين احتمال زياد است ");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("band");
    // Whole scores 0 to 4 give none, 5 to 9 give low, and 10 to 15 give high. Anything outside 0
    // to 15 has no band.
    QTest::newRow("0") << "0" << none;
    QTest::newRow("4") << "4" << none;
    QTest::newRow("5") << "5" << low;
    QTest::newRow("9") << "9" << low;
    QTest::newRow("10") << "10" << high;
    QTest::newRow("15") << "15" << high;
    QTest::newRow("16") << "16" << QString();
    QTest::newRow("-1") << "-1" << QString();
    // A stored score must be a whole number. "05" reads as 5, but " 5" with a leading blank and ""
    // are refused.
    QTest::newRow("4.5") << "4.5" << QString();
    QTest::newRow("05") << "05" << low;
    QTest::newRow("blank") << " 5" << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestQuestionnaire::bandsOfScores()
{
    QFETCH(QString, stored);
    QFETCH(QString, band);
    QCOMPARE(scale().bandTextForStored(stored), band);
    // Only rows that have a band are checked against bandText(int), since the refused texts have
    // no integer form to pass it.
    if (!band.isEmpty())
        QCOMPARE(scale().bandText(stored.toInt()), band);
    // A non-whole score has no band. isNull checks for a null result, which is stricter than an
    // empty one.
    QVERIFY(scale().bandText(4.5).isNull());
}

void TestQuestionnaire::answerColumnsAreTheItemNumbers()
{
    // The expected columns are "1" to "15" in item order.
    QStringList expected;
    for (int item = 1; item <= 15; ++item)
        expected << QString::number(item);
    QCOMPARE(scale().answerColumns(), expected);
}

// QTEST_MAIN supplies main() and the application object. The moc include after it is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestQuestionnaire)
#include "tst_questionnaire.moc"
