/*
 * Drives the main window Frm1 in a test program folder, finding its widgets by object name and
 * using the mouse and keyboard helpers of the test support. The tests check the order of the menu
 * buttons, which panels show and hide, the hover help strip, and a header that follows the stored
 * clinic name. They also check the Text3 closing flag that chooses between the exit prompt and the
 * theme window, the message shown when no calculator can be started, and the banner link.
 * ModalDriver handles windows that open modally, and UrlCatcher takes the place of the system's
 * handler for https links.
 */
#include "app/Frm1.h"
#include "appearance/ClinicPanel.h"
#include "appearance/Frmskin.h"
#include "backup/exitpro.h"
#include "data/ClinicSettings.h"
#include "data/Database.h"
#include "enrolment/EnrolmentPanel.h"
#include "support/TestSupport.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Registered with QDesktopServices by slot name, so a link the window opens is recorded in urls
// instead of reaching a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

  private slots:
    void showsMenuInOrderWithHeader();
    void menuActionsNeedAnswerRows();
    void menuActionsHideOpenPanels();
    void hoverHelpFollowsThePointer();
    void headerFollowsClinicNameAtEachKeystroke();
    void closingFlagDecidesOnTheExitPrompt_data();
    void closingFlagDecidesOnTheExitPrompt();
    void missingCalculatorIsToldToTheUser();
    void bannerOpensTheSite();

  private:
    static QPushButton* button(Frm1& window, const char* name)
    {
        // Null when no push button has that object name; the tests use the result without
        // checking.
        return window.findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

void TestMainWindow::showsMenuInOrderWithHeader()
{
    TestHome home;
    Frm1 window;
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Senvora"));
    QCOMPARE(window.objectName(), QStringLiteral("Frm1"));
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("Text3"))->text(), QStringLiteral("2"));
    // The settings file is always made at start-up.
    QVERIFY(QFile::exists(home.file(QStringLiteral("DBM/DB.mdb"))));
    // The subject file is made unless the subjects are on a server.
    QCOMPARE(QFile::exists(home.file(QStringLiteral("DBM/DB2.mdb"))),
             !Database::isServer(Database::File::Subjects));
    const QStringList order{"Command1", "Command2", "Command3",  "Command4",
                            "Command5", "Command9", "Command11", "Command6"};
    int lastTop = -1;
    // Each button must sit strictly lower than the one before it, so the list order is the order
    // on screen, with Command6 last.
    for (const QString& name : order) {
        auto* b = window.findChild<QPushButton*>(name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY(b->y() > lastTop);
        lastTop = b->y();
    }
    QCOMPARE(button(window, "Command1")->text(), QStringLiteral("ثبت نام آزمودني"));
    QCOMPARE(button(window, "Command6")->text(), QStringLiteral("خروج"));
    auto* frame7 = window.findChild<QFrame*>(QStringLiteral("Frame7"));
    // With the right-to-left layout, the Frame7 frame sits in the right half of the window.
    QVERIFY(frame7->geometry().left() > window.width() / 2);
    for (const char* panel : {"Frame10", "Frame8", "Frame9", "Frame6"})
        QVERIFY(!window.findChild<QWidget*>(QString::fromLatin1(panel))->isVisible());
    QVERIFY(!window.findChild<QLabel*>(QStringLiteral("SkinLabel2"))->isVisible());
    QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
}

void TestMainWindow::menuActionsNeedAnswerRows()
{
    TestHome home;
    Frm1 window;
    window.show();
    // The handler would run for any window that opened. done() staying false at the end shows that
    // none did.
    ModalDriver driver;
    driver.then([](QWidget*) {});
    QTest::mouseClick(button(window, "Command1"), Qt::LeftButton);
    QVERIFY(window.enrolmentPanel()->isVisible());
    for (const char* name : {"Command2", "Command3", "Command4"})
        QTest::mouseClick(button(window, name), Qt::LeftButton);
    QVERIFY(window.enrolmentPanel()->isVisible()); // ignored before any panel is hidden
    QVERIFY(!driver.done());                       // and no window of any kind appeared
}

void TestMainWindow::menuActionsHideOpenPanels()
{
    TestHome home;
    // One enrolled subject, so the menu actions have a row to work on and Frame8 can open.
    Fixture::enrol({.code = QStringLiteral("S1")});
    Frm1 window;
    window.show();
    QTest::mouseClick(button(window, "Command9"), Qt::LeftButton);
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("Frame8"))->isVisible());
    QTest::mouseClick(button(window, "Command1"), Qt::LeftButton);
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("Frame8"))->isVisible());
    QVERIFY(window.enrolmentPanel()->isVisible());
    auto* code = window.enrolmentPanel()->findChild<QLineEdit*>(QStringLiteral("Text11"));
    typeText(code, QStringLiteral("pending"));
    // The typed code is dropped with its panel. Reopening shows an empty code box, and the IDE
    // table still holds only the enrolled subject.
    window.HidePanels(); // the pending enrolment goes with its panel
    QVERIFY(!window.enrolmentPanel()->isVisible());
    QTest::mouseClick(button(window, "Command1"), Qt::LeftButton);
    QCOMPARE(code->text(), QString());
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 1);
}

void TestMainWindow::hoverHelpFollowsThePointer()
{
    TestHome home;
    Frm1 window;
    window.show();
    auto* help = window.findChild<QLabel*>(QStringLiteral("SkinLabel2"));
    hoverOver(button(window, "Command3"));
    QVERIFY(help->isVisible());
    QCOMPARE(help->text(), QStringLiteral(" جهت کليد گذاري روي اين دکمه کليک مي کنيد"));
    // A button without help of its own leaves the strip showing the last text. Hovering Frame7 or
    // the window itself hides the strip.
    hoverOver(button(window, "Command5")); // no help of its own: the strip stays
    QCOMPARE(help->text(), QStringLiteral(" جهت کليد گذاري روي اين دکمه کليک مي کنيد"));
    hoverOver(window.findChild<QFrame*>(QStringLiteral("Frame7")));
    QVERIFY(!help->isVisible());
    QCOMPARE(help->text(), QString());
    hoverOver(button(window, "Command9"));
    QVERIFY(help->text().startsWith(QStringLiteral("با کليک بر روي اين دکمه شمامي توانيد:1-")));
    hoverOver(&window);
    QVERIFY(!help->isVisible());
}

void TestMainWindow::headerFollowsClinicNameAtEachKeystroke()
{
    TestHome home;
    // Stored before the window is built, so the header shows the name from the start.
    QVERIFY(!ClinicSettings::instance().storeClinic(QStringLiteral("کلینیک مهر"), QString()));
    Frm1 window;
    window.show();
    auto* header = window.findChild<QLabel*>(QStringLiteral("SkinLabel1"));
    QCOMPARE(header->text(), QStringLiteral("کلینیک مهر"));
    QLineEdit* name = window.clinicPanel()->nameBox();
    window.clinicPanel()->show();
    name->setFocus();
    // Moves the cursor to the end, so the typed text is appended to the name instead of being put
    // in front of it.
    QTest::keyClick(name, Qt::Key_End);
    typeText(name, QStringLiteral(" ۲"));
    QCOMPARE(header->text(), QStringLiteral("کلینیک مهر ۲"));
}

// Text3 shows the closing mode: "2" from the start-up, "1" once a theme button closes the window
// for a restart, which then shows no exit prompt.
void TestMainWindow::closingFlagDecidesOnTheExitPrompt_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("prompt");
    QTest::newRow("the close box") << QStringList{} << true;
    QTest::newRow("the exit button") << QStringList{"Command6"} << true;
    // Command9 opens the theme panel, where Command68 and then Command44 lead to the closing for a
    // restart.
    QTest::newRow("a theme button") << QStringList{"Command9", "Command68", "Command44"} << false;
}

void TestMainWindow::closingFlagDecidesOnTheExitPrompt()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, prompt);
    TestHome home;
    Frm1 window;
    window.show();
    auto* flag = window.findChild<QLineEdit*>(QStringLiteral("Text3"));
    QCOMPARE(flag->text(), QStringLiteral("2"));
    for (const QString& name : clicks)
        QTest::mouseClick(button(window, qPrintable(name)), Qt::LeftButton);
    if (clicks.isEmpty())
        window.close();
    QVERIFY(!window.isVisible());
    // After a restart close, the flag is "1" and the theme window Frmskin opens instead of the
    // exit prompt; every other close keeps "2" and shows the prompt.
    QCOMPARE(flag->text(), prompt ? QStringLiteral("2") : QStringLiteral("1"));
    auto* shown = findWindow<exitpro>();
    QCOMPARE(shown != nullptr, prompt);
    QCOMPARE(findWindow<Frmskin>() != nullptr, !prompt);
    if (shown)
        QCOMPARE(shown->pos(), QPoint(333, 100));
}

void TestMainWindow::missingCalculatorIsToldToTheUser()
{
    TestHome home;
    const QByteArray path = qgetenv("PATH");
    // PATH points at the empty test folder, so no calculator program can be found. It is restored
    // straight after the click, before any comparison, so a failing one cannot leave it changed.
    qputenv("PATH", home.path().toUtf8());
    Frm1 window;
    window.show();
    ModalDriver driver;
    // Prepares the driver to take a message box; the test expects exactly one, with the calculator
    // wording.
    driver.box();
    QTest::mouseClick(button(window, "Command5"), Qt::LeftButton);
    qputenv("PATH", path);
    QCOMPARE(driver.boxes().size(), 1);
    QVERIFY(driver.boxes().first().text.contains(QStringLiteral("ماشین حساب")));
}

void TestMainWindow::bannerOpensTheSite()
{
    TestHome home;
    UrlCatcher catcher;
    // The handler is set before the click and removed right after it, so no later https link
    // reaches the catcher after it goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    Frm1 window;
    window.show();
    auto* banner = window.findChild<QLabel*>(QStringLiteral("Picture1"));
    QVERIFY(!banner->pixmap().isNull());
    QTest::mouseClick(banner, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(Frm1::siteAddress())});
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
