#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class FrmSignIn;
class QWidget;

// Locks the open windows after a time with no key or mouse input: each is covered (no subject's
// data stays in view) and the sign-in window comes over them; the person who was working signs
// in again, or another person switches to their own account (which the trail records). Nothing
// is closed: a test under way goes on once someone signs in.
class IdleLock : public QObject
{
    Q_OBJECT

  public:
    static IdleLock& instance();
    // Starts watching the input; 0: never lock.
    void start(int milliseconds);
    // Starts with the minutes the admin stored (the default when they cannot be read).
    void startAsStored();
    void stop();
    // Locks at once (the idle time ran out).
    void lockNow();
    bool isLocked() const { return !signIn_.isNull(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    IdleLock();
    void unlock();

    QTimer idle_;
    QPointer<FrmSignIn> signIn_;
    QList<QPointer<QWidget>> covers_;
};
