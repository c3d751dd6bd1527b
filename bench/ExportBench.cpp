/*
 * Times the export jobs in each format over the working folder's registry, then the sqlite3
 * command-line tool writing the same rows as CSV, which serves as a floor. measureExports runs
 * each format into one temporary folder, and the floor after them, using a statement that
 * floorStatement builds from the standard questionnaire. The first failure ends the measurement,
 * so that series and every later one are left out. administrationsOf gives the row count that is
 * attached to the CSV series, so that rows per second can be reported.
 */
#include "ExportBench.h"

#include "ActionNames.h"
#include "actions/Export.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/ExportCursor.h"
#include "data/Schema.h"
#include "questionnaire/Questionnaires.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
// Every repetition is recorded; none is set aside as a warm-up.
constexpr int ExportReps = 3;
// Ten minutes; a tool still running after that counts as a failure.
constexpr int FloorTimeoutMs = 10 * 60 * 1000;

// The rows our CSV holds, as one statement for the sqlite3 tool: the same join (an
// administration with the first subject row of its code), the answers, how many are answered and
// the score computed in SQL (the band text left out), in the same order.
QString floorStatement(const Questionnaire& scale)
{
    using Schema::quoted;
    // The code comes from the administration row a, so an administration with no matching subject
    // row still shows its code; the other subject columns come from s and are NULL then.
    QStringList columns;
    for (const QString& column : ExportCursor::subjectColumns())
        columns << (column == SubjectColumn::Code ? QStringLiteral("a.") : QStringLiteral("s.")) +
                       quoted(column);
    columns << QStringLiteral("a.") + quoted(AdministrationColumn::Number)
            << QStringLiteral("a.") + quoted(AdministrationColumn::AdministeredAt);
    QStringList answered;
    QStringList earned;
    // Items are numbered from 1 to itemCount, and each gives one answer column in item order.
    for (int item = 1; item <= scale.itemCount(); ++item) {
        const QString answer = QStringLiteral("trim(a.%1)").arg(quoted(scale.linkId(item)));
        columns << answer;
        // SQLite gives 1 or 0 for each comparison, so the sum counts answers of '0' or '1'; for
        // example, answers '1', '0' and '' give 2.
        answered << QStringLiteral("(%1 IN ('0', '1'))").arg(answer);
        earned << QStringLiteral("(%1 = '%2')").arg(answer, scale.keyedAnswer(item));
    }
    // Two summed columns close the row: the answered count and the score.
    columns << answered.join(QLatin1Char('+')) << earned.join(QLatin1Char('+'));
    // The subquery picks the lowest ID among the subject rows with the same code. LEFT JOIN keeps
    // administrations without one. Rows are sorted by code, then by administration number.
    return QStringLiteral("SELECT %1 FROM %2 a LEFT JOIN %3 s ON s.\"ID\" = (SELECT MIN(\"ID\") "
                          "FROM %3 WHERE %4 = a.%4) ORDER BY a.%4, a.%5;")
        .arg(columns.join(QStringLiteral(", ")), quoted(TableName::Administrations),
             quoted(TableName::Subjects), quoted(SubjectColumn::Code),
             quoted(AdministrationColumn::Number));
}

// The sqlite3 tool writing the same rows as CSV into target: what reading and writing them costs
// without our program.
bool floorCsv(const QString& target, const QString& statement)
{
    // Standard output goes straight into target, which the default open mode truncates, so each
    // repetition rewrites the file.
    QProcess tool;
    tool.setStandardOutputFile(target);
    // The statement follows the database path as an argument, so sqlite3 runs it and exits;
    // -header makes the first CSV row the column names.
    tool.start(QStringLiteral("sqlite3"),
               {QStringLiteral("-readonly"), QStringLiteral("-csv"), QStringLiteral("-header"),
                Database::absolutePath(Database::File::Subjects), statement});
    // False when the tool could not start, ran past the timeout, crashed or exited non-zero.
    return tool.waitForFinished(FloorTimeoutMs) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// How many administrations of the scale the registry holds (0 when it cannot be told).
int administrationsOf(const Questionnaire& scale)
{
    // Counts the scale's rows in the administrations table by the scale column; a failed query or
    // no result row gives 0.
    QSqlQuery query(Database::connection(Database::File::Subjects));
    return query.exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '%3'")
                          .arg(Schema::quoted(TableName::ScaleAdministrations),
                               Schema::quoted(AdministrationColumn::Scale), scale.id)) &&
                   query.next()
               ? query.value(0).toInt()
               : 0;
}

} // namespace

// Runs every format ExportReps times, then the floor, appending one series for each; a failure
// prints to standard error and returns early.
void measureExports(QList<Series>& series)
{
    QTemporaryDir folder;
    // One export to time: its action name, the file suffix, the layout and whether it is
    // de-identified.
    struct Timed
    {
        QString action;
        QString suffix;
        ExportTable::Layout layout;
        bool deidentified;
    };
    // One layout for the standard questionnaire's administrations, shared by every format except
    // the long CSV.
    const ExportTable::Layout administrations =
        ExportTable::administrationsOf(Questionnaires::standard());
    // The rows of answers of every scale: fifteen for each administration.
    const QList<Timed> formats{
        {ActionName::ExportCsv, QStringLiteral("csv"), administrations, false},
        {ActionName::ExportXlsx, QStringLiteral("xlsx"), administrations, false},
        {ActionName::ExportSav, QStringLiteral("sav"), administrations, false},
        {ActionName::ExportLongCsv, QStringLiteral("csv"), {nullptr, true}, false},
        {ActionName::ExportDeidentified, QStringLiteral("csv"), administrations, true},
        {ActionName::ExportFhir, QStringLiteral("json"), administrations, false}};
    // Counted once, before any timing, and set as rows only on the CSV series, where results turn
    // it into rows per second.
    const int administered = administrationsOf(Questionnaires::standard());
    for (const auto& [action, suffix, layout, deidentified] : formats) {
        Series timed{action, {}};
        if (action == ActionName::ExportCsv)
            timed.rows = administered;
        for (int rep = 0; rep < ExportReps; ++rep) {
            // A new job each repetition, so nothing carries over from the run before.
            Export job(layout);
            job.setDeidentified(deidentified);
            Failure failed;
            // Each run writes all.<suffix>, so formats with the same suffix reuse one file name in
            // the folder.
            timed.ms << timeMs(
                [&] { failed = job.run(folder.filePath(QStringLiteral("all.") + suffix), {}); });
            // Returning here drops this series, every later format and the floor.
            if (failed) {
                QTextStream(stderr)
                    << "export failed: " << failed.step << ": " << failed.detail << Qt::endl;
                return;
            }
        }
        series << timed;
    }
    // Built from the same questionnaire as the CSV export, so both produce the same rows.
    const QString statement = floorStatement(Questionnaires::standard());
    Series floor{ActionName::ExportFloor, {}};
    for (int rep = 0; rep < ExportReps; ++rep) {
        bool done = false;
        floor.ms << timeMs([&] { done = floorCsv(folder.filePath("floor.csv"), statement); });
        // A failed tool run drops the floor series.
        if (!done) {
            QTextStream(stderr) << "the sqlite3 tool did not write the rows" << Qt::endl;
            return;
        }
    }
    series << floor;
}
