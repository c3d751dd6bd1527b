#include "appearance/SettingsCommit.h"

#include "data/DataFailure.h"
#include "data/Failure.h"
#include "ui/FailureText.h"

namespace SettingsCommit {

bool told(const QString& headline, const Failure& failure)
{
    if (!failure)
        return true;
    DataFailure::show(FailureText::settingUnsaved(headline, failure));
    return false;
}

} // namespace SettingsCommit
