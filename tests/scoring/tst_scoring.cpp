/*
 * Tests the subject scoring screen, FrmkLID, and the PDF result report, from the stored answers
 * through the shown score and band to the printed page. Each test first builds its own data with
 * TestHome and Fixture::enrol, then drives the screen with mouse clicks while a ModalDriver
 * answers the code prompt and message boxes that the clicks open. Results are read back from the
 * widgets, from the Print1 table through Fixture::columnOf, and from the report files through
 * Reports or pdftotext. Printing is tied to the search marker: a search sets it, and each print,
 * whether it succeeds or fails, empties it again.
 */
#include "data/AuditTrail.h"
#include "data/LatestResults.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "report/PrintResultReport.h"
#include "scoring/FrmkLID.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

// The three band texts, with their leading and trailing spaces, as the screen and the Print1
// Comment column must match them exactly. The scoring rows below put 0 to 4 in noBand, 5 to 9 in
// lowBand and 10 to 15 in highBand.
const QString noBand = QStringLiteral(" بدون افسردگي ");
const QString lowBand = QStringLiteral(" احتمال افسردگي وجود دارد ، ولي اين احتمال کم است ");
const QString highBand = QStringLiteral("احتمال افسردگي وجود دارد و اين احتمال زياد است ");

// Answers with the first `score` items keyed and the rest against their key.
QString answersScoring(int score)
{
    // Builds one character per item, '1' or '0'. An item gets its keyed answer when its number is
    // at most `score`, and the opposite answer otherwise, so the string scores exactly `score`.
    QString answers;
    for (int item = 1; item <= Questionnaires::standard().itemCount(); ++item) {
        const bool keyedYes = Questionnaires::standard().keyedAnswer(item) == Questionnaire::Yes;
        // Worked example for score 4: item 3 keyed yes gives '1', and item 7 keyed no gives '1',
        // which is against its key. The "all yes" row scoring 10 shows that ten items are keyed
        // yes and five keyed no.
        answers += (item <= score) == keyedYes ? QLatin1Char('1') : QLatin1Char('0');
    }
    return answers;
}

// The text of a PDF in the order it was drawn (pdftotext -raw), without blanks or line breaks:
// the lines of one cell follow each other.
QString drawnText(const QString& path)
{
    QProcess process;
    // Passing "-" as the output file sends the text to standard output. The -raw option keeps
    // drawing order, so a code broken over several lines of a cell still reads as one run once
    // blanks are removed.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    // Waits at most 60 seconds. On timeout or a nonzero exit, the function returns a marker string
    // instead of an empty one, so a failed contains() check prints a readable reason.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return Reports::plain(QString::fromUtf8(process.readAllStandardOutput()))
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

// Where a widget's text is drawn: the pixels its text changes, between the given rows.
class DrawnText
{
  public:
    // Works for any widget that has text() and setText(), such as QLabel and QLineEdit. It grabs
    // the widget twice, once with its text and once without, and then puts the text back, so the
    // widget ends unchanged.
    template <typename Widget> explicit DrawnText(Widget* widget)
    {
        with_ = widget->grab().toImage();
        const QString text = widget->text();
        widget->setText(QString());
        without_ = widget->grab().toImage();
        widget->setText(text);
    }
    int width() const { return with_.width(); }
    // Returns the bounding box of every pixel that differs between the two grabs, from fromRow to
    // toRow inclusive. A negative toRow means the last row. If no pixel differs, the result is a
    // null QRect and isValid() is false.
    QRect area(int fromRow = 0, int toRow = -1) const
    {
        QRect found;
        for (int y = fromRow; y <= (toRow < 0 ? with_.height() - 1 : toRow); ++y) {
            for (int x = 0; x < with_.width(); ++x) {
                if (with_.pixel(x, y) != without_.pixel(x, y))
                    found |= QRect(x, y, 1, 1);
            }
        }
        return found;
    }

  private:
    QImage with_;
    QImage without_;
};

} // namespace

class TestScoring : public QObject
{
    Q_OBJECT

  private slots:
    void scoresKeyedAnswers_data();
    void scoresKeyedAnswers();
    void warnsAboutUnansweredItems();
    void subjectDetailsStandOnTheRight();
    void bandLinesShareTheWords_data();
    void bandLinesShareTheWords();
    void refusesMissingCodes_data();
    void refusesMissingCodes();
    void typedScoreKeepsItsBand_data();
    void typedScoreKeepsItsBand();
    void showingStoredRowsCommitsNothing();
    void printNeedsANewSearch();
    void printsOneSubjectReport();
    void reportCellTextsStandClearOfTheRules();
    void groupReportSpansPages();
    void reportMarksAnIncompleteAdministration_data();
    void reportMarksAnIncompleteAdministration();
    void groupReportKeepsWholeCodes();
    void printFailureIsToldAndMarkerEmptied();

  private:
    // Looks up the screen's widgets by object name. A name that is not found gives a null pointer,
    // which the tests then use without a check.
    static QPushButton* button(FrmkLID& screen, const char* name)
    {
        return screen.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QString textOf(FrmkLID& screen, const char* name)
    {
        // Reads the "text" property, so the same call serves both labels and line edits.
        return screen.findChild<QWidget*>(QString::fromLatin1(name))->property("text").toString();
    }
    static void search(FrmkLID& screen, const QString& code, bool unanswered = false)
    {
        // The driver answers the code prompt with `code`. When `unanswered` is set, it also
        // accepts the warning box that the search shows for unanswered items before going on.
        // done() then checks that every expected modal was seen.
        ModalDriver driver;
        driver.input(code);
        if (unanswered)
            driver.box();
        QTest::mouseClick(button(screen, "Command1"), Qt::LeftButton);
        QVERIFY(driver.done());
    }
    static void print(FrmkLID& screen)
    {
        // A successful print ends with one message box, and the driver accepts it.
        ModalDriver driver;
        driver.box();
        QTest::mouseClick(button(screen, "Command6"), Qt::LeftButton);
        QVERIFY(driver.done());
    }
};

void TestScoring::scoresKeyedAnswers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("band");
    // "all yes" and "all no" test the raw answers rather than the key. Ten items keyed yes give
    // 10, and five keyed no give 5.
    QTest::newRow("all yes") << "S1" << QString(15, QLatin1Char('1')) << "10" << highBand;
    QTest::newRow("all no") << "S1" << QString(15, QLatin1Char('0')) << "5" << lowBand;
    QTest::newRow("every keyed answer") << "S1" << answersScoring(15) << "15" << highBand;
    QTest::newRow("against every key") << "S1" << answersScoring(0) << "0" << noBand;
    QTest::newRow("4") << "S1" << answersScoring(4) << "4" << noBand;
    QTest::newRow("5") << "S1" << answersScoring(5) << "5" << lowBand;
    QTest::newRow("9") << "S1" << answersScoring(9) << "9" << lowBand;
    QTest::newRow("10") << "S1" << answersScoring(10) << "10" << highBand;
    // A code containing a single quote must still be found and scored like any other code.
    QTest::newRow("code with a quote") << "O'Hara 7" << answersScoring(7) << "7" << lowBand;
    // Item 1 is keyed "no": left unanswered, it does not count as a "no".
    QTest::newRow("unanswered is no match")
        << "S1" << (QLatin1Char(' ') + answersScoring(0).mid(1)) << "0" << noBand;
}

void TestScoring::scoresKeyedAnswers()
{
    QFETCH(QString, code);
    QFETCH(QString, answers);
    QFETCH(QString, score);
    QFETCH(QString, band);
    TestHome home;
    // "first" is enrolled with no stored score. The last check below makes sure the search writes
    // only the searched row.
    Fixture::enrol({.code = QStringLiteral("first"), .answers = answersScoring(3)});
    // The stored score of "3" is stale on purpose: the search must overwrite it with the computed
    // score and band.
    Fixture::enrol({.code = code, .answers = answers, .score = QStringLiteral("3")});
    FrmkLID screen;
    screen.show();
    // Any blank in the answers makes the search show the unanswered-items warning, so the driver
    // must expect that box too.
    search(screen, code, answers.contains(QLatin1Char(' ')));
    QCOMPARE(textOf(screen, "Text15"), code);
    QCOMPARE(textOf(screen, "Txt6"), score);
    QCOMPARE(textOf(screen, "SkinLabel1(2)"), band);
    QCOMPARE(textOf(screen, "Label1"), band);
    QCOMPARE(screen.searchMarker()->text(), code);
    QCOMPARE(Fixture::columnOf(QStringLiteral("Print1"), code, QStringLiteral("Score")), score);
    QCOMPARE(Fixture::columnOf(QStringLiteral("Print1"), code, QStringLiteral("Comment")), band);
    QCOMPARE(Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("first"),
                               QStringLiteral("Score")),
             QString());
}

// Every detail of the subject, Persian or Latin, number or date, is drawn against the right
// edge of its box, as the panel reads.
void TestScoring::subjectDetailsStandOnTheRight()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("A1001"), .answers = answersScoring(3)});
    FrmkLID screen;
    screen.show();
    search(screen, QStringLiteral("A1001"));
    const QList<QLineEdit*> boxes =
        screen.findChild<QWidget*>(QStringLiteral("Frame5"))->findChildren<QLineEdit*>();
    // The panel has at least nine detail boxes. Boxes that are empty draw nothing and are skipped,
    // because their area would be invalid.
    QVERIFY(boxes.size() >= 9);
    for (QLineEdit* box : boxes) {
        if (box->text().trimmed().isEmpty())
            continue;
        const DrawnText drawn(box);
        const QRect area = drawn.area();
        QVERIFY2(area.isValid(), qPrintable(box->objectName()));
        // The gap to the right edge must be smaller than the gap to the left edge. For example,
        // text drawn from x 60 to 95 in a box 100 wide leaves 4 on the right and 60 on the left,
        // so it passes.
        QVERIFY2(drawn.width() - 1 - area.right() < area.left(),
                 qPrintable(QStringLiteral("%1 \"%2\" drawn from %3 to %4 of %5")
                                .arg(box->objectName(), box->text())
                                .arg(area.left())
                                .arg(area.right())
                                .arg(drawn.width())));
    }
}

void TestScoring::bandLinesShareTheWords_data()
{
    QTest::addColumn<int>("score");
    // Scores 5 and 10 give the low and high bands, the two texts long enough to wrap.
    QTest::newRow("low") << 5;
    QTest::newRow("high") << 10;
}

// A band too long for one line breaks near its middle: no line holds a lone word.
void TestScoring::bandLinesShareTheWords()
{
    QFETCH(int, score);
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = answersScoring(score)});
    FrmkLID screen;
    screen.show();
    search(screen, QStringLiteral("S1"));
    for (const char* name : {"SkinLabel1(2)", "Label1"}) {
        auto* band = screen.findChild<QLabel*>(QString::fromLatin1(name));
        // The drawn width of the upper and the lower half of the text: its two lines.
        const DrawnText drawn(band);
        const QRect whole = drawn.area();
        QVERIFY2(whole.isValid(), name);
        // The text's vertical centre divides it into an upper and a lower line. This assumes the
        // band wraps onto exactly two lines.
        const int middle = whole.center().y();
        const QList<int> widths{drawn.area(whole.top(), middle).width(),
                                drawn.area(middle + 1, whole.bottom()).width()};
        const int shortest = *std::min_element(widths.begin(), widths.end());
        const int longest = *std::max_element(widths.begin(), widths.end());
        QVERIFY2(shortest * 2 >= longest, qPrintable(QStringLiteral("%1: lines %2 and %3 wide")
                                                         .arg(QString::fromLatin1(name))
                                                         .arg(shortest)
                                                         .arg(longest)));
    }
}

void TestScoring::warnsAboutUnansweredItems()
{
    TestHome home;
    QString answers = answersScoring(15);
    // Blanks at indexes 1 and 14 leave items 2 and 15 unanswered. Both were keyed answers, so the
    // score drops from 15 to 13.
    answers[1] = QLatin1Char(' ');
    answers[14] = QLatin1Char(' ');
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = answers});
    FrmkLID screen;
    screen.show();
    ModalDriver driver;
    // As the box shows it: the list starts on the right under its heading, the first
    // unanswered item rightmost.
    qreal headingEnd = 0;
    qreal listEnd = 0;
    qreal firstItem = 0;
    qreal secondItem = 0;
    driver.input(QStringLiteral("S1")).then([&](QWidget* box) {
        const auto* document =
            box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->findChild<QTextDocument*>();
        QVERIFY(document);
        // For the first block containing `part`, this gives the x position where `part` starts on
        // the block's first line, and returns that line's right edge. Comparing two right edges
        // shows whether the heading and the list are aligned against the same side.
        const auto lineOf = [document](const QString& part, qreal* at) {
            const QTextBlock block = document->find(part).block();
            const QTextLine line = block.layout()->lineAt(0);
            *at = line.cursorToX(static_cast<int>(block.text().indexOf(part)));
            return line.naturalTextRect().right();
        };
        qreal headingStart = 0;
        headingEnd = lineOf(QStringLiteral("شما"), &headingStart);
        // The heading is Persian and holds no digits, so find("2") and find("15") land on the list
        // line.
        listEnd = lineOf(QStringLiteral("2"), &firstItem);
        lineOf(QStringLiteral("15"), &secondItem);
        // The layout is read inside the callback while the box is still open, and the box is then
        // accepted so the search can go on.
        qobject_cast<QMessageBox*>(box)->accept();
    });
    QTest::mouseClick(button(screen, "Command1"), Qt::LeftButton);
    QVERIFY(driver.done());
    // The heading and the list must end within 2 pixels of each other on the right.
    QVERIFY2(qAbs(listEnd - headingEnd) < 2, qPrintable(QString::number(listEnd - headingEnd)));
    // In right-to-left order, item 2 is listed first, so its start lies further right than item
    // 15's.
    QVERIFY2(firstItem > secondItem, "the first unanswered item stands left of the second");
    QCOMPARE(driver.boxes().size(), 1);
    const ModalDriver::Box warning = driver.boxes().first();
    QCOMPARE(warning.title, QStringLiteral("خطا"));
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QCOMPARE(warning.text, QStringLiteral("شما به سوالات زير پاسخ نداده ايد") +
                               QStringLiteral("\r\n\r\n") + QStringLiteral(" 2   15  "));
    // The search goes on: the two unanswered items score nothing.
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("S1"), QStringLiteral("Score")),
        QStringLiteral("13"));
    QCOMPARE(screen.searchMarker()->text(), QStringLiteral("S1"));
}

void TestScoring::refusesMissingCodes_data()
{
    // Adds the data rows, each with a "notice" column fetched below. Neither code is enrolled as
    // written, although the second begins with the enrolled S1, and both must be refused.
    CodePrompt::addRefusals({QStringLiteral("S9"), QStringLiteral("S1' OR '1'='1")});
}

void TestScoring::refusesMissingCodes()
{
    QFETCH(QString, notice);
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = answersScoring(8)});
    FrmkLID screen;
    screen.show();
    ModalDriver driver;
    // The driver is set up so that the refusal notice of each data row is answered.
    CodePrompt::refuse(driver);
    QTest::mouseClick(button(screen, "Command1"), Qt::LeftButton);
    QVERIFY(driver.done());
    QCOMPARE(driver.boxes().first().title, QStringLiteral("پيام"));
    QCOMPARE(driver.lastText(), notice);
    // A refused code leaves the marker empty and S1's score unwritten, so nothing can be printed
    // afterwards.
    QCOMPARE(screen.searchMarker()->text(), QString());
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("S1"), QStringLiteral("Score")),
        QString());
}

void TestScoring::typedScoreKeepsItsBand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("band");
    // 12 gives the high band and 4 gives none. 20, 4.5 and -1 fall outside whole numbers 0 to 15.
    // With 4.5, the "4" keystroke would give noBand, so the band must be cleared again and not
    // kept from that keystroke.
    QTest::newRow("12") << "12" << highBand;
    QTest::newRow("4") << "4" << noBand;
    QTest::newRow("20: no band") << "20" << QString();
    QTest::newRow("4.5: no band") << "4.5" << QString();
    QTest::newRow("-1: no band") << "-1" << QString();
    QTest::newRow("emptied: no band") << "" << QString();
}

// A typed score is stored at each keystroke, with its trail row; a text that is not a whole number
// 0 to 15 is stored with no band text rather than with the band of an earlier keystroke.
void TestScoring::typedScoreKeepsItsBand()
{
    QFETCH(QString, typed);
    QFETCH(QString, band);
    TestHome home;
    // A full-score subject starts with the high band, so an empty band after typing shows that the
    // band was cleared.
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = answersScoring(15)});
    FrmkLID screen;
    screen.show();
    search(screen, QStringLiteral("S1"));
    auto* score = screen.findChild<QLineEdit*>(QStringLiteral("Txt6"));
    score->setFocus();
    score->selectAll();
    // Selecting all and pressing Backspace empties the box. That is itself a stored keystroke,
    // which is what the "emptied" row relies on, because typing "" adds none.
    QTest::keyClick(score, Qt::Key_Backspace);
    typeText(score, typed);
    QCOMPARE(textOf(screen, "SkinLabel1(2)"), band);
    QCOMPARE(textOf(screen, "Label1"), band);
    QCOMPARE(
        Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("S1"), QStringLiteral("Score")),
        typed);
    QCOMPARE(Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("S1"),
                               QStringLiteral("Comment")),
             band);
    // Each stored keystroke has its trail row, the last one the score as typed.
    const QList<AuditTrail::Entry> trail = AuditTrail::entries(QStringLiteral("S1"));
    QVERIFY(!trail.isEmpty());
    QCOMPARE(trail.last().action, AuditTrail::Action::Scoring);
    QCOMPARE(trail.last().change.newValue, typed);
}

// Opening the screen shows the first rows of the tables and writes nothing; after a search
// and Exit, a new screen starts unsearched again.
void TestScoring::showingStoredRowsCommitsNothing()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("S1"),
                    .answers = answersScoring(7),
                    .score = QStringLiteral("7"),
                    .comment = QStringLiteral("stale")});
    Fixture::enrol({.code = QStringLiteral("S2"), .answers = answersScoring(2)});
    {
        FrmkLID screen;
        screen.show();
        QCOMPARE(textOf(screen, "Text15"), QStringLiteral("S1"));
        QCOMPARE(textOf(screen, "Txt6"), QStringLiteral("7"));
        // The band label shows the band of the shown score, 7, while Label1 shows the stored
        // comment unchanged.
        QCOMPARE(textOf(screen, "SkinLabel1(2)"), lowBand);
        QCOMPARE(textOf(screen, "Label1"), QStringLiteral("stale"));
        search(screen, QStringLiteral("S2"));
        // Command4 closes the screen. The block then destroys it before the stored rows are
        // checked.
        QTest::mouseClick(button(screen, "Command4"), Qt::LeftButton);
        QVERIFY(!screen.isVisible());
    }
    // Searching S2 left S1's comment untouched, because only the searched row is written.
    QCOMPARE(Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("S1"),
                               QStringLiteral("Comment")),
             QStringLiteral("stale"));
    FrmkLID again;
    again.show();
    QCOMPARE(textOf(again, "Text15"), QStringLiteral("S1"));
    // A fresh screen again shows the first row, with no search in effect.
    QCOMPARE(again.searchMarker()->text(), QString());
}

void TestScoring::printNeedsANewSearch()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = answersScoring(6)});
    FrmkLID screen;
    screen.show();
    // Checks one refused print: a notice box with this text, and a timer on the screen, found by
    // its object name, set to 2000 ms.
    const auto printRefused = [&] {
        ModalDriver driver;
        driver.notice();
        QTest::mouseClick(button(screen, "Command6"), Qt::LeftButton);
        QVERIFY(driver.done());
        QCOMPARE(driver.boxes().first().title, QStringLiteral("پيام"));
        QCOMPARE(
            driver.lastText(),
            QStringLiteral(
                "ابتدا روي جستجو کليک کرده سپس کد آزمودني را وارد کنيد بعد روي پرينت کليک کنيد "));
        auto* timer = screen.findChild<QTimer*>(QStringLiteral("MessageTimer20480"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 2000);
    };
    printRefused();
    // A refused print writes no report file.
    QVERIFY(Reports::files().isEmpty());
    search(screen, QStringLiteral("S1"));
    print(screen);
    // A successful print empties the marker, so the second print below is refused and the file
    // count stays at 1.
    QCOMPARE(screen.searchMarker()->text(), QString());
    QCOMPARE(Reports::files().size(), 1);
    printRefused();
    QCOMPARE(Reports::files().size(), 1);
}

void TestScoring::printsOneSubjectReport()
{
    TestHome home;
    // "Adress" is the settings key as the report reads it. The clinic name and address must both
    // appear on the page.
    Fixture::setSetting(QStringLiteral("Name"), QStringLiteral("کلینیک مهر"));
    Fixture::setSetting(QStringLiteral("Adress"), QStringLiteral("تهران خیابان آزادی پلاک ۱۲"));
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = answersScoring(2)});
    Fixture::enrol({.code = QStringLiteral("S2"),
                    .firstName = QStringLiteral("مریم"),
                    .familyName = QStringLiteral("کریمی"),
                    .group = QStringLiteral("C"),
                    .answers = answersScoring(11)});
    FrmkLID screen;
    screen.show();
    // Prints twice, each time after a new search because every print empties the marker. Each
    // print adds one file.
    for (int print = 1; print <= 2; ++print) {
        search(screen, QStringLiteral("S2"));
        TestScoring::print(screen);
        const QStringList files = Reports::files();
        QCOMPARE(files.size(), print);
        // Report files must give no read or write permission to group or others.
        QCOMPARE(QFile::permissions(files.last()) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        const QString text = Reports::text(files.last());
        for (const QString& expected :
             {QStringLiteral("کلینیک مهر"),
              QStringLiteral("( GDS )گزارش نتيجه تست  مقياس افسردگي سالمندان ").mid(7).trimmed(),
              QStringLiteral("تهران خیابان آزادی پلاک ۱۲"), QStringLiteral("آدرس"),
              QStringLiteral("مریم"), QStringLiteral("کریمی"), highBand.trimmed()})
            QVERIFY2(text.contains(Reports::plain(expected)), qPrintable(expected));
        // Only S2 is printed. S1's code must not appear, and the single detail line is row 1 for
        // S2.
        QVERIFY(!text.contains(QStringLiteral("S1")));
        const auto lines = Reports::detailLinesOf(files.last());
        QCOMPARE(lines, (QList<QPair<int, QString>>{{1, QStringLiteral("S2")}}));
        // At the foot, under the address, the definition the score was counted by: the scale's
        // id and version, and the checksum of its definition, whole.
        const QString checksum = ScaleDefinition::checksumOf(Questionnaires::standard());
        // The layout text keeps positions on the page, so these indexes check the footer order:
        // address first, then the scale id gds15, then the checksum computed from the standard
        // questionnaire.
        const QString layout = Reports::text(files.last(), true);
        const qsizetype address = layout.indexOf(Reports::plain(QStringLiteral("آدرس")));
        const qsizetype version = layout.indexOf(QStringLiteral("gds15"));
        const qsizetype sum = layout.indexOf(checksum);
        QVERIFY2(address >= 0 && version > address && sum > version, qPrintable(layout));
        QVERIFY2(text.contains(Reports::plain(QStringLiteral("نسخه 1"))), qPrintable(text));
    }
    // The Reports folder holds only PDFs, hidden files included, so printing leaves no other files
    // behind.
    QCOMPARE(QDir(home.file(QStringLiteral("Reports"))).entryList(QDir::Files | QDir::Hidden),
             QDir(home.file(QStringLiteral("Reports"))).entryList({QStringLiteral("*.pdf")}));
}

// On the printed page no cell text comes nearer than a millimetre to the rules around its cell.
void TestScoring::reportCellTextsStandClearOfTheRules()
{
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("A1001"),
                    .firstName = QStringLiteral("عبدالحسین"),
                    .familyName = QStringLiteral("شهرستانی‌نژاد"),
                    .group = QStringLiteral("C"),
                    .answers = answersScoring(11)});
    FrmkLID screen;
    screen.show();
    search(screen, QStringLiteral("A1001"));
    print(screen);
    // At 150 dots per inch, the thresholds below come out as 75 dots for a rule, 37 dots below it,
    // and 6 dots for a millimetre.
    constexpr int dpi = 150;
    const QImage page = Reports::firstPage(Reports::files().value(0), dpi)
                            .convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!page.isNull());
    const auto dark = [&page](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    // The rules of the grid: columns dark over the height of the headings and a detail line.
    QList<int> rules;
    int top = page.height();
    int bottom = 0;
    for (int x = 0; x < page.width(); ++x) {
        int run = 0;
        for (int y = 0; y < page.height(); ++y) {
            // Counts the unbroken run of dark pixels down column x. A column is taken as a rule
            // when a run reaches half an inch, 75 dots. `top` and `bottom` widen to cover all such
            // rules plus a quarter inch below.
            run = dark(x, y) ? run + 1 : 0;
            if (run == dpi / 2) {
                // Columns are scanned left to right, so `rules` stays in ascending order, and a
                // rule several dots wide adds each of its columns.
                rules << x;
                top = std::min(top, y - run);
                bottom = std::max(bottom, y + dpi / 4);
            }
        }
    }
    QVERIFY2(rules.size() >= 8, qPrintable(QString::number(rules.size())));
    // 150 / 25 = 6 dots, which is about 1.02 mm and so at least a millimetre.
    const int least = dpi / 25; // a millimetre
    int nearest = page.width();
    for (int y = top; y <= bottom; ++y) {
        int darkInRow = 0;
        for (int x = rules.first(); x <= rules.last(); ++x)
            darkInRow += dark(x, y) ? 1 : 0;
        // A row that is dark over more than half the grid's width is a horizontal rule, not text.
        if (darkInRow > (rules.last() - rules.first()) / 2)
            continue; // a horizontal rule
        for (int x = rules.first(); x <= rules.last(); ++x) {
            if (!dark(x, y))
                continue;
            int distance = page.width();
            for (const int rule : std::as_const(rules))
                distance = std::min(distance, std::abs(x - rule));
            // Dark pixels within 3 dots of a rule column are taken as part of the rule itself. Any
            // farther dark pixel is text, and the smallest such distance must reach 6 dots.
            if (distance > 3) // not the rule itself, drawn a few dots wide
                nearest = std::min(nearest, distance);
        }
    }
    QVERIFY2(
        nearest >= least,
        qPrintable(QStringLiteral("text %1 dots from a rule, %2 wanted").arg(nearest).arg(least)));
}

void TestScoring::groupReportSpansPages()
{
    TestHome home;
    QStringList codes;
    for (int i = 1; i <= 60; ++i) {
        // Every fourth subject goes into group A, which gives 15 in A and 45 in B. Codes are zero
        // padded, B01 to B60, so their order as text matches enrolment order.
        const QString group = i % 4 == 0 ? QStringLiteral("A") : QStringLiteral("B");
        const QString code = QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0'));
        Fixture::enrol({.code = code,
                        .firstName = QStringLiteral("نرگس"),
                        .group = group,
                        .score = QString::number(i % 16),
                        .comment = noBand});
        if (group == QLatin1String("B"))
            codes << code;
    }
    QWidget owner;
    ModalDriver driver;
    // The driver accepts the box that reports where the PDF was saved. Its text must contain the
    // path with native separators.
    driver.box();
    const ReportOutcome outcome = PrintResultReport(
        &owner, Questionnaires::standard(), ResultRows::ofGroup(QStringLiteral("B")),
        QStringLiteral("کلینیک مهر"), QStringLiteral("تهران"));
    QVERIFY(driver.done());
    QVERIFY(outcome.printed);
    QCOMPARE(outcome.lines, codes.size());
    QCOMPARE(Reports::files(), QStringList{outcome.pdfPath});
    QVERIFY(driver.lastText().contains(QDir::toNativeSeparators(outcome.pdfPath)));

    const QString text = Reports::text(outcome.pdfPath);
    // pdftotext separates pages with form feeds. Each page must repeat the column heading, while
    // the clinic name appears only once and the address only on the last page.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 2);
    for (const QString& page : pages)
        QVERIFY(page.contains(Reports::plain(QStringLiteral("رديف"))));
    QCOMPARE(text.count(QStringLiteral("کلینیک مهر")), 1);
    QVERIFY(pages.last().contains(QStringLiteral("آدرس")));
    QList<QPair<int, QString>> expected;
    for (int i = 0; i < codes.size(); ++i)
        expected.append({i + 1, codes[i]});
    QCOMPARE(Reports::detailLinesOf(outcome.pdfPath), expected);
}

void TestScoring::reportMarksAnIncompleteAdministration_data()
{
    QTest::addColumn<QString>("answers");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("score");
    QTest::newRow("complete") << answersScoring(7) << 15 << 7;
    // Only the first ten items are answered. Items 1 to 7 hold the keyed answers, so the score
    // stays 7.
    QTest::newRow("ten of fifteen") << answersScoring(7).left(10) << 10 << 7;
    QTest::newRow("fourteen, item 8 unanswered")
        << answersScoring(7).replace(7, 1, QLatin1Char(' ')) << 14 << 7;
    // An empty answer string gives 0 answered and a score of 0.
    QTest::newRow("none") << QString() << 0 << 0;
}

// The score is printed as the scoring screen counts it; an administration with unanswered
// items says how many of the fifteen were answered, and shows no band its answers might not
// reach.
void TestScoring::reportMarksAnIncompleteAdministration()
{
    QFETCH(QString, answers);
    QFETCH(int, answered);
    QFETCH(int, score);
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = answers});
    FrmkLID screen;
    screen.show();
    // Any administration with fewer than 15 answers shows the unanswered warning, so the driver
    // must expect it.
    search(screen, QStringLiteral("S1"), answered != 15);
    QCOMPARE(textOf(screen, "Txt6"), QString::number(score));
    print(screen);
    QCOMPARE(Reports::detailLinesOf(Reports::files().value(0)),
             (QList<QPair<int, QString>>{{1, QStringLiteral("S1")}}));
    QString line; // the subject's, read left to right: comment, score, group, names, code
    for (const QString& shown :
         Reports::text(Reports::files().value(0), true).split(QLatin1Char('\n')))
        line = shown.contains(QStringLiteral("S1")) ? shown : line;
    // The score must stand as its own field, followed by a lone "A" field, which is the group
    // column in the order given above.
    QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\s%1\\s+A\\s").arg(score))),
             qPrintable(line));
    // Compared without blanks: the extraction moves them around the bidirectional runs.
    const QString compact = QString(line).remove(QLatin1Char(' '));
    const auto printed = [&compact](const QString& text) {
        return compact.contains(Reports::plain(text).remove(QLatin1Char(' ')));
    };
    const bool complete = answered == 15;
    // A score of 7 is in the low band, and the band is printed only when all fifteen items are
    // answered. The no and high bands are never printed.
    QVERIFY2(printed(lowBand) == complete, qPrintable(line));
    for (const QString& band : {noBand, highBand})
        QVERIFY2(!printed(band), qPrintable(line));
    for (const QString& note : {QStringLiteral("آزمون ناقص"), QStringLiteral("پرسش از 15"),
                                QStringLiteral("پاسخ داده شده")})
        QVERIFY2(printed(note) != complete, qPrintable(line));
    if (!complete) {
        QVERIFY2(line.contains(QRegularExpression(
                     QStringLiteral("ناقص\\s*:?\\s*%1\\s*:?\\s*پرسش").arg(answered))),
                 qPrintable(line));
    }
}

// A code wider than its cell is broken over lines, never cut: each is on the page whole.
void TestScoring::groupReportKeepsWholeCodes()
{
    TestHome home;
    const QStringList codes{QStringLiteral("BETAX"),
                            QStringLiteral("BETAY"),
                            QStringLiteral("BETAZ"),
                            QStringLiteral("CLINIC-NORTH-2026-000123-FOLLOWUP"),
                            QStringLiteral("کد-بلند-آزمودنی-شمال"),
                            QStringLiteral("Q") + QString(3000, QLatin1Char('7'))};
    for (const QString& code : codes)
        Fixture::enrol({.code = code, .group = QStringLiteral("B"), .answers = answersScoring(9)});
    // BETAW is in group A and must not be drawn in the group B report.
    Fixture::enrol({.code = QStringLiteral("BETAW"), .group = QStringLiteral("A")});
    QWidget owner;
    ModalDriver driver;
    driver.box();
    const ReportOutcome outcome = PrintResultReport(&owner, Questionnaires::standard(),
                                                    ResultRows::ofGroup(QStringLiteral("B")));
    QVERIFY(driver.done());
    QCOMPARE(outcome.lines, codes.size());
    const QString drawn = drawnText(outcome.pdfPath);
    for (const QString& code : codes)
        QVERIFY2(drawn.contains(Reports::plain(code)), qPrintable(code + QLatin1Char(' ') + drawn));
    // U+2026 is the horizontal ellipsis. Its absence shows that no code was cut short with a
    // trailing "…".
    QVERIFY2(!drawn.contains(QChar(0x2026)), qPrintable(drawn));
    QVERIFY(!drawn.contains(QStringLiteral("BETAW")));
    // Each of the six group B subjects scores 9, which is in the low band, so the band text
    // appears once per code.
    QCOMPARE(drawn.count(Reports::plain(lowBand.trimmed()).remove(QLatin1Char(' '))), codes.size());
}

void TestScoring::printFailureIsToldAndMarkerEmptied()
{
    TestHome home;
    // A plain file at the Reports path blocks the creation of a folder there, so the print must
    // fail.
    QFile blocker(home.file(QStringLiteral("Reports")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = answersScoring(6)});
    FrmkLID screen;
    screen.show();
    search(screen, QStringLiteral("S1"));
    ModalDriver driver;
    driver.box();
    QTest::mouseClick(button(screen, "Command6"), Qt::LeftButton);
    QVERIFY(driver.done());
    QCOMPARE(driver.boxes().first().title, QStringLiteral("خطا"));
    QCOMPARE(driver.boxes().first().icon, QMessageBox::Critical);
    // The failure is shown in a Critical box whose text starts with the fixed message. The marker
    // is emptied as it is after a successful print.
    QVERIFY(driver.lastText().startsWith(QStringLiteral("گزارش چاپ نشد.")));
    QCOMPARE(screen.searchMarker()->text(), QString());
}

// Creates the application object that the widget tests need and runs each private slot, with its
// _data rows, in declaration order.
QTEST_MAIN(TestScoring)
#include "tst_scoring.moc"
