#pragma once

#include "backup/CopyFileInBlocks.h"
#include "ui/Notice.h"

#include <QDateTime>
#include <QString>

#include <functional>

// The restore as the backup screen runs and tells it: the Restore action on the chosen file,
// with the safety copy kept in Back/ under a dated name, and its failure worded for the
// operator.
namespace SubjectRestore {

struct Outcome
{
    bool placed = false;
    QString problem; // Persian, for the operator; empty when placed or when the application ended
    QMessageBox::Icon icon = QMessageBox::Warning;
    Notice::Message box; // the box that tells it; empty when there is nothing to tell
};

// Asked, with the Persian warning, whether a backup whose trail chain is broken is to be restored
// all the same; true restores it (and the restore's trail says so).
using Confirm = std::function<bool(const QString& warning)>;

// The restore without any box but confirm's; passphrase opens a sealed backup.
Outcome place(const QString& backupPath, const QDateTime& now,
              const CopyProgress& progress = CopyProgress(), const Confirm& confirm = {},
              const QString& passphrase = {});

// The warning about a backup whose trail chain breaks at row brokenAt.
QString brokenTrailWarning(const QString& brokenAt);

// The box titled "خطا" that tells the operator why the restore failed and that the live data
// is untouched; empty when there is nothing to tell (placed, or the application ended).
Notice::Message failure(const Outcome& outcome);

// Where the live data is kept before it is replaced: Back/ in the program folder.
QString safetyCopyPath(const QDateTime& now);

} // namespace SubjectRestore
