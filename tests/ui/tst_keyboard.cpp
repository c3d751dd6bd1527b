// Every screen, panel and box works from the keyboard alone: Tab walks through every control
// that takes typing or a key press, each once, and the enrolment keeps its designed order.

#include "app/Frm1.h"
#include "support/KeyboardWalk.h"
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

using namespace KeyboardWalk;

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
            const QList<QWidget*> stops = tabStops(window);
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

    // Start puts the focus on the answer to the first item (on the stored answer, when there is
    // one), and Tab goes on from the answers to Next, and only later to Save and exit.
    void startPutsTheFocusOnTheAnswer_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("focused");
        QTest::newRow("unanswered") << "K1" << QString() << "Option1";
        QTest::newRow("yes stored") << "K2"
                                    << "1"
                                    << "Option1";
        QTest::newRow("no stored") << "K3"
                                   << "0"
                                   << "Option2";
    }
    void startPutsTheFocusOnTheAnswer()
    {
        QFETCH(QString, code);
        QFETCH(QString, answers);
        QFETCH(QString, focused);
        Fixture::enrol({.code = code, .answers = answers});
        Frm1 window;
        window.show();
        QString atOpening;
        QString afterStart;
        QStringList walk;
        ModalDriver driver;
        driver.input(code).then([&](QWidget* screen) {
            screen->activateWindow();
            if (!QTest::qWaitForWindowActive(screen))
                return;
            atOpening = nameOf(focusedControl());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            afterStart = nameOf(focusedControl());
            for (QWidget* w : tabWalk(screen, focusedControl()))
                walk << nameOf(w);
            screen->findChild<QAbstractButton*>(QStringLiteral("Command5"))->click();
        });
        window.findChild<QAbstractButton*>(QStringLiteral("Command2"))->click();
        QVERIFY(driver.done());
        const qsizetype next = walk.indexOf(QStringLiteral("CmdNext"));
        const qsizetype save = walk.indexOf(QStringLiteral("Command5"));
        QVERIFY2(next >= 0 && next < save, qPrintable(walk.join(QLatin1Char(' '))));
        QCOMPARE(atOpening, QStringLiteral("Command1"));
        QCOMPARE(afterStart, focused);
        // Between the answer and Next, only the other answer.
        for (const QString& between : walk.mid(1, next - 1))
            QVERIFY2(between.startsWith(QStringLiteral("Option")), qPrintable(between));
    }

  private:
    std::unique_ptr<TestHome> home_;
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
