#include "questionnaire/Questionnaires.h"

#include "questionnaire/GeriatricDepression.h"

#include <QReadWriteLock>

#include <deque>

namespace Questionnaires {

namespace {

struct Registry
{
    QReadWriteLock lock;
    // Every installed scale ever given, kept for the program's life (their addresses are held).
    std::deque<Questionnaire> kept;
    QList<const Questionnaire*> offered;   // switched on, the latest version of each id
    QList<const Questionnaire*> installed; // every version given last
};

Registry& registry()
{
    static Registry only;
    return only;
}

// The kept copy of a scale: the same definition is kept once.
const Questionnaire* keep(Registry& registry, const Questionnaire& scale)
{
    for (const Questionnaire& kept : registry.kept) {
        if (kept == scale)
            return &kept;
    }
    registry.kept.push_back(scale);
    return &registry.kept.back();
}

} // namespace

QList<const Questionnaire*> all()
{
    Registry& scales = registry();
    const QReadLocker reading(&scales.lock);
    return QList<const Questionnaire*>{&geriatricDepression()} + scales.offered;
}

const Questionnaire* byId(const QString& id)
{
    for (const Questionnaire* scale : all()) {
        if (scale->id == id)
            return scale;
    }
    return nullptr;
}

const Questionnaire* byVersion(const QString& id, const QString& version)
{
    const Questionnaire& builtIn = geriatricDepression();
    if (builtIn.id == id && builtIn.version == version)
        return &builtIn;
    Registry& scales = registry();
    const QReadLocker reading(&scales.lock);
    for (const Questionnaire* scale : std::as_const(scales.installed)) {
        if (scale->id == id && scale->version == version)
            return scale;
    }
    return nullptr;
}

QList<const Questionnaire*> installed()
{
    Registry& scales = registry();
    const QReadLocker reading(&scales.lock);
    return scales.installed;
}

const Questionnaire& standard()
{
    return geriatricDepression();
}

void setInstalled(const QList<Installed>& installed)
{
    Registry& scales = registry();
    const QWriteLocker writing(&scales.lock);
    scales.installed.clear();
    scales.offered.clear();
    for (const Installed& each : installed) {
        if (each.scale.id == GeriatricDepressionId)
            continue;
        const Questionnaire* kept = keep(scales, each.scale);
        scales.installed << kept;
        if (!each.enabled)
            continue;
        // A later version of an id offered takes its place.
        bool replaced = false;
        for (const Questionnaire*& offered : scales.offered) {
            if (offered->id == kept->id) {
                offered = kept;
                replaced = true;
            }
        }
        if (!replaced)
            scales.offered << kept;
    }
}

} // namespace Questionnaires
