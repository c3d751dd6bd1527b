/*
 * Words store and action failures for the user. meaning turns a failure's kind into a sentence,
 * words puts that sentence under the screen's headline, and the show functions pass the result to
 * the data-failure box. Role keys are shown by their Persian names.
 */
#include "ui/FailureText.h"

#include "ui/DataFailureBox.h"
#include "ui/StoreWords.h"

#include <QHash>

namespace FailureText {

QString roleName(const QString& key)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("admin"), QStringLiteral("مدیر")},
        {QStringLiteral("clinician"), QStringLiteral("درمانگر")},
        {QStringLiteral("operator"), QStringLiteral("متصدی")},
        {QStringLiteral("researcher"), QStringLiteral("پژوهشگر")}};
    // An unknown key is shown as it is.
    return names.value(key, key);
}

namespace {

QString meaning(const Failure& failure)
{
    switch (failure.kind) {
    // None adds nothing, so words then gives the headline alone.
    case Failure::Kind::None:
        return {};
    case Failure::Kind::Server:
        // With a cause, the store words the whole chain. Without one, the server wording is given
        // an empty headline and its result is trimmed.
        return failure.cause ? StoreWords::reason(failure)
                             : StoreWords::serverFailure(QString(), failure.detail).trimmed();
    case Failure::Kind::DuplicateCode:
        return QStringLiteral("آزمودنی دیگری با همین کد ثبت شده است.");
    case Failure::Kind::NotFound:
        return QStringLiteral("آزمودنی‌ای با این کد پیدا نشد.");
    case Failure::Kind::NotAllowed:
        return QStringLiteral("این کار در نقش «%1» مجاز نیست. کسی که نقشش اجازه آن را دارد "
                              "باید وارد شود.")
            .arg(roleName(failure.detail));
    case Failure::Kind::Busy:
    case Failure::Kind::Unreadable:
    case Failure::Kind::Unwritten:
    case Failure::Kind::Refused:
        return StoreWords::reason(failure);
    }
    return StoreWords::reason(failure);
}

} // namespace

QString words(const QString& headline, const Failure& failure)
{
    const QString text = meaning(failure);
    // For these three kinds, the store's unsaved wording joins the headline and the meaning. Other
    // kinds join them with a newline, or give the headline alone when the meaning is empty.
    if (failure.kind == Failure::Kind::Unwritten || failure.kind == Failure::Kind::Server ||
        failure.kind == Failure::Kind::Busy)
        return StoreWords::unsaved(headline, text);
    return text.isEmpty() ? headline : headline + QLatin1Char('\n') + text;
}

void show(const QString& headline, const Failure& failure)
{
    DataFailureBox::show(words(headline, failure));
}

// Scoring and results.
void showDetail(const QString& headline, const Failure& failure)
{
    // A denied role keeps the full wording with the role's name, while other failures get only the
    // store's reason.
    if (failure.kind == Failure::Kind::NotAllowed)
        return show(headline, failure);
    const QString reason = StoreWords::reason(failure);
    DataFailureBox::show(reason.isEmpty() ? headline : headline + QLatin1Char('\n') + reason);
}

} // namespace FailureText

// Failures of the settings and of the enrolment's reads.
namespace FailureText {

void showRead(const Failure& failure)
{
    DataFailureBox::show(StoreWords::reason(failure));
}

QString settingUnsaved(const QString& headline, const Failure& failure)
{
    if (failure.kind == Failure::Kind::NotAllowed)
        return words(headline, failure);
    const QString reason =
        failure.kind == Failure::Kind::Refused
            ? QStringLiteral("ردیف تنظیمات در «%1» پیدا نشد.").arg(failure.detail)
            : StoreWords::reason(failure);
    return headline + QLatin1Char('\n') + reason;
}

} // namespace FailureText
