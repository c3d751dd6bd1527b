#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in window, once accounts exist: before the main window, and over the open windows
// when they lock after the idle time. A name and a password; a wrong one, a wait after several
// and a failure of the store are told on the window itself. The person signed in is told
// through signedIn() and the window closes.
class FrmSignIn : public QWidget
{
    Q_OBJECT

  public:
    explicit FrmSignIn(QWidget* parent = nullptr);

    // The window as the lock shows it: the person who was working is named and proposed; another
    // person may sign in instead.
    void showAsLock(const QString& person);

  signals:
    void signedIn();

  private:
    void CmdSignIn_Click();
    void tell(const QString& text);

    QLabel* lead_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* signIn_;
    QLabel* message_;
};
