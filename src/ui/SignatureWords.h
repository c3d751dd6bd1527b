#pragma once

#include "data/Failure.h"
#include "data/Signatures.h"

#include <QString>

// How the screens and the printed report word an electronic signature: what it means, its state,
// the one line that tells it whole (who, when, meaning, the scale's version and checksum), and a
// refused or failed signing.
namespace SignatureWords {

// The meaning of a signature, from its fixed key («تأیید پس از بازبینی»).
QString meaning(const QString& key);

// Who signed, when (as stored), what it means, and the scale's version and checksum.
QString line(const Signatures::Signature& signature);

// The state of the administration's signature: none, in force, no longer matching what the
// administration holds, or superseded (with its reason).
QString state(const Signatures::Administration& administration);
QString state(const Signatures::Signature& signature);

// A signing that did not happen: the headline, then why.
QString failure(const QString& headline, const Failure& failure);

} // namespace SignatureWords
