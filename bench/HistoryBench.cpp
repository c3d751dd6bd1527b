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

// Runs once unrecorded (warm-up), then reps times into a series; empty when a run failed.
Series timed(const QString& action, int reps, const std::function<bool(int rep)>& once)
{
    Series series{action, {}};
    for (int rep = 0; rep <= reps; ++rep) {
        bool done = false;
        const double ms = timeMs([&] { done = once(rep); });
        if (!done) {
            QTextStream(stderr) << action << " failed" << Qt::endl;
            return {action, {}};
        }
        if (rep > 0)
            series.ms << ms;
    }
    return series;
}

} // namespace

void measureHistory(QList<Series>& series, int subjects)
{
    series << timed(ActionName::HistoryOpened, HistoryReps, [subjects](int rep) {
        FrmHistory screen;
        return screen.showSubject(
            SubjectGenerator::codeOf(static_cast<int>(rep * 7919LL % subjects)));
    });
    const QString group = largestGroup();
    series << timed(ActionName::GroupPicture, PictureReps, [&group](int) {
        FrmGroupPicture screen;
        return screen.showGroup(group);
    });
}
