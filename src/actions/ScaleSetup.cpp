#include "actions/ScaleSetup.h"

#include "actions/Permissions.h"
#include "data/ScaleStore.h"

namespace ScaleSetup {

namespace {

// The registry follows the store. A stored definition that no longer reads is left out of it
// (ScaleStore::load names it), which does not undo the change just stored.
Failure reloaded(const Failure& changed)
{
    if (changed)
        return changed;
    ScaleStore::load();
    return Failure::none();
}

} // namespace

Failure install(const Questionnaire& scale, DefinitionProblem* refused, bool* already)
{
    *refused = DefinitionProblem::none();
    if (already)
        *already = false;
    if (Failure notAllowed = Permissions::check(Permissions::Action::Scales))
        return notAllowed;
    return reloaded(ScaleStore::install(scale, refused, already));
}

Failure setEnabled(const QString& id, const QString& version, bool enabled)
{
    if (Failure notAllowed = Permissions::check(Permissions::Action::Scales))
        return notAllowed;
    return reloaded(ScaleStore::setEnabled(id, version, enabled));
}

} // namespace ScaleSetup
