#include "app/IdleLock.h"

#include "app/FrmSignIn.h"
#include "data/Operator.h"

#include <QApplication>
#include <QEvent>

namespace {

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

} // namespace

IdleLock& IdleLock::instance()
{
    static IdleLock lock;
    return lock;
}

IdleLock::IdleLock()
{
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, &IdleLock::lockNow);
}

void IdleLock::start(int milliseconds)
{
    qApp->removeEventFilter(this);
    idle_.stop();
    if (milliseconds <= 0)
        return;
    idle_.setInterval(milliseconds);
    qApp->installEventFilter(this);
    idle_.start();
}

void IdleLock::stop()
{
    qApp->removeEventFilter(this);
    idle_.stop();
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
    if (covers_.isEmpty()) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                covers_ << new Cover(window);
        }
    }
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
    for (const QPointer<QWidget>& cover : std::as_const(covers_))
        delete cover.data();
    covers_.clear();
    idle_.start();
}
