/*
 * Runs the scale commands of the command line. Each command writes UTF-8 to standard output and
 * returns an exit status; refusals go through CommandOutput::refuse. run() verifies the store
 * first and then dispatches. list prints the built-in questionnaire and then the installed scales;
 * show prints one definition; add reads a definition file and installs it.
 */
#include "app/ScaleCommands.h"
#include "app/CommandOutput.h"

#include "app/ExportCommand.h"
#include "data/ScaleStore.h"
#include "data/Store.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "ui/ScaleDefinitionText.h"
#include "ui/StoreWords.h"

#include <QDir>

#include <cstdio>

namespace ScaleCommands {

namespace {

// Flushed after each write, so the output stays in order even if the process exits right after.
void write(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void printLine(std::FILE* stream, const QString& text)
{
    write(stream, (text + QLatin1Char('\n')).toUtf8());
}

using CommandOutput::refuse;

// Definition problems exit with 2 and store failures with 1; the store message falls back to a
// general one when StoreWords gives no reason.
int refuse(const DefinitionProblem& problem)
{
    return refuse(ScaleDefinitionText::persian(problem), ScaleDefinitionText::english(problem), 2);
}

int refuse(const Failure& failure)
{
    const QString reason = StoreWords::reason(failure);
    return refuse(
        reason.isEmpty()
            ? QStringLiteral(
                  "مقیاس‌های نصب‌شده خوانده یا نوشته نشد.")
            : reason,
        QStringLiteral("the installed scales could not be read or written"), 1);
}

// One tab-separated line of id, version, item count and title; a scale with 15 items gives id,
// tab, version, tab, 15, tab, title.
QString line(const QString& id, const QString& version, int items, const QString& title)
{
    return QStringList{id, version, QString::number(items), title}.join(QLatin1Char('\t'));
}

int list()
{
    QList<ScaleStore::Row> rows;
    if (const Failure failed = ScaleStore::list(&rows))
        return refuse(failed);
    const Questionnaire& builtIn = Questionnaires::standard();
    // The built-in questionnaire is always listed first, whatever the store holds.
    printLine(stdout, line(builtIn.id, builtIn.version, builtIn.itemCount(), builtIn.title));
    for (const ScaleStore::Row& row : std::as_const(rows))
        printLine(stdout, line(row.id, row.version, row.items, row.title));
    return 0;
}

int show(const QString& id)
{
    // The built-in id is answered from the program itself and never from the store.
    if (id == Questionnaires::GeriatricDepressionId) {
        write(stdout, ScaleDefinition::write(Questionnaires::standard()));
        return 0;
    }
    // The version offered, else the latest installed.
    QList<ScaleStore::Row> rows;
    if (const Failure failed = ScaleStore::list(&rows))
        return refuse(failed);
    const ScaleStore::Row* chosen = nullptr;
    for (const ScaleStore::Row& row : std::as_const(rows)) {
        // A later row replaces the choice unless the choice is enabled and the later row is not,
        // so the last enabled row wins, or the last row when none is enabled. With rows v1
        // enabled, v2 disabled, v3 enabled the result is v3; with v1 enabled and v2 disabled it is
        // v1.
        if (row.id == id && (!chosen || row.enabled || !chosen->enabled))
            chosen = &row;
    }
    QByteArray json;
    if (chosen) {
        if (const Failure failed = ScaleStore::definition(chosen->id, chosen->version, &json))
            return refuse(failed);
    }
    // A missing row and a definition read as empty both end as an unknown id with status 2.
    if (json.isEmpty())
        return refuse(QStringLiteral("مقیاسی با شناسه «%1» نصب نشده است.").arg(id),
                      QStringLiteral("no scale with id \"%1\" is installed").arg(id), 2);
    write(stdout, json);
    return 0;
}

int add(const QString& path)
{
    Questionnaire scale;
    if (const DefinitionProblem problem = ScaleStore::readFile(path, &scale))
        return refuse(problem);
    DefinitionProblem refused;
    bool already = false;
    // A store failure exits with 1 and a refused definition with 2; on success, already tells
    // whether identical content was installed before, and both success messages exit with 0.
    if (const Failure failed = ScaleStore::install(scale, &refused, &already))
        return refuse(failed);
    if (refused)
        return refuse(refused);
    printLine(
        stdout,
        already
            ? QStringLiteral(
                  "مقیاس «%1» نسخه «%2» پیش‌تر با همین محتوا نصب شده بود — "
                  "scale %1 version %2 was already installed")
                  .arg(scale.id, scale.version)
            : QStringLiteral("مقیاس «%1» نسخه «%2» نصب شد — scale %1 version %2 "
                             "installed")
                  .arg(scale.id, scale.version));
    return 0;
}

} // namespace

int run(Command command, const QString& argument)
{
    // The files are checked as on every start: a missing one is created, one of an earlier
    // version gets the tables it lacks.
    if (const Failure failed = Store::verify())
        return refuse(StoreWords::reason(failed),
                      QStringLiteral("the program folder's databases cannot be used"), 1);
    // Add drops out of the switch, so every path of the function returns a status.
    switch (command) {
    case Command::List:
        return list();
    case Command::Show:
        return show(argument);
    case Command::Add:
        break;
    }
    return add(argument);
}

} // namespace ScaleCommands
