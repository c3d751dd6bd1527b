/*
 * Builds the sign-in window and turns the attempt returned by Accounts::signIn into one of two
 * outcomes: the signedIn signal followed by closing, or a message shown on the window. tell()
 * shows each message, clears the password and puts focus back on it. showAsLock() rewrites the
 * lead and fills in the name for use by the idle lock. Return in the name field moves focus to the
 * password; Return in the password field, or the default button, tries the sign-in.
 */
#include "app/FrmSignIn.h"

#include "data/Accounts.h"
#include "ui/FailureText.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used both after a wrong password that began a wait and while a wait is still running.
QString waitText(qint64 seconds)
{
    return QStringLiteral("پس از چند گذرواژه نادرست، %1 ثانیه دیگر دوباره بکوشید.").arg(seconds);
}

} // namespace

FrmSignIn::FrmSignIn(QWidget* parent)
    : QWidget(parent, Qt::Window), lead_(new QLabel(this)), user_(new QLineEdit(this)),
      password_(new QLineEdit(this)), signIn_(new QPushButton(QStringLiteral("ورود"), this)),
      message_(new QLabel(this))
{
    setObjectName(QStringLiteral("FrmSignIn"));
    setWindowTitle(QStringLiteral("ورود به سنوورا"));
    setLayoutDirection(Qt::RightToLeft);
    lead_->setObjectName(QStringLiteral("LblLead"));
    lead_->setText(QStringLiteral("نام کاربر و گذرواژه خود را بنویسید."));
    lead_->setWordWrap(true);
    user_->setObjectName(QStringLiteral("TxtUser"));
    password_->setObjectName(QStringLiteral("TxtPassword"));
    password_->setEchoMode(QLineEdit::Password);
    signIn_->setObjectName(QStringLiteral("CmdSignIn"));
    signIn_->setDefault(true);
    message_->setObjectName(QStringLiteral("LblMessage"));
    message_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("نام کاربر:"), user_);
    form->addRow(QStringLiteral("گذرواژه:"), password_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lead_);
    column->addLayout(form);
    column->addWidget(signIn_);
    column->addWidget(message_);

    connect(signIn_, &QPushButton::clicked, this, &FrmSignIn::CmdSignIn_Click);
    // qOverload picks the no-argument setFocus, because QWidget::setFocus is overloaded.
    connect(user_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
    connect(password_, &QLineEdit::returnPressed, this, &FrmSignIn::CmdSignIn_Click);
}

void FrmSignIn::showAsLock(const QString& person)
{
    lead_->setText(
        QStringLiteral(
            "صفحه پس از مدتی بی‌کاری قفل شد. «%1» یا کاربر دیگری وارد "
            "شود.")
            .arg(person));
    // The name is prefilled and focus goes to the password, so the same person needs to type only
    // the password; the old password and message are cleared.
    user_->setText(person);
    password_->clear();
    message_->clear();
    password_->setFocus();
}

void FrmSignIn::tell(const QString& text)
{
    message_->setText(text);
    password_->clear();
    password_->setFocus();
}

void FrmSignIn::CmdSignIn_Click()
{
    using Result = Accounts::Attempt::Result;
    const Accounts::Attempt attempt = Accounts::signIn(user_->text(), password_->text());
    switch (attempt.result) {
    case Result::Accepted:
        // The fields are cleared before signedIn is emitted, and close() runs after the emit, so
        // receivers run while the window is still open.
        password_->clear();
        message_->clear();
        emit signedIn();
        close();
        return;
    case Result::Wrong:
        // A positive waitSeconds adds the wait on a second line: with 30 the message is the
        // wrong-password text, a newline, then the wait text with 30.
        tell(QStringLiteral("نام کاربر یا گذرواژه درست نیست.") +
             (attempt.waitSeconds > 0 ? QLatin1Char('\n') + waitText(attempt.waitSeconds)
                                      : QString()));
        return;
    case Result::Waiting:
        tell(waitText(attempt.waitSeconds));
        return;
    // Leaves the switch so the store's failure is told after it, through FailureText.
    case Result::Failed:
        break;
    }
    tell(FailureText::words(QStringLiteral("ورود انجام نشد."), attempt.failure));
}
