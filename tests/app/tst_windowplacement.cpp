// Windows open where the eye is: a screen opened from the main window stands centred over it,
// a window of its own centred on the screen, and the main window that a theme change opens
// anew stands where the last one stood.

#include "app/Frm1.h"
#include "appearance/Frmskin.h"
#include "appearance/ThemeFiles.h"
#include "support/TestSupport.h"
#include "ui/ImageButton.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

void click(QWidget* window, const char* name)
{
    QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

// Whether the centre of a window's frame stands on the centre of a place (give or take the
// rounding of an odd size).
bool centred(const QWidget* window, const QRect& place)
{
    const QPoint off = window->frameGeometry().center() - place.center();
    if (std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2)
        return true;
    qWarning("%d, %d off the centre of %d,%d %dx%d", off.x(), off.y(), place.x(), place.y(),
             place.width(), place.height());
    return false;
}

} // namespace

class WindowPlacementTest : public QObject
{
    Q_OBJECT

  private slots:
    void themeChangeKeepsTheMainWindowsPlace();
    void screensOpenOverTheMainWindow_data();
    void screensOpenOverTheMainWindow();
};

// Runs first: no main window has stood anywhere yet.
void WindowPlacementTest::themeChangeKeepsTheMainWindowsPlace()
{
    TestHome home;
    ThemeFiles::installMissing(home.path());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QPointer<Frm1> window = Frm1::openNew();
    QVERIFY(centred(window, screen));
    const QPoint place(screen.left() + 17, screen.top() + 11);
    window->move(place);
    click(window, "Command9");
    click(window, "Command68");
    click(window, "Command48");
    QTRY_VERIFY(window.isNull());
    auto* themed = findWindow<Frmskin>();
    QVERIFY(themed);
    QVERIFY(centred(themed, screen));
    hoverOver(themed->normalButton());
    QTest::mouseClick(themed->highlightedButton(), Qt::LeftButton);
    QTRY_VERIFY(findWindow<Frm1>());
    QCOMPARE(findWindow<Frm1>()->pos(), place);
    findWindow<Frm1>()
        ->findChild<QLineEdit*>(QStringLiteral("Text3"))
        ->setText(QStringLiteral("1"));
    findWindow<Frm1>()->close();
}

void WindowPlacementTest::screensOpenOverTheMainWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("scoring") << QStringLiteral("Command3");
    QTest::newRow("code finder") << QStringLiteral("Command4");
}

void WindowPlacementTest::screensOpenOverTheMainWindow()
{
    QFETCH(QString, button);
    TestHome home;
    Fixture::enrol({.code = QStringLiteral("A1"), .answers = QStringLiteral("1")});
    Frm1 window;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(screen.topLeft() + QPoint(23, 9));
    window.show();
    bool overTheMainWindow = false;
    ModalDriver driver;
    driver.then([&](QWidget* opened) {
        overTheMainWindow = centred(opened, window.frameGeometry());
        opened->close();
    });
    click(&window, qPrintable(button));
    QVERIFY(driver.done());
    QVERIFY(overTheMainWindow);
}

QTEST_MAIN(WindowPlacementTest)
#include "tst_windowplacement.moc"
