/*
 * Reads and runs the export that needs no display. The options() table drives the rest: each
 * entry's name, value name and help give the parser's options, and its take function fills Options
 * in read. read answers Nothing when --export is absent, Refused when another export option comes
 * without it, and otherwise fills Options. run then checks, in order, the extension, the format,
 * --long against FHIR, the dates, the store, the group and the scale before any file is written.
 * Options it cannot follow give status 2, failures of the store or of the writing give 1, and a
 * row count goes to standard output.
 */
#include "app/ExportCommand.h"
#include "app/CommandOutput.h"

#include "actions/Export.h"
#include "calendar/SolarHijriDate.h"
#include "data/ScaleStore.h"
#include "data/Store.h"
#include "export/ExportWriter.h"
#include "questionnaire/Questionnaires.h"
#include "ui/ExportText.h"
#include "ui/StoreWords.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace ExportCommand {

namespace {

using CommandOutput::printLine;
using CommandOutput::refuse;

// The export's failure told on standard error.
int refuse(const Failure& failure, const QString& target, int status = 1)
{
    // The failure and the target give both halves of the one line. The status defaults to 1, and
    // run passes 2 for options it refuses.
    return refuse(ExportText::persian(failure, target), ExportText::english(failure, target),
                  status);
}

// Reads a date option; false (after saying so) for a text that is not a date.
bool readDay(const QString& option, const QString& text, QDate* day)
{
    // An option not given (null text) leaves *day as it was and counts as read; only a typed text
    // is parsed.
    if (text.isNull())
        return true;
    *day = ParseSolarHijriDate(text);
    // A text ParseSolarHijriDate cannot read leaves an invalid date, and the refusal then names
    // both the text and the option.
    if (day->isValid())
        return true;
    refuse(QStringLiteral("تاریخ «%1» برای %2 درست نیست؛ به شکل سال/ماه/روز خورشیدی بنویسید، "
                          "مانند 1405/09/20.")
               .arg(text, option),
           QStringLiteral("bad date \"%1\" for %2: write a Solar Hijri YYYY/MM/DD, e.g. "
                          "1405/09/20")
               .arg(text, option),
           2);
    // run stops with status 2 on false, and the refusal is already printed.
    return false;
}

// Whether --format fits the file's name (fhir: a .json file); false after saying why.
bool readFormat(const Options& options)
{
    // No --format: the extension alone chooses the writer, so nothing is checked here.
    if (options.format.isNull())
        return true;
    // The comparison is exact, so "FHIR" or "Fhir" is refused as unknown.
    if (options.format != QLatin1String("fhir")) {
        refuse(QStringLiteral("قالب «%1» شناخته نیست؛ تنها fhir پذیرفته است.").arg(options.format),
               QStringLiteral("unknown format \"%1\": the only one is fhir").arg(options.format));
        return false;
    }
    // fhir is accepted only when formatOf takes the file name as FHIR, so --format fhir with
    // out.csv falls through to the refusal below.
    if (ExportWriter::formatOf(options.file) == ExportWriter::Format::Fhir)
        return true;
    refuse(
        QStringLiteral(
            "خروجی FHIR در پرونده‌ای با پسوند .json نوشته می‌شود."),
        QStringLiteral("--format fhir writes a .json file"));
    return false;
}

} // namespace

// The order matters: read takes the first entry as --export itself, and the same order gives the
// parser's options and their help lines.
const QList<Option>& options()
{
    // Built once, on the first call, and kept for the program's life, so the returned reference
    // stays valid.
    static const QList<Option> table{
        {QStringLiteral("export"), QStringLiteral("FILE"),
         QStringLiteral("Writes the administrations of the GDS-15 (or of the scale --scale names) "
                        "to FILE (.csv, .xlsx, .sav or .json for FHIR, by its extension) with no "
                        "display, and stops."),
         // A relative name is taken from the folder the program was started in, before the
         // program folder becomes the working folder.
         [](Options& options, const QString& value) {
             // An empty value stays empty rather than becoming the current folder's path.
             options.file = value.isEmpty() ? value : QFileInfo(value).absoluteFilePath();
         }},
        {QStringLiteral("group"), QStringLiteral("G"),
         QStringLiteral("With --export: only the subjects of group G."),
         [](Options& options, const QString& value) { options.group = value; }},
        {QStringLiteral("from"), QStringLiteral("YYYY/MM/DD"),
         QStringLiteral("With --export: administrations on or after this Solar Hijri date."),
         [](Options& options, const QString& value) { options.from = value; }},
        {QStringLiteral("to"), QStringLiteral("YYYY/MM/DD"),
         QStringLiteral("With --export: administrations on or before this Solar Hijri date."),
         [](Options& options, const QString& value) { options.to = value; }},
        {QStringLiteral("scale"), QStringLiteral("ID"),
         QStringLiteral("With --export: the administrations of scale ID (see --scales), its items "
                        "named q and their linkId; a scale other than gds15 adds the version and "
                        "checksum each was given under."),
         [](Options& options, const QString& value) { options.scale = value; }},
        {QStringLiteral("long"), QString(),
         QStringLiteral("With --export: one row per answer (Code, Scale, Version, Administration, "
                        "AdministeredAt, Item, Value), of every scale unless --scale names one."),
         [](Options& options, const QString&) { options.perAnswer = true; }},
        {QStringLiteral("deidentify"), QString(),
         QStringLiteral("With --export: no names or free text, codes as pseudonyms, dates shifted "
                        "per subject, ages over 90 as 90; a codebook beside the file."),
         [](Options& options, const QString&) { options.deidentify = true; }},
        {QStringLiteral("format"), QStringLiteral("fhir"),
         QStringLiteral("With --export: fhir writes a FHIR R4 Bundle (FILE ending in .json)."),
         [](Options& options, const QString& value) { options.format = value; }},
    };
    return table;
}

QList<QCommandLineOption> parserOptions()
{
    QList<QCommandLineOption> list;
    // An empty value name makes a switch such as --long. Any other value name makes an option that
    // takes a value shown under that name, e.g. FILE for --export.
    for (const Option& option : options())
        list << (option.valueName.isEmpty()
                     ? QCommandLineOption(option.name, option.help)
                     : QCommandLineOption(option.name, option.help, option.valueName));
    return list;
}

QList<QCommandLineOption> valuedOptions()
{
    QList<QCommandLineOption> list = parserOptions();
    // Dropping the two switches, --long and --deidentify, leaves the six options that take a
    // value.
    list.removeIf([](const QCommandLineOption& option) { return option.valueName().isEmpty(); });
    return list;
}

Asked read(const QCommandLineParser& parser, Options* given, QString* refusal)
{
    // The first entry is --export, and whether it was given decides between the two branches
    // below.
    const Option& file = options().constFirst();
    if (!parser.isSet(file.name)) {
        // --export itself is not set here, so the first other option set, in table order, is
        // named: "--long --group A" names --group.
        for (const Option& option : options()) {
            if (parser.isSet(option.name)) {
                *refusal = CommandOutput::refusal(
                    QStringLiteral(
                        "گزینه‌ی «--%1» تنها همراه --export به کار می‌رود.")
                        .arg(option.name),
                    QStringLiteral("--%1 needs --export").arg(option.name));
                return Asked::Refused;
            }
        }
        // Nothing of the export was given, so *given and *refusal are left untouched.
        return Asked::Nothing;
    }
    *given = {};
    // *given was just reset, so every field not set here keeps its default: a null string or a
    // false switch.
    for (const Option& option : options()) {
        // A switch gets an empty value from the parser, which its take ignores.
        if (parser.isSet(option.name))
            option.take(*given, parser.value(option.name));
    }
    return Asked::Export;
}

int run(const Options& options)
{
    // The extension is checked first, so a bad file name is told before the databases are touched.
    if (Failure refused = Export::checkExtension(options.file))
        return refuse(refused, options.file, 2);
    if (!readFormat(options))
        return 2;
    // A FHIR bundle has no per-answer rows, so --export out.json --long ends with status 2.
    if (options.perAnswer && ExportWriter::formatOf(options.file) == ExportWriter::Format::Fhir)
        return refuse(QStringLiteral("خروجی FHIR ردیف جدا برای هر پاسخ ندارد؛ --long را بردارید."),
                      QStringLiteral("--long does not apply to a FHIR export"), 2);
    ExportTable::Filter filter;
    // The || stops early: a bad --from is told alone, and --to is not read.
    if (!readDay(QStringLiteral("--from"), options.from, &filter.from) ||
        !readDay(QStringLiteral("--to"), options.to, &filter.to))
        return 2;
    // checkDays refuses a span whose start falls after its end, e.g. --from 1405/09/20 --to
    // 1405/01/01.
    if (Export::checkDays(filter))
        return refuse(QStringLiteral("تاریخ --from پس از تاریخ --to است."),
                      QStringLiteral("--from is after --to"), 2);
    // The files are checked as on every start: a missing one is created, one of an earlier
    // version gets the tables it lacks.
    if (const Failure failed = Store::verify())
        return refuse(StoreWords::reason(failed),
                      QStringLiteral("the program folder's databases cannot be used"));
    // An unknown group is refused with status 2, before the scales are loaded or any file is
    // written.
    if (Failure unknown = Export::checkGroup(options.group))
        return refuse(unknown, options.file, 2);
    filter.group = options.group;
    // The scales the clinic installed, as at every start (one whose definition no longer reads
    // is left out: its id is then unknown here).
    ScaleStore::load();
    // The scale stays null only when --long comes without --scale, so that per-answer export
    // covers every scale.
    ExportTable::Layout layout{nullptr, options.perAnswer};
    // --scale is looked up only after ScaleStore::load, so a scale the clinic installed is known
    // here.
    if (!options.scale.isNull()) {
        if (Failure unknown = Export::checkScale(options.scale))
            return refuse(unknown, options.file, 2);
        layout.scale = Export::scaleOf(options.scale);
    } else if (!options.perAnswer) {
        // No scale named on the command line: the standard one.
        layout.scale = &Questionnaires::standard();
    }
    Export exporting(layout);
    exporting.setDeidentified(options.deidentify);
    // A failure in writing is told against exporting.target() rather than options.file, with
    // status 1.
    if (Failure failed = exporting.run(options.file, filter))
        return refuse(failed, exporting.target());
    // The count line names the absolute path with the platform's separators, e.g. C:\data\out.csv
    // on Windows.
    const QString where = QDir::toNativeSeparators(QFileInfo(options.file).absoluteFilePath());
    // A non-zero untrailed count is told on standard error in the refusal's one-line form, yet run
    // still returns 0.
    if (exporting.untrailed())
        printLine(stderr,
                  CommandOutput::refusal(ExportText::untrailedPersian(exporting.untrailed()),
                                         ExportText::untrailedEnglish(exporting.untrailed())));
    // %1 stands twice in the text, and arg fills both, so the Persian and the English halves show
    // the same row count.
    printLine(stdout, QStringLiteral("%1 ردیف در «%2» نوشته شد — %1 rows written to %2")
                          .arg(exporting.rowsWritten())
                          .arg(where));
    return 0;
}

} // namespace ExportCommand
