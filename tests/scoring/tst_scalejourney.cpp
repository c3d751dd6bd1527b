#include "actions/TestSession.h"
#include "app/Frm1.h"
#include "data/AuditTrail.h"
#include "data/ScaleStore.h"
#include "history/FrmHistory.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "scoring/FrmkLID.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

// A second scale, installed from its file beside the built-in one, scored, printed, followed
// over time and pictured as a group through the real screens: a made-up nine-item scale
// answered 0 to 3, item 4 scored in reverse, an alert on item 9 answered above 0, five bands.
namespace {

const QString scaleId = QStringLiteral("fourpoint9");
const QString alertText = QStringLiteral("Ask about item 9 before the subject leaves.");

// Installs a scale from its file, as --add-scale and the scales screen do, and has the registry
// offer it; null when it was refused.
const Questionnaire* installScale(const QString& id = scaleId)
{
    Questionnaire scale;
    if (ScaleStore::readFile(QStringLiteral(SENVORA_TEST_SCALES "/%1.json").arg(id), &scale))
        return nullptr;
    DefinitionProblem refused;
    if (ScaleStore::install(scale, &refused) || refused || ScaleStore::load())
        return nullptr;
    return Questionnaires::byId(id);
}

// Gives the subject the scale through the test session: answers one character per item, a
// digit or a blank (unanswered); a retest adds a new administration.
bool give(const Questionnaire& scale, const QString& code, const QString& answers,
          bool retest = false)
{
    TestSession session(scale);
    if (session.open(code))
        return false;
    if (retest)
        session.startRetest();
    for (int item = 1; item <= answers.size(); ++item) {
        if (answers.at(item - 1) == QLatin1Char(' '))
            continue;
        session.setItem(item);
        session.setAnswer(answers.mid(item - 1, 1));
    }
    return !session.saveAll();
}

// The trail rows that record an alert shown, as "field=text".
QStringList alertsTrailed(const QString& code)
{
    QStringList shown;
    for (const AuditTrail::Entry& entry : AuditTrail::entries(code)) {
        if (entry.action == AuditTrail::Action::AlertShown)
            shown << entry.change.field + QLatin1Char('=') + entry.change.newValue;
    }
    return shown;
}

QString cell(QTableWidget* table, int row, int column)
{
    return table->item(row, column) ? table->item(row, column)->text() : QString();
}

template <typename T> T* child(QWidget* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

void click(QWidget* parent, const char* name)
{
    parent->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
}

// A PDF's text compared without blanks: the extraction moves them around mixed runs.
QString compactText(const QString& path)
{
    return Reports::text(path).remove(QRegularExpression(QStringLiteral("\\s")));
}

bool printedIn(const QString& compact, const QString& text)
{
    return compact.contains(Reports::plain(text).remove(QRegularExpression(QStringLiteral("\\s"))));
}

} // namespace

class TestScaleJourney : public QObject
{
    Q_OBJECT

  private slots:
    void cleanup();
    void scoresTheChosenScale_data();
    void scoresTheChosenScale();
    void onlyTheBuiltInScaleAsksNothing();
    void scorePrintHistoryAndGroupPicture();
    void historyScoresEachVersionByItsOwn();
    void longScaleScrollsItsAnswerBoxes();
};

void TestScaleJourney::cleanup()
{
    Questionnaires::setInstalled({});
}

void TestScaleJourney::scoresTheChosenScale_data()
{
    QTest::addColumn<QString>("answers");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("band");
    QTest::addColumn<int>("answered");
    QTest::addColumn<bool>("alert");
    // Item 4 counts 3 - value; an unanswered item adds nothing; the alert reads item 9's value.
    QTest::newRow("all 0: only the reversed item counts")
        << "000000000" << 3 << "minimal" << 9 << false;
    QTest::newRow("all 3: the reversed item counts 0")
        << "333333333" << 24 << "severe" << 9 << true;
    QTest::newRow("mixed, 1 + 2 + 3 + 3 + 1 + 2 + 3 + 0 + 1")
        << "123012301" << 16 << "moderately severe" << 9 << true;
    QTest::newRow("lowest band's top, alert on item 9 = 2")
        << "000300002" << 2 << "minimal" << 9 << true;
    QTest::newRow("five unanswered, item 9 among them") << "12 0   0 " << 6 << "mild" << 4 << false;
    QTest::newRow("two answered, both 3, the alert raised")
        << "3       3" << 6 << "mild" << 2 << true;
    QTest::newRow("band edge 14/15: 3+3+3+3+3 with item 4 at 0")
        << "33303    " << 15 << "moderately severe" << 5 << false;
}

// The scoring screen asks for the scale, then the code; it shows the latest administration's
// answers, warns about the unanswered items, counts the options' values (item 4 in reverse)
// into the score and band, and shows the alert in a box, which the trail then records. The
// built-in scale's result row is left as it was.
void TestScaleJourney::scoresTheChosenScale()
{
    QFETCH(QString, answers);
    QFETCH(int, score);
    QFETCH(QString, band);
    QFETCH(int, answered);
    QFETCH(bool, alert);
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("K1"),
                    .answers = QStringLiteral("111111111111111"),
                    .score = QStringLiteral("10"),
                    .comment = QStringLiteral("stored")});
    const Questionnaire* scale = installScale();
    QVERIFY(scale);
    QVERIFY(give(*scale, QStringLiteral("K1"), QStringLiteral("333333333")));
    QVERIFY(give(*scale, QStringLiteral("K1"), answers, true)); // the latest is scored

    FrmkLID screen;
    screen.show();
    ModalDriver driver;
    driver.input(scale->title).input(QStringLiteral("K1"));
    if (answered < 9)
        driver.box();
    if (alert)
        driver.box();
    click(&screen, "Command1");
    QVERIFY(driver.done());

    QCOMPARE(child<QLineEdit>(&screen, QStringLiteral("Txt6"))->text(), QString::number(score));
    QCOMPARE(child<QLabel>(&screen, QStringLiteral("SkinLabel1(2)"))->text(), band);
    QCOMPARE(child<QLabel>(&screen, QStringLiteral("SkinLabel1(1)"))->text(), scale->title);
    for (int item = 1; item <= 9; ++item) {
        auto* box = child<QLineEdit>(&screen, QStringLiteral("Txt3(%1)").arg(item));
        QVERIFY(box);
        QCOMPARE(box->text(), answers.mid(item - 1, 1).trimmed());
    }
    QVERIFY(!child<QLineEdit>(&screen, QStringLiteral("Txt3(10)")));
    const QStringList said = driver.texts();
    if (answered < 9)
        QVERIFY2(said.first().startsWith(QStringLiteral("شما به سوالات زير پاسخ نداده ايد")),
                 qPrintable(said.join('|')));
    QCOMPARE(said.size(), (answered < 9 ? 1 : 0) + (alert ? 1 : 0));
    QCOMPARE(driver.lastText().contains(alertText), alert);
    if (alert)
        QVERIFY2(driver.lastText().contains(QStringLiteral("پرسش 9")),
                 qPrintable(driver.lastText()));
    QCOMPARE(alertsTrailed(QStringLiteral("K1")),
             alert ? QStringList{scaleId + QStringLiteral(".i9=") + alertText} : QStringList());
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("K1"), QStringLiteral("Score")),
        QStringLiteral("10"));
    QCOMPARE(Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("K1"),
                               QStringLiteral("Comment")),
             QStringLiteral("stored"));
}

// With the second scale switched on, choosing the built-in one scores it as always; with only
// the built-in one, nothing is asked but the code.
void TestScaleJourney::onlyTheBuiltInScaleAsksNothing()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("G1"), .answers = QStringLiteral("111111111111111")});
    {
        FrmkLID screen;
        screen.show();
        ModalDriver driver;
        driver.input(QStringLiteral("G1"));
        click(&screen, "Command1");
        QVERIFY(driver.done());
        QCOMPARE(driver.boxes().size(), 0);
        QCOMPARE(child<QLineEdit>(&screen, QStringLiteral("Txt6"))->text(), QStringLiteral("10"));
    }
    const Questionnaire* scale = installScale();
    QVERIFY(scale);
    FrmkLID screen;
    screen.show();
    // Cancelling the choice asks nothing more and scores nothing.
    ModalDriver cancelled;
    cancelled.cancelInput();
    click(&screen, "Command1");
    QVERIFY(cancelled.done());
    QCOMPARE(screen.searchMarker()->text(), QString());
    ModalDriver driver;
    driver.input(Questionnaires::standard().title).input(QStringLiteral("G1"));
    click(&screen, "Command1");
    QVERIFY(driver.done());
    QCOMPARE(child<QLineEdit>(&screen, QStringLiteral("Txt6"))->text(), QStringLiteral("10"));
    QVERIFY(child<QLineEdit>(&screen, QStringLiteral("Txt3(15)")));
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("G1"), QStringLiteral("Score")),
        QStringLiteral("10"));
}

// The whole way for the second scale through the main window: score with its alert, print the
// result (read back with pdftotext), open the history from the scoring screen, then the group
// picture and the group report from the code finder.
void TestScaleJourney::scorePrintHistoryAndGroupPicture()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("P7"),
                    .firstName = QStringLiteral("پروین"),
                    .group = QStringLiteral("B")});
    Fixture::enrol({.code = QStringLiteral("P8"), .group = QStringLiteral("B")});
    Fixture::enrol({.code = QStringLiteral("P9"), .group = QStringLiteral("B")}); // not given it
    Fixture::enrol({.code = QStringLiteral("Q1"), .group = QStringLiteral("C")});
    const Questionnaire* scale = installScale();
    QVERIFY(scale);
    QVERIFY(give(*scale, QStringLiteral("P7"), QStringLiteral("000000000")));
    QVERIFY(give(*scale, QStringLiteral("P7"), QStringLiteral("123012301"), true));
    QVERIFY(give(*scale, QStringLiteral("P8"), QStringLiteral("000000000")));
    QVERIFY(give(*scale, QStringLiteral("Q1"), QStringLiteral("333333333")));
    const QString checksum = ScaleDefinition::checksumOf(*scale);
    QCOMPARE(scale->checksum, checksum);

    Frm1 window;
    window.show();
    QString shownScore;
    QStringList alertBox;
    QStringList historyCells;
    QList<qreal> charted;
    int bandLines = 0;
    ModalDriver scoring;
    scoring.then(QStringLiteral("FrmkLID"), [&](QWidget* screen) {
        ModalDriver search;
        search.input(scale->title).input(QStringLiteral("P7")).box();
        click(screen, "Command1");
        QVERIFY(search.done());
        alertBox = search.texts();
        shownScore = child<QLineEdit>(screen, QStringLiteral("Txt6"))->text();
        ModalDriver printed;
        printed.box();
        click(screen, "Command6");
        QVERIFY(printed.done());
        ModalDriver history;
        history.then(QStringLiteral("FrmHistory"), [&](QWidget* historyWindow) {
            // Opened for the scale scored: its tab comes first, its table named plainly.
            auto* table = child<QTableWidget>(historyWindow, QStringLiteral("AdministrationTable"));
            QVERIFY(table);
            const int last = table->columnCount() - 1;
            for (int row = 0; row < table->rowCount(); ++row)
                historyCells << cell(table, row, 0) + QLatin1Char(' ') +
                                    cell(table, row, last - 2) + QLatin1Char(' ') +
                                    cell(table, row, last - 1) + QLatin1Char(' ') +
                                    cell(table, row, last);
            historyCells << child<QLabel>(historyWindow, QStringLiteral("ScaleTitle"))->text();
            auto* tabs = child<QTabWidget>(historyWindow, QStringLiteral("HistoryTabs"));
            tabs->setCurrentWidget(table->parentWidget());
            auto* chart = child<QChartView>(historyWindow, QStringLiteral("ScoreChart"));
            const QList<QAbstractSeries*> series = chart->chart()->series();
            for (const QPointF& point : qobject_cast<QLineSeries*>(series.first())->points())
                charted << point.y();
            bandLines = static_cast<int>(series.size()) - 1;
            historyWindow->close();
        });
        click(screen, "CmdHistory");
        QVERIFY(history.done());
        click(screen, "Command4");
    });
    click(&window, "Command3");
    QVERIFY(scoring.done());

    QCOMPARE(shownScore, QStringLiteral("16"));
    QVERIFY2(alertBox.last().contains(alertText), qPrintable(alertBox.join('|')));
    QCOMPARE(alertsTrailed(QStringLiteral("P7")).size(), 1);
    // The history: both administrations by their version, the chart with a line at each of the
    // four boundaries between the five bands.
    QCOMPARE(historyCells.mid(0, 2), (QStringList{QStringLiteral("1 3 minimal 2"),
                                                  QStringLiteral("2 16 moderately severe 2")}));
    QVERIFY2(historyCells.last().contains(scale->title) &&
                 historyCells.last().contains(QStringLiteral("نسخه: 2")),
             qPrintable(historyCells.last()));
    QCOMPARE(charted, (QList<qreal>{3, 16}));
    QCOMPARE(bandLines, 4);

    // The result report: the scale's own title, score, band, items answered, version and
    // checksum, one detail line.
    QCOMPARE(Reports::files().size(), 1);
    const QString report = Reports::files().first();
    const QString compact = compactText(report);
    for (const QString& expected :
         {scale->title, QStringLiteral("پروین"), QStringLiteral("moderately severe"),
          QStringLiteral("پرسش از 9 پاسخ داده شده"), scaleId, checksum})
        QVERIFY2(printedIn(compact, expected), qPrintable(expected + QLatin1Char('\n') + compact));
    QVERIFY2(Reports::text(report, true).contains(QStringLiteral("16")), qPrintable(compact));
    QVERIFY2(printedIn(compact, QStringLiteral("نسخه 2")), qPrintable(compact));
    QVERIFY(!printedIn(compact, QStringLiteral("سالمندان")));
    QCOMPARE(Reports::detailLinesOf(report),
             (QList<QPair<int, QString>>{{1, QStringLiteral("P7")}}));

    // The group picture of group B by the scale: P7 (16) and P8 (3); P9 was never given it and
    // Q1 is in another group. Then the group report lists the two.
    QString summary;
    QStringList bands;
    QStringList tabTexts;
    QList<qreal> otherCharted;
    ModalDriver finder;
    finder.then(QStringLiteral("FrmCode"), [&](QWidget* screen) {
        auto* group = child<QComboBox>(screen, QStringLiteral("Combo3"));
        group->setCurrentIndex(group->findText(QStringLiteral("B")));
        // The code finder's history is the built-in scale's first; the second scale has a tab of
        // its own, its table named by its id.
        auto* grid = child<QTableView>(screen, QStringLiteral("DataGrid1"));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        ModalDriver history;
        history.then(QStringLiteral("FrmHistory"), [&](QWidget* historyWindow) {
            auto* tabs = child<QTabWidget>(historyWindow, QStringLiteral("HistoryTabs"));
            for (int tab = 0; tab < tabs->count(); ++tab)
                tabTexts << tabs->tabText(tab);
            auto* table = child<QTableWidget>(
                historyWindow, QStringLiteral("AdministrationTable(%1)").arg(scaleId));
            tabTexts << QString::number(table ? table->rowCount() : -1);
            // Its chart is drawn when its tab is chosen.
            auto* chart =
                child<QChartView>(historyWindow, QStringLiteral("ScoreChart(%1)").arg(scaleId));
            tabs->setCurrentWidget(table->parentWidget());
            const QList<QAbstractSeries*> series = chart->chart()->series();
            if (!series.isEmpty()) {
                for (const QPointF& point : qobject_cast<QLineSeries*>(series.first())->points())
                    otherCharted << point.y();
            }
            historyWindow->close();
        });
        click(screen, "CmdHistory");
        QVERIFY(history.done());
        ModalDriver picture;
        picture.input(scale->title)
            .then(QStringLiteral("FrmGroupPicture"), [&](QWidget* pictureWindow) {
                summary = child<QLabel>(pictureWindow, QStringLiteral("GroupSummary"))->text();
                auto* table = child<QTableWidget>(pictureWindow, QStringLiteral("BandTable"));
                for (int row = 0; row < table->rowCount(); ++row)
                    bands << cell(table, row, 0) + QLatin1Char('=') + cell(table, row, 1);
                ModalDriver printed;
                printed.box();
                click(pictureWindow, "GroupPrint");
                QVERIFY(printed.done());
                pictureWindow->close();
            });
        click(screen, "CmdGroupPicture");
        QVERIFY(picture.done());
        ModalDriver groupReport;
        groupReport.input(scale->title).box();
        click(screen, "Command1");
        QVERIFY(groupReport.done());
        screen->close();
    });
    click(&window, "Command4");
    QVERIFY(finder.done());

    QCOMPARE(tabTexts, (QStringList{Questionnaires::standard().title, scale->title,
                                    QStringLiteral("ردپای تغییرات"), QStringLiteral("2")}));
    QCOMPARE(otherCharted, (QList<qreal>{3, 16}));
    QVERIFY2(summary.contains(scale->title) &&
                 summary.contains(QStringLiteral("شمار آزمودنی‌ها: 2")) &&
                 summary.contains(QStringLiteral("میانگین نمره: 9.50")),
             qPrintable(summary));
    QCOMPARE(bands.mid(0, 5),
             (QStringList{QStringLiteral("minimal=1"), QStringLiteral("mild=0"),
                          QStringLiteral("moderate=0"), QStringLiteral("moderately severe=1"),
                          QStringLiteral("severe=0")}));
    const QStringList files = Reports::files();
    QCOMPARE(files.size(), 3);
    QVERIFY2(printedIn(compactText(files[1]), scale->title), qPrintable(compactText(files[1])));
    QCOMPARE(Reports::detailLinesOf(files[2]),
             (QList<QPair<int, QString>>{{1, QStringLiteral("P7")}, {2, QStringLiteral("P8")}}));
}

// A later version values the same options twice as high: the history scores each administration
// by the version it was given under, and names that version.
void TestScaleJourney::historyScoresEachVersionByItsOwn()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("V1")});
    const Questionnaire* second = installScale();
    QVERIFY(second);
    QVERIFY(give(*second, QStringLiteral("V1"), QStringLiteral("123012301"))); // 16 by version 2
    Questionnaire third = *second;
    third.version = QStringLiteral("3");
    for (QuestionnaireOption& option : third.options)
        option.value *= 2;
    for (QuestionnaireBand& band : third.bands) {
        band.lowest = band.lowest == 0 ? 0 : band.lowest * 2 - 1;
        band.highest = band.highest * 2;
    }
    third.checksum = ScaleDefinition::checksumOf(third);
    DefinitionProblem refused;
    QVERIFY(!ScaleStore::install(third, &refused));
    QVERIFY2(!refused, qPrintable(refused.field));
    QVERIFY(!ScaleStore::load());
    const Questionnaire* latest = Questionnaires::byId(scaleId);
    QCOMPARE(latest->version, QStringLiteral("3"));
    QVERIFY(give(*latest, QStringLiteral("V1"), QStringLiteral("111111111"), true)); // 2·8 + 4

    FrmHistory screen(*latest);
    QVERIFY(screen.showSubject(QStringLiteral("V1")));
    auto* table = child<QTableWidget>(&screen, QStringLiteral("AdministrationTable"));
    const int last = table->columnCount() - 1;
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << cell(table, row, last - 2) + QLatin1Char(' ') + cell(table, row, last);
    QCOMPARE(rows, (QStringList{QStringLiteral("16 2"), QStringLiteral("20 3")}));
    QVERIFY(screen.reportLines().last().contains(QStringLiteral("نمره 20")));
    QVERIFY(screen.reportLines().at(1).contains(QStringLiteral("نمره 16")));
}

// Thirty yes/no items, ten of them keyed "no": their boxes scroll in an area of their own, and
// "yes" throughout scores the twenty keyed "yes". Chosen among three scales.
void TestScaleJourney::longScaleScrollsItsAnswerBoxes()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("L1")});
    QVERIFY(installScale());
    const Questionnaire* thirty = installScale(QStringLiteral("yesno30"));
    QVERIFY(thirty);
    QCOMPARE(Questionnaires::all().size(), 3);
    QVERIFY(give(*thirty, QStringLiteral("L1"), QString(30, QLatin1Char('1'))));
    FrmkLID screen;
    screen.show();
    ModalDriver driver;
    driver.input(thirty->title).input(QStringLiteral("L1"));
    click(&screen, "Command1");
    QVERIFY(driver.done());
    QCOMPARE(child<QLineEdit>(&screen, QStringLiteral("Txt6"))->text(), QStringLiteral("20"));
    QCOMPARE(child<QLabel>(&screen, QStringLiteral("SkinLabel1(2)"))->text(),
             QStringLiteral("middle"));
    auto* area = child<QWidget>(&screen, QStringLiteral("AnswerArea"));
    QVERIFY(area);
    auto* last = child<QLineEdit>(area, QStringLiteral("Txt3(30)"));
    QVERIFY(last);
    QCOMPARE(last->text(), QStringLiteral("1"));
    // The area stays above the buttons.
    QVERIFY(area->geometry().bottom() <
            child<QAbstractButton>(&screen, QStringLiteral("Command1"))->geometry().top());
}

QTEST_MAIN(TestScaleJourney)
#include "tst_scalejourney.moc"
