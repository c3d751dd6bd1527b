/*
 * Builds the people window: a table of accounts read through People::list, a group that acts on
 * the chosen row, a group that adds an account, and a message line. Each button handler checks its
 * inputs, calls the matching People action, then hands the Failure to finish(). finish() shows
 * either the done text or a warning, then calls reload() in both cases. reload() rebuilds every
 * row, selects the previously chosen name again, and switches the window between first-account
 * mode (role pinned to Admin, management hidden) and normal mode. showChosen() then matches the
 * management controls to the selected row, whose active flag sits in the state cell's Qt::UserRole
 * data.
 */
#include "app/FrmPeople.h"

#include "actions/People.h"
#include "app/IdleLock.h"
#include "app/PeopleWords.h"
#include "appearance/ApplyTheme.h"
#include "data/Accounts.h"
#include "data/ClinicSettings.h"
#include "ui/FailureText.h"
#include "ui/Notice.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using Role = Accounts::Role;

// A password-echo line edit carrying the given object name, so every password field is made the
// same way.
QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEchoMode(QLineEdit::Password);
    return box;
}

// Lists each role from Accounts::roles() under its display name and stores the role's int value as
// item data; roleIn reads that data back, so the shown words never decide what is sent.
QComboBox* roleBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (Role role : Accounts::roles())
        box->addItem(FailureText::roleName(Accounts::key(role)), int(role));
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// With no current item, currentData() is an invalid QVariant and toInt() gives 0, so the result is
// Role(0).
Role roleIn(const QComboBox* box)
{
    return Role(box->currentData().toInt());
}

// The same words fill the table's state column and the done text of CmdState_Click.
QString stateText(bool active)
{
    return active ? QStringLiteral("فعال") : QStringLiteral("غیرفعال");
}

} // namespace

// Every child is parented to this window, so Qt deletes them with it; the role combos, password
// fields and buttons come from the helpers above, which give each one its object name.
FrmPeople::FrmPeople(QWidget* parent)
    : QWidget(parent, Qt::Window), lead_(new QLabel(this)), people_(new QTableWidget(this)),
      name_(new QLineEdit(this)), role_(roleBox(this, "CboRole")),
      password_(passwordBox(this, "TxtPassword")), again_(passwordBox(this, "TxtPasswordAgain")),
      add_(button(this, "CmdAdd", QStringLiteral("افزودن کاربر"))),
      newRole_(roleBox(this, "CboNewRole")),
      changeRole_(button(this, "CmdRole", QStringLiteral("تغییر نقش"))),
      state_(button(this, "CmdState", QStringLiteral("غیرفعال کردن"))),
      newPassword_(passwordBox(this, "TxtNewPassword")),
      newAgain_(passwordBox(this, "TxtNewPasswordAgain")),
      resetPassword_(button(this, "CmdPassword", QStringLiteral("گذرواژه تازه"))),
      idleMinutes_(new QSpinBox(this)),
      idleLock_(button(this, "CmdIdleLock", QStringLiteral("ذخیره زمان قفل"))),
      message_(new QLabel(this)), managing_(new QWidget(this))
{
    setObjectName(QStringLiteral("FrmPeople"));
    setWindowTitle(QStringLiteral("کاربران و نقش‌ها"));
    setLayoutDirection(Qt::RightToLeft);
    // The window frees itself on close; open() holds only a QPointer, which then becomes null, so
    // the next open() builds a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    // While this window is open, input to every other window of the application is blocked.
    setWindowModality(Qt::ApplicationModal);
    lead_->setObjectName(QStringLiteral("LblLead"));
    lead_->setWordWrap(true);
    message_->setObjectName(QStringLiteral("LblMessage"));
    message_->setWordWrap(true);
    name_->setObjectName(QStringLiteral("TxtName"));
    people_->setObjectName(QStringLiteral("GridPeople"));
    people_->setColumnCount(3);
    people_->setHorizontalHeaderLabels(
        {QStringLiteral("نام کاربر"), QStringLiteral("نقش"), QStringLiteral("وضعیت")});
    people_->horizontalHeader()->setStretchLastSection(true);
    people_->verticalHeader()->hide();
    // Single whole-row selection with no editing: chosen() and showChosen() take the row of the
    // first selected item, and the table changes only through reload().
    people_->setSelectionBehavior(QAbstractItemView::SelectRows);
    people_->setSelectionMode(QAbstractItemView::SingleSelection);
    people_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    idleMinutes_->setObjectName(QStringLiteral("SpnIdleMinutes"));
    // 0 to 1440 minutes, a full day; at 0 the box shows its special text in place of the number,
    // and CmdIdleLock_Click stores 0 as never locking.
    idleMinutes_->setRange(0, 24 * 60);
    idleMinutes_->setSpecialValueText(QStringLiteral("هرگز"));
    idleMinutes_->setSuffix(QStringLiteral(" دقیقه"));

    auto* adding = new QGroupBox(QStringLiteral("کاربر تازه"), this);
    adding->setObjectName(QStringLiteral("FrameAdd"));
    auto* addForm = new QFormLayout(adding);
    addForm->addRow(QStringLiteral("نام کاربر:"), name_);
    addForm->addRow(QStringLiteral("نقش:"), role_);
    addForm->addRow(QStringLiteral("گذرواژه:"), password_);
    addForm->addRow(QStringLiteral("تکرار گذرواژه:"), again_);
    addForm->addRow(add_);

    // managing_ holds the controls that act on an existing account, together with the idle-lock
    // setting; reload() hides it while no account exists.
    auto* chosenForm = new QFormLayout(managing_);
    managing_->setObjectName(QStringLiteral("FrameChosen"));
    chosenForm->addRow(QStringLiteral("نقش تازه:"), newRole_);
    chosenForm->addRow(changeRole_);
    chosenForm->addRow(state_);
    chosenForm->addRow(QStringLiteral("گذرواژه تازه:"), newPassword_);
    chosenForm->addRow(QStringLiteral("تکرار آن:"), newAgain_);
    chosenForm->addRow(resetPassword_);
    chosenForm->addRow(QStringLiteral("قفل پس از بی‌کاری:"), idleMinutes_);
    chosenForm->addRow(idleLock_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(lead_);
    column->addWidget(people_);
    column->addWidget(managing_);
    column->addWidget(adding);
    column->addWidget(message_);

    connect(add_, &QPushButton::clicked, this, &FrmPeople::CmdAdd_Click);
    connect(changeRole_, &QPushButton::clicked, this, &FrmPeople::CmdRole_Click);
    connect(state_, &QPushButton::clicked, this, &FrmPeople::CmdState_Click);
    connect(resetPassword_, &QPushButton::clicked, this, &FrmPeople::CmdPassword_Click);
    connect(idleLock_, &QPushButton::clicked, this, &FrmPeople::CmdIdleLock_Click);
    // Every selection change refreshes the management controls, including changes made by reload's
    // setRowCount and setCurrentCell.
    connect(people_, &QTableWidget::itemSelectionChanged, this, &FrmPeople::showChosen);
    ApplyTheme(this, ClinicSettings::instance().theme());
    // Fills the table and sets the first-account mode before the window is first shown.
    reload();
}

FrmPeople* FrmPeople::open(QWidget* owner)
{
    // A function-local QPointer keeps at most one people window and clears itself when
    // WA_DeleteOnClose deletes that window, so a closed window is built again on the next call.
    static QPointer<FrmPeople> shown;
    if (!shown) {
        // Parented to the owner's top-level window (Qt::Window keeps it a separate window), or to
        // none without an owner; its size is at least 480 by 560.
        shown = new FrmPeople(owner ? owner->window() : nullptr);
        shown->resize(shown->sizeHint().expandedTo(QSize(480, 560)));
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

bool FrmPeople::offered()
{
    // Starts true, so the screen is treated as having accounts unless Accounts::any reports none.
    bool accounts = true;
    // A true result from Accounts::any hides the screen; otherwise, with no accounts anyone is
    // offered it, and with accounts only a signed-in Admin.
    if (Accounts::any(&accounts))
        return false;
    return !accounts || Accounts::signedInRole() == Role::Admin;
}

// The list as the store holds it now; with none, only the first admin may be made.
void FrmPeople::reload()
{
    // The chosen name is taken before the rows are replaced, so the same person is selected again
    // after the rebuild; a list failure is warned about but does not stop the rebuild.
    const QString before = chosen();
    QList<Accounts::Account> accounts;
    if (const Failure failed = People::list(&accounts))
        Notice::warn(this,
                     PeopleWords::failed(QStringLiteral("فهرست کاربران خوانده نشد."), failed));
    // setRowCount drops surplus rows and their items; every cell of the remaining rows is replaced
    // below.
    people_->setRowCount(int(accounts.size()));
    for (int row = 0; row < accounts.size(); ++row) {
        const Accounts::Account& one = accounts[row];
        people_->setItem(row, 0, new QTableWidgetItem(one.name));
        people_->setItem(row, 1,
                         new QTableWidgetItem(FailureText::roleName(Accounts::key(one.role))));
        auto* state = new QTableWidgetItem(stateText(one.active));
        // The raw flag travels in UserRole, so showChosen and CmdState_Click read the flag and
        // never parse the shown text.
        state->setData(Qt::UserRole, one.active);
        people_->setItem(row, 2, state);
        if (one.name == before)
            people_->setCurrentCell(row, 0);
    }
    const bool first = accounts.isEmpty();
    lead_->setText(
        first
            ? QStringLiteral(
                  "هنوز کاربری تعریف نشده است. نخستین کاربر، مدیر، را "
                  "بسازید؛ از آن پس برنامه با ورود نام و گذرواژه باز می‌شود.")
            : QStringLiteral(
                  "کاربران برنامه، نقش و وضعیت هر یک. هیچ کاربری "
                  "پاک نمی‌شود: کاربری که دیگر کار نمی‌کند "
                  "غیرفعال می‌شود."));
    // With no account yet, the role is pinned to Admin and its combo disabled, and the management
    // group is hidden because nobody exists to act on.
    if (first)
        role_->setCurrentIndex(role_->findData(int(Role::Admin)));
    role_->setEnabled(!first);
    managing_->setVisible(!first);
    // The spin box is set from the store only when accounts exist and the read returns false;
    // otherwise it keeps its current value. minutes starts at the default in case the read returns
    // without writing it.
    int minutes = Accounts::DefaultIdleLockMinutes;
    if (!first && !Accounts::idleLockMinutes(&minutes))
        idleMinutes_->setValue(minutes);
    // Matches the management controls to whatever selection the rebuild left.
    showChosen();
}

QString FrmPeople::chosen() const
{
    // The name in column 0 of the selected row, whichever of its cells came first in the
    // selection; empty when nothing is selected.
    const QList<QTableWidgetItem*> picked = people_->selectedItems();
    if (picked.isEmpty())
        return {};
    return people_->item(picked.first()->row(), 0)->text();
}

// The chosen person's role and state on the buttons that change them.
void FrmPeople::showChosen()
{
    const QList<QTableWidgetItem*> picked = people_->selectedItems();
    const bool any = !picked.isEmpty();
    // Every control that needs a chosen account is disabled when nothing is selected; the
    // idle-lock controls stay enabled because they act on no account.
    for (QWidget* acting :
         {static_cast<QWidget*>(newRole_), static_cast<QWidget*>(changeRole_),
          static_cast<QWidget*>(state_), static_cast<QWidget*>(newPassword_),
          static_cast<QWidget*>(newAgain_), static_cast<QWidget*>(resetPassword_)})
        acting->setEnabled(any);
    if (!any)
        return;
    const int row = picked.first()->row();
    const bool active = people_->item(row, 2)->data(Qt::UserRole).toBool();
    // The button offers the opposite of the stored flag, which is exactly what CmdState_Click
    // requests.
    state_->setText(active ? QStringLiteral("غیرفعال کردن") : QStringLiteral("فعال کردن"));
    // The combo is matched by shown text, the same roleName text the role column holds; when
    // findText finds no match it returns -1, which leaves the combo with no current item.
    newRole_->setCurrentIndex(newRole_->findText(people_->item(row, 1)->text()));
}

// An empty first field or a mismatch clears both fields and warns: "abc" against "abd" fails as
// unlike, and "" against "" fails as empty. The second field is only compared with the first.
bool FrmPeople::twoAlike(QLineEdit* first, QLineEdit* second)
{
    QString problem;
    if (first->text().isEmpty())
        problem = QStringLiteral("گذرواژه را بنویسید.");
    else if (first->text() != second->text())
        problem = QStringLiteral("دو گذرواژه یکی نیستند. هر دو را دوباره بنویسید.");
    if (problem.isEmpty())
        return true;
    first->clear();
    second->clear();
    Notice::warn(this, problem);
    return false;
}

// The message line is emptied on failure, so an older done text never sits beside a warning;
// reload runs in both cases, so the table shows what the store now holds.
void FrmPeople::finish(const QString& headline, const Failure& failure, const QString& done)
{
    message_->setText(failure ? QString() : done);
    if (failure)
        Notice::warn(this, PeopleWords::failed(headline, failure));
    reload();
}

void FrmPeople::CmdAdd_Click()
{
    // Both password fields are cleared after the call whatever its result; the name is kept on
    // failure so it can be corrected.
    if (!twoAlike(password_, again_))
        return;
    const QString name = name_->text().trimmed();
    // Taken from the table before the add: zero rows means this add makes the first account, after
    // which sign-in is on and the idle lock starts from the stored minutes.
    const bool first = people_->rowCount() == 0;
    const Failure failure = People::add(name, roleIn(role_), password_->text());
    password_->clear();
    again_->clear();
    if (!failure)
        name_->clear();
    if (!failure && first) // signed in now: the lock watches from here on
        IdleLock::instance().startAsStored();
    // The done text reads role_ before finish() runs reload(), so it names the role that was sent.
    finish(QStringLiteral("کاربر افزوده نشد."), failure,
           QStringLiteral("«%1» با نقش «%2» افزوده شد.")
               .arg(name, FailureText::roleName(Accounts::key(roleIn(role_)))));
}

void FrmPeople::CmdRole_Click()
{
    // Normally non-empty, because changeRole_ is disabled when nothing is selected; the done text
    // uses newRole_'s shown text, which is the roleName of the role sent.
    const QString name = chosen();
    finish(
        QStringLiteral("نقش عوض نشد."), People::setRole(name, roleIn(newRole_)),
        QStringLiteral(
            "نقش «%1» اکنون «%2» است؛ از ورود بعدی او به کار می‌رود.")
            .arg(name, newRole_->currentText()));
}

void FrmPeople::CmdState_Click()
{
    const QString name = chosen();
    // Depends on a selection existing; showChosen disables state_ whenever there is none.
    const int row = people_->selectedItems().first()->row();
    // The requested flag is the inverse of the stored one, so an active row requests false; the
    // failure headline and the done text both follow the requested state.
    const bool active = !people_->item(row, 2)->data(Qt::UserRole).toBool();
    finish(active ? QStringLiteral("کاربر فعال نشد.") : QStringLiteral("کاربر غیرفعال نشد."),
           People::setActive(name, active),
           QStringLiteral("«%1» اکنون %2 است.").arg(name, stateText(active)));
}

void FrmPeople::CmdPassword_Click()
{
    if (!twoAlike(newPassword_, newAgain_))
        return;
    const QString name = chosen();
    const Failure failure = People::resetPassword(name, newPassword_->text());
    // The new password fields are cleared after the call whatever its result.
    newPassword_->clear();
    newAgain_->clear();
    finish(QStringLiteral("گذرواژه عوض نشد."), failure,
           QStringLiteral("گذرواژه «%1» عوض شد.").arg(name));
}

void FrmPeople::CmdIdleLock_Click()
{
    const int minutes = idleMinutes_->value();
    const Failure failure = People::setIdleLockMinutes(minutes);
    // On success the lock restarts at once from the stored value: 0 stops watching input, and any
    // other value restarts the countdown at its new length (5 minutes gives 300000 ms).
    if (!failure)
        IdleLock::instance().startAsStored();
    finish(QStringLiteral("زمان قفل ذخیره نشد."), failure,
           minutes == 0
               ? QStringLiteral("صفحه دیگر با بی‌کاری قفل نمی‌شود.")
               : QStringLiteral(
                     "صفحه پس از %1 دقیقه بی‌کاری قفل می‌شود.")
                     .arg(minutes));
}
