// The clinic's text size: chosen on the settings menu's panel, stored in the settings row, and
// followed by the test screen's question, yes/no box and buttons without clipping; at the
// designed size the screen is exactly as designed.

#include "app/Frm1.h"
#include "appearance/TextSize.h"
#include "appearance/ThemeFiles.h"
#include "data/Database.h"
#include "questionnaire/Questionnaires.h"
#include "support/LayoutSweep.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The one subject code these tests enrol and then type at the code prompt.
const QString code = QStringLiteral("A1001");

// Returns null when no descendant has that name; click() checks for that, and the other callers
// here use the result as found.
template <typename T = QWidget> T* part(QWidget* screen, const QString& name)
{
    return screen->findChild<T*>(name);
}

// QVERIFY2 returns only from this helper, so a missing or hidden button is reported under its name
// while the calling test goes on.
void click(QWidget* window, const QString& name)
{
    auto* button = part<QAbstractButton>(window, name);
    QVERIFY2(button && button->isVisible(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Every widget's place and font on the screen, by its path of object names.
QHash<QString, QPair<QRect, QFont>> placesAndFonts(QWidget* screen)
{
    // Keyed by the chain of object names below the screen, so a widget B inside A inside the
    // screen gets "A/B"; two widgets with the same chain share one key, and the later one in
    // findChildren order wins.
    QHash<QString, QPair<QRect, QFont>> all;
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        QString path = w->objectName();
        for (QWidget* p = w->parentWidget(); p && p != screen; p = p->parentWidget())
            path.prepend(p->objectName() + QLatin1Char('/'));
        // geometry() is relative to the parent, so a control counts as restored only when its
        // rectangle within its own parent and its whole font are back.
        all.insert(path, {w->geometry(), w->font()});
    }
    // The window's own size is an entry too, so a screen that stays enlarged fails the comparison
    // even when every child is back in place.
    all.insert(QStringLiteral("window size"), {QRect(QPoint(), screen->size()), screen->font()});
    return all;
}

} // namespace

class TestLargeText : public QObject
{
    Q_OBJECT

  private slots:
    void storedTextIsOneOfTheSizes_data();
    void storedTextIsOneOfTheSizes();
    void sizeChosenInSettingsEnlargesEveryItem_data();
    void sizeChosenInSettingsEnlargesEveryItem();
    void designedSizeRestoresTheDesignedScreen();
    void settingsFileOfEarlierVersionGainsTheSize();
};

// fromStored accepts only an offered size, with surrounding blanks ignored; anything else,
// including empty, reads as the designed 100.
void TestLargeText::storedTextIsOneOfTheSizes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("percent");
    QTest::newRow("empty, as in files of earlier versions") << QString() << 100;
    QTest::newRow("125") << QStringLiteral("125") << 125;
    QTest::newRow("200 with blanks") << QStringLiteral(" 200 ") << 200;
    // 300 is a number but not an offered choice, so it falls back to 100 rather than being clamped
    // to the largest size.
    QTest::newRow("a size not offered") << QStringLiteral("300") << 100;
    QTest::newRow("no number") << QStringLiteral("بزرگ") << 100;
    // Fractions are refused, not rounded: "150.5" reads as 100, not 150.
    QTest::newRow("a fraction") << QStringLiteral("150.5") << 100;
}

void TestLargeText::storedTextIsOneOfTheSizes()
{
    QFETCH(QString, stored);
    QFETCH(int, percent);
    QCOMPARE(TextSize::fromStored(stored), percent);
}

void TestLargeText::sizeChosenInSettingsEnlargesEveryItem_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("theme");
    // Each size is paired with a different theme, so the scaling is checked against more than one
    // theme's fonts.
    QTest::newRow("125 %, theme 1") << 125 << 1;
    QTest::newRow("150 %, theme 7") << 150 << 7;
    QTest::newRow("200 %, theme 9") << 200 << 9;
}

// The operator chooses the size on the settings menu's panel; the test screen opened next
// shows every question, the answers and the buttons larger, none of them clipped or covered.
void TestLargeText::sizeChosenInSettingsEnlargesEveryItem()
{
    QFETCH(int, percent);
    QFETCH(int, theme);
    TestHome home;
    // The fresh program folder starts empty; the theme files are installed before the TH setting
    // is written.
    ThemeFiles::installMissing(home.path());
    Fixture::setSetting(QStringLiteral("TH"), QString::number(theme));
    Fixture::enrol({.code = code});
    QSize designedSize;
    QFont designedQuestion;
    QFont designedButton;
    {
        FrmTest designed;
        designed.show();
        designedSize = designed.size();
        designedQuestion = part(&designed, QStringLiteral("SkinLbl5"))->font();
        designedButton = part(&designed, QStringLiteral("CmdNext"))->font();
    }

    Frm1 window;
    window.show();
    click(&window, QStringLiteral("Command9"));
    click(&window, QStringLiteral("CmdTextSize"));
    QWidget* panel = part(&window, QStringLiteral("FrameTextSize"));
    QVERIFY(panel->isVisible());
    // Before any choice the panel marks 100, the size an empty setting reads as.
    QVERIFY(part<QAbstractButton>(panel, QStringLiteral("CmdTextSize100"))->isChecked());
    click(panel, QStringLiteral("CmdTextSize%1").arg(percent));
    // The choice is stored the moment its button is pressed, before the panel is closed.
    QCOMPARE(Fixture::setting(QStringLiteral("TextSize")), QString::number(percent));
    QVERIFY(
        part<QAbstractButton>(panel, QStringLiteral("CmdTextSize%1").arg(percent))->isChecked());
    click(panel, QStringLiteral("CmdTextSizeExit"));
    QVERIFY(!panel->isVisible());

    QStringList faults;
    QSize shownSize;
    double questionPoints = 0;
    double buttonPoints = 0;
    // The steps are queued before Command2 is clicked because the code prompt and the test screen
    // are modal; then() drives the screen from inside its modal run.
    ModalDriver driver;
    driver.input(code).then([&](QWidget* screen) {
        shownSize = screen->size();
        click(screen, QStringLiteral("Command1"));
        auto* question = part<QLabel>(screen, QStringLiteral("SkinLbl5"));
        // Read after Command1, once the question page is shown.
        questionPoints = question->font().pointSizeF();
        buttonPoints = part(screen, QStringLiteral("CmdNext"))->font().pointSizeF();
        const Questionnaire& scale = Questionnaires::standard();
        for (int item = 1; item <= scale.itemCount(); ++item) {
            if (question->text() != scale.itemText(item))
                faults << QStringLiteral("item %1 not shown").arg(item);
            faults += LayoutSweep::faults(screen);
            // No Next after the last item: there it would bring up the end notice, and this driver
            // has no step to answer it.
            if (item < scale.itemCount())
                click(screen, QStringLiteral("CmdNext"));
        }
        // Save and exit closes the screen and ends the then() step.
        click(screen, QStringLiteral("Command5"));
    });
    click(&window, QStringLiteral("Command2"));
    QTRY_VERIFY(driver.done());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The fonts must scale exactly: at 150 a 12-point question becomes 18 points. QCOMPARE of
    // doubles compares fuzzily, so rounding noise is tolerated.
    const double factor = percent / 100.0;
    QCOMPARE(questionPoints, designedQuestion.pointSizeF() * factor);
    QCOMPARE(buttonPoints, designedButton.pointSizeF() * factor);
    // The window may grow to hold the larger text but never shrink below its designed size.
    QVERIFY(shownSize.width() >= designedSize.width());
    QVERIFY(shownSize.height() >= designedSize.height());
}

// Back at the designed size, a screen that was shown larger has every control in its designed
// place and font again, exactly as a screen that never was.
void TestLargeText::designedSizeRestoresTheDesignedScreen()
{
    TestHome home;
    Fixture::enrol({.code = code});
    FrmTest fresh;
    fresh.show();
    // Both screens are on their question page before measuring, so the same set of controls is
    // visible in each.
    QTest::mouseClick(part<QAbstractButton>(&fresh, QStringLiteral("Command1")), Qt::LeftButton);
    const auto designed = placesAndFonts(&fresh);

    Fixture::setSetting(QStringLiteral("TextSize"), QStringLiteral("200"));
    FrmTest screen;
    screen.show();
    QTest::mouseClick(part<QAbstractButton>(&screen, QStringLiteral("Command1")), Qt::LeftButton);
    // The screen must really differ at 200, or the restore check below would prove nothing.
    QVERIFY(placesAndFonts(&screen) != designed);
    screen.hide();
    // The setting changes while the screen is hidden; showing it again has to apply the stored
    // size afresh.
    Fixture::setSetting(QStringLiteral("TextSize"), QStringLiteral("100"));
    screen.show();
    const auto restored = placesAndFonts(&screen);
    for (auto it = designed.begin(); it != designed.end(); ++it) {
        QVERIFY2(restored.value(it.key()) == it.value(), qPrintable(it.key()));
    }
    // The size check catches widgets that exist only after enlarging, which the per-key loop
    // cannot see.
    QCOMPARE(restored.size(), designed.size());
}

// A settings file written before the size existed: opening it adds the column, keeps its row,
// and the size chosen is stored in it.
void TestLargeText::settingsFileOfEarlierVersionGainsTheSize()
{
    TestHome home;
    // The settings file is built by hand as SQLite, with the three older columns and no TextSize
    // column.
    QDir().mkpath(home.file(QStringLiteral("DBM")));
    const QString path = home.file(QStringLiteral("DBM/DB.mdb"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(
            QStringLiteral("CREATE TABLE [Theme] ([TH] TEXT, [Name] TEXT, [Adress] TEXT)")));
        QVERIFY(
            query.exec(QStringLiteral("INSERT INTO [Theme] VALUES ('4', 'کلینیک مهر', 'تهران')")));
        db.close();
    }
    // Removed only after the block has destroyed db, so no handle still uses the connection.
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    {
        Frm1 window;
        window.show();
        click(&window, QStringLiteral("Command9"));
        click(&window, QStringLiteral("CmdTextSize"));
        click(&window, QStringLiteral("CmdTextSize150"));
    }
    // The program's connections are closed so the file is read back through a fresh one.
    Database::closeAll();
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    QSqlQuery query(db);
    // The SELECT fails if opening the file did not add the TextSize column.
    QVERIFY(query.exec(QStringLiteral("SELECT [TH], [Name], [Adress], [TextSize] FROM [Theme]")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("4"));
    QCOMPARE(query.value(1).toString(), QStringLiteral("کلینیک مهر"));
    QCOMPARE(query.value(2).toString(), QStringLiteral("تهران"));
    QCOMPARE(query.value(3).toString(), QStringLiteral("150"));
    // Exactly one row: adding the column kept the old row and added none.
    QVERIFY(!query.next());
    // The query and database handles are dropped before removeDatabase, which warns while a
    // connection is still in use.
    query = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
}

QTEST_MAIN(TestLargeText)
#include "tst_largetext.moc"
