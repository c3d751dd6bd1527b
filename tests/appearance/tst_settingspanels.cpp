/*
 * Drives the main window's settings menu with simulated clicks and checks which panels open, where
 * each one sits, and what Save, Cancel and the theme buttons write to the settings store. Each
 * test first builds a fresh TestHome so settings and theme files start from a known state. It then
 * opens Frm1 directly or through Frm1::openNew, which is held by QPointer because a theme change
 * deletes the window. Buttons and panels are found by object name, so renaming a widget in a form
 * breaks these lookups. A ModalDriver is set up before any click that raises a message box.
 */
#include "app/Frm1.h"
#include "appearance/ClinicPanel.h"
#include "appearance/Frmskin.h"
#include "appearance/ThemeFiles.h"
#include "backup/exitpro.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "support/TestSupport.h"
#include "ui/ImageButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestSettingsPanels : public QObject
{
    Q_OBJECT

  private slots:
    void menuOpensOnePanelBesideItself();
    void saveStoresNameAndAddressEvenEmpty();
    void cancelKeepsTypedTextButThemeChangeStoresStoredName();
    void themeButtonStoresNumberAndRestartsSilently_data();
    void themeButtonStoresNumberAndRestartsSilently();
    void confirmOnlyFromHighlightedButtonOpensNewMainWindow();
    void failedWriteIsToldAndChangesNothing();

  private:
    // QVERIFY2 returns only from this helper, so after a missing or hidden button the calling test
    // is already marked failed but keeps running to its next check.
    static void click(QWidget* window, const char* name)
    {
        auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        QVERIFY2(button && button->isVisible(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Returns null when no descendant bears the name, so callers rely on the name existing in the
    // form.
    static QWidget* panel(QWidget* window, const char* name)
    {
        return window->findChild<QWidget*>(QString::fromLatin1(name));
    }
    // SkinLabel1 follows the name box as it is typed, before any save, which the tests use to see
    // live edits.
    static QLabel* header(QWidget* window)
    {
        return window->findChild<QLabel*>(QStringLiteral("SkinLabel1"));
    }
    // Clears with select-all and Delete and then types, so the change arrives as keyboard input
    // rather than through setText; typeText comes from the test support.
    static void replaceText(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text);
    }
};

void TestSettingsPanels::menuOpensOnePanelBesideItself()
{
    TestHome home;
    Frm1 window;
    window.show();
    QWidget* menu = panel(&window, "Frame8");
    QWidget* clinic = panel(&window, "Frame9");
    QWidget* themes = panel(&window, "Frame6");
    // Command9 opens the settings menu Frame8 at its designed geometry.
    click(&window, "Command9");
    QCOMPARE(menu->geometry(), QRect(404, 252, 145, 137));
    // The entries added later stand in their own row just below the designed menu.
    QWidget* added = panel(&window, "Frame8Added");
    QVERIFY(added->isVisible());
    // The added row starts at y 389, the menu's bottom edge (252 + 137), with the same x and
    // width, so the two read as one menu.
    QCOMPARE(added->geometry(), QRect(404, 389, 145, 43));
    // Command67 opens the clinic panel while the menu stays visible beside it.
    click(&window, "Command67");
    QVERIFY(menu->isVisible());
    QCOMPARE(clinic->geometry(), QRect(108, 56, 405, 153));
    click(&window, "Command68"); // the clinic panel closes unsaved
    QVERIFY(!clinic->isVisible());
    QVERIFY(menu->isVisible());
    // The Command68 click both closed the clinic panel and opened the theme panel Frame6, so only
    // one panel stands beside the menu at a time.
    QCOMPARE(themes->geometry(), QRect(228, 52, 173, 505));
    click(&window, "Command46");
    QVERIFY(!themes->isVisible());
    QVERIFY(menu->isVisible());
    // With the clinic panel reopened, Command69 closes the menu and takes the added row and every
    // panel with it.
    click(&window, "Command67");
    click(&window, "Command69");
    for (QWidget* open : {menu, added, clinic, themes})
        QVERIFY(!open->isVisible());
}

void TestSettingsPanels::saveStoresNameAndAddressEvenEmpty()
{
    TestHome home;
    // A stored name is seeded so that emptying the box is a real change that Save must write.
    Fixture::setSetting(QStringLiteral("Name"), QStringLiteral("کلینیک مهر"));
    Frm1 window;
    window.show();
    click(&window, "Command9");
    click(&window, "Command67");
    // An empty name is accepted, and the header follows the box at once, before any save.
    replaceText(window.clinicPanel()->nameBox(), QString());
    QCOMPARE(header(&window)->text(), QString());
    replaceText(window.clinicPanel()->addressBox(), QStringLiteral("تهران، خیابان آزادی"));
    // Command64 is Save: it stores the empty name as an empty string, writes the address, closes
    // the clinic panel and leaves the menu open.
    click(&window, "Command64");
    QCOMPARE(Fixture::setting(QStringLiteral("Name")), QString());
    QCOMPARE(Fixture::setting(QStringLiteral("Adress")), QStringLiteral("تهران، خیابان آزادی"));
    QVERIFY(!window.clinicPanel()->isVisible());
    QVERIFY(panel(&window, "Frame8")->isVisible());
    // Reopening the panel shows the saved address in the box.
    click(&window, "Command67");
    QCOMPARE(window.clinicPanel()->addressBox()->text(), QStringLiteral("تهران، خیابان آزادی"));
}

void TestSettingsPanels::cancelKeepsTypedTextButThemeChangeStoresStoredName()
{
    TestHome home;
    Fixture::setSetting(QStringLiteral("Name"), QStringLiteral("کلینیک مهر"));
    // The window may delete itself later, so it is held by a QPointer that turns null once it is
    // gone.
    QPointer<Frm1> window = Frm1::openNew();
    click(window, "Command9");
    click(window, "Command67");
    QLineEdit* name = window->clinicPanel()->nameBox();
    replaceText(name, QStringLiteral("نام تازه"));
    // Command7 closes the panel without saving, yet the header keeps the typed name.
    click(window, "Command7");
    QVERIFY(!window->clinicPanel()->isVisible());
    QCOMPARE(header(window)->text(), QStringLiteral("نام تازه"));
    click(window, "Command67");
    // The box keeps the unsaved text across close and reopen, while the store still holds the
    // seeded name.
    QCOMPARE(name->text(), QStringLiteral("نام تازه"));
    QCOMPARE(Fixture::setting(QStringLiteral("Name")), QStringLiteral("کلینیک مهر"));

    click(window, "Command68");
    // Command43 is theme 3; switching theme stores TH=3 without carrying the unsaved typed name
    // into the store.
    click(window, "Command43");
    QCOMPARE(Fixture::setting(QStringLiteral("TH")), QStringLiteral("3"));
    QCOMPARE(Fixture::setting(QStringLiteral("Name")), QStringLiteral("کلینیک مهر"));
}

void TestSettingsPanels::themeButtonStoresNumberAndRestartsSilently_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("file");
    // The button's object name is also the row tag, so a failing row names its button.
    const auto row = [](const char* button, const QString& caption, int number,
                        const QString& file) {
        QTest::newRow(button) << QString::fromLatin1(button) << caption << number << file;
    };
    // Object names do not follow theme order (Command45 is theme 1, Command41 theme 9), and the
    // captions of themes 1, 5 and 10 carry a space that the exact caption compare keeps.
    row("Command45", QStringLiteral(" تم شماره 1"), 1, QStringLiteral("chizh.skn"));
    row("Command44", QStringLiteral("تم شماره 2"), 2, QStringLiteral("Green.skn"));
    row("Command43", QStringLiteral("تم شماره 3"), 3, QStringLiteral("galaxy.skn"));
    row("Command42", QStringLiteral("تم شماره 4"), 4, QStringLiteral("_temp.skn"));
    row("Command50", QStringLiteral(" تم شماره 5"), 5, QStringLiteral("B-Studio.skn"));
    row("Command49", QStringLiteral("تم شماره 6"), 6, QStringLiteral("Mac.skn"));
    row("Command48", QStringLiteral("تم شماره 7"), 7, QStringLiteral("O-Universe.skn"));
    row("Command47", QStringLiteral("تم شماره 8"), 8, QStringLiteral("metallic.skn"));
    row("Command41", QStringLiteral("تم شماره 9"), 9, QStringLiteral("Paper.skn"));
    row("Command52", QStringLiteral("تم شماره 10 "), 10, QStringLiteral("winaqua.skn"));
    row("Command53", QStringLiteral("تم شماره 11"), 11, QStringLiteral("office2007.skn"));
}

void TestSettingsPanels::themeButtonStoresNumberAndRestartsSilently()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(int, number);
    QFETCH(QString, file);
    TestHome home;
    // The theme files are installed in the fresh home so the restart screen has a real file to
    // load.
    ThemeFiles::installMissing(home.path());
    QPointer<Frm1> window = Frm1::openNew();
    click(window, "Command9");
    click(window, "Command68");
    auto* themeButton = window->findChild<QPushButton*>(button);
    QCOMPARE(themeButton->text(), caption);
    // Buttons stack 40 pixels apart from y 16: theme 4 sits at 16 + 40 × 3 = 136, and the height
    // of 37 leaves a 3-pixel gap.
    QCOMPARE(themeButton->geometry(), QRect(16, 16 + 40 * (number - 1), 143, 37));
    QTest::mouseClick(themeButton, Qt::LeftButton);

    // TH holds the number as text, for example "10" for Command52.
    QCOMPARE(Fixture::setting(QStringLiteral("TH")), QString::number(number));
    // The window is deleted after the click rather than during it, so QTRY_VERIFY runs the event
    // loop until the QPointer clears or the timeout passes.
    QTRY_VERIFY(window.isNull());
    // The restart is silent: no exitpro screen appears and no main window remains, only Frmskin,
    // which has applied the new theme file.
    QVERIFY(!findWindow<exitpro>());
    QVERIFY(!findWindow<Frm1>());
    auto* screen = findWindow<Frmskin>();
    QVERIFY(screen);
    QCOMPARE(screen->property("themeFile").toString(), file);
    QCOMPARE(screen->windowTitle(), QStringLiteral("Form1"));
}

void TestSettingsPanels::confirmOnlyFromHighlightedButtonOpensNewMainWindow()
{
    TestHome home;
    ThemeFiles::installMissing(home.path());
    // TH=7 is seeded so the new main window's theme file can be matched to the standard table's
    // entry for 7.
    Fixture::setSetting(QStringLiteral("TH"), QStringLiteral("7"));
    QPointer<Frmskin> screen = new Frmskin;
    // WA_DeleteOnClose makes the screen delete itself when it closes, which the QPointer below
    // observes.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    // Frmskin shows two image buttons: the normal one, and the highlighted one that takes its
    // place while the pointer is over it.
    ImageButton* k1 = screen->normalButton();
    ImageButton* k2 = screen->highlightedButton();
    QVERIFY(k1->isVisible() && !k2->isVisible());
    QTest::mouseClick(k1, Qt::LeftButton); // the pointer never moved over it
    QVERIFY(!findWindow<Frm1>());
    hoverOver(k1);
    QVERIFY(!k1->isVisible() && k2->isVisible());
    // The highlighted button stands 4 pixels left of the normal one.
    QCOMPARE(k2->x() + 4, k1->x());
    // Moving off the button and onto the screen itself restores the normal button.
    hoverOver(screen);
    QVERIFY(k1->isVisible() && !k2->isVisible());
    hoverOver(k1);
    // Hovering brings back the highlighted button, and clicking it closes the screen and opens the
    // main window.
    QTest::mouseClick(k2, Qt::LeftButton);

    QTRY_VERIFY(screen.isNull());
    auto* window = findWindow<Frm1>();
    QVERIFY(window);
    QCOMPARE(window->property("themeFile").toString(), QStringLiteral("O-Universe.skn"));
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("Text3"))->text(), QStringLiteral("2"));
    // No exitpro screen appears, so the handover from Frmskin to Frm1 is not an ordinary close.
    QVERIFY(!findWindow<exitpro>());
}

// The settings row, and on a server the clinic's row, cannot be written (the database
// refuses): Save keeps the panel open with the typed text, a theme button leaves the main
// window open, and each says so in Persian.
void TestSettingsPanels::failedWriteIsToldAndChangesNothing()
{
    TestHome home;
    ThemeFiles::installMissing(home.path());
    // Every UPDATE of the settings table now fails, so both the name save and the theme change
    // meet an error.
    Fixture::refuseWrites(Database::File::Settings, TableName::Settings, QStringLiteral("UPDATE"));
    if (Database::isServer(Database::File::Clinic)) // the name and address are the server's
        Fixture::refuseWrites(Database::File::Clinic, TableName::Clinic, QStringLiteral("UPDATE"));
    QPointer<Frm1> window = Frm1::openNew();
    click(window, "Command9");
    click(window, "Command67");
    replaceText(window->clinicPanel()->nameBox(), QStringLiteral("نام تازه"));
    {
        // The driver is set up before the click so the modal box that Save raises is answered
        // instead of blocking the test.
        ModalDriver driver;
        driver.box();
        click(window, "Command64");
        // Exactly one box appears, and only the start of its text is compared; anything after the
        // fixed Persian sentence is not checked.
        QCOMPARE(driver.boxes().size(), 1);
        QCOMPARE(driver.boxes().first().title, QStringLiteral("خطا"));
        QVERIFY(driver.lastText().startsWith(QStringLiteral("نام و آدرس کلینیک ذخیره نشد.")));
    }
    // The failed save leaves the panel open and the typed name in the box.
    QVERIFY(window->clinicPanel()->isVisible());
    QCOMPARE(window->clinicPanel()->nameBox()->text(), QStringLiteral("نام تازه"));

    click(window, "Command68");
    {
        ModalDriver driver;
        driver.box();
        // Command44 is theme 2; its write fails too, so the window neither restarts nor opens
        // Frmskin.
        click(window, "Command44");
        QCOMPARE(driver.boxes().size(), 1);
        QVERIFY(driver.lastText().startsWith(QStringLiteral("تم برنامه عوض نشد.")));
    }
    QVERIFY(window && window->isVisible());
    QVERIFY(!findWindow<Frmskin>());
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("Text3"))->text(), QStringLiteral("2"));
    // Text1 still shows the stored theme number 1, not the refused 2.
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("1"));
    QCOMPARE(Fixture::setting(QStringLiteral("TH")), QStringLiteral("1"));
    window->close(); // an ordinary close again
    // exitpro appears on this close, so the failed theme change left the window's usual close as
    // it was.
    QVERIFY(findWindow<exitpro>());
}

// QTEST_MAIN creates the application object that the widgets need and runs each private slot in
// declaration order.
QTEST_MAIN(TestSettingsPanels)
#include "tst_settingspanels.moc"
