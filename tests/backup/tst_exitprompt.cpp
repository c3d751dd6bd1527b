/*
 * Drives the exit prompt (exitpro) through its window and keyboard and checks where each choice
 * leads: the application ending, the backup screen (Frmbackup) or the main window (Frm1). The
 * helpers find the prompt's four picture buttons and its check box by object name, and send a
 * button-less mouse move to a widget to stand in for hovering. Each picture pair has a plain
 * picture (k1, c1) and a highlighted twin (k2, c2), and only the highlighted one acts on a click.
 * So a confirm or cancel must hover the plain picture first and then click its twin. Each test
 * builds a TestHome before touching any window.
 */
#include "app/Frm1.h"
#include "backup/Frmbackup.h"
#include "backup/exitpro.h"
#include "support/TestSupport.h"
#include "ui/ApplicationEnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestExitPrompt : public QObject
{
    Q_OBJECT

  private slots:
    void opensWithItsTextsAndBlinks();
    void pointerSwapsThePictures();
    void confirm_data();
    void confirm();
    void cancelBringsBackTheMainWindow();
    void keyboardAlone_data();
    void keyboardAlone();
    void ownCloseControlEndsTheApplication();

  private:
    // Returns null when no child has that name; callers dereference the result directly.
    static QAbstractButton* picture(exitpro& prompt, const char* name)
    {
        return prompt.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    static QCheckBox* check1(QWidget& prompt)
    {
        return prompt.findChild<QCheckBox*>(QStringLiteral("Check1"));
    }
    // The move is sent at local point (4, 4), which lies inside every widget pointed at here, with
    // no button held, so it counts as hovering and not as a press or a drag.
    static void pointAt(QWidget* widget)
    {
        const QPointF at(4, 4);
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    // The order is k1, k2, c1, c2, which is the order of the expected lists in the tests.
    static QList<bool> shown(exitpro& prompt)
    {
        QList<bool> visible;
        for (const char* name : {"k1", "k2", "c1", "c2"})
            visible << picture(prompt, name)->isVisible();
        return visible;
    }
};

void TestExitPrompt::opensWithItsTextsAndBlinks()
{
    TestHome home;
    exitpro prompt;
    prompt.show();
    QCOMPARE(prompt.windowTitle(), QStringLiteral("تهيه نسخه پشتيبان"));
    QCOMPARE(check1(prompt)->text(), QStringLiteral("تهيه نسخه پشتيبان"));
    QVERIFY(!check1(prompt)->isChecked());
    QCOMPARE(prompt.size(), QSize(316, 202));
    QCOMPARE(picture(prompt, "k1")->geometry(), QRect(164, 156, 96, 35));
    QCOMPARE(picture(prompt, "c1")->geometry(), QRect(24, 156, 96, 35));
    QCOMPARE(check1(prompt)->palette().color(QPalette::WindowText), QColor(128, 64, 64));

    // The blink alternates between these two texts, and the first one carries a leading space.
    // QTRY_COMPARE polls until each state appears, so the blink's timer must reach every step
    // within QtTest's default timeout.
    const QString a = QStringLiteral(" تهيه نسخه پشتيبان");
    const QString b = QStringLiteral("پشتيبان گيري");
    QTRY_COMPARE(prompt.windowTitle(), a);
    QTRY_COMPARE(prompt.windowTitle(), b);
    QTRY_COMPARE(check1(prompt)->text(), b);
    QTRY_COMPARE(prompt.windowTitle(), a);
    QTRY_COMPARE(check1(prompt)->text(), a);
}

void TestExitPrompt::pointerSwapsThePictures()
{
    TestHome home;
    exitpro prompt;
    prompt.show();
    // Each pair shows its plain picture and hides its highlighted twin.
    const QList<bool> normal{true, false, true, false};
    QCOMPARE(shown(prompt), normal);

    QTest::mouseClick(picture(prompt, "k1"), Qt::LeftButton); // not highlighted: no action
    QVERIFY(prompt.isVisible());
    QVERIFY(!ApplicationEnd::isEnding());

    // Hovering k1 hides it and shows k2. Hovering k2 after that changes nothing, and hovering c1
    // highlights the cancel pair while the confirm pair stays highlighted. Only hovering the
    // prompt's own background restores both pairs.
    pointAt(picture(prompt, "k1"));
    QCOMPARE(shown(prompt), QList<bool>({false, true, true, false}));
    pointAt(picture(prompt, "k2")); // the highlighted picture keeps its state
    pointAt(picture(prompt, "c1"));
    QCOMPARE(shown(prompt), QList<bool>({false, true, false, true}));
    pointAt(check1(prompt));
    QCOMPARE(shown(prompt), QList<bool>({false, true, false, true}));
    pointAt(&prompt);
    QCOMPARE(shown(prompt), normal);
}

void TestExitPrompt::confirm_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("without the box: the end") << false;
    QTest::newRow("with the box: the backup screen") << true;
}

void TestExitPrompt::confirm()
{
    QFETCH(bool, ticked);
    TestHome home;
    // The prompt is made on the heap with delete-on-close because confirming closes it and the
    // test then expects no exitpro window to remain.
    auto* prompt = new exitpro;
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->show();
    check1(*prompt)->setChecked(ticked);
    // k2 is hidden until k1 is hovered, so the hover must come before the click.
    pointAt(picture(*prompt, "k1"));
    QTest::mouseClick(picture(*prompt, "k2"), Qt::LeftButton);
    // An unticked box ends the application, and a ticked box opens the backup screen instead. In
    // both cases the prompt and the main window are gone.
    QCOMPARE(ApplicationEnd::isEnding(), !ticked);
    QCOMPARE(findWindow<Frmbackup>() != nullptr, ticked);
    QVERIFY(!findWindow<exitpro>());
    QVERIFY(!findWindow<Frm1>());
}

// Exit from the main window, Cancel, and exit again: each time the prompt stands alone at
// its place with the box not ticked.
void TestExitPrompt::cancelBringsBackTheMainWindow()
{
    TestHome home;
    QPointer<Frm1> window = Frm1::openNew();
    QVERIFY(window);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command6")), Qt::LeftButton);
    // The QPointer turns null only once the main window object is destroyed, so QTRY waits for
    // that.
    QTRY_VERIFY(!window);
    exitpro* prompt = findWindow<exitpro>();
    QVERIFY(prompt);
    QCOMPARE(prompt->pos(), QPoint(333, 100));
    // The box is ticked here so that the second prompt can show it comes back cleared.
    check1(*prompt)->setChecked(true);

    pointAt(picture(*prompt, "c1"));
    QTest::mouseClick(picture(*prompt, "c2"), Qt::LeftButton);
    QVERIFY(!ApplicationEnd::isEnding());
    QVERIFY(!findWindow<exitpro>());
    window = findWindow<Frm1>();
    QVERIFY(window);
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("Text3"))->text(), QStringLiteral("2"));

    // Closing the main window brings up a fresh prompt: the box is cleared, the position is the
    // same and the application is not ending.
    window->close();
    prompt = findWindow<exitpro>();
    QVERIFY(prompt);
    QVERIFY(!check1(*prompt)->isChecked());
    QCOMPARE(prompt->pos(), QPoint(333, 100));
    QVERIFY(!ApplicationEnd::isEnding());
}

void TestExitPrompt::keyboardAlone_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("ending");
    QTest::addColumn<bool>("backupScreen");
    QTest::addColumn<bool>("mainWindow");
    QTest::newRow("Enter: the end") << QList<int>{Qt::Key_Return} << true << false << false;
    QTest::newRow("Space, Enter: the backup screen")
        << QList<int>{Qt::Key_Space, Qt::Key_Enter} << false << true << false;
    QTest::newRow("Escape: the main window")
        << QList<int>{Qt::Key_Escape} << false << false << true;
}

void TestExitPrompt::keyboardAlone()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, ending);
    QFETCH(bool, backupScreen);
    QFETCH(bool, mainWindow);
    TestHome home;
    QPointer<Frm1> window = Frm1::openNew();
    QVERIFY(window);
    window->close();
    exitpro* prompt = findWindow<exitpro>();
    QVERIFY(prompt);
    prompt->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(prompt));
    // Focus starts on Check1, so each key goes to the box. Trace: Return with the box unticked
    // ends the application. Space ticks the box and Enter then opens the backup screen. Escape
    // goes back to the main window.
    QCOMPARE(QApplication::focusWidget(), check1(*prompt));
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(ApplicationEnd::isEnding(), ending);
    QCOMPARE(findWindow<Frmbackup>() != nullptr, backupScreen);
    QCOMPARE(findWindow<Frm1>() != nullptr, mainWindow);
    QTRY_VERIFY(!findWindow<exitpro>());
}

// Closing the prompt through its own close() ends the application and opens no main window, unlike
// Cancel.
void TestExitPrompt::ownCloseControlEndsTheApplication()
{
    TestHome home;
    exitpro prompt;
    prompt.show();
    prompt.close();
    QVERIFY(ApplicationEnd::isEnding());
    QVERIFY(!findWindow<Frm1>());
}

QTEST_MAIN(TestExitPrompt)
#include "tst_exitprompt.moc"
