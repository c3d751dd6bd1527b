/*
 * Runs an export from the command line: it checks the target's extension, reads the optional Solar
 * Hijri --from and --to days into a filter, checks the databases and the group, then runs one
 * ExportJob to the end and prints how many rows it wrote. Each failure is printed to stderr as one
 * Persian — English line. The status is 2 for a bad option, 1 when the store cannot be used or the
 * file cannot be written, and 0 on success.
 */
#include "export/ExportCommand.h"

#include "calendar/SolarHijriDate.h"
#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "export/ExportJob.h"
#include "export/ExportSource.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace ExportCommand {

QString refusal(const QString& persian, const QString& english)
{
    // Line breaks and the spaces around them become one space, so a refusal always fills a single
    // line, e.g. "a\n  b" gives "a b".
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = persian + QStringLiteral(" — ") + english;
    return line.replace(breaks, QStringLiteral(" "));
}

namespace {

void printLine(std::FILE* stream, const QString& text)
{
    // The newline is added before the UTF-8 encoding, and the stream is flushed so the line shows
    // at once.
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int refuse(const QString& persian, const QString& english, int status = 1)
{
    printLine(stderr, refusal(persian, english));
    return status;
}

// Reads a date option; false (after saying so) for a text that is not a date.
bool readDay(const QString& option, const QString& text, QDate* day)
{
    // A null text means the option was not given; the day is left as it is and that counts as
    // success.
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

// A group counts as known if it is one of the groups offered or is stored on any subject; the
// store is read only when it is not offered.
bool isKnownGroup(const QString& group)
{
    if (subjectGroups().contains(group))
        return true;
    ExportSource source;
    return source.groups().contains(group);
}

} // namespace

int run(const Options& options)
{
    if (const auto refused = ExportJob::extensionProblem(options.file))
        return refuse(refused->persian, refused->english, 2);
    ExportTable::Filter filter;
    if (!readDay(QStringLiteral("--from"), options.from, &filter.from) ||
        !readDay(QStringLiteral("--to"), options.to, &filter.to))
        return 2;
    // Equal days are allowed and select one day; only a start after the end is refused.
    if (filter.from.isValid() && filter.to.isValid() && filter.from > filter.to)
        return refuse(QStringLiteral("تاریخ --from پس از تاریخ --to است."),
                      QStringLiteral("--from is after --to"), 2);
    // The files are checked as on every start: a missing one is created, one of an earlier
    // version gets the tables it lacks.
    DataFailure::Collector quiet; // no box: the failure is told here
    if (const QString problem = Database::verify(); !problem.isEmpty())
        return refuse(problem, QStringLiteral("the program folder's databases cannot be used"));
    if (!options.group.isNull()) {
        if (!isKnownGroup(options.group))
            return refuse(QStringLiteral("گروه «%1» در آزمودنی‌ها نیست.")
                              .arg(options.group),
                          QStringLiteral("unknown group \"%1\"").arg(options.group), 2);
        filter.group = options.group;
    }
    ExportJob job;
    if (!job.run(options.file, filter))
        return refuse(job.problem().persian, job.problem().english);
    // The path is printed absolute and with the platform's separators.
    const QString where = QDir::toNativeSeparators(QFileInfo(options.file).absoluteFilePath());
    printLine(stdout, QStringLiteral("%1 ردیف در «%2» نوشته شد — %1 rows written to %2")
                          .arg(job.rowsWritten())
                          .arg(where));
    return 0;
}

} // namespace ExportCommand
