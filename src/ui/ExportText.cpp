/*
 * Turns an export failure into user text by matching its step in a fixed order. A bad file
 * extension is checked first, then the not-allowed kind, then the other steps, and any unmatched
 * step is told as a failed write of the target. The Persian and English functions follow the same
 * order, and the untrailed pair words a written file whose trail row failed.
 */
#include "ui/ExportText.h"

#include "actions/Export.h"
#include "actions/Permissions.h"
#include "data/Pseudonyms.h"
#include "ui/FailureText.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QFileInfo>

namespace ExportText {

namespace {

QString suffixOf(const QString& target)
{
    // A target with no dot gives the empty suffix.
    return QFileInfo(target).suffix();
}

QString shownPath(const QString& target)
{
    // The path is made absolute with the platform's separators, so a relative target is shown as
    // the full path it resolves to from the working directory.
    return QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
}

} // namespace

QString persian(const Failure& failure, const QString& target)
{
    const QString& step = failure.step;
    // The extension is tested before the failure's kind, so a bad suffix is told as such whatever
    // kind the failure holds.
    if (step == Export::ExtensionStep)
        return QStringLiteral("پسوند «%1» شناخته نیست؛ پرونده باید .csv یا .xlsx یا .sav "
                              "(یا .json برای FHIR) باشد.")
            .arg(suffixOf(target));
    if (failure.kind == Failure::Kind::NotAllowed)
        return FailureText::words(QStringLiteral("خروجی گرفته نشد."), failure) +
               (failure.step.endsWith(Permissions::key(Permissions::Action::Export))
                    ? QStringLiteral(
                          "\nخروجی بی‌نام (برای پژوهش) را می‌توان گرفت.")
                    : QString());
    if (step == Pseudonyms::Step)
        return QStringLiteral(
                   "کلید خروجی بی‌نام از آزمودنی‌ها خوانده نشد.\n") +
               StoreWords::reason(failure);
    if (step == ExportCursor::ConnectStep)
        return StoreWords::reason(failure); // the store's own account of the server
    // A server failure is worded through the store's server wording, with the store's name. Any
    // other read failure is told as an unreadable subject file, with its detail.
    if (step == ExportCursor::ReadStep)
        return failure.kind == Failure::Kind::Server
                   ? StoreWords::serverFailure(
                         QStringLiteral(
                             "آزمودنی‌ها از سرور «%1» خوانده نشد.")
                             .arg(ExportCursor::storeName()),
                         failure.detail)
                   : QStringLiteral(
                         "پرونده‌ی آزمودنی‌ها خوانده نشد: %1")
                         .arg(failure.detail);
    if (step == Export::GroupStep)
        return QStringLiteral("گروه «%1» در آزمودنی‌ها نیست.")
            .arg(failure.detail);
    if (step == Export::DaysStep)
        return QStringLiteral("«از تاریخ» پس از «تا تاریخ» است.");
    if (step == Export::ScaleStep)
        return QStringLiteral(
                   "مقیاس «%1» نصب نشده است؛ فهرست مقیاس‌ها: senvora --scales")
            .arg(failure.detail);
    // Every step not matched above lands here, as a failed write of the target.
    return QStringLiteral("پرونده‌ی «%1» نوشته نشد: %2")
        .arg(shownPath(target), failure.detail);
}

QString english(const Failure& failure, const QString& target)
{
    const QString& step = failure.step;
    if (step == Export::ExtensionStep)
        return QStringLiteral("unknown extension \"%1\": use .csv, .xlsx, .sav or .json (FHIR)")
            .arg(suffixOf(target));
    if (failure.kind == Failure::Kind::NotAllowed)
        return QStringLiteral("the role %1 may not do this (%2)")
            .arg(failure.detail, failure.step.section(QLatin1Char('/'), 1));
    if (step == Pseudonyms::Step)
        return QStringLiteral("the registry's de-identification key could not be read: %1")
            .arg(failure.detail);
    if (step == ExportCursor::ConnectStep)
        return QStringLiteral("the database server could not be used");
    if (step == ExportCursor::ReadStep)
        return QStringLiteral("the subject database could not be read: %1").arg(failure.detail);
    if (step == Export::GroupStep)
        return QStringLiteral("unknown group \"%1\"").arg(failure.detail);
    if (step == Export::DaysStep)
        return QStringLiteral("--from is after --to");
    if (step == Export::ScaleStep)
        return QStringLiteral("unknown scale \"%1\": see senvora --scales").arg(failure.detail);
    return QStringLiteral("could not write %1: %2").arg(shownPath(target), failure.detail);
}

QString untrailedPersian(const Failure& untrailed)
{
    return QStringLiteral("پرونده خروجی نوشته شد، اما ثبت آن در ردپای تغییرات انجام نشد.\n%1")
        .arg(StoreWords::told(untrailed));
}

QString untrailedEnglish(const Failure& untrailed)
{
    // Only the innermost failure's detail is given, while the Persian goes through the store's own
    // telling of the whole failure.
    return QStringLiteral("the file was written, but its trail row was not: %1")
        .arg(untrailed.innermost().detail);
}

} // namespace ExportText
