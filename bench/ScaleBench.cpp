/*
 * Measures a clinic-defined scale end to end and appends the timings to the caller's series. A
 * generated 100-item definition is written to a temporary folder and installed ten times under
 * versions 1 to 10. The last installed version is then given three times on its test screen, and
 * only the later runs time each Next. Finally a nine-item scale is installed, its administrations
 * are bulk-copied in the database, and it is exported to CSV. Each stage returns early on failure,
 * so a failed install or test screen leaves that series and every later one unrecorded.
 */
#include "ScaleBench.h"

#include "ActionNames.h"
#include "SubjectGenerator.h"
#include "SyncCounter.h"
#include "actions/Export.h"
#include "actions/ScaleSetup.h"
#include "data/Database.h"
#include "data/ScaleStore.h"
#include "questionnaire/Questionnaires.h"
#include "testscreen/FrmTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// With 100 items each repetition on the test screen makes 99 timed Next clicks, because the loop
// in giveScale stops before the last item.
constexpr int LongScaleItems = 100;
constexpr int ShortScaleItems = 9;
// Each repetition installs a new version (1 to 10) of the same id, so each run installs a distinct
// definition.
constexpr int InstallReps = 10;
constexpr int TestReps = 3; // the first is a warm-up
constexpr int ExportReps = 3;
// This is the upper bound on copied administrations; the LIMIT in copyAdministrations takes the
// reference scale's first ones by ID.
constexpr int ExportedAdministrations = 100000;

void note(const QString& text)
{
    QTextStream(stderr) << "  " << text << Qt::endl;
}

// A made-up scale in the clinic's format: items options of four points, one in reverse, bands
// over the whole range.
QByteArray definition(const QString& id, const QString& version, int items)
{
    // Option values equal their index, 0 to 3, so each item scores at most 3.
    QJsonArray options;
    const QStringList labels{QStringLiteral("هرگز"), QStringLiteral("گاهی"),
                             QStringLiteral("بیشتر روزها"), QStringLiteral("هر روز")};
    for (int value = 0; value < labels.size(); ++value)
        options.append(QJsonObject{{"label", labels.at(value)}, {"value", value}});
    QJsonArray itemArray;
    for (int item = 1; item <= items; ++item) {
        QJsonObject one{{"linkId", QStringLiteral("i%1").arg(item)},
                        {"text", QStringLiteral("پرسش ساختگی شماره %1 از این مقیاس").arg(item)}};
        // Only the second item is marked reverse, so every definition exercises reverse scoring
        // exactly once.
        if (item == 2)
            one.insert("reverse", true);
        itemArray.append(one);
    }
    // The highest total is 3 per item. For 9 items that is 27, giving bands 0 to 13 and 14 to 27;
    // for 100 items it is 300, giving 0 to 150 and 151 to 300. The two bands therefore meet with
    // no gap or overlap.
    const int highest = 3 * items;
    const QJsonArray bands{
        QJsonObject{{"from", 0}, {"to", highest / 2}, {"text", "low"}},
        QJsonObject{{"from", highest / 2 + 1}, {"to", highest}, {"text", "high"}}};
    return QJsonDocument(QJsonObject{{"format", "senvora-scale/1"},
                                     {"id", id},
                                     {"version", version},
                                     {"title", QStringLiteral("مقیاس ساختگی %1 پرسشی").arg(items)},
                                     {"options", options},
                                     {"items", itemArray},
                                     {"bands", bands}})
        .toJson();
}

// The definition written to a file of folder, read and installed as the scales screen does;
// the installed scale as the registry offers it, or null.
const Questionnaire* install(const QTemporaryDir& folder, const QByteArray& json, double* ms)
{
    // The same file name is reused and truncated on each call, so a read only sees the current
    // definition.
    const QString path = folder.filePath(QStringLiteral("scale.json"));
    QFile file(path);
    // A failed open or a short write returns null before anything is timed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size())
        return nullptr;
    file.close();
    Questionnaire scale;
    DefinitionProblem refused;
    Failure failed;
    *ms = timeMs([&] {
        refused = ScaleStore::readFile(path, &scale);
        if (!refused)
            failed = ScaleSetup::install(scale, &refused);
    });
    // Both results are tested as booleans. The note joins the refused field with the failed step
    // and detail, whichever of them are set.
    if (refused || failed) {
        note(QStringLiteral("scale not installed: %1 %2 %3")
                 .arg(refused.field, failed.step, failed.detail));
        return nullptr;
    }
    // The lookup is by the id and version read from the file, so it finds the copy just installed.
    return Questionnaires::byVersion(scale.id, scale.version);
}

void click(QWidget* screen, const QString& name)
{
    // A missing button is skipped silently. Events are processed either way, so the click's
    // effects settle inside whatever timing surrounds it.
    if (auto* button = screen->findChild<QAbstractButton*>(name))
        button->click();
    QApplication::processEvents();
}

// The scale given to a generated subject: Start, then on every item but the last an option
// (another in each repetition, so that every Next stores) and Next, timed.
bool giveScale(const Questionnaire& scale, int subject, int rep, Series* next)
{
    FrmTest screen;
    // A truthy result from open means the screen could not be set up for this subject, and nothing
    // is shown.
    if (screen.open(SubjectGenerator::codeOf(subject), scale))
        return false;
    screen.show();
    QApplication::processEvents();
    click(&screen, QStringLiteral("Command1"));
    for (int item = 1; item < scale.itemCount(); ++item) {
        // The option shifts by one per repetition: item 1 gets Option2 in rep 0, Option3 in rep 1
        // and Option4 in rep 2, so each Next stores a changed answer.
        click(&screen, QStringLiteral("Option%1").arg(1 + (item + rep) % 4));
        // Syncs are counted only across the Next click, not across choosing the option.
        const qint64 syncsBefore = SyncCounter::syncs();
        const double ms = timeMs([&] { click(&screen, QStringLiteral("CmdNext")); });
        // Repetition 0 is the warm-up; it runs but adds neither time nor syncs.
        if (rep > 0) {
            next->ms << ms;
            next->syncs += SyncCounter::syncs() - syncsBefore;
        }
    }
    screen.close();
    return true;
}

// Administrations of scale for the first of the GDS-15's, with the same codes, numbers and
// moments, and an answer to every item. How many, or a negative number on failure.
int copyAdministrations(const Questionnaire& scale)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QSqlQuery query(db);
    const auto run = [&](const QString& statement) {
        if (query.exec(statement))
            return true;
        note(QStringLiteral("administrations not copied: ") + query.lastError().text());
        return false;
    };
    // This builds a VALUES list pairing each item's linkId with its 1-based place, for example
    // ('i1', 1), ('i2', 2) for the generated scale.
    QStringList items;
    for (int item = 1; item <= scale.itemCount(); ++item)
        items << QStringLiteral("('%1', %2)").arg(scale.linkId(item)).arg(item);
    // Both inserts run in one transaction. && short-circuits, so a failed begin, statement or
    // commit skips the rest and reaches the rollback. Each answer's value is (ID + place) % 4,
    // which stays within 0 to 3 and varies by row and item.
    const bool copied =
        db.transaction() &&
        run(QStringLiteral("INSERT INTO ScaleAdministration (Code, Scale, Version, Checksum, "
                           "Number, AdministeredAt) SELECT Code, '%1', '%2', '%3', Number, "
                           "AdministeredAt FROM ScaleAdministration WHERE Scale = '%4' ORDER BY "
                           "ID LIMIT %5")
                .arg(scale.id, scale.version, scale.checksum, Questionnaires::GeriatricDepressionId)
                .arg(ExportedAdministrations)) &&
        run(QStringLiteral("WITH items(Item, Place) AS (VALUES %1) INSERT INTO ScaleAnswer "
                           "(Administration, Item, Value) SELECT a.ID, items.Item, "
                           "CAST((a.ID + items.Place) % 4 AS TEXT) FROM ScaleAdministration a, "
                           "items WHERE a.Scale = '%2'")
                .arg(items.join(QStringLiteral(", ")), scale.id)) &&
        db.commit();
    if (!copied) {
        db.rollback();
        return -1;
    }
    // The count covers every administration stored under the scale's id, and that number becomes
    // the export's rows.
    return run(QStringLiteral("SELECT count(*) FROM ScaleAdministration WHERE Scale = '%1'")
                   .arg(scale.id)) &&
                   query.next()
               ? query.value(0).toInt()
               : -1;
}

void measureExport(const Questionnaire& scale, QList<Series>& series)
{
    // A negative count means the failure was already noted; no export series is added.
    const int rows = copyAdministrations(scale);
    if (rows < 0)
        return;
    QTemporaryDir folder;
    Series timed{ActionName::ScaleExport, {}};
    timed.rows = rows;
    // All three runs are kept, with no warm-up dropped, and each uses a fresh Export writing to
    // the same file path.
    for (int rep = 0; rep < ExportReps; ++rep) {
        Export job(scale);
        Failure failed;
        timed.ms << timeMs(
            [&] { failed = job.run(folder.filePath(QStringLiteral("scale.csv")), {}); });
        // The first failure stops the measurement and discards the partial series.
        if (failed) {
            note(QStringLiteral("scale export failed: ") + failed.step + ": " + failed.detail);
            return;
        }
    }
    series << timed;
}

} // namespace

void measureScales(QList<Series>& series)
{
    // One temporary folder serves both installs, and it is removed when the function returns.
    QTemporaryDir folder;
    Series installed{ActionName::ScaleInstall, {}};
    const Questionnaire* longScale = nullptr;
    for (int rep = 0; rep < InstallReps; ++rep) {
        double ms = 0;
        // longScale keeps only the last installed version, which is the one given on the test
        // screen.
        longScale = install(
            folder, definition(QStringLiteral("long100"), QString::number(rep + 1), LongScaleItems),
            &ms);
        if (!longScale)
            return;
        installed.ms << ms;
    }
    series << installed;

    Series next{ActionName::ScaleNext, {}};
    // Subject and repetition are both rep, so the three runs use generated subjects 0, 1 and 2.
    for (int rep = 0; rep < TestReps; ++rep) {
        if (!giveScale(*longScale, rep, rep, &next)) {
            note(QStringLiteral("the 100-item scale's test screen did not open"));
            return;
        }
    }
    series << next;

    // The nine-item scale's install time is not recorded; only its export is.
    double ms = 0;
    if (const Questionnaire* shortScale = install(
            folder, definition(QStringLiteral("nine"), QStringLiteral("1"), ShortScaleItems), &ms))
        measureExport(*shortScale, series);
}
