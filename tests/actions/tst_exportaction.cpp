/*
 * Runs the Export action on fixture data and reads each written file back with a separate reader
 * for its format, so the checks see the cells as stored. The tests cover scoring by a scale that
 * is not the standard one, cancelling from the progress callback, the argument checks Export
 * exposes (extension, days, group) and the trail rows a finished export leaves. run returns a
 * Failure that is false on success. A cancelled run also returns no failure, and cancelled() tells
 * it apart from a finished one.
 */
#include "actions/Export.h"
#include "data/AuditTrail.h"
#include "data/OutgoingTrail.h"
#include "export/ExportFixture.h"
#include "export/ExportReaders.h"
#include "questionnaire/Questionnaires.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// A scale of three items, keyed yes, no, yes, with two bands: not the standard one.
Questionnaire threeItems()
{
    Questionnaire scale;
    scale.id = QStringLiteral("three");
    scale.items = {{QStringLiteral("one"), Questionnaire::Yes},
                   {QStringLiteral("two"), Questionnaire::No},
                   {QStringLiteral("three"), Questionnaire::Yes}};
    // The two bands cover every possible score of three items: 0 and 1 are low, 2 and 3 are high.
    scale.bands = {{0, 1, QStringLiteral("low")}, {2, 3, QStringLiteral("high")}};
    return scale;
}

// The cells of an exported file, read back by the format's independent reader.
QList<QStringList> readBack(const QString& path)
{
    return ExportReaders::readByExtension(path);
}

// A cell as written: the same text, or the same number (a statistics file writes 3 as
// 3.000000).
bool sameCell(const QString& actual, const QString& expected)
{
    bool number = false;
    const double value = actual.toDouble(&number);
    // Text must match exactly unless the cell parses as a number, so 3.000000 matches "3". An
    // empty expected cell matches only an empty cell, so a blank is never taken for 0.
    return actual == expected || (number && !expected.isEmpty() && value == expected.toDouble());
}

QStringList entries(const QString& folder)
{
    // Hidden and system entries are listed too, so a temporary file left in the folder would show
    // up in the comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class TestExportAction : public QObject
{
    Q_OBJECT

  private slots:
    void theScaleNamesTheItemsAndScores_data();
    void theScaleNamesTheItemsAndScores();
    void cancelLeavesTheEarlierFile_data();
    void cancelLeavesTheEarlierFile();
    void choicesAreCheckedAsValues_data();
    void choicesAreCheckedAsValues();
    void finishedExportsAreTrailedWithWhereTo();
};

void TestExportAction::theScaleNamesTheItemsAndScores_data()
{
    QTest::addColumn<QString>("name");
    // There is one row per format, and the extension alone selects which writer and reader are
    // used.
    for (const char* name : {"three.csv", "three.xlsx", "three.sav"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The export writes the items of the scale it is given, read from that scale's answers, and
// scores and bands them by that scale, in every format.
void TestExportAction::theScaleNamesTheItemsAndScores()
{
    QFETCH(QString, name);
    TestHome home;
    // One subject, T1, is given the test three times. Each answer string holds one character per
    // item in order, so only the first three characters count for this scale.
    ExportFixture::addPerson({{"T1", "Ana", "Bo", "70", "", "", "", "1403/01/01", "10:00", "A"}});
    ExportFixture::add({"T1", 1, "2026-03-20T09:00:00+03:30", "101000000000000"});
    // The x in second place is not a valid answer. The expected row shows q2 blank, two items
    // answered and no band, even though a score of 1 would fall in the low band.
    ExportFixture::add({"T1", 2, "2026-04-20T09:00:00+03:30", "0x1111111111111"});
    ExportFixture::add({"T1", 3, "2026-05-20T09:00:00+03:30", "010111111111111"});
    const Questionnaire scale = threeItems();
    ExportFixture::giveTo(scale.id);
    Export action(scale);
    const QString target = home.file(name);
    QVERIFY(!action.run(target, {}));
    // Three data rows plus the header make four records.
    QCOMPARE(action.rowsWritten(), 3);
    const QList<QStringList> records = readBack(target);
    QCOMPARE(records.size(), 4);
    // The scale's own columns start at column 12 with the administration date; the data checks
    // below start one column later, at q1.
    QCOMPARE(records.constFirst().mid(12),
             (QStringList{"AdministeredDate", "q1", "q2", "q3", "Answered", "Score", "Band",
                          "Version", "Checksum"}));
    // q1 … q3, Answered, Score, Band, and the definition each was given under (as stored).
    const QList<QStringList> expected{{"1", "0", "1", "3", "3", "high", "1", ""},
                                      {"0", "", "1", "2", "1", "", "1", ""},
                                      {"0", "1", "0", "3", "0", "low", "1", ""}};
    // Tracing the first row: answers 1, 0, 1 against keys yes, no, yes agree three times, giving
    // score 3 and band high. The third row, 0, 1, 0, agrees with none, giving score 0 and band
    // low.
    for (int row = 0; row < expected.size(); ++row) {
        const QStringList cells = records.at(row + 1).mid(13);
        QCOMPARE(cells.size(), expected.at(row).size());
        for (int column = 0; column < cells.size(); ++column)
            QVERIFY2(sameCell(cells.at(column), expected.at(row).at(column)),
                     qPrintable(QStringLiteral("row %1: %2").arg(row).arg(cells.join(' '))));
    }
}

void TestExportAction::cancelLeavesTheEarlierFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("after"); // the progress report that cancels (0: the one at the start)
    // Each format is cancelled once at the first report and once after one slice.
    for (const char* name : {"out.csv", "out.xlsx", "out.sav"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 at the start").arg(name)))
            << QString::fromLatin1(name) << 0;
        QTest::newRow(qPrintable(QStringLiteral("%1 after a slice").arg(name)))
            << QString::fromLatin1(name) << 1;
    }
}

// Cancelled from its progress, the export leaves the file that was there and nothing else, and
// says it was cancelled rather than failed.
void TestExportAction::cancelLeavesTheEarlierFile()
{
    QFETCH(QString, name);
    QFETCH(int, after);
    TestHome home;
    ExportFixture::write();
    // Fifty rows are added beyond the fixture's own, so a slice of ten still leaves rows to write
    // when the cancel comes.
    ExportFixture::addMany(50, QStringLiteral("2026-05-05T10:00:00+03:30"),
                           QStringLiteral("101010101010101"));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("out")));
    const QString folder = home.file(QStringLiteral("out"));
    const QString target = folder + QLatin1Char('/') + name;
    {
        // A file already sits at the target, and a cancelled export must leave its bytes as they
        // are.
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    Export action(Questionnaires::standard());
    QList<int> seen;
    int total = 0;
    // The last argument sets the slice size: reports come at 0, 10, 20 rows and so on, and the
    // callback returning false cancels. With after 0 the first report, at 0 rows, returns false.
    // With after 1 the report at 0 returns true and the one at 10 returns false.
    const Failure failed = action.run(
        target, {},
        [&](int written, int rows) {
            seen << written;
            total = rows;
            return seen.size() <= after;
        },
        10);
    // Cancelling is not a failure: run returns no failure, and cancelled() is what says the export
    // stopped.
    QVERIFY(!failed);
    QVERIFY(action.cancelled());
    // The callback's second argument is the total to write: the fixture's rows plus the fifty
    // added.
    QCOMPARE(total, static_cast<int>(ExportFixture::expectedRows().size()) + 50);
    QCOMPARE(seen.size(), after + 1);
    QCOMPARE(seen.constLast(), after * 10);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("earlier"));
    // Only the earlier file remains in the folder, so no partial or temporary file is left beside
    // it.
    QCOMPARE(entries(folder), QStringList{name});
}

void TestExportAction::choicesAreCheckedAsValues_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("step");
    // kind holds a Failure::Kind as an int, and step holds the check that refused, empty when none
    // did.
    const auto none = static_cast<int>(Failure::Kind::None);
    const auto refused = static_cast<int>(Failure::Kind::Refused);
    // The extension is matched regardless of case.
    QTest::newRow("all fine") << "x.CSV"
                              << "A" << QDate(2026, 1, 1) << QDate(2026, 1, 1) << none << QString();
    QTest::newRow("unknown extension")
        << "x.pdf" << QString() << QDate() << QDate() << refused << Export::ExtensionStep;
    QTest::newRow("no extension") << "x" << QString() << QDate() << QDate() << refused
                                  << Export::ExtensionStep;
    QTest::newRow("days reversed") << "x.sav" << QString() << QDate(2026, 1, 2) << QDate(2026, 1, 1)
                                   << refused << Export::DaysStep;
    // C9 is known only because the one subject added below belongs to that group.
    QTest::newRow("a group only a subject has") << "x.xlsx"
                                                << "C9" << QDate() << QDate() << none << QString();
    // The quote is looked up as part of a plain value, and the group is simply not found.
    QTest::newRow("unknown group")
        << "x.xlsx"
        << "Q'Z" << QDate() << QDate() << static_cast<int>(Failure::Kind::NotFound)
        << Export::GroupStep;
}

void TestExportAction::choicesAreCheckedAsValues()
{
    QFETCH(QString, target);
    QFETCH(QString, group);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, kind);
    QFETCH(QString, step);
    TestHome home;
    ExportFixture::addPerson({{"S1", "", "", "", "", "", "", "", "", "C9"}});
    // The checks run in order and stop at the first failure, so each row expects the step of the
    // first check it fails.
    Failure failed = Export::checkExtension(target);
    if (!failed)
        failed = Export::checkDays({group, from, to});
    if (!failed)
        failed = Export::checkGroup(group);
    QCOMPARE(static_cast<int>(failed.kind), kind);
    QCOMPARE(failed.step, step);
}

// Rows that leave the registry are trailed once the file is in place: where to, and whether
// identified; a cancelled export leaves no row.
void TestExportAction::finishedExportsAreTrailedWithWhereTo()
{
    TestHome home;
    ExportFixture::write();
    const QString identified = home.file(QStringLiteral("named.csv"));
    const QString deidentified = home.file(QStringLiteral("research.csv"));
    // The test runs an identified export, then a deidentified one through setDeidentified, then
    // one whose callback cancels at its first report.
    QVERIFY(!Export(Questionnaires::standard()).run(identified, {}));
    Export research(Questionnaires::standard());
    research.setDeidentified(true);
    QVERIFY(!research.run(deidentified, {}));
    Export cancelled(Questionnaires::standard());
    QVERIFY(
        !cancelled.run(home.file(QStringLiteral("never.csv")), {}, [](int, int) { return false; }));
    QVERIFY(cancelled.cancelled());

    QList<QStringList> rows;
    // Of the rows read with an empty code, only the Export ones are kept, each as target path,
    // identification mark and user.
    for (const AuditTrail::Entry& entry : AuditTrail::entries(QString())) {
        if (entry.action == OutgoingTrail::Action::Export)
            rows << QStringList{entry.change.field, entry.change.newValue, entry.user};
    }
    // The user is taken from the first row rather than fixed, and only has to be non-empty; both
    // rows must then name that same user.
    const QString user = rows.isEmpty() ? QString() : rows.constFirst().value(2);
    QVERIFY(!user.isEmpty());
    const QList<QStringList> expected{
        {QDir::toNativeSeparators(identified), OutgoingTrail::Identified, user},
        {QDir::toNativeSeparators(deidentified), OutgoingTrail::Deidentified, user}};
    // Exactly two rows, in run order: the cancelled export wrote none, and paths are compared in
    // the platform's native separators.
    QCOMPARE(rows, expected);
}

QTEST_MAIN(TestExportAction)
#include "tst_exportaction.moc"
