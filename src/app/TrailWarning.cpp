/*
 * Warns a signed-in admin that the server login can change or delete trail rows.
 * TrailNotice::untold says whether the warning is still due, and Notice::tell shows it over the
 * owner window.
 */
#include "app/TrailWarning.h"

#include "data/Accounts.h"
#include "data/TrailNotice.h"
#include "ui/Notice.h"

namespace TrailWarning {

void tellAdminOnce(QWidget* owner)
{
    bool tell = false;
    // Any one of these returns silently: a role other than admin, a Failure from
    // TrailNotice::untold, or a check that finds the notice already told.
    if (Accounts::signedInRole() != Accounts::Role::Admin || TrailNotice::untold(&tell) || !tell)
        return; // a notice that could not be checked comes at a later start
    Notice::tell(
        owner, QMessageBox::Warning, Notice::ErrorTitle,
        QStringLiteral(
            "این ایستگاه با نام کاربری‌ای به سرور وصل است که می‌تواند "
            "ردیف‌های ردپای کارها را تغییر دهد یا پاک کند. ردپا باید "
            "فقط افزوده شود: کسی که سرور را نگه می‌دارد، ایستگاه‌ها را "
            "با نام کاربری جداگانه‌ای که فقط اجازه افزودن به ردپا را "
            "دارد وصل کند (راهنمای برنامه، بخش چند ایستگاه). این پیام "
            "برای این نام کاربری در این ایستگاه یک بار نشان داده "
            "می‌شود."));
}

} // namespace TrailWarning
