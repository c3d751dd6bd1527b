#include "ExportBench.h"

#include "ActionNames.h"
#include "actions/Export.h"
#include "questionnaire/Questionnaires.h"

#include <QTemporaryDir>
#include <QTextStream>

namespace {
constexpr int ExportReps = 3;
}

void measureExports(QList<Series>& series)
{
    QTemporaryDir folder;
    const QList<QPair<QString, QString>> formats{{ActionName::ExportCsv, QStringLiteral("csv")},
                                                 {ActionName::ExportXlsx, QStringLiteral("xlsx")},
                                                 {ActionName::ExportSav, QStringLiteral("sav")}};
    for (const auto& [action, suffix] : formats) {
        Series timed{action, {}};
        for (int rep = 0; rep < ExportReps; ++rep) {
            Export job(Questionnaires::standard());
            Failure failed;
            timed.ms << timeMs(
                [&] { failed = job.run(folder.filePath(QStringLiteral("all.") + suffix), {}); });
            if (failed) {
                QTextStream(stderr)
                    << "export failed: " << failed.step << ": " << failed.detail << Qt::endl;
                return;
            }
        }
        series << timed;
    }
}
