#include "actions/Export.h"
#include "calendar/SolarHijriDate.h"
#include "data/Database.h"
#include "export/CellText.h"
#include "export/ExportFixture.h"
#include "export/ExportReaders.h"
#include "export/SavWriter.h"
#include "questionnaire/Questionnaires.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// The export of a scale other than the built-in one, and the rows of answers of every scale: a
// made-up scale of nine four-point items (item 4 scored in reverse; fourpoint9.json) beside the
// built-in scale's administrations of the export fixture, written to every format and read back
// by the independent readers, on the subject file and (as tst_scaleexport_server) on a server.

namespace {

using ExportFixture::ScaleAdministration;

const QString FourPoint = QStringLiteral("fourpoint9");

// The made-up scale's administrations and what they must score, worked out by hand: values
// 0…3 as coded, item 4 counted as 3 − value; a band (0–4 minimal, 5–9 mild, 10–14 moderate,
// 15–19 moderately severe, 20–27 severe) only when all nine are answered.
struct Scored
{
    ScaleAdministration given;
    int answered;
    int score;
    QString band;
};

QList<Scored> fourPointAdministrations()
{
    return {
        // 0+1+2+(3−3)+0+1+2+3+0
        {{"A-01", 1, "2026-03-21T09:00:00+03:30", "012301230"}, 9, 9, "mild"},
        // eight 3s and item 4's 3 counted 0
        {{"A-01", 2, "2026-12-11T10:00:00+03:30", "333333333"}, 9, 24, "severe"},
        // item 4's 0 counts 3; item 5 unanswered: no band
        {{"Z9", 1, "2026-06-01T08:00:00+04:30", "0000 0000"}, 8, 3, ""},
        // strays (x) and blanks are unanswered: 1+2+3+0+1; no subject row for Q7
        {{"Q7", 1, "2026-12-01T12:00:00+03:30", "1x2 3 0x1"}, 5, 7, ""},
    };
}

const Questionnaire& installFourPoint()
{
    const Questionnaire& scale = ExportFixture::install(QStringLiteral("fourpoint9.json"));
    for (const Scored& each : fourPointAdministrations())
        ExportFixture::add(scale, each.given);
    return scale;
}

QByteArray utf8Key(const QString& code)
{
    return code.toUtf8();
}

QStringList detailsOf(const QString& code)
{
    for (const ExportFixture::Person& person : ExportFixture::people()) {
        if (person.details.at(0) == code)
            return person.details;
    }
    QStringList none(10);
    none[0] = code;
    return none;
}

QString dayOf(const QString& at)
{
    return SolarHijriDate(QDateTime(QDate::fromString(at.left(10), Qt::ISODate), QTime(12, 0)), 0);
}

QString answerOf(QChar c)
{
    return c.isDigit() ? QString(c) : QString();
}

// The rows of the made-up scale's export (one per administration), in order.
QList<QStringList> expectedWide(const Questionnaire& scale)
{
    QList<Scored> all = fourPointAdministrations();
    std::sort(all.begin(), all.end(), [](const Scored& x, const Scored& y) {
        return utf8Key(x.given.code) != utf8Key(y.given.code)
                   ? utf8Key(x.given.code) < utf8Key(y.given.code)
                   : x.given.number < y.given.number;
    });
    QList<QStringList> rows;
    for (const Scored& each : std::as_const(all)) {
        QStringList row = detailsOf(each.given.code);
        row << QString::number(each.given.number) << each.given.at << dayOf(each.given.at);
        for (const QChar c : each.given.answers)
            row << answerOf(c);
        row << QString::number(each.answered) << QString::number(each.score) << each.band
            << scale.version << scale.checksum;
        rows << row;
    }
    return rows;
}

QStringList wideHeader()
{
    QStringList names = ExportFixture::header().mid(0, 13);
    for (int item = 1; item <= 9; ++item)
        names << QStringLiteral("qi%1").arg(item);
    return names << "Answered"
                 << "Score"
                 << "Band"
                 << "Version"
                 << "Checksum";
}

const QStringList LongHeader{"Code",           "Scale", "Version", "Administration",
                             "AdministeredAt", "Item",  "Value"};

struct AnswerRow
{
    QStringList cells;
    QByteArray code;
    QString scale;
    int number;
    int item;
};

// The rows of answers: every answer stored, of the built-in scale's administrations of the
// fixture and of the made-up scale's (of the scale with the id and the group, when not null),
// ordered by code, scale, administration and item.
QList<QStringList> expectedLong(const QString& scaleId = {}, const QString& group = {})
{
    QList<AnswerRow> rows;
    const auto addRows = [&](const QString& id, const QString& version, const QString& code,
                             int number, const QString& at, const QString& answers,
                             const QStringList& linkIds) {
        if ((!scaleId.isNull() && id != scaleId) ||
            (!group.isNull() && detailsOf(code).at(9) != group))
            return;
        for (int item = 0; item < answers.size(); ++item) {
            if (answers.at(item) != QLatin1Char(' '))
                rows.append({{code, id, version, QString::number(number), at, linkIds.at(item),
                              QString(answers.at(item))},
                             utf8Key(code),
                             id,
                             number,
                             item});
        }
    };
    QStringList gdsItems;
    for (int item = 1; item <= 15; ++item)
        gdsItems << QString::number(item);
    for (const ExportFixture::Administration& a : ExportFixture::administrations())
        addRows(Questionnaires::GeriatricDepressionId, QStringLiteral("1"), a.code, a.number, a.at,
                a.answers, gdsItems);
    QStringList fourItems;
    for (int item = 1; item <= 9; ++item)
        fourItems << QStringLiteral("i%1").arg(item);
    for (const Scored& each : fourPointAdministrations())
        addRows(FourPoint, QStringLiteral("2"), each.given.code, each.given.number, each.given.at,
                each.given.answers, fourItems);
    std::sort(rows.begin(), rows.end(), [](const AnswerRow& x, const AnswerRow& y) {
        return std::tie(x.code, x.scale, x.number, x.item) <
               std::tie(y.code, y.scale, y.number, y.item);
    });
    QList<QStringList> cells;
    for (const AnswerRow& row : std::as_const(rows))
        cells << row.cells;
    return cells;
}

// A file read back by the independent reader of its format, with a numeric SPSS value written
// as the plain number it is (readstat writes 9.000000).
QList<QStringList> readBack(const QString& path, QString* error)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("csv"))
        return ExportReaders::readCsv(path, error);
    if (suffix == QLatin1String("xlsx"))
        return ExportReaders::readXlsx(path, error).cells;
    QList<QStringList> rows = ExportReaders::readSav(path, error);
    const QList<ExportReaders::SavVariable> dictionary = ExportReaders::savDictionary(path, error);
    for (qsizetype row = 1; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size() && column < dictionary.size(); ++column) {
            if (dictionary.at(column).numeric && !rows[row][column].isEmpty())
                rows[row][column] = QString::number(rows[row][column].toDouble());
        }
    }
    return rows;
}

// A text as the format keeps it: no format keeps NUL; CSV marks a formula; SPSS drops trailing
// blanks.
QString asKept(const QString& text, const QString& suffix)
{
    QString kept = text;
    kept.replace(QChar(0), QChar(QChar::ReplacementCharacter));
    if (suffix == QLatin1String("csv") && CellText::looksLikeFormula(text))
        kept.prepend(QLatin1Char('\''));
    if (suffix == QLatin1String("sav")) {
        while (kept.endsWith(QLatin1Char(' ')))
            kept.chop(1);
    }
    return kept;
}

// Compares the rows cell by cell, naming the cell that differs. SPSS codes gender and marital
// status and keeps only numbers of the age (shown by the built-in scale's tests): those
// columns are left out there.
void compareRows(const QList<QStringList>& actual, const QList<QStringList>& expected,
                 const QStringList& header, const QString& suffix)
{
    QCOMPARE(actual.size(), expected.size() + 1);
    QCOMPARE(actual.constFirst(), header);
    const QStringList coded{"Sen", "Jens", "Taahol"};
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(actual.at(row + 1).size(), header.size());
        for (int column = 0; column < header.size(); ++column) {
            if (suffix == QLatin1String("sav") && coded.contains(header.at(column)))
                continue;
            const QString want = asKept(expected.at(row).at(column), suffix);
            if (actual.at(row + 1).at(column) != want)
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: got «%3», want «%4»")
                                     .arg(row)
                                     .arg(header.at(column))
                                     .arg(actual.at(row + 1).at(column).left(80), want.left(80))));
        }
    }
}

Failure exportTo(const QString& target, const ExportTable::Layout& layout,
                 const ExportTable::Filter& filter = {})
{
    Export job(layout);
    return job.run(target, filter);
}

// ---- the command line ---------------------------------------------------------------------------

ExportFixture::ProgramRun senvora(const QString& home, const QStringList& arguments)
{
    return ExportFixture::runProgram(QStringLiteral(SENVORA_EXECUTABLE), home, arguments);
}

bool isOneRefusalLine(const QString& err)
{
    static const QRegularExpression line(
        QStringLiteral("^[^\n]*[\\x{0600}-\\x{06FF}][^\n]* — [^\n]*[a-z][^\n]*\n$"));
    return line.match(err).hasMatch();
}

} // namespace

class TestScaleExport : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void everyFormatHoldsTheRows_data();
    void everyFormatHoldsTheRows();
    void dictionaryLabelsTheOptions();
    void textCodesAreLabelledAsText();
    void olderVersionKeepsItsScore();
    void itemColumnsAreVariableNames_data();
    void itemColumnsAreVariableNames();
    void commandLineExportsAScale();
    void commandLineRefuses_data();
    void commandLineRefuses();
};

// The registry holds what the store of the test's own folder has installed: none yet.
void TestScaleExport::init()
{
    Questionnaires::setInstalled({});
}

void TestScaleExport::everyFormatHoldsTheRows_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("perAnswer");
    QTest::addColumn<bool>("oneScale");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("valueNumeric"); // SPSS: the answers of rows of answers numeric
    for (const char* suffix : {"csv", "xlsx", "sav"}) {
        QTest::addRow("%s, the scale's administrations", suffix)
            << suffix << false << true << QString() << true;
        // The built-in scale's fixture has a stray text: Value is text.
        QTest::addRow("%s, every scale's answers", suffix)
            << suffix << true << false << QString() << false;
        QTest::addRow("%s, the scale's answers of group A", suffix)
            << suffix << true << true << QStringLiteral("A") << true;
    }
}

void TestScaleExport::everyFormatHoldsTheRows()
{
    QFETCH(QString, suffix);
    QFETCH(bool, perAnswer);
    QFETCH(bool, oneScale);
    QFETCH(QString, group);
    QFETCH(bool, valueNumeric);
    TestHome home;
    ExportFixture::write();
    const Questionnaire& scale = installFourPoint();
    const QString target = home.file(QStringLiteral("scale.") + suffix);
    ExportTable::Filter filter;
    filter.group = group;
    const Failure failed = exportTo(target, {oneScale ? &scale : nullptr, perAnswer}, filter);
    QVERIFY2(!failed, qPrintable(failed.step + QLatin1Char(' ') + failed.detail));
    QString error;
    const QList<QStringList> rows = readBack(target, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (perAnswer)
        compareRows(rows, expectedLong(oneScale ? FourPoint : QString(), group), LongHeader,
                    suffix);
    else
        compareRows(rows, expectedWide(scale), wideHeader(), suffix);
    if (suffix == QLatin1String("sav") && perAnswer) {
        const auto dictionary = ExportReaders::savDictionary(target, &error);
        QCOMPARE(dictionary.constLast().name, QStringLiteral("Value"));
        QCOMPARE(dictionary.constLast().numeric, valueNumeric);
    }
}

// SPSS: each item is numeric and labelled by the scale's options; the definition's version and
// checksum are text.
void TestScaleExport::dictionaryLabelsTheOptions()
{
    TestHome home;
    const Questionnaire& scale = installFourPoint();
    const QString target = home.file(QStringLiteral("labels.sav"));
    QVERIFY(!exportTo(target, ExportTable::administrationsOf(scale)));
    QString error;
    const QList<ExportReaders::SavVariable> dictionary =
        ExportReaders::savDictionary(target, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QMap<double, QString> options{{0, "not at all"},
                                        {1, "several days"},
                                        {2, "more than half the days"},
                                        {3, "nearly every day"}};
    QStringList names;
    for (const ExportReaders::SavVariable& variable : dictionary) {
        names << variable.name;
        if (variable.name.startsWith(QLatin1String("qi"))) {
            QVERIFY(variable.numeric);
            QCOMPARE(variable.valueLabels, options);
            QVERIFY(!variable.label.isEmpty());
        }
        if (variable.name == QLatin1String("Version") || variable.name == QLatin1String("Checksum"))
            QVERIFY(!variable.numeric);
    }
    QCOMPARE(names, wideHeader());
}

// Options whose codes are not numbers ("y", "n") stay text, labelled by the same codes.
void TestScaleExport::textCodesAreLabelledAsText()
{
    TestHome home;
    const Questionnaire& scale = ExportFixture::install(QStringLiteral("peritem.json"));
    QCOMPARE(scale.optionsOf(1).constFirst().code, QStringLiteral("y"));
    QString answers;
    for (int item = 1; item <= scale.itemCount(); ++item)
        answers += scale.optionsOf(item).constLast().code.at(0);
    ExportFixture::add(scale, {"A-01", 1, "2026-03-21T09:00:00+03:30", answers});
    for (const QString& name : {QStringLiteral("codes.sav"), QStringLiteral("codes.xlsx")}) {
        const QString target = home.file(name);
        QVERIFY(!exportTo(target, ExportTable::administrationsOf(scale)));
        QString error;
        const QList<QStringList> rows = readBack(target, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).at(13), QStringLiteral("n"));
    }
    QString error;
    const auto dictionary = ExportReaders::savDictionary(home.file("codes.sav"), &error);
    QCOMPARE(dictionary.at(13).name, QStringLiteral("qa"));
    QVERIFY(!dictionary.at(13).numeric);
    QCOMPARE(dictionary.at(13).textLabels, (QMap<QString, QString>{{"y", "yes"}, {"n", "no"}}));
}

// A new version of the scale (item 4 no longer reversed, bands of one letter) changes no earlier
// administration: each row is counted, scored and banded by the definition it was given under,
// names it, and keeps its band whole in every format.
void TestScaleExport::olderVersionKeepsItsScore()
{
    TestHome home;
    const Questionnaire& second = installFourPoint();
    const QString secondChecksum = second.checksum;
    QList<QPair<QString, QString>> edits{
        {QStringLiteral("\"version\": \"2\""), QStringLiteral("\"version\": \"3\"")},
        {QStringLiteral("\"reverse\": true"), QStringLiteral("\"reverse\": false")}};
    for (const char* band : {"minimal", "mild", "moderately severe", "moderate", "severe"})
        edits.append({QStringLiteral("\"text\": \"%1\"").arg(QLatin1String(band)),
                      QStringLiteral("\"text\": \"%1\"").arg(QLatin1Char(band[2]))});
    const Questionnaire& third =
        ExportFixture::installEdited(QStringLiteral("fourpoint9.json"), edits);
    QCOMPARE(Questionnaires::byId(FourPoint), &third);
    QVERIFY(third.checksum != secondChecksum);
    ExportFixture::add(third, {"A-01", 3, "2026-12-12T10:00:00+03:30", "333333333"});
    const QStringList header = wideHeader();
    const auto column = [&header](const char* name) {
        return static_cast<int>(header.indexOf(QLatin1String(name)));
    };
    const QString v2 = QStringLiteral("2|") + secondChecksum;
    const QString v3 = QStringLiteral("3|") + third.checksum;
    for (const QString& name : {QStringLiteral("versions.csv"), QStringLiteral("versions.sav")}) {
        const QString target = home.file(name);
        QVERIFY(!exportTo(target, ExportTable::administrationsOf(third)));
        QString error;
        const QList<QStringList> rows = readBack(target, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList seen;
        for (const QStringList& row : rows.mid(1))
            seen << QStringList{row.at(0),
                                row.at(column("Administration")),
                                row.at(column("Score")),
                                row.at(column("Band")),
                                row.at(column("Version")),
                                row.at(column("Checksum"))}
                        .join(QLatin1Char('|'));
        QCOMPARE(seen, (QStringList{"A-01|1|9|mild|" + v2, "A-01|2|24|severe|" + v2,
                                    "A-01|3|27|v|" + v3, "Q7|1|7||" + v2, "Z9|1|3||" + v2}));
    }
}

void TestScaleExport::itemColumnsAreVariableNames_data()
{
    QTest::addColumn<QStringList>("linkIds");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("numbers") << QStringList{"1", "2", "15"} << QStringList{"q1", "q2", "q15"};
    QTest::newRow("form library paths") << QStringList{"/44250-9", "/44250-9/a", "item.1."}
                                        << QStringList{"q_44250_9", "q_44250_9_a", "qitem.1_"};
    QTest::newRow("alike but for case or sign")
        << QStringList{"a", "A", "a-1", "a_1"} << QStringList{"qa", "qA_2", "qa_1", "qa_1_2"};
    QTest::newRow("longest") << QStringList{QString(64, QLatin1Char('x')),
                                            QString(63, QLatin1Char('x')) + QLatin1Char('y')}
                             << QStringList{QLatin1Char('q') + QString(63, QLatin1Char('x')),
                                            QLatin1Char('q') + QString(61, QLatin1Char('x')) +
                                                QStringLiteral("_2")};
}

// Every item column is a name SPSS takes, however the linkIds are written.
void TestScaleExport::itemColumnsAreVariableNames()
{
    QFETCH(QStringList, linkIds);
    QFETCH(QStringList, names);
    Questionnaire scale;
    scale.id = QStringLiteral("names");
    for (const QString& linkId : std::as_const(linkIds))
        scale.items.append({QStringLiteral("text"), Questionnaire::Yes, linkId});
    QCOMPARE(ExportTable::itemColumnNames(scale), names);
    TestHome home;
    QFile file(home.file(QStringLiteral("names.sav")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    SavWriter writer(ExportTable::columns(scale));
    ExportCursor::Widths stored;
    stored.subject = QList<int>(10, 1);
    QVERIFY2(writer.begin(file.handle(), 0, ExportTable::widths({&scale, false}, stored)),
             qPrintable(writer.error()));
    QVERIFY2(writer.end(), qPrintable(writer.error()));
    file.close();
    QString error;
    QStringList read;
    for (const ExportReaders::SavVariable& variable :
         ExportReaders::savDictionary(file.fileName(), &error))
        read << variable.name;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read.mid(13, names.size()), names);
}

void TestScaleExport::commandLineExportsAScale()
{
    TestHome home;
    ExportFixture::write();
    const Questionnaire& scale = installFourPoint();
    const QList<QStringList> wide = expectedWide(scale);
    Database::closeAll();
    const ExportFixture::ProgramRun byScale =
        senvora(home.path(), {"--export", home.file("fp.csv"), "--scale", FourPoint});
    QVERIFY2(byScale.status == 0, qPrintable(byScale.err));
    QVERIFY2(byScale.out.contains(QString::number(wide.size())), qPrintable(byScale.out));
    QString error;
    compareRows(readBack(home.file("fp.csv"), &error), wide, wideHeader(), "csv");
    // Without --scale: the built-in scale exactly as always, whatever else is installed.
    QVERIFY(senvora(home.path(), {"--export", home.file("gds.csv")}).status == 0);
    compareRows(readBack(home.file("gds.csv"), &error), ExportFixture::expectedRows(),
                ExportFixture::header(), "csv");
    QVERIFY(senvora(home.path(), {"--export", home.file("gds2.csv"), "--scale", "gds15"}).status ==
            0);
    compareRows(readBack(home.file("gds2.csv"), &error), ExportFixture::expectedRows(),
                ExportFixture::header(), "csv");
    // Rows of answers of every scale, and of one scale in one group.
    const ExportFixture::ProgramRun perAnswer =
        senvora(home.path(), {"--long", "--export", home.file("long.sav")});
    QVERIFY2(perAnswer.status == 0, qPrintable(perAnswer.err));
    compareRows(readBack(home.file("long.sav"), &error), expectedLong(), LongHeader, "sav");
    QVERIFY(senvora(home.path(), {"--export", home.file("longA.xlsx"), "--long", "--scale",
                                  FourPoint, "--group", "A"})
                .status == 0);
    compareRows(readBack(home.file("longA.xlsx"), &error), expectedLong(FourPoint, "A"), LongHeader,
                "xlsx");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const ExportFixture::ProgramRun help = senvora(home.path(), {"--help"});
    QVERIFY(help.out.contains(QLatin1String("--scale")) &&
            help.out.contains(QLatin1String("--long")));
}

void TestScaleExport::commandLineRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named"); // what the message must name
    QTest::addColumn<int>("status");
    QTest::newRow("unknown scale")
        << QStringList{"--export", "x.csv", "--scale", "phq9"} << "phq9" << 2;
    QTest::newRow("unknown scale, rows of answers")
        << QStringList{"--export", "x.sav", "--long", "--scale", "fourpoint"} << "fourpoint" << 2;
    QTest::newRow("scale without export") << QStringList{"--scale", FourPoint} << "--scale" << 2;
    QTest::newRow("long without export") << QStringList{"--long"} << "--long" << 2;
    QTest::newRow("scale without id")
        << QStringList{"--export", "x.csv", "--scale"} << "--scale" << 2;
}

// Refused with exit status 2, one line Persian — English naming the cause, and no file.
void TestScaleExport::commandLineRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    QFETCH(int, status);
    TestHome home;
    installFourPoint();
    Database::closeAll();
    for (QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("x.")))
            argument = home.file(argument);
    }
    const ExportFixture::ProgramRun result = senvora(home.path(), arguments);
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(named), qPrintable(result.err));
    QVERIFY2(isOneRefusalLine(result.err), qPrintable(result.err));
    QCOMPARE(
        QDir(home.path())
            .entryList({QStringLiteral("x.*"), QStringLiteral(".x.*")}, QDir::Files | QDir::Hidden),
        QStringList());
}

QTEST_MAIN(TestScaleExport)
#include "tst_scaleexport.moc"
