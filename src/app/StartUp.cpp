#include "app/StartUp.h"

#include "app/Frm1.h"
#include "app/FrmSignIn.h"
#include "app/IdleLock.h"
#include "app/SingleInstance.h"
#include "app/TrailWarning.h"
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

// The main window once someone signed in, the lock after the idle time the admin set and, to an
// admin, the notice of a login that could rewrite the trail.
void openSignedIn()
{
    Frm1* window = openMainWindow();
    if (!window)
        return;
    IdleLock::instance().startAsStored();
    TrailWarning::tellAdminOnce(window);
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
