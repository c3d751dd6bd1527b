/*
 * Checks how a stored theme number (TH) picks a theme file, how ApplyTheme loads that file as a
 * window's style sheet, and how a window copes when the file is missing, huge or not a regular
 * file. ThemeFileFor maps the number's text and a table choice (Standard or Backup) to a file name
 * or to empty. ApplyTheme replaces the window's sheet with that file's text and records the name
 * in the themeFile property; both stay empty when nothing was applied. ThemeFiles::installMissing
 * puts the program's theme files into a home and leaves any existing file alone. The last test
 * covers the hidden box each themed screen fills with the stored number.
 */
#include "app/Frm1.h"
#include "appearance/ApplyTheme.h"
#include "appearance/Frmskin.h"
#include "appearance/ThemeFiles.h"
#include "backup/Frmbackup.h"
#include "data/ClinicSettings.h"
#include "lookup/FrmCode.h"
#include "scoring/FrmkLID.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

class TestThemes : public QObject
{
    Q_OBJECT

  private slots:
    void numberSelectsThemeFile_data();
    void numberSelectsThemeFile();
    void everyThemeFileIsAStyleSheetOfItsOwn();
    void unusableThemeFileLeavesWindowUnthemedButWorking_data();
    void unusableThemeFileLeavesWindowUnthemedButWorking();
    void themeFileUpToTheSizeCapIsLoaded();
    void installLeavesExistingFilesAlone();
    void hiddenThemeBoxOnlyShowsTheStoredNumber_data();
    void hiddenThemeBoxOnlyShowsTheStoredNumber();

  private:
    // Returns an empty string when the file cannot be opened, the same value expected when no
    // theme applies.
    static QString contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

void TestThemes::numberSelectsThemeFile_data()
{
    QTest::addColumn<QString>("thText");
    QTest::addColumn<bool>("backupTable");
    QTest::addColumn<QString>("file");
    const auto row = [](const char* name, const QString& th, bool backup, const QString& file) {
        QTest::newRow(name) << th << backup << file;
    };
    // Among these rows the Backup table differs from Standard only at 7 (Zippo.skn instead of
    // O-Universe.skn); 8 and 11 give the same file in both tables.
    row("1", QStringLiteral("1"), false, QStringLiteral("chizh.skn"));
    row("2", QStringLiteral("2"), false, QStringLiteral("Green.skn"));
    row("4", QStringLiteral("4"), false, QStringLiteral("_temp.skn"));
    row("5", QStringLiteral("5"), false, QStringLiteral("B-Studio.skn"));
    row("6", QStringLiteral("6"), false, QStringLiteral("Mac.skn"));
    row("7 standard", QStringLiteral("7"), false, QStringLiteral("O-Universe.skn"));
    row("7 backup", QStringLiteral("7"), true, QStringLiteral("Zippo.skn"));
    row("8", QStringLiteral("8"), false, QStringLiteral("metallic.skn"));
    row("8 backup", QStringLiteral("8"), true, QStringLiteral("metallic.skn"));
    row("9", QStringLiteral("9"), false, QStringLiteral("Paper.skn"));
    row("10", QStringLiteral("10"), false, QStringLiteral("winaqua.skn"));
    row("11", QStringLiteral("11"), false, QStringLiteral("office2007.skn"));
    row("11 backup", QStringLiteral("11"), true, QStringLiteral("office2007.skn"));
    // These rows pin how the text is read: a leading number is taken and trailing letters are
    // dropped, so "3abc" is 3; leading blanks are skipped; "7.0" counts as the whole number 7.
    row("leading numeral 3abc", QStringLiteral("3abc"), false, QStringLiteral("galaxy.skn"));
    row("leading blanks", QStringLiteral("  9"), false, QStringLiteral("Paper.skn"));
    row("7.0 equals 7", QStringLiteral("7.0"), false, QStringLiteral("O-Universe.skn"));
    // Numbers outside 1 to 11, a fraction such as 8.5, a minus sign, letters before the digits or
    // empty text give no file in either table.
    row("0", QStringLiteral("0"), false, QString());
    row("12", QStringLiteral("12"), false, QString());
    row("8.5", QStringLiteral("8.5"), false, QString());
    row("negative", QStringLiteral("-3"), false, QString());
    row("empty", QString(), false, QString());
    row("empty backup", QString(), true, QString());
    row("letters first", QStringLiteral("x3"), false, QString());
}

void TestThemes::numberSelectsThemeFile()
{
    QFETCH(QString, thText);
    QFETCH(bool, backupTable);
    QFETCH(QString, file);
    TestHome home;
    ThemeFiles::installMissing(home.path());
    const ThemeTable table = backupTable ? ThemeTable::Backup : ThemeTable::Standard;
    QCOMPARE(ThemeFileFor(thText, table), file);

    QWidget window;
    window.setStyleSheet(QStringLiteral("QWidget { color: red; }")); // replaced in every case
    ApplyTheme(&window, thText, table);
    QCOMPARE(window.property("themeFile").toString(), file);
    // A chosen file's sheet must equal the installed file's text exactly, so ApplyTheme applies it
    // unaltered; with no file the red preset is cleared to empty.
    QCOMPARE(window.styleSheet(), file.isEmpty() ? QString() : contents(home.file(file)));
}

// Each theme file kept with the program is a style sheet that Qt reads without complaint and
// that gives the main window a look of its own, unlike the others and unlike no theme.
void TestThemes::everyThemeFileIsAStyleSheetOfItsOwn()
{
    // These twelve names must be the only files under :/themes, so adding a file to the resource
    // or dropping one fails the set compare.
    const QStringList expected{QStringLiteral("chizh.skn"),      QStringLiteral("Green.skn"),
                               QStringLiteral("galaxy.skn"),     QStringLiteral("_temp.skn"),
                               QStringLiteral("B-Studio.skn"),   QStringLiteral("Mac.skn"),
                               QStringLiteral("O-Universe.skn"), QStringLiteral("Zippo.skn"),
                               QStringLiteral("metallic.skn"),   QStringLiteral("Paper.skn"),
                               QStringLiteral("winaqua.skn"),    QStringLiteral("office2007.skn")};
    QStringList found;
    for (QDirIterator it(QStringLiteral(":/themes"), QDir::Files); it.hasNext();)
        found << QFileInfo(it.next()).fileName();
    QCOMPARE(QSet<QString>(found.begin(), found.end()),
             QSet<QString>(expected.begin(), expected.end()));

    TestHome home;
    ThemeFiles::installMissing(home.path());
    // Any warning containing "parse", in any letter case, fails the test, and this is how a sheet
    // Qt rejects is caught.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("parse"), QRegularExpression::CaseInsensitiveOption));
    // Renders a fresh Frm1 under the given sheet and hashes its pixels, so two sheets that look
    // the same give the same hash.
    const auto pictureOf = [](const QString& sheet) {
        Frm1 window;
        window.setStyleSheet(sheet);
        window.show();
        // Opening the menu puts its panel in the picture too, so a theme's look of the menu also
        // counts.
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command9")),
                          Qt::LeftButton);
        const QImage picture = window.grab().toImage();
        return QCryptographicHash::hash(QByteArrayView(picture.constBits(), picture.sizeInBytes()),
                                        QCryptographicHash::Sha1);
    };
    Fixture::setSetting(QStringLiteral("TH"), QStringLiteral("0")); // windows open unthemed
    // The unthemed picture goes in first, so a theme that changes nothing would collide with it
    // and leave the set one short.
    QSet<QByteArray> looks{pictureOf(QString())};
    for (const QString& name : expected)
        looks.insert(pictureOf(contents(home.file(name))));
    QCOMPARE(looks.size(), expected.size() + 1); // each its own look, none left unthemed
}

void TestThemes::unusableThemeFileLeavesWindowUnthemedButWorking_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray rule("QWidget { color: red; }\n");
    QTest::newRow("missing") << "missing" << QByteArray();
    QTest::newRow("empty") << "file" << QByteArray();
    QTest::newRow("binary file of another program") << "file" << QByteArray("SKN\0\x01\x02\xff", 7);
    // Repeating the 24-byte rule once more than fits puts the file past maximumSize by at most one
    // rule's length.
    QTest::newRow("one byte over the size cap")
        << "file" << rule.repeated(ThemeFiles::maximumSize / rule.size() + 1);
    // 50 × 1024 × 1024 = 52428800 bytes, divided by 24 gives 2184533 whole rules.
    QTest::newRow("50 MB style sheet") << "file" << rule.repeated(50 * 1024 * 1024 / rule.size());
    QTest::newRow("named pipe") << "fifo" << QByteArray();
    QTest::newRow("link to /dev/zero") << "link" << QByteArray("/dev/zero");
    QTest::newRow("link to /dev/urandom") << "link" << QByteArray("/dev/urandom");
    QTest::newRow("dangling link") << "link" << QByteArray("/nonexistent/theme.skn");
    QTest::newRow("folder") << "folder" << QByteArray();
}

// Whatever stands in the theme file's place, the window opens at once, unthemed and working;
// a pipe with no writer would block a plain open for ever, a device would be read without end.
void TestThemes::unusableThemeFileLeavesWindowUnthemedButWorking()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    TestHome home;
    ThemeFiles::installMissing(home.path());
    // Green.skn is the Standard table's file for 2, which TH=2 below selects.
    const QString path = home.file(QStringLiteral("Green.skn"));
    // The file is removed first so each kind can be made in its place; for "missing" nothing is
    // put back.
    QFile::remove(path);
    if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    } else if (kind == QLatin1String("fifo")) {
        // Mode 0600 gives only the owner access to the pipe, and nothing ever opens it for
        // writing.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(QString::fromUtf8(bytes), path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    }
    Fixture::setSetting(QStringLiteral("TH"), QStringLiteral("2"));
    Frm1 window;
    window.show();
    // Construction and show return without hanging, and themeFile stays empty because nothing was
    // applied.
    QCOMPARE(window.property("themeFile").toString(), QString());
    QCOMPARE(window.styleSheet(), QString());
    // The unthemed window still works: the menu and then the theme panel open.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command9")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command68")), Qt::LeftButton);
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("Frame6"))->isVisible());
}

// The size cap leaves room for any real theme: one of exactly the cap's size is loaded.
void TestThemes::themeFileUpToTheSizeCapIsLoaded()
{
    // installMissing is not called here, so only the Mac.skn written below exists in this home.
    TestHome home;
    const QByteArray rule("QWidget { color: red; }\n");
    // Whole rules up to the cap, then spaces for the rest, make a valid sheet of exactly
    // maximumSize bytes.
    QByteArray sheet = rule.repeated(ThemeFiles::maximumSize / rule.size());
    sheet.append(ThemeFiles::maximumSize - sheet.size(), ' ');
    QFile file(home.file(QStringLiteral("Mac.skn")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(sheet), ThemeFiles::maximumSize);
    file.close();
    QWidget window;
    // Called with no table, the number 6 picks Mac.skn.
    ApplyTheme(&window, QStringLiteral("6"));
    QCOMPARE(window.property("themeFile").toString(), QStringLiteral("Mac.skn"));
    // styleSheet().size() counts UTF-16 units; the sheet is all ASCII, so it equals the file's
    // byte count.
    QCOMPARE(window.styleSheet().size(), ThemeFiles::maximumSize);
}

void TestThemes::installLeavesExistingFilesAlone()
{
    TestHome home;
    const QString path = home.file(QStringLiteral("Mac.skn"));
    {
        QFile own(path);
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("QWidget { color: navy; }");
    }
    // The own navy sheet must survive the install, while absent files such as Zippo.skn are still
    // added.
    ThemeFiles::installMissing(home.path());
    QCOMPARE(contents(path), QStringLiteral("QWidget { color: navy; }"));
    QVERIFY(QFile::exists(home.file(QStringLiteral("Zippo.skn"))));
}

// Each themed screen's hidden box shows the stored theme number and follows a change of it; text
// written into a box is not what the next screen applies.
void TestThemes::hiddenThemeBoxOnlyShowsTheStoredNumber_data()
{
    // screen is the index the create switch below uses; of these screens only Frmbackup maps 7 to
    // Zippo.skn, and the box name differs per screen.
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("file");
    QTest::newRow("Frm1") << 0 << QStringLiteral("Text1") << QStringLiteral("O-Universe.skn");
    QTest::newRow("Frmskin") << 1 << QStringLiteral("Text1") << QStringLiteral("O-Universe.skn");
    QTest::newRow("FrmTest") << 2 << QStringLiteral("Text2") << QStringLiteral("O-Universe.skn");
    QTest::newRow("FrmkLID") << 3 << QStringLiteral("Text1") << QStringLiteral("O-Universe.skn");
    QTest::newRow("FrmCode") << 4 << QStringLiteral("Text1") << QStringLiteral("O-Universe.skn");
    QTest::newRow("Frmbackup") << 5 << QStringLiteral("Text3") << QStringLiteral("Zippo.skn");
}

void TestThemes::hiddenThemeBoxOnlyShowsTheStoredNumber()
{
    QFETCH(int, screen);
    QFETCH(QString, box);
    QFETCH(QString, file);
    TestHome home;
    ThemeFiles::installMissing(home.path());
    Fixture::setSetting(QStringLiteral("TH"), QStringLiteral("7"));
    // Any index past 4 builds a Frmbackup.
    const auto create = [screen]() -> std::unique_ptr<QWidget> {
        switch (screen) {
        case 0:
            return std::make_unique<Frm1>();
        case 1:
            return std::make_unique<Frmskin>();
        case 2:
            return std::make_unique<FrmTest>();
        case 3:
            return std::make_unique<FrmkLID>();
        case 4:
            return std::make_unique<FrmCode>();
        default:
            return std::make_unique<Frmbackup>();
        }
    };
    const std::unique_ptr<QWidget> first = create();
    auto* shown = first->findChild<QLineEdit*>(box);
    QVERIFY(shown && !shown->isVisible());
    QCOMPARE(shown->text(), QStringLiteral("7"));
    QCOMPARE(first->property("themeFile").toString(), file);

    shown->setText(QStringLiteral("2")); // a view: nothing reads it back
    // A new screen still takes theme 7 from the store, not the 2 written into the first screen's
    // box.
    const std::unique_ptr<QWidget> second = create();
    QCOMPARE(second->property("themeFile").toString(), file);
    QCOMPARE(Fixture::setting(QStringLiteral("TH")), QStringLiteral("7"));

    // Storing 3 through ClinicSettings updates the box of each open screen, the first one
    // included, while their themeFile stays as it was loaded.
    QVERIFY(!ClinicSettings::instance().storeTheme(QStringLiteral("3")));
    QCOMPARE(shown->text(), QStringLiteral("3"));
    QCOMPARE(second->findChild<QLineEdit*>(box)->text(), QStringLiteral("3"));
    QCOMPARE(second->property("themeFile").toString(), file); // an open screen keeps its theme
}

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
