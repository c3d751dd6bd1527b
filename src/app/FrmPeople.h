#pragma once

#include "data/Failure.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The people screen, for an admin: the accounts with their role and state; a person added
// (name, role, the password twice); the chosen person's role changed, their account switched
// off or on again (never deleted: the trail names them) or their password reset; and the minutes
// of no input after which the windows lock. With no account yet it offers only the first one,
// an admin, whose making switches sign-in on. Every change goes through the people's actions,
// which refuse what the role of the person signed in lacks; a refusal or a failure is told in a
// box and the list is read again.
class FrmPeople : public QWidget
{
    Q_OBJECT

  public:
    explicit FrmPeople(QWidget* parent = nullptr);

    // Opens the one people window over owner's window (or brings it forward).
    static FrmPeople* open(QWidget* owner);

    // Whether the settings menu offers the screen: to an admin signed in, or to anyone while no
    // account exists.
    static bool offered();

  private:
    void reload();
    QString chosen() const;
    void showChosen();
    void CmdAdd_Click();
    void CmdRole_Click();
    void CmdState_Click();
    void CmdPassword_Click();
    void CmdIdleLock_Click();
    // A matching pair of passwords typed; false (told) otherwise.
    bool twoAlike(QLineEdit* first, QLineEdit* second);
    // Tells a failure, or the done text; reads the list again.
    void finish(const QString& headline, const Failure& failure, const QString& done);

    QLabel* lead_;
    QTableWidget* people_;
    QLineEdit* name_;
    QComboBox* role_;
    QLineEdit* password_;
    QLineEdit* again_;
    QPushButton* add_;
    QComboBox* newRole_;
    QPushButton* changeRole_;
    QPushButton* state_;
    QLineEdit* newPassword_;
    QLineEdit* newAgain_;
    QPushButton* resetPassword_;
    QSpinBox* idleMinutes_;
    QPushButton* idleLock_;
    QLabel* message_;
    QWidget* managing_; // what needs an account to act on
};
