/*
 * Implements the idle lock. While started, the singleton filters every application event and
 * restarts its single-shot timer on each input. On timeout it covers every visible top-level
 * window and shows a modal sign-in window. Signing in runs unlock(), which closes the windows the
 * new person may not see, removes the covers and restarts the timer. Closing the sign-in window
 * without signing in brings it back on a later event-loop pass. isLocked() is true while the
 * sign-in window exists, and the filter ignores input during that time.
 */
#include "app/IdleLock.h"

#include "actions/Permissions.h"
#include "app/FrmSignIn.h"
#include "app/TrailWarning.h"
#include "data/Accounts.h"
#include "data/Operator.h"

#include <QApplication>
#include <QEvent>
#include <QHash>

namespace {

// Only presses, mouse moves, wheel turns and touch starts count as activity; releases and every
// other event leave the timer running.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

// An opaque sheet over the whole of a window, following its size.
class Cover : public QWidget
{
  public:
    explicit Cover(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("IdleCover"));
        setAutoFillBackground(true);
        setGeometry(window->rect());
        // The cover filters its window's events to follow resizes; returning false passes every
        // event on to the window.
        window->installEventFilter(this);
        raise();
        show();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parentWidget())
            setGeometry(parentWidget()->rect());
        return false;
    }
};

// The windows that show what only some roles may see, by name, with the action they need.
Permissions::Action* neededFor(const QString& window)
{
    using Action = Permissions::Action;
    // Built on first call. It maps window object names to the action each window needs; a name
    // missing from the table gets nullptr, meaning any role may keep that window open.
    static QHash<QString, Action> needs{{QStringLiteral("FrmHistory"), Action::History},
                                        {QStringLiteral("FrmRegistryTrail"), Action::History},
                                        {QStringLiteral("FrmGroupPicture"), Action::Statistics},
                                        {QStringLiteral("FrmkLID"), Action::Score},
                                        {QStringLiteral("FrmPeople"), Action::People}};
    const auto found = needs.find(window);
    return found == needs.end() ? nullptr : &found.value();
}

// After a switch, the windows the person now signed in may not see are closed (a test under way
// and the windows every role may see stay).
void closeWhatIsNotAllowed()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Permissions::Action* needed = neededFor(window->objectName());
        // Only visible windows listed in the table are checked; a true Permissions::check result
        // closes the window.
        if (needed && window->isVisible() && Permissions::check(*needed))
            window->close();
    }
}

} // namespace

IdleLock& IdleLock::instance()
{
    static IdleLock lock;
    return lock;
}

IdleLock::IdleLock()
{
    // Fires once per idle period; input or unlock() starts it again.
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, &IdleLock::lockNow);
}

void IdleLock::start(int milliseconds)
{
    // The filter is removed first, so repeated starts never install it twice; a value of 0 or less
    // leaves input unwatched and the timer stopped.
    qApp->removeEventFilter(this);
    idle_.stop();
    if (milliseconds <= 0)
        return;
    idle_.setInterval(milliseconds);
    qApp->installEventFilter(this);
    idle_.start();
}

void IdleLock::startAsStored()
{
    int minutes = Accounts::DefaultIdleLockMinutes;
    Accounts::idleLockMinutes(&minutes); // unread: the default
    // Minutes to milliseconds: 10 minutes gives 600000.
    start(minutes * 60 * 1000);
}

void IdleLock::stop()
{
    qApp->removeEventFilter(this);
    idle_.stop();
    // unlock() restarts the timer, so it is stopped again; covers_ is already empty when the
    // sign-in window is deleted, so its destroyed handler does not lock again.
    unlock();
    idle_.stop();
    delete signIn_.data();
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event)
{
    if (!isLocked() && isInput(event->type()))
        idle_.start();
    return QObject::eventFilter(watched, event);
}

void IdleLock::lockNow()
{
    if (isLocked())
        return;
    idle_.stop();
    // Covers are made only when none exist, so locking again after the sign-in window closed
    // reuses the sheets still in place.
    if (covers_.isEmpty()) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                covers_ << new Cover(window);
        }
    }
    // Made without a parent, so it is a top-level window of its own above the covered ones, and it
    // is deleted on close.
    signIn_ = new FrmSignIn;
    signIn_->setAttribute(Qt::WA_DeleteOnClose);
    signIn_->setWindowModality(Qt::ApplicationModal);
    signIn_->showAsLock(Operator::signedIn());
    connect(signIn_, &FrmSignIn::signedIn, this, &IdleLock::unlock);
    // Closed without anyone signing in: the windows stay covered and the window comes back.
    connect(signIn_, &QObject::destroyed, this, [this] {
        if (!covers_.isEmpty())
            QTimer::singleShot(0, this, &IdleLock::lockNow);
    });
    signIn_->show();
}

void IdleLock::unlock()
{
    // Windows are checked while still covered, against the person now signed in.
    closeWhatIsNotAllowed();
    for (const QPointer<QWidget>& cover : std::as_const(covers_))
        delete cover.data();
    covers_.clear();
    idle_.start();
    TrailWarning::tellAdminOnce(QApplication::activeWindow());
}
