/*
 * Builds export test data and the results expected from it. It writes subjects and their earlier
 * administrations into the Subjects store, installs scale definitions read from the test scale
 * directory, and runs the program as a separate process. people and administrations feed both the
 * writes (write, add) and the expectations (expectedRows), so changing a row changes both. Every
 * statement passes through exec, which aborts the run on any SQL error. Writes of several rows go
 * through inOneTransaction so a fixture is written whole.
 */
#include "export/ExportFixture.h"

#include "calendar/SolarHijriDate.h"
#include "data/Database.h"
#include "data/ScaleStore.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "support/EarlierAdministrations.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <functional>

namespace ExportFixture {

namespace {

// Gender and marital values written into IDE as plain text.
const QString Male = QStringLiteral("مرد");
const QString Female = QStringLiteral("زن");
const QString Single = QStringLiteral("مجرد");
const QString Married = QStringLiteral("متأهل");

QSqlQuery exec(const QString& sql, const QVariantList& values = {})
{
    // Values bind positionally, in list order, to the statement's ? marks.
    QSqlQuery query(Database::connection(Database::File::Subjects));
    if (!query.prepare(sql))
        qFatal("prepare: %s", qPrintable(query.lastError().text()));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("exec: %s", qPrintable(query.lastError().text()));
    return query;
}

// One write of the fixture, all of its rows or none.
void inOneTransaction(const std::function<void()>& writes)
{
    // Aborts if begin or commit fails. A failing statement inside writes aborts through exec
    // before commit is reached.
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    if (!db.transaction())
        qFatal("begin: %s", qPrintable(db.lastError().text()));
    writes();
    if (!db.commit())
        qFatal("commit: %s", qPrintable(db.lastError().text()));
}

// A text holding the NUL character; a server stores no such text, so there it holds U+2400
// (the symbol for NUL) instead.
QString withNul()
{
    const QChar nul = Database::isServer(Database::File::Subjects) ? QChar(0x2400) : QChar(0);
    return QStringLiteral("N") + nul + QStringLiteral("UL");
}

QString storedAnswer(QChar c)
{
    // A blank slot means no answer and becomes an empty text.
    if (c == QLatin1Char(' '))
        return {};
    if (c == QLatin1Char('x'))
        return QStringLiteral("x");
    return QString(c);
}

} // namespace

QStringList header()
{
    // Ten subject columns, then the administration's number, timestamp and date, then q1..q15,
    // then Answered, Score and Band: 31 in all, the same layout expectedRows builds.
    QStringList names{"Code",
                      "FName",
                      "LName",
                      "Sen",
                      "Jens",
                      "Taahol",
                      "Tahsil",
                      "Date",
                      "Time",
                      "Group",
                      "Administration",
                      "AdministeredAt",
                      "AdministeredDate"};
    for (int item = 1; item <= 15; ++item)
        names << QStringLiteral("q%1").arg(item);
    names << "Answered"
          << "Score"
          << "Band";
    return names;
}

QList<Person> people()
{
    const QString nul = withNul();
    // Each details list is in IDE column order, Code to Group, as addPerson binds it. The rows
    // hold commas, quotes, line breaks, direction marks, leading = + - @, a tab, NUL and a
    // 10000-character name.
    return {
        {{"A-01", "علی", "رضایی", "72", Male, Married, "دیپلم", "1403/01/01", "10:00", "A"}},
        {{"B,02", "Sean \"the\" O'Brien", "line1\nline2\r\nline3", "", Female, Single,
          QStringLiteral("\u202Eabc\u202C\u200F, \u200Cکتاب"), "1403/02/02", "11:30", "B"}},
        {{"=1+1", "+98", "-x", "abc", "نامشخص", "", "@SUM(A1)", "1403/03/03", "\tTAB", "A"}},
        {{nul, nul, QString(10000, QChar(0x06A9)), "80", Male, Single, "\rCR", "1403/04/04",
          "12:00", "C"}},
        {{"Z9", "بی", "اجرا", "65", Female, Married, "", "1403/05/05", "09:00", "A"}},
    };
}

QList<Administration> administrations()
{
    const QString nul = withNul();
    // Q7 has no person, and Z9 has a person but no administration. In each answer string, 1 and 0
    // are given answers, while blank and x are not.
    return {
        {"A-01", 1, "2026-03-20T09:00:00+03:30", "111111111111111"},
        {"A-01", 2, "2026-12-11T14:56:29+03:30", "0101010101     "},
        {"B,02", 1, "2026-06-01T08:00:00+04:30", "000000000000000"},
        {"=1+1", 1, "2026-01-05T10:00:00+03:30", "               "},
        {nul, 1, "2026-09-22T23:30:00+03:30", "100110011001100"},
        {"Q7", 1, "2026-12-01T12:00:00+03:30", "1x0x1x0x1x0x1x0"},
    };
}

namespace {

// An insert of administrations: the columns after Code, Number and AdministeredAt are the
// answers, whose values follow the given ones; rows says where the rows come from.
void insertAdministrations(const QString& rows, QVariantList values, const QString& answers)
{
    // Fifteen answer columns named "1".."15", each adding one value after the given ones.
    QStringList columns;
    for (int item = 1; item <= 15; ++item) {
        columns << QStringLiteral("\"%1\"").arg(item);
        values << storedAnswer(answers.at(item - 1));
    }
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QString error;
    // The insert must sit between begin and move; either failing aborts the run.
    if (!EarlierAdministrations::begin(db, &error))
        qFatal("begin: %s", qPrintable(error));
    // %1 becomes the INSERT head and %2 the 15 extra ? marks. For add this gives VALUES with 18
    // marks: code, number, timestamp, then 15 answers.
    exec(rows.arg(QStringLiteral("INSERT INTO \"%1\" (\"Code\", \"Number\", \"AdministeredAt\", ")
                          .arg(EarlierAdministrations::Table) +
                      columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
                  QStringLiteral(", ?").repeated(15)),
         values);
    if (!EarlierAdministrations::move(db, &error))
        qFatal("move: %s", qPrintable(error));
}

} // namespace

void add(const Administration& a)
{
    // a.answers must hold at least 15 characters, one per item.
    insertAdministrations(QStringLiteral("%1 VALUES (?, ?, ?%2)"), {a.code, a.number, a.at},
                          a.answers);
}

void giveTo(const QString& scaleId)
{
    // With no WHERE, every scale administration is moved to scaleId.
    exec(QStringLiteral("UPDATE \"ScaleAdministration\" SET \"Scale\" = ?"), {scaleId});
}

void addPerson(const Person& person)
{
    QVariantList values;
    for (const QString& text : person.details)
        values << text;
    exec(QStringLiteral("INSERT INTO \"IDE\" (\"Code\", \"FName\", \"LName\", \"Sen\", "
                        "\"Jens\", \"Taahol\", \"Tahsil\", \"Date\", \"Time\", \"Group\") "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         values);
}

void write()
{
    // Persons are written before administrations, all in one transaction.
    inOneTransaction([] {
        for (const Person& p : people())
            addPerson(p);
        for (const Administration& a : administrations())
            add(a);
    });
}

void addMany(int count, const QString& at, const QString& answers)
{
    // One statement, the rows counted out by the store itself: quick even for many.
    insertAdministrations(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                         "FROM n WHERE i < ?) %1 SELECT 'P' || i, 1, ?%2 FROM n"),
                          {count - 1, at}, answers);
}

QList<QStringList> expectedRows(const QString& group, QDate from, QDate to)
{
    const Questionnaire& scale = Questionnaires::standard();
    QList<QStringList> rows;
    for (const Administration& a : administrations()) {
        // The day is the first ten characters of the ISO timestamp, so the offset does not shift
        // it. Both bounds are inclusive, and an invalid bound leaves that side open.
        const QDate day = QDate::fromString(a.at.left(10), Qt::ISODate);
        if ((from.isValid() && day < from) || (to.isValid() && day > to))
            continue;
        // An administration without a person keeps only its code, with nine empty details.
        QStringList details(10);
        details[0] = a.code;
        for (const Person& p : people()) {
            if (p.details.at(0) == a.code) {
                details = p.details;
                break;
            }
        }
        // A null group matches every row, while an empty but non-null group matches only rows with
        // no group.
        if (!group.isNull() && details.at(9) != group)
            continue;
        QStringList row = details;
        row << QString::number(a.number) << a.at << SolarHijriDate(QDateTime(day, QTime(12, 0)), 0);
        int answered = 0;
        int score = 0;
        for (int item = 1; item <= 15; ++item) {
            const QChar c = a.answers.at(item - 1);
            const bool given = c == QLatin1Char('1') || c == QLatin1Char('0');
            row << (given ? QString(c) : QString());
            answered += given ? 1 : 0;
            // Only 1 and 0 count as answered, and a point is scored when the answer equals the
            // keyed answer. Example: 0101010101 and five blanks gives Answered 10 and no Band.
            score += given && QString(c) == scale.keyedAnswer(item) ? 1 : 0;
        }
        row << QString::number(answered) << QString::number(score)
            << (answered == 15 ? scale.bandText(score) : QString());
        rows << row;
    }
    // Rows are ordered by the UTF-8 bytes of the code, then by administration number, so A-01's
    // number 1 precedes its number 2.
    std::sort(rows.begin(), rows.end(), [](const QStringList& x, const QStringList& y) {
        const QByteArray a = x.at(0).toUtf8();
        const QByteArray b = y.at(0).toUtf8();
        return a != b ? a < b : x.at(10).toInt() < y.at(10).toInt();
    });
    return rows;
}

namespace {

QByteArray scaleFile(const QString& fileName)
{
    QFile file(QStringLiteral(SENVORA_TEST_SCALES "/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

const Questionnaire& installed(const QByteArray& definition)
{
    // The local is only parsed and installed; the returned reference comes from the reloaded
    // registry, not from this object.
    Questionnaire scale;
    if (const DefinitionProblem problem = ScaleDefinition::read(definition, &scale))
        qFatal("definition refused: %s", qPrintable(problem.field));
    DefinitionProblem refused;
    // Aborts if installation fails or the definition is refused.
    if (const Failure failed = ScaleStore::install(scale, &refused); failed || refused)
        qFatal("not installed: %s %s", qPrintable(failed.detail), qPrintable(refused.field));
    if (const Failure failed = ScaleStore::load())
        qFatal("not loaded: %s", qPrintable(failed.detail));
    return *Questionnaires::byVersion(scale.id, scale.version);
}

} // namespace

const Questionnaire& install(const QString& fileName)
{
    return installed(scaleFile(fileName));
}

const Questionnaire& installEdited(const QString& fileName,
                                   const QList<QPair<QString, QString>>& edits)
{
    QByteArray definition = scaleFile(fileName);
    // Each from text must occur in the file, so an edit that matches nothing aborts instead of
    // silently leaving the definition as it was. Every occurrence is replaced.
    for (const auto& [from, to] : edits) {
        if (!definition.contains(from.toUtf8()))
            qFatal("no %s in %s", qPrintable(from), qPrintable(fileName));
        definition.replace(from.toUtf8(), to.toUtf8());
    }
    return installed(definition);
}

void add(const Questionnaire& scale, const ScaleAdministration& a)
{
    inOneTransaction([&] {
        exec(QStringLiteral("INSERT INTO \"ScaleAdministration\" (\"Code\", \"Scale\", "
                            "\"Version\", \"Checksum\", \"Number\", \"AdministeredAt\") "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {a.code, scale.id, scale.version, scale.checksum, a.number, a.at});
        // The new row's ID is read back by scale, code and number, and finish releases the query
        // before the answer inserts.
        QSqlQuery id = exec(QStringLiteral("SELECT \"ID\" FROM \"ScaleAdministration\" WHERE "
                                           "\"Scale\" = ? AND \"Code\" = ? AND \"Number\" = ?"),
                            {scale.id, a.code, a.number});
        if (!id.next())
            qFatal("administration not added");
        const QVariant administration = id.value(0);
        id.finish();
        // Blank answers are skipped, and each other answer is stored under the item's link id.
        // a.answers needs at least itemCount characters.
        for (int item = 1; item <= scale.itemCount(); ++item) {
            const QChar c = a.answers.at(item - 1);
            if (c == QLatin1Char(' '))
                continue;
            exec(QStringLiteral("INSERT INTO \"ScaleAnswer\" (\"Administration\", \"Item\", "
                                "\"Value\") VALUES (?, ?, ?)"),
                 {administration, scale.linkId(item), QString(c)});
        }
    });
}

ProgramRun runProgram(const QString& executable, const QString& home, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets the given home, and the display variables are removed so it does not inherit
    // them from the test run.
    environment.insert(QStringLiteral("SENVORA_HOME"), home);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(executable, arguments);
    // Two minutes at most; a run that takes longer is killed and reported with exit code -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, QStringLiteral("did not finish")};
    }
    // A crash also reports -1, and both outputs are decoded as UTF-8.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace ExportFixture
