#pragma once

#include "data/Failure.h"

#include <QString>

// The failures of an export (actions/Export) worded for the user: in Persian for the export
// screen, and on the command line the Persian and then the English. target is the file the
// export was to write.
namespace ExportText {

QString persian(const Failure& failure, const QString& target);
QString english(const Failure& failure, const QString& target);

// An export written whose trail row (who took the rows, where to) could not be written.
QString untrailedPersian(const Failure& untrailed);
QString untrailedEnglish(const Failure& untrailed);

} // namespace ExportText
