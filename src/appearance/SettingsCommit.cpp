/*
 * Shows a failed setting write in a data-failure box under the given headline and returns whether
 * the write succeeded.
 */
#include "appearance/SettingsCommit.h"

#include "data/Failure.h"
#include "ui/DataFailureBox.h"
#include "ui/FailureText.h"

namespace SettingsCommit {

bool told(const QString& headline, const Failure& failure)
{
    if (!failure)
        return true;
    DataFailureBox::show(FailureText::settingUnsaved(headline, failure));
    return false;
}

} // namespace SettingsCommit
