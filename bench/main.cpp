// The benchmark: for each registry size, fills a fresh program folder with synthetic subjects,
// then drives the real screens offscreen in a child process of its own (so that the peak
// memory is that size's alone), and prints one table and writes it as JSON.
//
//   senvora_bench [--out FILE] [--sizes 1000,100000] [--million] [--slow-sync-ms MS]
//                 [--generate-only DIR] [--server URI] [--instructions]
//
// With --server the subject tables live on the PostgreSQL server the URI names (its database is
// emptied first): the generated subjects are loaded into it as a restore loads a backup, and the
// child runs with SENVORA_DATABASE set to it.

#include "ActionNames.h"
#include "AutoBackupBench.h"
#include "BackupBench.h"
#include "CopyBench.h"
#include "ExportBench.h"
#include "HistoryBench.h"
#include "Results.h"
#include "ScaleBench.h"
#include "ScreenBench.h"
#include "SubjectGenerator.h"
#include "SyncCounter.h"
#include "data/Database.h"
#include "data/ServerSnapshot.h"
#include "data/ServerStore.h"
#include "ui/ApplicationEnd.h"
#include "ui/StoreWords.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// The measuring process of one size: every export, the copies and the backups read the whole
// registry several times, which at 1,000,000 subjects takes well over half an hour on a small
// machine.
constexpr int ChildTimeoutMsPer100k = 30 * 60 * 1000;
constexpr int StartReps = 10;
constexpr int StartTimeoutMs = 10000;
constexpr int CountTimeoutMs = 10 * 60 * 1000;

// The server the subject tables live on (--server), or empty for the subject file.
QString serverUri;

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

bool writeJson(const QString& path, const QJsonObject& json)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(json).toJson(QJsonDocument::Indented));
    return file.commit();
}

Results readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Results::fromJson(QJsonDocument::fromJson(file.readAll()).object());
}

// The offscreen platform warns at what it cannot do (sizes, raising, grabbing); nothing else
// is dropped.
QtMessageHandler standardMessages = nullptr;

void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        standardMessages(type, context, message);
}

// The child: the screens over the program folder home, figures into resultPath. Every sync
// SQLite makes is counted, and delayed by slowSyncMs to stand for a slow disk.
int measure(int subjects, const QString& home, const QString& resultPath, int slowSyncMs)
{
    if (!SyncCounter::install(slowSyncMs)) {
        err() << "the sync-counting file layer could not be installed" << Qt::endl;
        return 1;
    }
    QDir::setCurrent(home);
    ApplicationEnd::setQuitsEventLoop(false);
    QList<Series> series;
    StrayBoxGuard guard;
    int groupRows = 0;
    {
        ScreenBench bench(subjects);
        series = bench.run();
        groupRows = bench.groupPrintRows();
    }
    // The copies of the subject file and the exports read the file, which a server does not have.
    const bool onServer = Database::isServer(Database::File::Subjects);
    if (onServer)
        err() << "n=" << subjects << ": on the server; no copies of the subject file, no exports"
              << Qt::endl;
    const CopyFigures copy = onServer ? CopyFigures{} : measureCopies(series);
    measureDiskFlush(series);
    measureAutoBackup(series);
    if (!onServer) {
        measureExports(series);
        measureScales(series);
    }
    measureHistory(series, subjects);
    const double peakMb = peakResidentMb();
    measureBackups(series);
    if (guard.strays() > 0)
        err() << "n=" << subjects << ": " << guard.strays()
              << " unexpected boxes: the figures of this run are not to be trusted" << Qt::endl;
    Results results;
    for (const Series& one : series) {
        if (one.ms.isEmpty())
            continue;
        ActionFigure figure{subjects,           one.action,   one.percentile(50),
                            one.percentile(95), std::nullopt, 0};
        if (ActionName::writes.contains(one.action))
            figure.syncs = one.syncsPerAction();
        if (one.action == ActionName::GroupPrint)
            figure.rows = groupRows;
        else if (one.rows > 0)
            figure.rows = one.rows;
        results.actions.append(figure);
    }
    results.memory.append({subjects, peakMb});
    results.slowSyncMs = slowSyncMs;
    results.copyBytes = copy.bytes;
    results.blocksMbPerS = copy.blocksMbPerS;
    results.plainMbPerS = copy.plainMbPerS;
    results.barMbPerS = copy.barMbPerS;
    results.syncedMbPerS = copy.syncedMbPerS;
    return writeJson(resultPath, results.toJson()) ? 0 : 1;
}

// The generated subject file of the working folder made the server's subject tables, replacing
// what they held (kept in Back/ as a restore keeps it); the file is removed, so that nothing
// reads it by mistake. Empty text when done, else why not.
QString loadIntoServer()
{
    qputenv(ServerStore::Variable, serverUri.toUtf8());
    const QString file = Database::absolutePath(Database::File::Subjects);
    QDir().mkpath(QStringLiteral("Back"));
    QString problem =
        ServerSnapshot::replace(file, QStringLiteral("Back/server-before.mdbB"), {},
                                [](QSqlDatabase&, QSqlDatabase&) { return QString(); })
            .failure.step;
    Database::closeAll();
    qunsetenv(ServerStore::Variable);
    if (problem.isEmpty() && !QFile::remove(file))
        problem = QStringLiteral("cannot remove ") + file;
    return problem;
}

bool generate(int subjects, const QString& home)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(home);
    QElapsedTimer clock;
    clock.start();
    QString problem = SubjectGenerator::fill(subjects);
    Database::closeAll();
    if (problem.isEmpty() && !serverUri.isEmpty())
        problem = loadIntoServer();
    QDir::setCurrent(previous);
    if (!problem.isEmpty()) {
        err() << "generating " << subjects << " subjects failed: " << problem << Qt::endl;
        return false;
    }
    err() << "n=" << subjects << ": " << subjects << " subjects generated"
          << (serverUri.isEmpty() ? "" : " and loaded into the server") << " in " << clock.elapsed()
          << " ms" << Qt::endl;
    return true;
}

QProcessEnvironment offscreenEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SENVORA_NO_PRINTER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!serverUri.isEmpty())
        environment.insert(QString::fromLatin1(ServerStore::Variable), serverUri);
    return environment;
}

// The real executable's on the program folder home: it ends once its main window's first frame
// is painted.
QProcessEnvironment firstFrameEnvironment(const QString& home)
{
    QProcessEnvironment environment = offscreenEnvironment();
    environment.insert(QStringLiteral("SENVORA_HOME"), home);
    environment.insert(QStringLiteral("SENVORA_FIRST_FRAME_EXIT"), QStringLiteral("1"));
    return environment;
}

// The real executable on the program folder home, from the start of its process until it
// says its main window's first frame is painted; negative when it never did.
double processStartMs(const QString& home)
{
    QProcess program;
    program.setProcessEnvironment(firstFrameEnvironment(home));
    program.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(SENVORA_EXECUTABLE), {});
    double ms = -1.0;
    while (ms < 0 && program.waitForReadyRead(StartTimeoutMs)) {
        if (program.readAllStandardOutput().contains("first frame"))
            ms = elapsedMs(clock);
    }
    if (!program.waitForFinished(StartTimeoutMs))
        program.kill();
    return ms;
}

// The instructions the real executable runs on the program folder home from its start until its
// main window's first frame is painted, counted by valgrind's callgrind, in millions (every thread
// of the process); negative when they could not be counted.
double openingInstructions(const QString& home)
{
    QTemporaryDir counts;
    const QString out = counts.filePath(QStringLiteral("callgrind.out"));
    QProcess valgrind;
    valgrind.setProcessEnvironment(firstFrameEnvironment(home));
    valgrind.setProcessChannelMode(QProcess::SeparateChannels);
    valgrind.start(QStringLiteral("valgrind"), {QStringLiteral("--tool=callgrind"),
                                                QStringLiteral("--callgrind-out-file=") + out,
                                                QStringLiteral(SENVORA_EXECUTABLE)});
    if (!valgrind.waitForFinished(CountTimeoutMs)) {
        valgrind.kill();
        valgrind.waitForFinished();
        return -1.0;
    }
    QFile file(out);
    if (valgrind.exitCode() != 0 || !file.open(QIODevice::ReadOnly))
        return -1.0;
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        if (line.startsWith("summary:"))
            return line.mid(8).trimmed().toDouble() / 1e6;
    }
    return -1.0;
}

ActionFigure measureProcessStart(int subjects, const QString& home)
{
    Series start{ActionName::ProcessStart, {}};
    for (int rep = 0; rep <= StartReps; ++rep) {
        const double ms = processStartMs(home);
        if (ms < 0) {
            err() << "n=" << subjects << ": the program never painted its window" << Qt::endl;
            return {};
        }
        if (rep > 0) // the first start brings the program and its libraries into memory
            start.ms << ms;
    }
    return {subjects, start.action, start.percentile(50), start.percentile(95), std::nullopt, 0};
}

bool runChild(int subjects, const QString& home, const QString& resultPath, int slowSyncMs)
{
    QProcess child;
    child.setProcessEnvironment(offscreenEnvironment());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::number(subjects), QStringLiteral("--home"),
                 home, QStringLiteral("--result"), resultPath, QStringLiteral("--slow-sync-ms"),
                 QString::number(slowSyncMs)});
    const int timeoutMs = ChildTimeoutMsPer100k * std::max(1, subjects / 100000);
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        err() << "n=" << subjects << ": the measuring process did not finish" << Qt::endl;
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

int orchestrate(const QList<int>& sizes, const QString& out, int slowSyncMs, bool instructions)
{
    Results all;
    bool failed = false;
    for (int subjects : sizes) {
        QTemporaryDir home(QCoreApplication::applicationDirPath() + QStringLiteral("/home-XXXXXX"));
        const QString resultPath = home.filePath(QStringLiteral("result.json"));
        if (!home.isValid() || !generate(subjects, home.path()))
            return 1;
        err() << "n=" << subjects << ": measuring" << Qt::endl;
        if (!runChild(subjects, home.path(), resultPath, slowSyncMs)) {
            err() << "n=" << subjects << ": the measuring process failed" << Qt::endl;
            failed = true;
            break; // the sizes measured so far are still printed and written
        }
        all.merge(readJson(resultPath));
        if (const ActionFigure start = measureProcessStart(subjects, home.path()); start.n > 0)
            all.actions.append(start);
        if (instructions) {
            const double millions = openingInstructions(home.path());
            if (millions < 0)
                err() << "n=" << subjects << ": callgrind could not count the start" << Qt::endl;
            else
                all.actions.append({subjects, ActionName::OpeningInstructions, millions, millions,
                                    std::nullopt, 0});
        }
    }
    QTextStream stdOut(stdout);
    all.print(stdOut);
    if (!out.isEmpty() && !writeJson(out, all.toJson())) {
        err() << "cannot write " << out << Qt::endl;
        return 1;
    }
    return failed ? 1 : 0;
}

QList<int> parseSizes(const QString& text)
{
    QList<int> sizes;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok && n > 0)
            sizes << n;
    }
    return sizes;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool isChild = argc > 1 && QByteArray(argv[1]) == "--child";
    if (isChild) {
        standardMessages = qInstallMessageHandler(quietMessages);
        QApplication app(argc, argv);
        const QStringList args = QCoreApplication::arguments();
        return measure(args.value(2).toInt(), args.value(4), args.value(6), args.value(8).toInt());
    }
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the screens at registry scale."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Write JSON to <file>."),
                                 QStringLiteral("file"));
    const QCommandLineOption sizes(QStringLiteral("sizes"),
                                   QStringLiteral("Comma-separated subject counts."),
                                   QStringLiteral("list"), QStringLiteral("1000,100000"));
    const QCommandLineOption million(QStringLiteral("million"),
                                     QStringLiteral("Also run at 1,000,000 subjects."));
    const QCommandLineOption generateOnly(
        QStringLiteral("generate-only"),
        QStringLiteral("Only fill the program folder <dir> with the first size's subjects (for "
                       "profiling)."),
        QStringLiteral("dir"));
    const QCommandLineOption slowSync(
        QStringLiteral("slow-sync-ms"),
        QStringLiteral("Make every SQLite sync sleep <ms> first (a slow disk)."),
        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral("Keep the subject tables on the PostgreSQL server <uri> (a postgresql:// "
                       "URI of a database whose subject rows may be replaced)."),
        QStringLiteral("uri"));
    const QCommandLineOption instructions(
        QStringLiteral("instructions"),
        QStringLiteral("Also count the instructions of the program's start to its first painted "
                       "window with valgrind's callgrind (about a minute a size)."));
    parser.addOptions({out, sizes, million, generateOnly, slowSync, server, instructions});
    parser.process(app);
    serverUri = parser.value(server);
    if (!serverUri.isEmpty()) {
        ServerStore::Address address;
        Failure problem;
        if (!ServerStore::parse(serverUri, &address, &problem)) {
            err() << StoreWords::told(problem) << Qt::endl;
            return 2;
        }
        qunsetenv(ServerStore::Variable); // the subjects are generated into a file first
        err() << "subject tables on the server " << ServerStore::describe(address) << Qt::endl;
    }
    QList<int> ns = parseSizes(parser.value(sizes));
    if (parser.isSet(million))
        ns << 1000000;
    if (ns.isEmpty()) {
        err() << "no sizes to run" << Qt::endl;
        return 2;
    }
    if (parser.isSet(generateOnly)) {
        const QString home = parser.value(generateOnly);
        return QDir().mkpath(home) && generate(ns.first(), home) ? 0 : 1;
    }
    const int slowSyncMs = parser.value(slowSync).toInt();
    if (slowSyncMs > 0)
        err() << "every SQLite sync sleeps " << slowSyncMs << " ms first (a slow disk)" << Qt::endl;
    return orchestrate(ns, parser.value(out), slowSyncMs, parser.isSet(instructions));
}
