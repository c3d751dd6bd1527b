#include "HistoryBench.h"

#include "ActionNames.h"
#include "SubjectGenerator.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "history/FrmGroupPicture.h"
#include "history/FrmHistory.h"

#include <QSqlQuery>
#include <QTextStream>

namespace {

constexpr int HistoryReps = 100;
constexpr int PictureReps = 5;

// The group with the most subjects.
QString largestGroup()
{
    QSqlQuery query(Database::connection(Database::File::Subjects));
    query.exec(QStringLiteral("SELECT \"Group\" FROM \"%1\" GROUP BY \"Group\" ORDER BY count(*) "
                              "DESC LIMIT 1")
                   .arg(TableName::Subjects));
    return query.next() ? query.value(0).toString() : QString();
}

// Runs once unrecorded (warm-up), then reps times into a series; empty when a run failed. Each
// run gives its own time.
Series timed(const QString& action, int reps, const std::function<bool(int rep, double* ms)>& once)
{
    Series series{action, {}};
    for (int rep = 0; rep <= reps; ++rep) {
        double ms = 0;
        if (!once(rep, &ms)) {
            QTextStream(stderr) << action << " failed" << Qt::endl;
            return {action, {}};
        }
        if (rep > 0)
            series.ms << ms;
    }
    return series;
}

// Builds a screen, fills it and shows it; the time runs to its first painted frame, as the user
// meets it. False when filling failed or it never painted.
template <typename Screen>
bool shownAndPainted(const std::function<bool(Screen&)>& fill, double* ms)
{
    PaintProbe probe([](QObject* object) { return qobject_cast<Screen*>(object) != nullptr; });
    probe.start();
    Screen screen;
    if (!fill(screen))
        return false;
    screen.show();
    *ms = probe.waitShownMs();
    return *ms >= 0;
}

} // namespace

void measureHistory(QList<Series>& series, int subjects)
{
    series << timed(ActionName::HistoryOpened, HistoryReps, [subjects](int rep, double* ms) {
        const QString code = SubjectGenerator::codeOf(static_cast<int>(rep * 7919LL % subjects));
        return shownAndPainted<FrmHistory>(
            [&code](FrmHistory& screen) { return screen.showSubject(code); }, ms);
    });
    const QString group = largestGroup();
    series << timed(ActionName::GroupPicture, PictureReps, [&group](int, double* ms) {
        return shownAndPainted<FrmGroupPicture>(
            [&group](FrmGroupPicture& screen) { return screen.showGroup(group); }, ms);
    });
}
