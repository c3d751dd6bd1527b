/*
 * Maps the accounts' refusal steps to Persian reasons and puts each reason under a headline; any
 * other failure, or a refusal with a step not listed here, is worded by FailureText instead.
 */
#include "app/PeopleWords.h"

#include "data/Accounts.h"
#include "ui/FailureText.h"

namespace PeopleWords {

QString refused(const Failure& failure)
{
    if (failure.kind != Failure::Kind::Refused)
        return {};
    if (failure.step == Accounts::NameStep)
        return QStringLiteral(
            "نام کاربر خالی است یا نویسه‌ی تهی دارد.");
    if (failure.step == Accounts::TakenStep)
        return QStringLiteral("کاربری با نام «%1» هست.").arg(failure.detail);
    if (failure.step == Accounts::FirstAdminStep)
        return QStringLiteral("نخستین کاربر باید مدیر (admin) باشد.");
    if (failure.step == Accounts::UnknownStep)
        return QStringLiteral("کاربری با نام «%1» نیست.").arg(failure.detail);
    if (failure.step == Accounts::LastAdminStep)
        return QStringLiteral(
                   "«%1» تنها مدیر فعال است: نقشش عوض نمی‌شود و "
                   "غیرفعال نمی‌شود. نخست مدیر دیگری بسازید.")
            .arg(failure.detail);
    return {};
}

QString failed(const QString& headline, const Failure& failure)
{
    const QString reason = refused(failure);
    // A TakenStep refusal gives the headline, a newline, then the taken-name reason; a store
    // failure gives FailureText::words(headline, failure).
    return reason.isEmpty() ? FailureText::words(headline, failure)
                            : headline + QLatin1Char('\n') + reason;
}

} // namespace PeopleWords
