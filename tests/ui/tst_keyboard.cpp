// Every screen, panel and box works from the keyboard alone: Tab walks through every control
// that takes typing or a key press, each once, and the enrolment keeps its designed order.

#include "support/ScreenCatalogue.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QtTest>

namespace {

// The orders the screens are designed with, by object name.
const QHash<QString, QStringList>& designedOrders()
{
    static const QHash<QString, QStringList> orders{
        {QStringLiteral("enrolment panel"),
         {QStringLiteral("Text11"), QStringLiteral("Text6"), QStringLiteral("Text4"),
          QStringLiteral("Text5"), QStringLiteral("Combo1"), QStringLiteral("Text8"),
          QStringLiteral("Combo2"), QStringLiteral("Combo3"), QStringLiteral("Text7"),
          QStringLiteral("Command8"), QStringLiteral("Command10")}},
    };
    return orders;
}

// A control the Tab key must reach: it is shown, enabled and takes focus by Tab itself (the
// parts a list or box is made of take it through their owner).
bool tabStop(const QWidget* w, const QWidget* window)
{
    const QWidget* owner = w->parentWidget();
    if (qobject_cast<const QComboBox*>(owner) || qobject_cast<const QAbstractSpinBox*>(owner) ||
        qobject_cast<const QAbstractScrollArea*>(owner) || w->focusProxy())
        return false;
    return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// Tab stops once in a set of exclusive choices (radio buttons, or buttons in an exclusive
// group); the arrow keys move between them.
bool choiceReached(const QWidget* w, const QList<QWidget*>& walked)
{
    const auto* choice = qobject_cast<const QAbstractButton*>(w);
    if (!choice)
        return false;
    const QButtonGroup* group = choice->group();
    const bool exclusive = (group && group->exclusive()) || choice->autoExclusive();
    if (!exclusive)
        return false;
    return std::any_of(walked.begin(), walked.end(), [choice, group](const QWidget* reached) {
        const auto* other = qobject_cast<const QAbstractButton*>(reached);
        if (!other)
            return false;
        return group ? other->group() == group
                     : other->autoExclusive() && other->parentWidget() == choice->parentWidget();
    });
}

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The control that has the focus, for a part (a combo box's typing line) its owner.
QWidget* focusedControl()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->parentWidget() &&
        (qobject_cast<QComboBox*>(focused->parentWidget()) ||
         qobject_cast<QAbstractSpinBox*>(focused->parentWidget())))
        return focused->parentWidget();
    return focused;
}

// The controls in the order Tab reaches them from the first one, until the walk comes back.
QList<QWidget*> tabWalk(QWidget* window, QWidget* first)
{
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> walked;
    for (QWidget* at = focusedControl(); at && !walked.contains(at); at = focusedControl()) {
        walked << at;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (walked.size() > 200 || focusedControl() == nullptr ||
            focusedControl()->window() != window)
            break;
    }
    return walked;
}

} // namespace

class KeyboardTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase() { home_ = ScreenCatalogue::seededHome(); }

    void tabReachesEveryControlOnce_data() { ScreenCatalogue::addRowsForEveryEntry(); }
    void tabReachesEveryControlOnce()
    {
        QFETCH(int, entry);
        const QString screen = ScreenCatalogue::entries().at(entry).name;
        QStringList missed;
        QStringList walkedNames;
        ScreenCatalogue::runRow(1, entry, [&](QWidget* window, const ScreenCatalogue::Entry&) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QList<QWidget*> stops;
            for (QWidget* w : window->findChildren<QWidget*>()) {
                if (tabStop(w, window))
                    stops << w;
            }
            if (stops.isEmpty())
                return;
            const QList<QWidget*> walked = tabWalk(window, stops.first());
            for (QWidget* w : walked)
                walkedNames << nameOf(w);
            for (QWidget* w : std::as_const(stops)) {
                if (!walked.contains(w) && !choiceReached(w, walked))
                    missed << nameOf(w);
            }
            // The walk came back to where it started: nothing traps the focus on the way.
            QCOMPARE(focusedControl(), walked.first());
        });
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not reached: %1; walk: %2")
                                                  .arg(missed.join(QLatin1Char(' ')),
                                                       walkedNames.join(QLatin1Char(' ')))));
        if (designedOrders().contains(screen)) {
            const QStringList designed = designedOrders().value(screen);
            QStringList inWalk;
            for (const QString& name : walkedNames) {
                if (designed.contains(name))
                    inWalk << name;
            }
            // The walk starts anywhere in the circle: turn it to start where the design does.
            const qsizetype start = inWalk.indexOf(designed.first());
            QVERIFY(start >= 0);
            inWalk = inWalk.mid(start) + inWalk.first(start);
            QCOMPARE(inWalk, designed);
        }
    }

  private:
    std::unique_ptr<TestHome> home_;
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
