#pragma once

#include "data/Failure.h"
#include "data/Signatures.h"

#include <QDateTime>
#include <QString>

#include <functional>

// A person signing an administration's result electronically: the person signed in enters their
// password again, and the result is signed with its meaning stated. Only a role that signs may
// (Permissions: admin and clinician), and only a person signed in: with no accounts there is no
// one to sign. A wrong password is refused and counted as at sign-in (the next attempts wait),
// and trailed; the signature and its trail row are one transaction of the store.
namespace Signing {

// The clock of the signatures (the moment a signature is dated); the system's own by default.
using Clock = std::function<QDateTime()>;

// Fixed steps of the refusals.
inline const QString NoPersonStep = QStringLiteral("signature-no-person"); // Refused
inline const QString PasswordStep = QStringLiteral("signature-password");  // Refused
// Refused: too soon after wrong passwords (detail: the seconds to wait).
inline const QString WaitStep = QStringLiteral("signature-wait");

// The keys a refused attempt is trailed with.
inline const QString WrongPassword = QStringLiteral("wrong-password");
inline const QString TooSoon = QStringLiteral("waiting");

// Whether the person at the keyboard may sign: NotAllowed for a role that does not sign,
// NoPersonStep with no one signed in; none otherwise.
Failure available();

struct Request
{
    qint64 administration = 0;
    QString shownContent; // what the signer was shown (Signatures::Administration::content)
    QString password;
    QString meaning = Signatures::ReviewedAndApproved;
};

// Signs the administration as the person signed in, after checking their password.
Failure sign(const Request& request, Signatures::Signature* made = nullptr,
             const Clock& clock = {});

} // namespace Signing
