// Following a subject over time through the real screens: a retest and a correction on the
// test screen, read back from Administration and AuditTrail; an abandoned retest; the history
// screen with hostile texts, its chart and its printed page; the group picture of the code
// finder and the whole registry's trail reached from it.

#include "backup/Frmbackup.h"
#include "calendar/SolarHijriDate.h"
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/GroupStatistics.h"
#include "data/ProgramPaths.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "data/ServerStore.h"
#include "data/SubjectHistory.h"
#include "history/FrmGroupPicture.h"
#include "history/FrmHistory.h"
#include "history/RegistryTrail.h"
#include "lookup/FrmCode.h"
#include "questionnaire/Questionnaires.h"
#include "scoring/FrmkLID.h"
#include "support/EarlierAdministrations.h"
#include "support/ForeignFile.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"
#include "ui/ApplicationEnd.h"
#include "ui/StoreWords.h"

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

const QString complete = QStringLiteral("101010101010101");

// Answers with the first `score` items keyed and the rest against their key.
QString answersScoring(int score)
{
    const Questionnaire& scale = Questionnaires::standard();
    QString answers;
    for (int item = 1; item <= scale.itemCount(); ++item)
        answers += (item <= score) == (scale.keyedAnswer(item) == Questionnaire::Yes)
                       ? QLatin1Char('1')
                       : QLatin1Char('0');
    return answers;
}

QString live()
{
    return Database::absolutePath(Database::File::Subjects);
}

// The first column of each row the statement gives: read from the subject file by a plain
// SQLite reader of its own, or on a server through the store's connection. Identifiers are in
// double quotes, which both read.
QStringList stored(const QString& sql)
{
    if (!Database::isServer(Database::File::Subjects))
        return peek(live(), sql);
    QSqlQuery query(Database::connection(Database::File::Subjects));
    if (!query.exec(sql))
        return {QStringLiteral("<error> ") + query.lastError().text()};
    QStringList values;
    while (query.isSelect() && query.next())
        values << query.value(0).toString();
    return values;
}

QStringList administrations(const QString& code)
{
    return stored(QStringLiteral("SELECT \"Number\" || ':' || \"1\"||\"2\"||\"3\"||\"4\"||\"5\"||"
                                 "\"6\"||\"7\"||\"8\"||\"9\"||\"10\"||\"11\"||\"12\"||\"13\"||"
                                 "\"14\"||\"15\" FROM \"Administration\" WHERE \"Code\" = '%1' "
                                 "ORDER BY \"Number\"")
                      .arg(code));
}

QStringList trail(const QString& code)
{
    return stored(QStringLiteral("SELECT \"Action\" || ' ' || \"Field\" || ' ' || \"OldValue\" "
                                 "|| '>' || \"NewValue\" FROM \"AuditTrail\" WHERE \"Code\" = "
                                 "'%1' ORDER BY \"ID\"")
                      .arg(code));
}

// A subject enrolled with the given answers, its administration 1 made the way an existing
// registry gets it: when the file is opened (a server, whose registries are all of this
// version, gets it as the history makes it: from the Answer row, dated from the enrolment).
void enrolAnswered(const QString& code, const QString& answers, const QString& group = "A")
{
    Fixture::enrol({.code = code, .group = group, .answers = answers});
    if (!Database::isServer(Database::File::Subjects)) {
        Database::closeAll();
        // As an earlier program leaves its file: without the mark of a clean close, so that the
        // opening reads it whole and gives it its first administrations.
        QFile::remove(ProgramPaths::absolute(QStringLiteral(".DB2.mdb.closed")));
        QCOMPARE(StoreWords::told(Database::verify()), QString());
        return;
    }
    if (answers.trimmed().isEmpty())
        return;
    QStringList items;
    for (const QString& column : Questionnaires::standard().answerColumns())
        items << Schema::quoted(column);
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QString error;
    QVERIFY2(EarlierAdministrations::begin(db, &error), qPrintable(error));
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("INSERT INTO %2 (\"Code\", \"Number\", \"AdministeredAt\", %1) "
                       "SELECT \"Code\", 1, ?, %1 FROM \"Answer\" WHERE \"Code\" = ?")
            .arg(items.join(QStringLiteral(", ")), Schema::quoted(EarlierAdministrations::Table)));
    query.addBindValue(SubjectHistory::momentText(SubjectHistory::enrolmentMoment(
        Fixture::columnOf(QStringLiteral("IDE"), code, QStringLiteral("Date")),
        Fixture::columnOf(QStringLiteral("IDE"), code, QStringLiteral("Time")), {})));
    query.addBindValue(code);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY2(EarlierAdministrations::move(db, &error), qPrintable(error));
}

// Runs a statement as another program does while the application has the subject file open:
// the sqlite3 tool on the file, or a connection of its own to the server.
void writeAsAnotherProgram(const QString& sql)
{
    if (!Database::isServer(Database::File::Subjects)) {
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {live(), sql});
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        return;
    }
    {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("another program"));
        ServerStore::Address address;
        Failure problem;
        QVERIFY2(ServerStore::parse(ServerStore::chosenUri(), &address, &problem),
                 qPrintable(StoreWords::told(problem)));
        other.setHostName(address.host);
        if (address.port > 0)
            other.setPort(address.port);
        other.setDatabaseName(address.database);
        other.setUserName(address.user);
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        QSqlQuery query(other);
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("another program"));
}

QString setAnswers(const QString& code, const QString& answers)
{
    QStringList assignments;
    for (int item = 1; item <= answers.size(); ++item)
        assignments << QStringLiteral("\"%1\" = '%2'").arg(item).arg(answers[item - 1]);
    return QStringLiteral("UPDATE \"Answer\" SET %1 WHERE \"Code\" = '%2'")
        .arg(assignments.join(QStringLiteral(", ")), code);
}

// The test screen opened on a subject the way the main window opens it, Start clicked.
struct OpenTest
{
    explicit OpenTest(const QString& code)
    {
        screen.open(code, Questionnaires::standard());
        screen.show();
        button("Command1")->click();
    }
    QAbstractButton* button(const char* name)
    {
        return screen.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    QRadioButton* option(const char* name)
    {
        return screen.findChild<QRadioButton*>(QString::fromLatin1(name));
    }
    // Answers items 1 to answers.size() in order, Next between them.
    void answer(const QString& answers)
    {
        for (qsizetype i = 0; i < answers.size(); ++i) {
            option(answers[i] == QLatin1Char('1') ? "Option1" : "Option2")->click();
            if (i + 1 < answers.size())
                button("CmdNext")->click();
        }
    }
    bool startRetest(QMessageBox::StandardButton reply)
    {
        ModalDriver driver;
        driver.box(reply);
        button("CmdRetest")->click();
        return driver.done() && driver.lastText().contains(QStringLiteral("آزمون تازه"));
    }
    FrmTest screen;
};

// Puts the path into a path box of the backup screen, presses the button beside it and answers
// the boxes; the text of the last box (empty when fewer came).
QString onBackupScreen(const char* pathBox, const QString& path, const char* button,
                       const QList<QMessageBox::StandardButton>& answers)
{
    Frmbackup screen;
    screen.show();
    screen.findChild<QLineEdit*>(QString::fromLatin1(pathBox))->setText(path);
    ModalDriver driver;
    for (QMessageBox::StandardButton answer : answers)
        driver.box(answer);
    screen.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    ApplicationEnd::reset(); // the screen ends the application after its work
    return driver.done() ? driver.lastText() : QString();
}

// The cells of the registry trail's table as the view holds them, row by row.
QList<QStringList> shownRows(QTableView* table)
{
    QList<QStringList> rows;
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}

int nonWhitePixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).lightness() < 200)
                ++count;
        }
    }
    return count;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

  private slots:
    void retestThenCorrection();
    void retestOnlyForACompleteAdministration_data();
    void retestOnlyForACompleteAdministration();
    void abandonedOrDeclinedRetestLeavesEverything();
    void retestKeepsAnswersAnotherProgramWrote_data();
    void retestKeepsAnswersAnotherProgramWrote();
    void groupReportPrintsTheRetestsScore();
    void historyScreenShowsHostileTextsAndPrints();
    void historyFromTheScoringScreenAndTheCodeFinder();
    void groupPicture();
    void groupStatisticsScoreEveryRowByTheScaleRule();
    void registryTrailShowsARestoreAndHostileTexts();
    void registryTrailReadsPageByPageNewestFirst();
};

void TestHistory::retestThenCorrection()
{
    TestHome home;
    enrolAnswered(QStringLiteral("R1"), complete);
    QCOMPARE(administrations("R1"), QStringList{"1:" + complete});
    {
        OpenTest test(QStringLiteral("R1"));
        QVERIFY(test.button("CmdRetest")->isVisible());
        QVERIFY(test.startRetest(QMessageBox::Yes));
        QVERIFY(!test.button("CmdRetest")->isVisible());
        // The buffer starts empty at item 1.
        QVERIFY(!test.option("Option1")->isChecked() && !test.option("Option2")->isChecked());
        test.answer(QStringLiteral("111111111111111"));
        // Nothing is stored before Save and exit.
        QCOMPARE(Fixture::answerOf(QStringLiteral("R1"), 1), QStringLiteral("1"));
        QCOMPARE(Fixture::answerOf(QStringLiteral("R1"), 2), QStringLiteral("0"));
        test.button("Command5")->click();
        QVERIFY(!test.screen.isVisible());
    }
    QCOMPARE(administrations("R1"),
             QStringList({"1:" + complete, QStringLiteral("2:111111111111111")}));
    QCOMPARE(Fixture::answerOf(QStringLiteral("R1"), 2), QStringLiteral("1"));
    QStringList expected{QStringLiteral("retest Number 1>2")};
    for (int item = 1; item <= 15; ++item)
        expected << QStringLiteral("retest %1 >1").arg(item);
    QCOMPARE(trail("R1"), expected);
    const QDateTime given = QDateTime::fromString(
        stored("SELECT \"AdministeredAt\" FROM \"Administration\" WHERE \"Number\" = 2").value(0),
        Qt::ISODate);
    QVERIFY(qAbs(given.secsTo(QDateTime::currentDateTime())) < 120);

    // Without the retest button, a save corrects the latest administration.
    {
        OpenTest test(QStringLiteral("R1"));
        test.answer(QStringLiteral("0"));
        auto* name = test.screen.findChild<QLineEdit*>(QStringLiteral("Text3"));
        name->setText(QStringLiteral("<b>مریم</b>"));
        test.button("Command5")->click();
    }
    QCOMPARE(administrations("R1"),
             QStringList({"1:" + complete, QStringLiteral("2:011111111111111")}));
    QCOMPARE(trail("R1").mid(16), QStringList({QStringLiteral("subject-edit FName علی><b>مریم</b>"),
                                               QStringLiteral("test-save 1 1>0")}));
    QCOMPARE(
        stored("SELECT \"AdministeredAt\" FROM \"Administration\" WHERE \"Number\" = 2").value(0),
        given.toString(Qt::ISODate));
}

void TestHistory::retestOnlyForACompleteAdministration_data()
{
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("offered");
    QTest::newRow("all fifteen") << complete << true;
    QTest::newRow("fourteen") << QStringLiteral("10101010101010") << false;
    QTest::newRow("item 8 unanswered") << QStringLiteral("1010101 0101010") << false;
    QTest::newRow("none") << QString() << false;
}

void TestHistory::retestOnlyForACompleteAdministration()
{
    QFETCH(QString, answers);
    QFETCH(bool, offered);
    TestHome home;
    enrolAnswered(QStringLiteral("C1"), answers);
    OpenTest test(QStringLiteral("C1"));
    QCOMPARE(test.button("CmdRetest")->isVisible(), offered);
}

void TestHistory::abandonedOrDeclinedRetestLeavesEverything()
{
    const QString administrationRows =
        QStringLiteral("SELECT \"Number\" || \"AdministeredAt\" || \"1\" || \"15\" FROM "
                       "\"Administration\" ORDER BY \"ID\"");
    TestHome home;
    enrolAnswered(QStringLiteral("A1"), complete);
    const QStringList before = stored(administrationRows);
    {
        OpenTest test(QStringLiteral("A1"));
        QVERIFY(test.startRetest(QMessageBox::No));
        QVERIFY(test.button("CmdRetest")->isVisible());
        QCOMPARE(test.option("Option1")->isChecked(), true); // item 1 still shows its answer
    }
    {
        OpenTest test(QStringLiteral("A1"));
        QVERIFY(test.startRetest(QMessageBox::Yes));
        test.answer(QStringLiteral("0000"));
        test.screen.hide(); // left without Save and exit (e.g. the application ended)
    }
    QCOMPARE(administrations("A1"), QStringList{"1:" + complete});
    QCOMPARE(stored(administrationRows), before);
    QCOMPARE(Fixture::answerOf(QStringLiteral("A1"), 2), QStringLiteral("0"));
    QCOMPARE(Fixture::answerOf(QStringLiteral("A1"), 3), QStringLiteral("1"));
    QCOMPARE(trail("A1"), QStringList());
}

void TestHistory::retestKeepsAnswersAnotherProgramWrote_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("trailed");
    QTest::newRow("no administration yet") << QString() << QStringLiteral("test-save 1 >0");
    QTest::newRow("latest administration changed") << complete << QStringLiteral("test-save 1 1>0");
}

// Answers another program writes while the application has the file open have no
// administration until the next opening (or differ from the latest one): a retest in the same
// working period first makes them one, so that the history and the export keep them.
void TestHistory::retestKeepsAnswersAnotherProgramWrote()
{
    QFETCH(QString, before);
    QFETCH(QString, trailed);
    TestHome home;
    enrolAnswered(QStringLiteral("W1"), before);
    QCOMPARE(StoreWords::told(Database::verify()), QString()); // the file is open from here on
    const QString foreign = QStringLiteral("010101010101010");
    writeAsAnotherProgram(setAnswers(QStringLiteral("W1"), foreign));
    {
        OpenTest test(QStringLiteral("W1"));
        QVERIFY(test.startRetest(QMessageBox::Yes));
        test.answer(QStringLiteral("111111111111111"));
        test.button("Command5")->click();
        QVERIFY(!test.screen.isVisible());
    }
    QCOMPARE(administrations("W1"),
             QStringList({"1:" + foreign, QStringLiteral("2:111111111111111")}));
    QVERIFY2(trail("W1").contains(trailed), qPrintable(trail("W1").join(" | ")));
    QVERIFY(trail("W1").contains(QStringLiteral("retest Number 1>2")));
}

// A retest replaces the score a search stored: the group report prints the retest's score and
// band, as the group picture counts it, with no new search.
void TestHistory::groupReportPrintsTheRetestsScore()
{
    TestHome home;
    enrolAnswered(QStringLiteral("K1"), answersScoring(11), QStringLiteral("B"));
    {
        FrmkLID scoring;
        scoring.show();
        ModalDriver search;
        search.input(QStringLiteral("K1"));
        scoring.findChild<QAbstractButton*>(QStringLiteral("Command1"))->click();
        QVERIFY(search.done());
    }
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("K1"), QStringLiteral("Score")),
        QStringLiteral("11"));
    {
        OpenTest test(QStringLiteral("K1"));
        QVERIFY(test.startRetest(QMessageBox::Yes));
        test.answer(answersScoring(2));
        test.button("Command5")->click();
    }
    GroupStatistics statistics;
    Failure error;
    QVERIFY2(
        GroupStatistics::of(Questionnaires::standard(), QStringLiteral("B"), &statistics, &error),
        qPrintable(StoreWords::told(error)));
    QCOMPARE(statistics.count, 1);
    QCOMPARE(statistics.mean, 2.0);

    FrmCode finder;
    finder.show();
    auto* group = finder.findChild<QComboBox*>(QStringLiteral("Combo3"));
    group->setCurrentIndex(group->findText(QStringLiteral("B")));
    ModalDriver printed;
    printed.box();
    finder.findChild<QAbstractButton*>(QStringLiteral("Command1"))->click();
    QVERIFY(printed.done());
    const QStringList reports = Reports::files();
    QCOMPARE(reports.size(), 1);
    // The subject's printed line, read left to right: comment, score, group, names, code.
    QString line;
    for (const QString& shown : Reports::text(reports.first(), true).split(QLatin1Char('\n')))
        line = shown.contains(QStringLiteral("K1")) ? shown : line;
    const Questionnaire& scale = Questionnaires::standard();
    QVERIFY2(line.contains(Reports::plain(scale.bandText(2).trimmed())), qPrintable(line));
    QVERIFY2(!line.contains(Reports::plain(scale.bandText(11).trimmed())), qPrintable(line));
    QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\s2\\s+B\\s"))), qPrintable(line));
    QVERIFY2(!line.contains(QStringLiteral("11")), qPrintable(line));
}

void TestHistory::historyScreenShowsHostileTextsAndPrints()
{
    TestHome home;
    const QString code = QStringLiteral("<b>X'1</b>&amp;Z");
    const QString name = QStringLiteral("ن&amp;<i>ا</i>");
    Fixture::enrol({.code = code, .firstName = name, .answers = complete});
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QString error;
    QVERIFY2(EarlierAdministrations::begin(db, &error), qPrintable(error));
    QSqlQuery earlier(db);
    QVERIFY2(
        earlier.exec(
            QStringLiteral(
                "INSERT INTO \"EarlierAdministration\" (\"Code\", \"Number\", "
                "\"AdministeredAt\", \"1\", \"2\", \"3\", \"4\", \"5\", \"6\", \"7\", "
                "\"8\", \"9\", \"10\", \"11\", \"12\", \"13\", \"14\", \"15\") VALUES ('%1', 1, '2025-03-21T10:00:00+03:30', "
                "'0','0','0','0','0','0','0','0','0','0','0','0','0','0','0'), "
                "('%1', 2, '2026-12-11T14:56:29+03:30', '1','0','1','0','1','0',"
                "'1','0','1','0','1','0','1','0','1')")
                .arg(QString(code).replace(QLatin1Char('\''), QStringLiteral("''")))),
        qPrintable(earlier.lastError().text()));
    QVERIFY2(EarlierAdministrations::move(db, &error), qPrintable(error));
    const Questionnaire& scale = Questionnaires::standard();
    const int firstScore = scale.score(QStringList(15, QStringLiteral("0")));
    const int secondScore = scale.score(complete.split(QString(), Qt::SkipEmptyParts));

    FrmHistory screen;
    QVERIFY(screen.showSubject(code));
    screen.show();
    const QString shown = screen.findChild<QLabel*>(QStringLiteral("HistorySubject"))->text();
    QVERIFY2(shown.contains(code) && shown.contains(name), qPrintable(shown));
    auto* table = screen.findChild<QTableWidget*>(QStringLiteral("AdministrationTable"));
    QCOMPARE(table->rowCount(), 2);
    const auto cell = [table](int row, int column) { return table->item(row, column)->text(); };
    QCOMPARE(cell(0, 0), QStringLiteral("1"));
    QCOMPARE(cell(0, 1).left(10),
             SolarHijriDate(
                 QDateTime::fromString("2025-03-21T10:00:00+03:30", Qt::ISODate).toLocalTime()));
    QCOMPARE(cell(1, 1).left(10), QStringLiteral("1405/09/20"));
    QCOMPARE(cell(1, 2), QStringLiteral("بله"));
    QCOMPARE(cell(1, 3), QStringLiteral("خیر"));
    QCOMPARE(cell(1, 17), QStringLiteral("15"));
    QCOMPARE(cell(0, 18), QString::number(firstScore));
    QCOMPARE(cell(1, 18), QString::number(secondScore));
    QCOMPARE(cell(1, 19), scale.bandText(secondScore));

    // The chart: one point per administration at its score, drawn.
    auto* view = screen.findChild<QChartView*>(QStringLiteral("ScoreChart"));
    auto* scores = qobject_cast<QLineSeries*>(view->chart()->series().first());
    QCOMPARE(scores->count(), 2);
    QCOMPARE(scores->at(0).y(), qreal(firstScore));
    QCOMPARE(scores->at(1).y(), qreal(secondScore));
    QVERIFY(scores->at(0).x() < scores->at(1).x());
    const QImage chart = screen.chartImage(QSize(600, 300));
    QVERIFY(nonWhitePixels(chart, chart.rect()) > 2000);

    // Printed with no printer: a PDF in Reports/ with the texts exactly and the chart.
    ModalDriver driver;
    driver.box();
    screen.findChild<QAbstractButton*>(QStringLiteral("HistoryPrint"))->click();
    QVERIFY(driver.done());
    QCOMPARE(Reports::files().size(), 1);
    const QString pdf = Reports::files().first();
    const QString text = Reports::text(pdf);
    // The code reads left to right: the layout extraction keeps its printed order.
    const QString layout = Reports::text(pdf, true);
    QVERIFY2(layout.contains(Reports::plain(code)), qPrintable(layout));
    // A right-to-left name with markup in it: every piece is printed as it is (the extraction
    // orders the mixed runs by its own rules).
    for (const QString& piece :
         {QStringLiteral("amp;"), QStringLiteral("<i"), QStringLiteral("رضایی")})
        QVERIFY2(text.contains(Reports::plain(piece)), qPrintable(piece));
    QVERIFY(text.contains(Reports::plain(QStringLiteral("1405/09/20"))));
    const QStringList images =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    QVERIFY2(images.size() >= 3 && images[2].contains(QStringLiteral("image")),
             qPrintable(images.join(QLatin1Char('\n'))));
    const QString png = home.file(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), pdf, png});
    const QImage page(png + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // The chart lies below the lines: the lower half of the page is drawn on.
    QVERIFY(nonWhitePixels(page, QRect(0, page.height() / 4, page.width(), page.height() / 2)) >
            500);
    screen.close();
}

void TestHistory::historyFromTheScoringScreenAndTheCodeFinder()
{
    TestHome home;
    enrolAnswered(QStringLiteral("H1"), complete);
    // Scoring: the search stores the score, and the trail records it.
    FrmkLID scoring;
    scoring.show();
    auto* history = scoring.findChild<QAbstractButton*>(QStringLiteral("CmdHistory"));
    QVERIFY(!history->isEnabled());
    ModalDriver search;
    search.input(QStringLiteral("H1"));
    scoring.findChild<QAbstractButton*>(QStringLiteral("Command1"))->click();
    QVERIFY(search.done());
    QVERIFY(history->isEnabled());
    QString seen;
    ModalDriver open;
    open.then([&seen](QWidget* window) {
        seen = window->findChild<QLabel*>(QStringLiteral("HistorySubject"))->text() + "|" +
               QString::number(
                   window->findChild<QTableWidget*>(QStringLiteral("AuditTable"))->rowCount());
        window->close();
    });
    history->click();
    QVERIFY(open.done());
    QVERIFY2(seen.contains(QStringLiteral("H1")) && seen.endsWith(QStringLiteral("|1")),
             qPrintable(seen));
    QCOMPARE(trail("H1").size(), 1);
    QVERIFY(trail("H1").first().startsWith(QStringLiteral("scoring Score >")));
    // Printed, the subject is still shown, and so is its history.
    ModalDriver printed;
    printed.box();
    scoring.findChild<QAbstractButton*>(QStringLiteral("Command6"))->click();
    QVERIFY(printed.done());
    QVERIFY(history->isEnabled());
    seen.clear();
    ModalDriver again;
    again.then([&seen](QWidget* window) {
        seen = window->findChild<QLabel*>(QStringLiteral("HistorySubject"))->text();
        window->close();
    });
    history->click();
    QVERIFY(again.done());
    QVERIFY2(seen.contains(QStringLiteral("H1")), qPrintable(seen));

    // The code finder: the chosen row's history.
    FrmCode finder;
    finder.show();
    auto* grid = finder.findChild<QTableView*>(QStringLiteral("DataGrid1"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    ModalDriver fromGrid;
    fromGrid.then([&seen](QWidget* window) {
        seen = window->objectName() +
               window->findChild<QLabel*>(QStringLiteral("HistorySubject"))->text();
        window->close();
    });
    finder.findChild<QAbstractButton*>(QStringLiteral("CmdHistory"))->click();
    QVERIFY(fromGrid.done());
    QVERIFY2(seen.startsWith(QStringLiteral("FrmHistory")) && seen.contains(QStringLiteral("H1")),
             qPrintable(seen));
}

void TestHistory::groupPicture()
{
    TestHome home;
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    const Questionnaire& scale = Questionnaires::standard();
    const QStringList answersA{complete, QStringLiteral("000000000000000"),
                               QStringLiteral("111111111111111")};
    QList<double> scores;
    for (int i = 0; i < answersA.size(); ++i) {
        Fixture::enrol({.code = QStringLiteral("G%1").arg(i),
                        .group = QStringLiteral("A"),
                        .answers = answersA[i]});
        scores << scale.score(answersA[i].split(QString(), Qt::SkipEmptyParts));
    }
    Fixture::enrol(
        {.code = QStringLiteral("OTHER"), .group = QStringLiteral("B"), .answers = complete});
    // Counted apart: ten of fifteen answered, and none yet.
    Fixture::enrol({.code = QStringLiteral("PART"),
                    .group = QStringLiteral("A"),
                    .answers = QStringLiteral("1111111111")});
    Fixture::enrol({.code = QStringLiteral("NEW"), .group = QStringLiteral("A")});
    const double mean = (scores[0] + scores[1] + scores[2]) / 3;
    double squares = 0;
    for (double s : scores)
        squares += (s - mean) * (s - mean);
    const double sd = std::sqrt(squares / 2);

    FrmCode finder;
    finder.show();
    auto* group = finder.findChild<QComboBox*>(QStringLiteral("Combo3"));
    group->setCurrentIndex(0); // "A"
    QString summary;
    QStringList bands;
    QImage histogram;
    ModalDriver open;
    open.then([&](QWidget* window) {
        auto* picture = qobject_cast<FrmGroupPicture*>(window);
        summary = window->findChild<QLabel*>(QStringLiteral("GroupSummary"))->text();
        auto* table = window->findChild<QTableWidget*>(QStringLiteral("BandTable"));
        for (int row = 0; row < table->rowCount(); ++row)
            bands << table->item(row, 0)->text() + "=" + table->item(row, 1)->text();
        histogram = picture->chartImage(QSize(500, 300));
        window->close();
    });
    finder.findChild<QAbstractButton*>(QStringLiteral("CmdGroupPicture"))->click();
    QVERIFY(open.done());
    QVERIFY2(summary.contains(QStringLiteral("گروه A")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("آزمودنی‌ها: 3")), qPrintable(summary));
    QVERIFY2(summary.contains(QString::number(mean, 'f', 2)), qPrintable(summary));
    QVERIFY2(summary.contains(QString::number(sd, 'f', 2)), qPrintable(summary));
    QStringList expectedBands;
    for (const QuestionnaireBand& band : scale.bands) {
        int count = 0;
        for (double s : scores)
            count += (s >= band.lowest && s <= band.highest) ? 1 : 0;
        expectedBands << band.text + "=" + QString::number(count);
    }
    expectedBands << QStringLiteral("آزمون ناقص (کمتر از 15 پاسخ)=1");
    QCOMPARE(bands, expectedBands);
    QVERIFY2(summary.contains(QStringLiteral("آزمون ناقص (کمتر از 15 پاسخ) (بیرون از "
                                             "میانگین و نمودار): 1   بدون پاسخ: 1")),
             qPrintable(summary));
    QVERIFY(nonWhitePixels(histogram, histogram.rect()) > 2000);

    GroupStatistics all;
    Failure error;
    QVERIFY(GroupStatistics::of(Questionnaires::standard(), QString(), &all, &error));
    QCOMPARE(all.count, 4);
    QCOMPARE(all.incomplete, 1);
    QCOMPARE(all.unanswered, 1);
}

// Rows written by other tools may hold answers the screens never write ("1.0", " 1", text,
// NULL): the statistics score every complete row exactly as the scale's rule scores it one by
// one, and count the rows with an unanswered item apart.
void TestHistory::groupStatisticsScoreEveryRowByTheScaleRule()
{
    TestHome home;
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    const Questionnaire& scale = Questionnaires::standard();
    const QStringList plain{complete, QStringLiteral("000000000000000"),
                            QStringLiteral("111111111111111"), QStringLiteral("1 0 1 0 1    01"),
                            QStringLiteral("1010")};
    for (int i = 0; i < plain.size(); ++i)
        Fixture::enrol({.code = QStringLiteral("P%1").arg(i),
                        .group = QStringLiteral("A"),
                        .answers = plain[i]});
    Fixture::enrol(
        {.code = QStringLiteral("B0"), .group = QStringLiteral("B"), .answers = complete});
    QSqlQuery edit(Database::connection(Database::File::Subjects));
    for (const QString& change :
         {QStringLiteral("UPDATE \"Answer\" SET \"1\" = '1.0', \"2\" = ' 0' WHERE \"Code\" = 'P0'"),
          QStringLiteral("UPDATE \"Answer\" SET \"3\" = 'yes', \"4\" = NULL WHERE \"Code\" = 'P1'"),
          QStringLiteral("UPDATE \"Answer\" SET \"5\" = '01', \"6\" = '' WHERE \"Code\" = 'P2'")})
        QVERIFY2(edit.exec(change), qPrintable(edit.lastError().text()));

    for (const QString& group : {QStringLiteral("A"), QString()}) {
        QList<int> expected(scale.itemCount() + 1, 0);
        int count = 0;
        int incomplete = 0;
        QSqlQuery rows(Database::connection(Database::File::Subjects));
        QVERIFY(rows.exec(QStringLiteral("SELECT a.* FROM \"Answer\" AS a JOIN \"IDE\" AS i ON "
                                         "i.\"Code\" = a.\"Code\" WHERE i.\"Group\" = '%1' OR "
                                         "'%1' = ''")
                              .arg(group)));
        while (rows.next()) {
            QStringList answers;
            for (int item = 1; item <= scale.itemCount(); ++item)
                answers << rows.value(Questionnaire::answerColumn(item)).toString();
            if (answers.contains(QString())) {
                ++incomplete;
                continue;
            }
            ++expected[scale.score(answers)];
            ++count;
        }
        QVERIFY(count >= 1 && incomplete == 4);
        GroupStatistics statistics;
        Failure error;
        QVERIFY2(GroupStatistics::of(scale, group, &statistics, &error),
                 qPrintable(StoreWords::told(error)));
        QCOMPARE(statistics.count, count);
        QCOMPARE(statistics.incomplete, incomplete);
        QCOMPARE(statistics.perScore, expected);
    }
}

// The group picture's button opens the registry's trail: a restore made on the backup screen
// (a row of no subject) shows at the top, and hostile texts show exactly as stored.
void TestHistory::registryTrailShowsARestoreAndHostileTexts()
{
    TestHome home;
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    const QString code = QStringLiteral("<b>X'1</b>&amp;Z");
    const AuditTrail::Change hostile{QStringLiteral("'; DROP TABLE AuditTrail; --"),
                                     QStringLiteral("%_\\ \u202Eلا\u200Dیک\n🙂\t\"'"),
                                     QString(10000, QChar(u'ی'))};
    Fixture::enrol({.code = code});
    Failure error;
    QVERIFY2(AuditTrail::append(AuditTrail::Action::SubjectEdit, code, {hostile}, &error),
             qPrintable(StoreWords::told(error)));
    const QString backup = home.file(QStringLiteral("kept.mdbB"));
    QCOMPARE(onBackupScreen("Text1", backup, "VisualButtonEx2", {QMessageBox::Ok}),
             QStringLiteral("نسخه پشتيبان تهيه گرديد"));
    Fixture::enrol({.code = QStringLiteral("LATER")});
    QCOMPARE(
        onBackupScreen("Text2", backup, "VisualButtonEx3", {QMessageBox::Yes, QMessageBox::Ok}),
        QStringLiteral("بازيابي اطلاعات انجام شد"));

    FrmCode finder;
    finder.show();
    QList<QStringList> rows;
    QStringList headers;
    ModalDriver picture;
    picture.then([&](QWidget* window) {
        ModalDriver trail;
        trail.then([&](QWidget* trailWindow) {
            auto* table = trailWindow->findChild<QTableView*>(QStringLiteral("RegistryTrailTable"));
            rows = shownRows(table);
            for (int column = 0; column < table->model()->columnCount(); ++column)
                headers << table->model()->headerData(column, Qt::Horizontal).toString();
            trailWindow->close();
        });
        window->findChild<QAbstractButton*>(QStringLiteral("GroupRegistryTrail"))->click();
        QVERIFY(trail.done());
        window->close();
    });
    finder.findChild<QAbstractButton*>(QStringLiteral("CmdGroupPicture"))->click();
    QVERIFY(picture.done());

    QCOMPARE(headers, TrailRows::headers(true));
    QCOMPARE(headers.at(4), QStringLiteral("کد آزمودنی"));
    QCOMPARE(rows.size(), 4);
    // Newest first: the restore (the trail rows each side held; which file, subjects before and
    // after), the backup (where to), then the edit.
    QCOMPARE(
        rows[0].mid(3, 3),
        QStringList(
            {QStringLiteral("بازیابی"), QString(),
             QStringLiteral(
                 "ردیف‌های ردپا (پیش از بازیابی، در نسخه پشتیبان)")}));
    QCOMPARE(rows[1].mid(1),
             QStringList({AuditTrail::currentUser(), AuditTrail::currentHost(),
                          QStringLiteral("بازیابی"), QString(), QStringLiteral("kept.mdbB"),
                          QStringLiteral("2"), QStringLiteral("1")}));
    QCOMPARE(rows[1][0].left(10), SolarHijriDate(QDateTime::currentDateTime(), 0));
    QCOMPARE(rows[2].at(5), QDir::toNativeSeparators(backup));
    QCOMPARE(rows[3].mid(3), QStringList({QStringLiteral("ویرایش مشخصات"), code, hostile.field,
                                          hostile.oldValue, hostile.newValue}));
}

// A trail longer than a page: the view reads the next page as it is scrolled to the end, each
// row once, newest first, until the oldest.
void TestHistory::registryTrailReadsPageByPageNewestFirst()
{
    TestHome home;
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    const int total = 2 * RegistryTrailModel::PageSize + 37;
    stored(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < %1) INSERT INTO \"AuditTrail\" (\"At\", \"User\", \"Host\", "
                          "\"Action\", \"Code\", \"Field\", \"OldValue\", \"NewValue\") SELECT "
                          "'2026-12-11T10:00:00+03:30', 'u', 'h', 'scoring', 'C' || i, "
                          "'Score', '', i FROM n")
               .arg(total));
    FrmRegistryTrail screen;
    QVERIFY(screen.showTrail());
    screen.show();
    auto* table = screen.findChild<QTableView*>(QStringLiteral("RegistryTrailTable"));
    QCOMPARE(table->model()->rowCount(), RegistryTrailModel::PageSize);
    QTRY_COMPARE((table->scrollToBottom(), table->model()->rowCount()), total);
    const QList<QStringList> rows = shownRows(table);
    for (int row = 0; row < total; ++row)
        QCOMPARE(rows[row][7], QString::number(total - row));
    QVERIFY(!table->model()->canFetchMore({}));
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
