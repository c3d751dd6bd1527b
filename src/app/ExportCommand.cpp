#include "app/ExportCommand.h"

#include "actions/Export.h"
#include "calendar/SolarHijriDate.h"
#include "data/Store.h"
#include "export/ExportWriter.h"
#include "questionnaire/Questionnaires.h"
#include "ui/ExportText.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace ExportCommand {

QString refusal(const QString& persian, const QString& english)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = persian + QStringLiteral(" — ") + english;
    return line.replace(breaks, QStringLiteral(" "));
}

namespace {

void printLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int refuse(const QString& persian, const QString& english, int status = 1)
{
    printLine(stderr, refusal(persian, english));
    return status;
}

// The export's failure told on standard error.
int refuse(const Failure& failure, const QString& target, int status = 1)
{
    return refuse(ExportText::persian(failure, target), ExportText::english(failure, target),
                  status);
}

// Reads a date option; false (after saying so) for a text that is not a date.
bool readDay(const QString& option, const QString& text, QDate* day)
{
    if (text.isNull())
        return true;
    *day = ParseSolarHijriDate(text);
    if (day->isValid())
        return true;
    refuse(QStringLiteral("تاریخ «%1» برای %2 درست نیست؛ به شکل سال/ماه/روز خورشیدی بنویسید، "
                          "مانند 1405/09/20.")
               .arg(text, option),
           QStringLiteral("bad date \"%1\" for %2: write a Solar Hijri YYYY/MM/DD, e.g. "
                          "1405/09/20")
               .arg(text, option),
           2);
    return false;
}

// Whether --format fits the file's name (fhir: a .json file); false after saying why.
bool readFormat(const Options& options)
{
    if (options.format.isNull())
        return true;
    if (options.format != QLatin1String("fhir")) {
        refuse(QStringLiteral("قالب «%1» شناخته نیست؛ تنها fhir پذیرفته است.").arg(options.format),
               QStringLiteral("unknown format \"%1\": the only one is fhir").arg(options.format));
        return false;
    }
    if (ExportWriter::formatOf(options.file) == ExportWriter::Format::Fhir)
        return true;
    refuse(
        QStringLiteral(
            "خروجی FHIR در پرونده‌ای با پسوند .json نوشته می‌شود."),
        QStringLiteral("--format fhir writes a .json file"));
    return false;
}

} // namespace

int run(const Options& options)
{
    if (Failure refused = Export::checkExtension(options.file))
        return refuse(refused, options.file, 2);
    if (!readFormat(options))
        return 2;
    ExportTable::Filter filter;
    if (!readDay(QStringLiteral("--from"), options.from, &filter.from) ||
        !readDay(QStringLiteral("--to"), options.to, &filter.to))
        return 2;
    if (Export::checkDays(filter))
        return refuse(QStringLiteral("تاریخ --from پس از تاریخ --to است."),
                      QStringLiteral("--from is after --to"), 2);
    // The files are checked as on every start: a missing one is created, one of an earlier
    // version gets the tables it lacks.
    if (const Failure failed = Store::verify())
        return refuse(StoreWords::reason(failed),
                      QStringLiteral("the program folder's databases cannot be used"));
    if (Failure unknown = Export::checkGroup(options.group))
        return refuse(unknown, options.file, 2);
    filter.group = options.group;
    // No scale named on the command line: the standard one.
    Export exporting(Questionnaires::standard());
    exporting.setDeidentified(options.deidentify);
    if (Failure failed = exporting.run(options.file, filter))
        return refuse(failed, exporting.target());
    const QString where = QDir::toNativeSeparators(QFileInfo(options.file).absoluteFilePath());
    printLine(stdout, QStringLiteral("%1 ردیف در «%2» نوشته شد — %1 rows written to %2")
                          .arg(exporting.rowsWritten())
                          .arg(where));
    return 0;
}

} // namespace ExportCommand
