/*
 * Gates and performs an electronic signature. available() checks the role and that a person is
 * signed in; sign() then loads the administration, re-checks the signed-in person's password
 * through Accounts, trails any refusal against the administration, and only on an accepted
 * password builds the signature request with a timestamp from the given clock or the system.
 */
#include "actions/Signing.h"

#include "actions/Permissions.h"
#include "data/Accounts.h"
#include "data/Operator.h"

namespace Signing {

Failure available()
{
    if (Failure refused = Permissions::check(Permissions::Action::Sign))
        return refused;
    // The role check passes when no one is signed in, so that case is refused here on its own.
    if (!Accounts::signedInRole())
        return Failure::of(Failure::Kind::Refused, NoPersonStep);
    return Failure::none();
}

Failure sign(const Request& request, Signatures::Signature* made, const Clock& clock)
{
    if (Failure refused = available())
        return refused;
    Signatures::Administration administration;
    // Loaded before the password is checked so a wrong or too-early attempt can be trailed against
    // it.
    if (Failure failure = Signatures::administration(request.administration, &administration))
        return failure;
    const QString person = Operator::signedIn();
    const Accounts::Attempt attempt = Accounts::check(person, request.password);
    switch (attempt.result) {
    case Accounts::Attempt::Result::Accepted:
        break;
    case Accounts::Attempt::Result::Failed:
        return attempt.failure;
    case Accounts::Attempt::Result::Wrong:
    // Both refusals are written to the trail first; if that write fails its failure is returned
    // instead.
    case Accounts::Attempt::Result::Waiting: {
        const bool wrong = attempt.result == Accounts::Attempt::Result::Wrong;
        if (Failure unwritten =
                Signatures::trailRefusal(administration, wrong ? WrongPassword : TooSoon))
            return unwritten;
        // A wait of 30 seconds is reported as the detail "30".
        return wrong ? Failure::of(Failure::Kind::Refused, PasswordStep)
                     : Failure::of(Failure::Kind::Refused, WaitStep,
                                   QString::number(attempt.waitSeconds));
    }
    }
    Signatures::Request signature;
    signature.administration = request.administration;
    signature.shownContent = request.shownContent;
    signature.person = person;
    signature.meaning = request.meaning;
    signature.now = clock ? clock() : QDateTime::currentDateTime();
    return Signatures::sign(signature, made);
}

} // namespace Signing
