#include "app/StartUp.h"

#include "app/Frm1.h"
#include "app/FrmSignIn.h"
#include "app/IdleLock.h"
#include "app/SingleInstance.h"
#include "backup/AutoBackup.h"
#include "data/Accounts.h"
#include "ui/DataFailureBox.h"
#include "ui/FailureText.h"

namespace StartUp {

Frm1* openMainWindow()
{
    // A refused lock is told by the main window itself, as ever.
    if (SingleInstance::acquire() == SingleInstance::Outcome::Acquired)
        AutoBackup::runInBackground([](const QString& problem) { DataFailureBox::show(problem); });
    return Frm1::openNew();
}

namespace {

// The main window once someone signed in, and the lock after the idle time the admin set.
void openSignedIn()
{
    if (!openMainWindow())
        return;
    int minutes = Accounts::DefaultIdleLockMinutes;
    Accounts::idleLockMinutes(&minutes); // unread: the default
    IdleLock::instance().start(minutes * 60 * 1000);
}

} // namespace

bool begin()
{
    bool accounts = false;
    if (const Failure failed = Accounts::any(&accounts)) {
        FailureText::show(QStringLiteral("فهرست کاربران خوانده نشد و برنامه باز نشد."), failed);
        return false;
    }
    if (!accounts)
        return openMainWindow() != nullptr;
    auto* signIn = new FrmSignIn;
    signIn->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(signIn, &FrmSignIn::signedIn, &openSignedIn);
    signIn->show();
    return true;
}

} // namespace StartUp
