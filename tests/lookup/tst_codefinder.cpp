/*
 * Drives the subject code finder offscreen, on stores filled through fixtures or straight SQL.
 * Helpers enrol subjects, retype a selector key by key, and read every grid row by fetching pages
 * until none are left. The tests check that the screen opens with every subject and read-only
 * cells, that each selector filters on its own and blanks the other two, and that the name lists
 * are ordered and offered as the operator types. Other tests check that opening costs about the
 * same for far more subjects, that the grid reads page by page, and that the group report writes
 * one complete file or, when stopped, none.
 */
#include "data/Database.h"
#include "data/RecordSet.h"
#include "data/Transaction.h"
#include "lookup/FrmCode.h"
#include "lookup/SubjectModels.h"
#include "report/ReportProgress.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>

namespace {

// The group selector's text when the screen opens, compared in the opening test and used as a
// report case.
const QString groupPrompt = QStringLiteral("جنسيت را انتخاب كنيد");

// Subjects in table order: code, first name, family name, group.
void enrolSubjects()
{
    // C1 and C2 share a family name and C1 and C3 a first name; B holds three subjects, and C4 has
    // a Latin name containing a quote.
    const QList<QStringList> subjects{
        {"C1", "علی", "رضایی", "A"},    {"C2", "مریم", "رضایی", "B"}, {"C3", "علی", "کریمی", "B"},
        {"C4", "Sean", "O'Brien", "C"}, {"C5", "نرگس", "احمدی", "B"},
    };
    for (const QStringList& s : subjects)
        Fixture::enrol({.code = s[0], .firstName = s[1], .familyName = s[2], .group = s[3]});
}

// A group too long to print without progress, spread among subjects of another group; returns
// its codes in table order.
QStringList enrolLongGroup()
{
    QStringList codes;
    // All the enrolments go into one transaction, committed once below.
    Transaction once(Database::File::Subjects);
    // Every fifth subject goes to group A and the rest to group B, so the B codes returned skip
    // each multiple of five.
    for (int i = 1; i <= ReportProgress::RowsWithoutDialog + 60; ++i) {
        // Codes are zero-padded to three digits (L001, L010), so their text order follows their
        // numbers below one thousand.
        const QString code = QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString group = i % 5 == 0 ? QStringLiteral("A") : QStringLiteral("B");
        // Scores cycle through 0 to 15, so the subjects spread over every score.
        Fixture::enrol({.code = code, .group = group, .score = QString::number(i % 16)});
        if (group == QLatin1String("B"))
            codes << code;
    }
    once.commit();
    return codes;
}

// Adds subjects straight into the subject table, their names drawn from a few of each kind.
void enrolMany(int from, int to)
{
    QSqlQuery query(Database::connection(Database::File::Subjects));
    // A recursive CTE makes one row for each i from the first bound to the second in a single
    // statement; the CASTs make the bound values compare as integers.
    QVERIFY(query.prepare(QStringLiteral(
        "INSERT INTO \"IDE\" (\"Code\", \"FName\", \"LName\", \"Sen\", \"Group\") "
        "WITH RECURSIVE n(i) AS (SELECT CAST(? AS INTEGER) UNION ALL SELECT i + 1 FROM n "
        "WHERE i < CAST(? AS INTEGER)) "
        "SELECT 'M' || i, 'نام' || (i % 7), 'خانواده' || (i % 11), '70', 'A' FROM n")));
    query.addBindValue(from);
    query.addBindValue(to);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// The work SQLite does (in steps of its virtual machine) while the code finder opens.
qint64 stepsToOpenCodeFinder()
{
    // Steps are counted on the native SQLite handle behind the subjects connection.
    sqlite3* native =
        Database::sqliteHandle(Database::connection(Database::File::Subjects).driver());
    qint64 steps = 0;
    // SQLite calls the handler about every 100 virtual machine steps; returning 0 lets the
    // statement go on, while a nonzero value would interrupt it.
    sqlite3_progress_handler(
        native, 100,
        [](void* counted) {
            ++*static_cast<qint64*>(counted);
            return 0;
        },
        &steps);
    {
        FrmCode screen;
        screen.show();
    }
    sqlite3_progress_handler(native, 0, nullptr, nullptr);
    // Each call stands for about 100 steps, so the product estimates the total.
    return steps * 100;
}

QStringList filesInReports()
{
    // Hidden and system files are listed as well, so a leftover temporary file would also be
    // counted.
    return QDir(QStringLiteral("Reports"))
        .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestCodeFinder : public QObject
{
    Q_OBJECT

  private slots:
    void opensWithEverySubject();
    void selectorsFilterAlone_data();
    void selectorsFilterAlone();
    void clickInNameListFiltersOnItsText();
    void typingOffersNamesWithThatBeginning();
    void nameListsAreInPersianAlphabeticalOrder();
    void openingDoesNotReadEveryRow();
    void gridReadsPagesAsItScrolls();
    void groupReport_data();
    void groupReport();
    void longGroupReportShowsProgressAndHoldsEveryRow();
    void stoppedGroupReportLeavesNothing();

  private:
    static QComboBox* combo(FrmCode& screen, const QString& name)
    {
        return screen.findChild<QComboBox*>(name);
    }
    // Fetches every page before reading, so the codes are all rows matching the current filter,
    // not only the first page.
    static QStringList gridCodes(FrmCode& screen)
    {
        QAbstractItemModel* model =
            screen.findChild<QTableView*>(QStringLiteral("DataGrid1"))->model();
        while (model->canFetchMore({}))
            model->fetchMore({});
        QStringList codes;
        for (int row = 0; row < model->rowCount(); ++row)
            codes << model->index(row, 0).data().toString();
        return codes;
    }
    // Scrolls the grid to its last row as the operator would; true once no rows are left unread.
    static bool scrolledToEnd(QTableView* grid)
    {
        grid->scrollToBottom();
        return !grid->model()->canFetchMore({});
    }
    // Replaces the selector's text key by key, as an operator would.
    static void retype(FrmCode& screen, const QString& name, const QString& text)
    {
        // The old text is selected and deleted, and the new text is typed key by key, so the
        // selector sees the same edits an operator's typing would make.
        QLineEdit* edit = combo(screen, name)->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
    }
};

void TestCodeFinder::opensWithEverySubject()
{
    TestHome home;
    enrolSubjects();
    FrmCode screen;
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("کد آزمودني"));
    QCOMPARE(gridCodes(screen), (QStringList{"C1", "C2", "C3", "C4", "C5"}));
    auto* grid = screen.findChild<QTableView*>(QStringLiteral("DataGrid1"));
    QStringList headings;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        headings << grid->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{QStringLiteral("کد"), QStringLiteral("نام"),
                                    QStringLiteral("نام خانوادگي"), QStringLiteral("گروه")}));
    // The grid is read-only both in the view's edit triggers and in the model's item flags.
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable));
    bool captionShown = false;
    // The caption must be both present and visible.
    for (QLabel* label : screen.findChildren<QLabel*>())
        captionShown |= label->text() == QStringLiteral("مشخصات آزمودني") && label->isVisible();
    QVERIFY(captionShown);
    // The group selector starts on its prompt, and the two name selectors start empty.
    QCOMPARE(combo(screen, QStringLiteral("Combo3"))->currentText(), groupPrompt);
    QCOMPARE(combo(screen, QStringLiteral("DataCombo6"))->currentText(), QString());
    QCOMPARE(combo(screen, QStringLiteral("DataCombo1"))->currentText(), QString());
    // Each name once, in Persian alphabetical order (Persian script before Latin).
    QStringList firstNames;
    QComboBox* names = combo(screen, QStringLiteral("DataCombo6"));
    for (int i = 0; i < names->count(); ++i)
        firstNames << names->itemText(i);
    QCOMPARE(firstNames, (QStringList{"علی", "مریم", "نرگس", "Sean"}));
}

void TestCodeFinder::selectorsFilterAlone_data()
{
    QTest::addColumn<QString>("before"); // selector chosen first, to be blanked
    QTest::addColumn<QString>("beforeText");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // Each row first gives another selector some text, so the grid is filtered, and then types
    // into the selector under test; only the second filter may apply.
    QTest::newRow("group") << "DataCombo1"
                           << "رضایی"
                           << "Combo3"
                           << "B" << QStringList{"C2", "C3", "C5"};
    QTest::newRow("family name after group") << "Combo3"
                                             << "B"
                                             << "DataCombo1"
                                             << "رضایی" << QStringList{"C1", "C2"};
    QTest::newRow("first name after family name") << "DataCombo1"
                                                  << "کریمی"
                                                  << "DataCombo6"
                                                  << "علی" << QStringList{"C1", "C3"};
    QTest::newRow("first name after group") << "Combo3"
                                            << "A"
                                            << "DataCombo6"
                                            << "نرگس" << QStringList{"C5"};
    QTest::newRow("name with a quote") << "Combo3"
                                       << "B"
                                       << "DataCombo1"
                                       << "O'Brien" << QStringList{"C4"};
    // Part of a name matches no one: only whole names filter.
    QTest::newRow("only whole names match") << "Combo3"
                                            << "B"
                                            << "DataCombo6"
                                            << "عل" << QStringList{};
    // Emptying the group selector matches no one; it does not bring back every subject.
    QTest::newRow("group emptied") << "Combo3"
                                   << "B"
                                   << "Combo3"
                                   << "" << QStringList{};
    // A lower-case b does not match group B.
    QTest::newRow("lower-case group") << "DataCombo6"
                                      << "علی"
                                      << "Combo3"
                                      << "b" << QStringList{};
}

void TestCodeFinder::selectorsFilterAlone()
{
    QFETCH(QString, before);
    QFETCH(QString, beforeText);
    QFETCH(QString, selector);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    TestHome home;
    enrolSubjects();
    FrmCode screen;
    screen.show();
    retype(screen, before, beforeText);
    // The first filter must leave the grid different from the expected result, so the final match
    // cannot be left over from it.
    QVERIFY(gridCodes(screen) != codes);
    retype(screen, selector, text);
    QCOMPARE(gridCodes(screen), codes);
    // Only the selector typed last keeps its text; the other two are blank.
    for (const QString name : {"Combo3", "DataCombo1", "DataCombo6"})
        QCOMPARE(combo(screen, name)->currentText(), name == selector ? text : QString());
}

// A click in a name list filters on its text, as choosing does: an empty list matches no one.
void TestCodeFinder::clickInNameListFiltersOnItsText()
{
    TestHome home;
    enrolSubjects();
    FrmCode screen;
    screen.show();
    retype(screen, QStringLiteral("Combo3"), QStringLiteral("B"));
    // Clicking the empty family-name selector filters on an empty text, which matches no one, and
    // blanks the group selector.
    QTest::mouseClick(combo(screen, QStringLiteral("DataCombo1"))->lineEdit(), Qt::LeftButton);
    QCOMPARE(gridCodes(screen), QStringList());
    QCOMPARE(combo(screen, QStringLiteral("Combo3"))->currentText(), QString());
}

void TestCodeFinder::typingOffersNamesWithThatBeginning()
{
    TestHome home;
    enrolSubjects();
    // C6's first name begins with the same two letters as C1's and C3's, so both names share the
    // typed beginning.
    Fixture::enrol({.code = QStringLiteral("C6"), .firstName = QStringLiteral("علیرضا")});
    FrmCode screen;
    screen.show();
    retype(screen, QStringLiteral("DataCombo6"), QStringLiteral("عل"));
    // The offers are read from the completer's model, each name once.
    QAbstractItemModel* offered = combo(screen, QStringLiteral("DataCombo6"))->completer()->model();
    QStringList names;
    for (int row = 0; row < offered->rowCount(); ++row)
        names << offered->index(row, 0).data().toString();
    QCOMPARE(names, (QStringList{"علی", "علیرضا"}));
}

// The letters Persian adds to the Arabic alphabet (پ چ ژ ک گ ی) have code points after all the
// Arabic ones; the list must still read as a Persian reader expects. Older entries may hold the
// Arabic Kaf and Yeh, which are the same letters.
void TestCodeFinder::nameListsAreInPersianAlphabeticalOrder()
{
    TestHome home;
    const QStringList alphabetical{
        QStringLiteral("احمدی"), QStringLiteral("بهرامی"), QStringLiteral("پارسا"),
        QStringLiteral("چمران"), QStringLiteral("زارعی"),  QStringLiteral("ژاله"),
        QStringLiteral("كاظمی"), QStringLiteral("کریمی"),  QStringLiteral("گلزار"),
        QStringLiteral("نوری"),  QStringLiteral("یزدانی"), QStringLiteral("يگانه")};
    QStringList enrolled = alphabetical;
    // The names are enrolled in reverse order, so the list can only come out alphabetical by being
    // sorted.
    std::reverse(enrolled.begin(), enrolled.end());
    for (qsizetype i = 0; i < enrolled.size(); ++i)
        Fixture::enrol({.code = QStringLiteral("P%1").arg(i), .familyName = enrolled[i]});
    FrmCode screen;
    screen.show();
    QComboBox* familyNames = combo(screen, QStringLiteral("DataCombo1"));
    QStringList listed;
    for (int row = 0; row < familyNames->count(); ++row)
        listed << familyNames->itemText(row);
    QCOMPARE(listed, alphabetical);
}

// The name lists hold each name once, found through the names' index: opening the finder costs
// about the same at 2,000 subjects as at 60,000 (reading every row would cost thirty times as
// much).
void TestCodeFinder::openingDoesNotReadEveryRow()
{
    // The steps are counted through SQLite's own handle, which a server store does not have.
    if (TestServerDatabase::wanted())
        QSKIP("counts the steps of the embedded store");
    TestHome home;
    enrolMany(1, 2000);
    // The first count is taken at 2,000 subjects, and the second after 58,000 more.
    const qint64 small = stepsToOpenCodeFinder();
    enrolMany(2001, 60000);
    const qint64 large = stepsToOpenCodeFinder();
    // The larger count must stay below twice the smaller one.
    QVERIFY2(large < 2 * small, qPrintable(QStringLiteral("%1 steps at 2,000 subjects, %2 at "
                                                          "60,000")
                                               .arg(small)
                                               .arg(large)));
}

// The grid holds a page of rows at first; scrolling to its end reads the following ones, in table
// order and each once, with or without a selector's filter.
void TestCodeFinder::gridReadsPagesAsItScrolls()
{
    TestHome home;
    enrolMany(1, 2000);
    FrmCode screen;
    screen.show();
    auto* grid = screen.findChild<QTableView*>(QStringLiteral("DataGrid1"));
    // At first the grid holds only the first page of rows.
    QCOMPARE(grid->model()->rowCount(), SubjectGridModel::PageRows);
    // The timeout is generous, because each scroll may load just one more page.
    QTRY_VERIFY_WITH_TIMEOUT(scrolledToEnd(grid), 20000);
    QStringList all;
    for (int i = 1; i <= 2000; ++i)
        all << QStringLiteral("M%1").arg(i);
    QCOMPARE(gridCodes(screen), all);

    // First names are keyed on i modulo 7, so this one matches i = 3, 10, 17 and so on, up to
    // 2,000.
    retype(screen, QStringLiteral("DataCombo6"), QStringLiteral("نام3"));
    // The new filter starts the grid again at one page.
    QCOMPARE(grid->model()->rowCount(), SubjectGridModel::PageRows);
    QTRY_VERIFY_WITH_TIMEOUT(scrolledToEnd(grid), 20000);
    QStringList named;
    for (int i = 3; i <= 2000; i += 7)
        named << QStringLiteral("M%1").arg(i);
    QCOMPARE(gridCodes(screen), named);
}

void TestCodeFinder::groupReport_data()
{
    QTest::addColumn<QString>("nameChosen");
    QTest::addColumn<QString>("group");
    using Lines = QList<QPair<int, QString>>;
    QTest::addColumn<Lines>("lines");
    // Group B prints its three subjects, numbered from 1 in table order.
    QTest::newRow("group B") << ""
                             << "B" << Lines{{1, "C2"}, {2, "C3"}, {3, "C5"}};
    // The prompt row leaves the group selector untouched, and the report has no lines.
    QTest::newRow("initial text") << "" << groupPrompt << Lines{};
    // Choosing a family name blanks the group selector, so the report has no lines.
    QTest::newRow("after a name choice") << "رضایی"
                                         << "" << Lines{};
}

void TestCodeFinder::groupReport()
{
    using Lines = QList<QPair<int, QString>>;
    QFETCH(QString, nameChosen);
    QFETCH(QString, group);
    QFETCH(Lines, lines);
    TestHome home;
    enrolSubjects();
    // The clinic's name is set here and must appear in the report text.
    Fixture::setSetting(QStringLiteral("Name"), QStringLiteral("کلینیک مهر"));
    FrmCode screen;
    screen.show();
    if (group != groupPrompt)
        retype(screen, QStringLiteral("Combo3"), group);
    if (!nameChosen.isEmpty())
        retype(screen, QStringLiteral("DataCombo1"), nameChosen);
    ModalDriver driver;
    // The box answered here is the notice shown once the report is written.
    driver.box();
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QVERIFY(driver.done());
    QCOMPARE(Reports::files().size(), 1);
    QCOMPARE(Reports::detailLinesOf(Reports::files().first()), lines);
    const QString text = Reports::text(Reports::files().first());
    QVERIFY(text.contains(QStringLiteral("کلینیک مهر")));
    QVERIFY(text.contains(Reports::plain(QStringLiteral("رديف"))));
    // The result rows are read afresh: the hidden box shows the first one's number again.
    QCOMPARE(
        screen.findChild<QLineEdit*>(QStringLiteral("Text3"))->text(),
        Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("C1"), QStringLiteral("ID")));
    // Command6 closes the screen.
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Command6")), Qt::LeftButton);
    QVERIFY(!screen.isVisible());
}

void TestCodeFinder::longGroupReportShowsProgressAndHoldsEveryRow()
{
    TestHome home;
    const QStringList codes = enrolLongGroup();
    FrmCode screen;
    screen.show();
    retype(screen, QStringLiteral("Combo3"), QStringLiteral("B"));
    // -1 stays if no progress dialog ever appears, so the comparison below would fail.
    int progressOutOf = -1; // the rows the progress dialog counts to
    ModalDriver driver;
    driver
        .then([&](QWidget* modal) {
            if (auto* progress = qobject_cast<QProgressDialog*>(modal))
                progressOutOf = progress->maximum();
        })
        .box();
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QVERIFY(driver.done());
    // The dialog counts to the number of group B subjects.
    QCOMPARE(progressOutOf, codes.size());
    // One notice only, and it is an information box.
    QCOMPARE(driver.boxes().size(), 1);
    QCOMPARE(driver.boxes().first().icon, QMessageBox::Information);
    QCOMPARE(Reports::files().size(), 1);
    QList<QPair<int, QString>> expected;
    for (int i = 0; i < codes.size(); ++i)
        expected.append({i + 1, codes[i]});
    QCOMPARE(Reports::detailLinesOf(Reports::files().first()), expected);
    // At least four form feeds show that the report ran over several pages.
    QVERIFY(Reports::text(Reports::files().first()).count(QLatin1Char('\f')) >= 4);
    QCOMPARE(filesInReports().size(), 1); // no partial file beside it
}

void TestCodeFinder::stoppedGroupReportLeavesNothing()
{
    TestHome home;
    enrolLongGroup();
    FrmCode screen;
    screen.show();
    retype(screen, QStringLiteral("Combo3"), QStringLiteral("B"));
    ModalDriver driver;
    driver
        .then([](QWidget* modal) {
            // Presses the progress dialog's push button to stop the report.
            if (auto* progress = qobject_cast<QProgressDialog*>(modal))
                progress->findChild<QPushButton*>()->click();
        })
        .box(); // a notice after the stop would be answered here, and caught below
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    // No box was shown, so the driver never finished.
    QCOMPARE(driver.boxes().size(), 0);
    QVERIFY(!driver.done());
    // Stopping leaves nothing in Reports, not even a partial or hidden file.
    QCOMPARE(filesInReports(), QStringList());
    QVERIFY(screen.isVisible());
    // Even after a stop, the hidden box again shows the ID of the first result row, L001's.
    QCOMPARE(
        screen.findChild<QLineEdit*>(QStringLiteral("Text3"))->text(),
        Fixture::columnOf(QStringLiteral("Print1"), QStringLiteral("L001"), QStringLiteral("ID")));
}

QTEST_MAIN(TestCodeFinder)
#include "tst_codefinder.moc"
