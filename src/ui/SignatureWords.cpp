/*
 * Words electronic signatures and failed signings in Persian for the screens and the printed
 * report. line and state build on meaning and on SubjectHistory::shownMoment for each moment. The
 * administration's state settles the case in a fixed order before it falls back to the signature's
 * own state. failure sends refusals and not-found failures through StoreWords::told, and sends
 * every other kind through FailureText::words.
 */
#include "ui/SignatureWords.h"

#include "data/SubjectHistory.h"
#include "ui/FailureText.h"
#include "ui/StoreWords.h"

namespace SignatureWords {

QString meaning(const QString& key)
{
    // Only the reviewed-and-approved key has words of its own; any other key is shown exactly as
    // stored.
    if (key == Signatures::ReviewedAndApproved)
        return QStringLiteral("تأیید پس از بازبینی");
    return key;
}

QString line(const Signatures::Signature& signature)
{
    // One arg call with five values fills %1 to %5. An empty checksum shows a fixed word rather
    // than a blank.
    return QStringLiteral("امضای الکترونیکی: %1، %2، %3، نسخه %4، چکیده %5")
        .arg(signature.person, meaning(signature.meaning),
             SubjectHistory::shownMoment(signature.signedAt), signature.version,
             signature.checksum.isEmpty() ? QStringLiteral("ندارد") : signature.checksum);
}

QString state(const Signatures::Signature& signature)
{
    if (signature.inForce())
        return QStringLiteral("امضا شده");
    // A signature that is no longer in force names who changed it, when, and the reason written
    // for the change.
    return QStringLiteral("باطل با اصلاح %1 در %2: %3")
        .arg(signature.changedBy, SubjectHistory::shownMoment(signature.changedAt),
             signature.reason);
}

QString state(const Signatures::Administration& administration)
{
    const Signatures::Signature* signature = administration.inForce();
    // Order matters: with no signature in force the answer is unsigned; only then is intactness
    // checked, so a mismatch outranks the signature's own state.
    if (!signature)
        return QStringLiteral("امضا نشده");
    if (!administration.intact())
        return QStringLiteral("امضا با پاسخ‌های کنونی نمی‌خواند");
    return state(*signature);
}

QString failure(const QString& headline, const Failure& failure)
{
    // These two kinds put the store's wording on the line after the headline; every other kind is
    // worded by FailureText.
    if (failure.kind == Failure::Kind::Refused || failure.kind == Failure::Kind::NotFound)
        return headline + QLatin1Char('\n') + StoreWords::told(failure);
    return FailureText::words(headline, failure);
}

} // namespace SignatureWords
