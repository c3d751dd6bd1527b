/*
 * Runs the built executable as a child process under a controlled environment and checks what an
 * installation depends on. The command-line rows check exit codes, standard output and error text,
 * and that no folder contents are created. An installed bin/ and share/ layout must have its theme
 * defaults copied into the user's data folder without changing the installed files. When no
 * defaults are installed, the theme defaults come from the compiled-in resources. The packaged
 * icon files must have the sizes in their names. SENVORA_EXECUTABLE, SENVORA_VERSION and
 * SENVORA_SOURCE_DIR are macros supplied to the build.
 */
#include "app/ProgramFolder.h"
#include "appearance/ThemeFiles.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The program as installed: its command line, its program folder and theme defaults when it
// runs from a bin/ folder of its own, and the icon files that are installed with it.
class TestInstallation : public QObject
{
    Q_OBJECT

  private slots:
    void commandLine_data();
    void commandLine();
    void installedProgramKeepsItsDataInTheUsersFolder();
    void themeDefaultsComeFromTheResourcesWhenNoneAreInstalled();
    void iconFilesHaveTheirNamedSizes_data();
    void iconFilesHaveTheirNamedSizes();
};

namespace {

QString readAll(const QString& path)
{
    // A file that cannot be opened reads as an empty string, so a missing file fails the
    // comparison with its expected text.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // QVERIFY and QCOMPARE here return only from this helper; the calling test carries on but is
    // marked failed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

void TestInstallation::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QStringList>("errors");

    // "xcb" with no DISPLAY: any attempt to open a window would abort the program.
    const QString noDisplay = QStringLiteral("xcb");
    // Ends in a newline, so the one-entry version rows are compared with standard output exactly,
    // not only by containment.
    const QString version = QStringLiteral("Senvora " SENVORA_VERSION "\n");
    // Every piece of the help must appear in standard output, in any order.
    const QStringList help{QStringLiteral("Usage: senvora [options]\n"), QStringLiteral("--help"),
                           QStringLiteral("--version")};
    const QStringList hint{QStringLiteral("senvora --help")};
    QTest::newRow("--version") << QStringList{"--version"} << noDisplay << 0 << QStringList{version}
                               << QStringList{};
    QTest::newRow("-v") << QStringList{"-v"} << noDisplay << 0 << QStringList{version}
                        << QStringList{};
    QTest::newRow("--help") << QStringList{"--help"} << noDisplay << 0 << help << QStringList{};
    QTest::newRow("-h") << QStringList{"-h"} << noDisplay << 0 << help << QStringList{};
    // The two refused rows run on offscreen. The last row runs on xcb but passes -platform
    // offscreen among its arguments: only if Qt takes that option can the program reach its own
    // refusal instead of failing on the missing display.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << QStringLiteral("offscreen") << 2
                                    << QStringList{} << (hint + QStringList{"«bogus»"});
    QTest::newRow("stray argument") << QStringList{"stray.txt"} << QStringLiteral("offscreen") << 2
                                    << QStringList{} << (hint + QStringList{"«stray.txt»"});
    // Qt's own options are Qt's: -platform is taken and obeyed, only --bogus is refused.
    QTest::newRow("Qt option kept apart")
        << QStringList{"-platform", "offscreen", "--bogus"} << noDisplay << 2 << QStringList{}
        << (hint + QStringList{"«bogus»"});
}

void TestInstallation::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, status);
    QFETCH(QStringList, output);
    QFETCH(QStringList, errors);

    // A fresh, empty folder given through SENVORA_HOME, checked at the end to still be empty.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("SENVORA_HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SENVORA_EXECUTABLE), arguments);
    // Sixty seconds. A timeout fails here, before the exit status and code are looked at.
    QVERIFY(program.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    // Only the version rows have a single expected entry ending in a newline, so only they require
    // standard output to be exactly that text.
    if (output.size() == 1 && output.first().endsWith(QLatin1Char('\n')))
        QCOMPARE(out, output.first());
    for (const QString& text : output)
        QVERIFY2(out.contains(text), qPrintable(out));
    for (const QString& text : errors)
        QVERIFY2(err.contains(text), qPrintable(err));
    // A refusal is one line: Persian, a dash, English (after whatever Qt may have said).
    if (status != 0) {
        // The last line of the trimmed error output, after anything Qt printed before it. It must
        // hold a character from the Arabic Unicode block, then later a spaced em dash, and the
        // help hint.
        const QString refusal = err.trimmed().section(QLatin1Char('\n'), -1);
        QVERIFY2(
            refusal.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}].* — "))) &&
                refusal.contains(QLatin1String("senvora --help")),
            qPrintable(err));
    }
    // Rows that expect no output also require standard output to be empty.
    if (output.isEmpty())
        QVERIFY2(out.isEmpty(), qPrintable(out));
    // Answering the command line never creates the program folder's contents.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

void TestInstallation::installedProgramKeepsItsDataInTheUsersFolder()
{
    // An installed layout: <prefix>/bin/senvora and <prefix>/share/senvora/themes, with one
    // theme marked so that its copy can be told from the compiled-in one.
    QTemporaryDir root;
    const QDir prefix(root.filePath(QStringLiteral("usr")));
    QVERIFY(prefix.mkpath(QStringLiteral("bin")));
    QVERIFY(prefix.mkpath(QStringLiteral("share/senvora/themes")));
    const QString executable = prefix.filePath(QStringLiteral("bin/senvora"));
    // A copy of the built executable, so the program finds its installed share/ folder from its
    // own bin/ folder.
    QVERIFY(QFile::copy(QStringLiteral(SENVORA_EXECUTABLE), executable));
    const QString themes = prefix.filePath(QStringLiteral("share/senvora/themes"));
    const QByteArray marked = "QWidget { background: #123456; } /* installed default */\n";
    writeFile(themes + QStringLiteral("/Green.skn"), marked);
    QVERIFY(
        QFile::copy(QStringLiteral(":/themes/Paper.skn"), themes + QStringLiteral("/Paper.skn")));
    // The installed Paper theme is made read-only for its owner, so the permission check below
    // shows that the user's copy is made writable anyway.
    QFile::setPermissions(themes + QStringLiteral("/Paper.skn"), QFile::ReadOwner);

    const QString data = root.filePath(QStringLiteral("data"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // SENVORA_HOME is removed, so the program folder can only come from XDG_DATA_HOME, here
    // root/data/Senvora.
    environment.remove(QStringLiteral("SENVORA_HOME"));
    environment.insert(QStringLiteral("HOME"), root.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(root.path());
    program.start(executable, {});
    QVERIFY(program.waitForStarted());

    const QDir folder(data + QStringLiteral("/Senvora"));
    // Both database files have to appear within thirty seconds each, and the program must still be
    // running afterwards, before it is killed.
    QTRY_VERIFY_WITH_TIMEOUT(folder.exists(QStringLiteral("DBM/DB2.mdb")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(folder.exists(QStringLiteral("DBM/DB.mdb")), 30000);
    QVERIFY(program.state() == QProcess::Running);
    program.kill();
    QVERIFY(program.waitForFinished());

    QVERIFY(folder.exists(QStringLiteral("Back")));
    // Only the two installed themes are copied, not the twelve compiled-in ones. Green's marked
    // content shows that its copy came from the installed file.
    QCOMPARE(folder.entryList({QStringLiteral("*.skn")}, QDir::Files),
             (QStringList{QStringLiteral("Green.skn"), QStringLiteral("Paper.skn")}));
    QCOMPARE(readAll(folder.filePath(QStringLiteral("Green.skn"))), QString::fromUtf8(marked));
    QCOMPARE(readAll(folder.filePath(QStringLiteral("Paper.skn"))),
             readAll(QStringLiteral(":/themes/Paper.skn")));
    // Owner, group and others as the file system has them (not the "user" view of Qt).
    const auto ownerGroupOther = QFile::Permissions::fromInt(0x7077);
    for (const QString& name : folder.entryList({QStringLiteral("*.skn")}, QDir::Files))
        QCOMPARE(QFileInfo(folder.filePath(name)).permissions() & ownerGroupOther,
                 QFile::ReadOwner | QFile::WriteOwner);
    // Nothing beside the executable, nothing in the installed defaults.
    QCOMPARE(QDir(prefix.filePath(QStringLiteral("bin")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("senvora")});
    QCOMPARE(QDir(themes).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("Green.skn"), QStringLiteral("Paper.skn")}));
}

void TestInstallation::themeDefaultsComeFromTheResourcesWhenNoneAreInstalled()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
    // The bin/ folder has no share/senvora/themes beside it, so the compiled-in resource folder is
    // the default.
    const QString defaults = ThemeFiles::defaultsFolder(root.filePath(QStringLiteral("bin")));
    QCOMPARE(defaults, QStringLiteral(":/themes"));

    QTemporaryDir home;
    writeFile(home.filePath(QStringLiteral("Green.skn")), "/* the user's own */\n");
    // Only missing themes are copied. Green.skn is one of the compiled-in names too, so the folder
    // ends with all twelve, but Green keeps the user's own text.
    ThemeFiles::installMissing(home.path(), defaults);
    const QStringList compiledIn = QDir(QStringLiteral(":/themes")).entryList(QDir::Files);
    QCOMPARE(compiledIn.size(), 12);
    QCOMPARE(QDir(home.path()).entryList(QDir::Files), compiledIn);
    QCOMPARE(readAll(home.filePath(QStringLiteral("Green.skn"))),
             QStringLiteral("/* the user's own */\n"));
}

void TestInstallation::iconFilesHaveTheirNamedSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestInstallation::iconFilesHaveTheirNamedSizes()
{
    QFETCH(int, size);
    // The icon path is built from the source folder, with the size in the file name.
    const QImage icon(
        QStringLiteral(SENVORA_SOURCE_DIR "/packaging/icons/senvora-%1.png").arg(size));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    // The corners are transparent, the middle is drawn: the rounded square is really there.
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
}

QTEST_MAIN(TestInstallation)
#include "tst_installation.moc"
