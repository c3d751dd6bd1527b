#pragma once

#include "data/FileFailure.h"
#include "ui/Notice.h"

#include <QString>

// The Persian words of what failed in a copy, a backup or a restore, as the backup screen, the
// block copy and the automatic backup tell the operator: each step's words name its file, and a
// nested step's words come after its outer step's.
namespace BackupWords {

// Why the work failed; empty when nothing failed or the work was stopped.
QString problem(const FileFailure& failure);

// The box titled "خطا" that tells the operator why the restore failed and that the live data
// is untouched; empty when there is nothing to tell (done, or stopped).
Notice::Message restoreFailure(const FileFailure& failure);

// The passphrase rows of the backup screen: their captions, the warning that a lost passphrase
// is a lost backup, and the hint under them (how strong the passphrase is, whether the two
// agree).
QString passphraseCaption();
QString passphraseAgainCaption();
QString lostPassphraseWarning();
QString passphraseHint(const QString& passphrase, const QString& again);
QString passphrasesDiffer();
// The restore's question for a sealed backup's passphrase.
QString restorePassphrasePrompt();

} // namespace BackupWords
