#pragma once

#include "data/Failure.h"

#include <QByteArray>
#include <QString>

// The keys of a de-identified export. A registry holds one secret of 32 random bytes, made once
// (when its layout is made or brought up to date) and carried by its backups and restores; every
// subject's pseudonym and the number of days its dates are shifted by are libsodium keyed hashes
// (BLAKE2b) of its code under that secret. So they are the same in every export of the registry,
// and without the secret they tell nothing of the code nor of the shift.
namespace Pseudonyms {

class Keys
{
  public:
    Keys() = default;
    explicit Keys(QByteArray secret) : secret_(std::move(secret)) {}

    bool isValid() const { return secret_.size() == SecretBytes; }
    // The code's pseudonym: 32 lower-case hexadecimal digits (128 bits of the keyed hash).
    QString pseudonym(const QString& code) const;
    // The days every date of the code's subject moves by: 1 to 365, forward or back, never 0.
    int dayShift(const QString& code) const;

    static constexpr int SecretBytes = 32;
    static constexpr int LongestShift = 365;

  private:
    QByteArray keyed(char purpose, const QString& code, int bytes) const;

    QByteArray secret_;
};

// The registry's keys, read from the subjects' store (and made there in one transaction when a
// registry somehow holds none). Unreadable or Server (step Step) when the store fails.
Failure load(Keys* keys);

inline const QString Step = QStringLiteral("export-secret");

} // namespace Pseudonyms
