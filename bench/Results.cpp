/*
 * Holds a benchmark run's figures: each action's p50 and p95 at each registry size n, peak memory
 * per size, copy throughput and the slow-sync setting. toJson and fromJson turn these into JSON
 * and back. merge joins runs made at other sizes. print writes a table with one row per action and
 * one column pair per size, then the verdicts. verdicts checks each goal against the constants
 * below, and a goal with nothing measured is reported as n/a.
 */
#include "Results.h"

#include "ActionNames.h"

#include <QJsonArray>
#include <QTextStream>

#include <algorithm>

namespace {

// The two sizes whose medians are compared for growth, in the table's growth column and in the
// growth goals.
constexpr int SmallN = 1000;
constexpr int LargeN = 100000;
// The p95 limit for interactive actions, about one frame at 60 Hz.
constexpr double FrameMs = 16.0;
constexpr double WindowMs = 200.0;
constexpr double ReportMs = 1000.0;
constexpr double GroupPictureMs = 1000.0;
// An action's median at LargeN may be at most twice its median at SmallN.
constexpr double GrowthLimit = 2.0;
// Used for both the peak-memory goal and the sealed-backup-memory goal, as megabytes above the
// smaller size.
constexpr double MemoryLimitMb = 30.0;
constexpr double PrintGapMs = 100.0;
constexpr double CopyGapMs = 50.0;
// The process start, by time and by instructions, at any larger size against the smallest.
constexpr double StartGrowthLimit = 1.3;
// The floor's median must be at least half the CSV export's, so the export takes at most twice the
// tool's time.
constexpr double FloorShare = 0.5;
// Other export formats may take at most twice the CSV export's median at the same n.
constexpr double FormatsOverCsv = 2.0;
// Sealed-backup and process-start goals apply only at this size or above.
constexpr int MillionN = 1000000;
constexpr double StartAtMillionMs = 100.0;
constexpr double ScaleInstallMs = 100.0;
// The sealed backup's median may be at most 1.5 times the plain backup's.
constexpr double SealedOverPlain = 1.5;
// The scale export's rows per second must be at least half those of the standard CSV export.
constexpr double ScaleExportShare = 0.5;

// Two decimals below 100 and none from there up; for example, 15.678 gives "15.68" and 250.4 gives
// "250".
QString number(double value)
{
    return QString::number(value, 'f', value < 100 ? 2 : 0);
}

// A negative width left-justifies and a positive one right-justifies; longer text is kept whole
// and pushes the columns after it.
QString padded(const QString& text, int width)
{
    return width < 0 ? text.leftJustified(-width) : text.rightJustified(width);
}

} // namespace

QJsonObject Results::toJson() const
{
    QJsonArray actionArray;
    for (const ActionFigure& figure : actions) {
        QJsonObject object{{"n", figure.n},
                           {"action", figure.action},
                           {"p50_ms", figure.p50Ms},
                           {"p95_ms", figure.p95Ms}};
        // syncs is optional and is written only when present; rows only when positive.
        if (figure.syncs)
            object.insert("syncs", *figure.syncs);
        if (figure.rows > 0)
            object.insert("rows", figure.rows);
        actionArray.append(object);
    }
    QJsonArray memoryArray;
    for (const MemoryFigure& figure : memory)
        memoryArray.append(QJsonObject{{"n", figure.n}, {"peak_rss_mb", figure.peakRssMb}});
    return {{"actions", actionArray},
            {"memory", memoryArray},
            {"slow_sync_ms", slowSyncMs},
            {"copy", QJsonObject{{"bytes", copyBytes},
                                 {"blocks_mb_s", blocksMbPerS},
                                 {"plain_mb_s", plainMbPerS},
                                 {"bar_mb_s", barMbPerS},
                                 {"synced_mb_s", syncedMbPerS}}}};
}

// Missing keys read as zero or empty. syncs stays unset unless the key is present, so a round trip
// keeps the difference between no count and a count of zero.
Results Results::fromJson(const QJsonObject& json)
{
    Results results;
    for (const QJsonValue& value : json.value("actions").toArray()) {
        const QJsonObject figure = value.toObject();
        ActionFigure action{figure.value("n").toInt(),
                            figure.value("action").toString(),
                            figure.value("p50_ms").toDouble(),
                            figure.value("p95_ms").toDouble(),
                            std::nullopt,
                            figure.value("rows").toInt()};
        if (figure.contains("syncs"))
            action.syncs = figure.value("syncs").toDouble();
        results.actions.append(action);
    }
    for (const QJsonValue& value : json.value("memory").toArray()) {
        const QJsonObject figure = value.toObject();
        results.memory.append({figure.value("n").toInt(), figure.value("peak_rss_mb").toDouble()});
    }
    results.slowSyncMs = json.value("slow_sync_ms").toInt();
    const QJsonObject copy = json.value("copy").toObject();
    // Read as a 64-bit integer, because a file's byte count can exceed an int.
    results.copyBytes = copy.value("bytes").toInteger();
    results.blocksMbPerS = copy.value("blocks_mb_s").toDouble();
    results.plainMbPerS = copy.value("plain_mb_s").toDouble();
    results.barMbPerS = copy.value("bar_mb_s").toDouble();
    results.syncedMbPerS = copy.value("synced_mb_s").toDouble();
    return results;
}

// Actions and memory are appended without removing duplicates, so find returns the first of two
// figures with the same n and action. The copy figures come from whichever run copied more bytes;
// on a tie this run's own are kept.
void Results::merge(const Results& other)
{
    actions += other.actions;
    memory += other.memory;
    slowSyncMs = qMax(slowSyncMs, other.slowSyncMs);
    if (other.copyBytes > copyBytes) {
        copyBytes = other.copyBytes;
        blocksMbPerS = other.blocksMbPerS;
        plainMbPerS = other.plainMbPerS;
        barMbPerS = other.barMbPerS;
        syncedMbPerS = other.syncedMbPerS;
    }
}

// Every size named by a memory or action figure, sorted and unique; for example, 100000, 1000 and
// 1000 give [1000, 100000].
QList<int> Results::sizes() const
{
    QList<int> all;
    for (const MemoryFigure& figure : memory)
        all << figure.n;
    for (const ActionFigure& figure : actions)
        all << figure.n;
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// Names in the order first seen, which is the table's row order.
QStringList Results::actionNames() const
{
    QStringList names;
    for (const ActionFigure& figure : actions) {
        if (!names.contains(figure.action))
            names << figure.action;
    }
    return names;
}

// The first figure matching both n and action. The pointer points into actions, so it holds only
// until actions changes.
const ActionFigure* Results::find(int n, const QString& action) const
{
    for (const ActionFigure& figure : actions) {
        if (figure.n == n && figure.action == action)
            return &figure;
    }
    return nullptr;
}

void Results::print(QTextStream& out) const
{
    const QList<int> ns = sizes();
    const int nameWidth = 38;
    out << padded(QStringLiteral("action (ms)"), -nameWidth);
    for (int n : ns)
        out << padded(QStringLiteral("n=%1 p50").arg(n), 16) << padded(QStringLiteral("p95"), 9);
    out << padded(QStringLiteral("growth"), 9) << "\n";
    for (const QString& name : actionNames()) {
        out << padded(name, -nameWidth);
        for (int n : ns) {
            const ActionFigure* figure = find(n, name);
            out << padded(figure ? number(figure->p50Ms) : QStringLiteral("-"), 16)
                << padded(figure ? number(figure->p95Ms) : QStringLiteral("-"), 9);
        }
        // Growth is the LargeN median over the SmallN median, shown only when both exist and the
        // smaller is positive; for example, 3.0 and 4.5 ms give "1.50x".
        const ActionFigure* small = find(SmallN, name);
        const ActionFigure* large = find(LargeN, name);
        out << padded(small && large && small->p50Ms > 0
                          ? QStringLiteral("%1x").arg(large->p50Ms / small->p50Ms, 0, 'f', 2)
                          : QStringLiteral("-"),
                      9)
            << "\n";
    }
    out << "\n";
    if (slowSyncMs > 0)
        out << QStringLiteral("every SQLite sync slept %1 ms first (a slow disk)\n")
                   .arg(slowSyncMs);
    for (const ActionFigure& figure : actions) {
        if (figure.syncs)
            out << QStringLiteral("syncs per action at n=%1: %2 %3\n")
                       .arg(figure.n)
                       .arg(*figure.syncs, 0, 'f', 2)
                       .arg(figure.action);
    }
    // Rows per second come from the median: 50000 rows at a p50 of 250 ms give 200000 rows/s.
    for (const ActionFigure& figure : actions) {
        if (figure.rows > 0 && figure.p50Ms > 0)
            out << QStringLiteral("%1 at n=%2: %3 rows, %4 rows/s (median)\n")
                       .arg(figure.action)
                       .arg(figure.n)
                       .arg(figure.rows)
                       .arg(qRound(figure.rows / (figure.p50Ms / 1000.0)));
    }
    for (const MemoryFigure& figure : memory)
        out << QStringLiteral("peak resident memory at n=%1: %2 MB\n")
                   .arg(figure.n)
                   .arg(number(figure.peakRssMb));
    // Written only when the copy was measured; the argument order matches the text: blocks, bar,
    // plain, synced.
    if (copyBytes > 0)
        out << QStringLiteral("copy of DB2.mdb (%1 bytes): CopyFileInBlocks %2 MB/s, with a "
                              "progress bar %3 MB/s, plain copy %4 MB/s, synced plain copy "
                              "%5 MB/s\n")
                   .arg(copyBytes)
                   .arg(number(blocksMbPerS), number(barMbPerS), number(plainMbPerS),
                        number(syncedMbPerS));
    out << "\ngoals:\n";
    // An unset met means the goal could not be judged and prints n/a.
    for (const Verdict& verdict : verdicts())
        out << QStringLiteral("  [%1] %2: %3\n")
                   .arg(!verdict.met   ? QStringLiteral("n/a")
                        : *verdict.met ? QStringLiteral("met")
                                       : QStringLiteral("MISSED"),
                        verdict.goal, verdict.figure);
    out.flush();
}

// Builds the verdicts in a fixed order, which print follows. An unset met means not measured.
QList<Results::Verdict> Results::verdicts() const
{
    QList<Verdict> list;
    // Records a goal with met unset, which print shows as n/a.
    const auto missing = [&list](const QString& goal) {
        list.append({goal, std::nullopt, QStringLiteral("not measured")});
    };
    for (const QString& name : ActionName::interactive) {
        const QString goal =
            QStringLiteral("%1: p95 within one frame at n=%2").arg(name).arg(LargeN);
        const ActionFigure* figure = find(LargeN, name);
        if (!figure) {
            missing(goal);
            continue;
        }
        list.append({goal, figure->p95Ms <= FrameMs, number(figure->p95Ms) + " ms"});
    }
    // Applies to every action measured at both sizes and not exempt; one missing at either size is
    // skipped without an n/a line. A zero small median gives a ratio of 0, which counts as met.
    for (const QString& name : actionNames()) {
        if (ActionName::outsideGrowthGoal.contains(name))
            continue;
        const ActionFigure* small = find(SmallN, name);
        const ActionFigure* large = find(LargeN, name);
        if (!small || !large)
            continue;
        const double ratio = small->p50Ms > 0 ? large->p50Ms / small->p50Ms : 0.0;
        list.append({QStringLiteral("%1: median at n=%2 at most %3x n=%4")
                         .arg(name)
                         .arg(LargeN)
                         .arg(GrowthLimit)
                         .arg(SmallN),
                     ratio <= GrowthLimit, QStringLiteral("%1x").arg(ratio, 0, 'f', 2)});
    }
    for (const QString& name : {ActionName::FirstWindow, ActionName::Window}) {
        const QString goal = QStringLiteral("%1 within 200 ms at n=%2 (p95)").arg(name).arg(LargeN);
        if (const ActionFigure* figure = find(LargeN, name))
            list.append({goal, figure->p95Ms <= WindowMs, number(figure->p95Ms) + " ms"});
        else
            missing(goal);
    }
    // An action that must end within limitMs at every size measured.
    const auto withinAtEverySize = [&](const QString& action, const QString& goal, double limitMs) {
        // Each figure of the action gives its own verdict, one per size, including duplicates left
        // by merge.
        bool measured = false;
        for (const ActionFigure& figure : actions) {
            if (figure.action != action)
                continue;
            measured = true;
            list.append({goal + QStringLiteral(" at n=%1").arg(figure.n), figure.p95Ms <= limitMs,
                         number(figure.p95Ms) + " ms"});
        }
        if (!measured)
            missing(goal);
    };
    withinAtEverySize(ActionName::Report,
                      QStringLiteral("group report of 1000 rows within 1 s (p95)"), ReportMs);
    withinAtEverySize(ActionName::ScaleInstall,
                      QStringLiteral("installing a scale definition within 100 ms (p95)"),
                      ScaleInstallMs);
    withinAtEverySize(ActionName::GroupPicture,
                      QStringLiteral("group picture of the largest group within 1 s (p95)"),
                      GroupPictureMs);
    // Any figure that carries a sync count must average at most one sync per repetition.
    for (const ActionFigure& figure : actions) {
        if (figure.syncs)
            list.append({QStringLiteral("%1: at most one sync per action at n=%2")
                             .arg(figure.action)
                             .arg(figure.n),
                         *figure.syncs <= 1.0, QString::number(*figure.syncs, 'f', 2)});
        if (figure.action == ActionName::PrintGap)
            list.append({QStringLiteral("the window repainted within 100 ms during the group "
                                        "Print at n=%1 (longest gap, p95 of the Prints)")
                             .arg(figure.n),
                         figure.p95Ms <= PrintGapMs, number(figure.p95Ms) + " ms"});
    }
    const QString copyGoal = QStringLiteral(
        "backup copy with its progress bar at least half the plain copy's throughput");
    const QString syncedGoal = QStringLiteral(
        "backup copy with its progress bar at least 0.9 of the synced plain copy's throughput");
    // Needs all three throughputs; for example, bar 120, plain 200 and synced 130 MB/s give 0.60
    // of plain (met) and 0.92 of synced (met).
    if (copyBytes > 0 && plainMbPerS > 0 && syncedMbPerS > 0) {
        list.append({copyGoal, barMbPerS >= plainMbPerS / 2,
                     QStringLiteral("%1 of plain").arg(barMbPerS / plainMbPerS, 0, 'f', 2)});
        list.append({syncedGoal, barMbPerS >= 0.9 * syncedMbPerS,
                     QStringLiteral("%1 of synced").arg(barMbPerS / syncedMbPerS, 0, 'f', 2)});
    } else {
        missing(copyGoal);
        missing(syncedGoal);
    }
    for (const ActionFigure& figure : actions) {
        if (figure.action == ActionName::CopyGap)
            list.append({QStringLiteral("the window repainted within 50 ms during the copy at "
                                        "n=%1 (longest gap, p95 of the copies)")
                             .arg(figure.n),
                         figure.p95Ms <= CopyGapMs, number(figure.p95Ms) + " ms"});
    }
    // Compared at each size with a CSV figure. The shown ratio is floor time over export time,
    // that is, the export's throughput relative to the tool's; a CSV at 800 ms against a floor of
    // 500 ms gives 0.62, which is met.
    for (const ActionFigure& figure : actions) {
        if (figure.action != ActionName::ExportCsv)
            continue;
        if (const ActionFigure* floor = find(figure.n, ActionName::ExportFloor))
            list.append(
                {QStringLiteral("export to CSV at least %1 of the sqlite3 tool's "
                                "throughput at n=%2")
                     .arg(FloorShare)
                     .arg(figure.n),
                 floor->p50Ms >= FloorShare * figure.p50Ms,
                 QStringLiteral("%1 of the tool's").arg(floor->p50Ms / figure.p50Ms, 0, 'f', 2)});
        for (const QString& format : {ActionName::ExportXlsx, ActionName::ExportSav,
                                      ActionName::ExportDeidentified, ActionName::ExportFhir}) {
            if (const ActionFigure* other = find(figure.n, format))
                list.append({QStringLiteral("%1 within %2x the CSV at n=%3")
                                 .arg(format)
                                 .arg(FormatsOverCsv)
                                 .arg(figure.n),
                             other->p50Ms <= FormatsOverCsv * figure.p50Ms,
                             QStringLiteral("%1x").arg(other->p50Ms / figure.p50Ms, 0, 'f', 2)});
        }
    }
    // Compares rows per millisecond: 9000 rows in 100 ms against the CSV's 10000 rows in 200 ms
    // gives 90 against 50, a share of 1.80. Without CSV rows there is no verdict at all.
    for (const ActionFigure& figure : actions) {
        if (figure.action == ActionName::ScaleExport && figure.p50Ms > 0) {
            if (const ActionFigure* gds = find(figure.n, ActionName::ExportCsv);
                gds && gds->rows > 0 && gds->p50Ms > 0) {
                const double share = (figure.rows / figure.p50Ms) / (gds->rows / gds->p50Ms);
                list.append({QStringLiteral("%1 at least %2 of the GDS-15 CSV's rows per second "
                                            "at n=%3")
                                 .arg(figure.action)
                                 .arg(ScaleExportShare)
                                 .arg(figure.n),
                             share >= ScaleExportShare,
                             QStringLiteral("%1 of the GDS-15's").arg(share, 0, 'f', 2)});
            }
        }
        // Judged only at MillionN or above, and only when a plain backup was measured at the same
        // size.
        if (figure.action == ActionName::SealedBackup && figure.n >= MillionN) {
            if (const ActionFigure* plain = find(figure.n, ActionName::PlainBackup))
                list.append({QStringLiteral("sealed backup within %1x the plain one at n=%2")
                                 .arg(SealedOverPlain)
                                 .arg(figure.n),
                             figure.p50Ms <= SealedOverPlain * plain->p50Ms,
                             QStringLiteral("%1x").arg(figure.p50Ms / plain->p50Ms, 0, 'f', 2)});
        }
        if (figure.action == ActionName::ProcessStart && figure.n >= MillionN)
            list.append({QStringLiteral("%1 within 100 ms at n=%2 (median)")
                             .arg(figure.action)
                             .arg(figure.n),
                         figure.p50Ms <= StartAtMillionMs, number(figure.p50Ms) + " ms"});
    }
    {
        // Uses the smallest and largest sizes of the whole run, not SmallN and LargeN. p50Ms holds
        // megabytes here, and with one size or none there is no verdict and no n/a.
        const QList<int> ns = sizes();
        const ActionFigure* smallest =
            ns.isEmpty() ? nullptr : find(ns.first(), ActionName::SealedBackupMemory);
        const ActionFigure* largest =
            ns.isEmpty() ? nullptr : find(ns.last(), ActionName::SealedBackupMemory);
        if (smallest && largest && ns.size() > 1)
            list.append({QStringLiteral("%1 at n=%2 at most 30 MB above n=%3")
                             .arg(ActionName::SealedBackupMemory)
                             .arg(ns.last())
                             .arg(ns.first()),
                         largest->p50Ms - smallest->p50Ms <= MemoryLimitMb,
                         number(largest->p50Ms - smallest->p50Ms) + " MB"});
    }
    // The start of the program at every larger size against the smallest (by time, and by
    // instructions, which a busy machine does not change).
    const QList<int> ns = sizes();
    // Each size after the smallest gives its own verdict against the smallest's median, for the
    // time and the instruction count alike.
    for (const QString& name : {ActionName::ProcessStart, ActionName::OpeningInstructions}) {
        const ActionFigure* smallest = ns.isEmpty() ? nullptr : find(ns.first(), name);
        for (int n : ns.mid(1)) {
            const ActionFigure* larger = find(n, name);
            if (smallest && larger && smallest->p50Ms > 0)
                list.append(
                    {QStringLiteral("%1: median at n=%2 at most %3x n=%4")
                         .arg(name)
                         .arg(n)
                         .arg(StartGrowthLimit)
                         .arg(ns.first()),
                     larger->p50Ms <= StartGrowthLimit * smallest->p50Ms,
                     QStringLiteral("%1x").arg(larger->p50Ms / smallest->p50Ms, 0, 'f', 2)});
        }
    }
    // -1 marks a size with no memory figure, since a real peak is never negative.
    double small = -1;
    double large = -1;
    for (const MemoryFigure& figure : memory) {
        if (figure.n == SmallN)
            small = figure.peakRssMb;
        if (figure.n == LargeN)
            large = figure.peakRssMb;
    }
    const QString memoryGoal =
        QStringLiteral("peak memory at n=%1 at most 30 MB above n=%2").arg(LargeN).arg(SmallN);
    // With either size missing, the goal is n/a.
    if (small >= 0 && large >= 0)
        list.append({memoryGoal, large - small <= MemoryLimitMb,
                     QStringLiteral("+%1 MB").arg(number(large - small))});
    else
        missing(memoryGoal);
    return list;
}
