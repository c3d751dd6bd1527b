/*
 * Writes one audit-trail row in a transaction of its own on the subjects file, committing only
 * once the row is appended.
 */
#include "data/OutgoingTrail.h"

#include "data/AuditTrail.h"
#include "data/Transaction.h"

namespace OutgoingTrail {

Failure record(const QString& action, const QString& destination, const QString& how)
{
    const Failure unwritten =
        Failure::of(Failure::Kind::Unwritten, QStringLiteral("outgoing-trail"));
    Transaction transaction(Database::File::Subjects);
    if (!transaction.isActive())
        return unwritten.after(transaction.failure());
    Failure error;
    // The single change tuple puts the destination as its field, an empty old value, and how as
    // the new value.
    if (!AuditTrail::append(action, QString(), {{destination, QString(), how}}, &error))
        return unwritten.after(error);
    if (!transaction.commit())
        return unwritten.after(transaction.failure());
    return Failure::none();
}

} // namespace OutgoingTrail
