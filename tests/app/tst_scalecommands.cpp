/*
 * Runs the senvora program as a separate process on a fresh program folder for each case and
 * checks the exit status, standard output and standard error of its scale commands. The helper
 * senvora points SENVORA_HOME at the test folder and runs the program without display settings, so
 * each command works as a plain command-line tool. A case installs with --add-scale and reads the
 * result back through --scales or --show-scale, comparing definitions by the checksum that
 * ScaleDefinition::read fills in. A refusal must exit with status 2, print nothing on standard
 * output, write one Persian — English line on standard error, and leave the list holding only the
 * built-in scale.
 */
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QtTest>

// `senvora --scales`, `--show-scale` and `--add-scale`, run as the clinic runs them, on a program
// folder of their own (and, in the run against the server, on the server every room shares).
class TestScaleCommands : public QObject
{
    Q_OBJECT

  private slots:
    void builtInScaleShownAndAddedBack();
    void addedScaleIsListedAndShown();
    void refusedFileInstallsNothing_data();
    void refusedFileInstallsNothing();
    void scaleAddedInOneRoomIsListedInAnother();
};

namespace {

// What one run left behind; out stays as bytes so it can be compared exactly with
// ScaleDefinition::write.
struct Result
{
    int status;
    QByteArray out;
    QString err;
};

Result senvora(const QString& home, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SENVORA_HOME"), home);
    // With both removed, the child inherits no display setting from the test run, so the scale
    // commands must work without one.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SENVORA_EXECUTABLE), arguments);
    // 120000 ms is two minutes; a hung child gives status -1 with "did not finish", which fails
    // every comparison against 0 or 2.
    if (!process.waitForFinished(120000))
        return {-1, {}, QStringLiteral("did not finish")};
    // A crash also yields -1, so an exit code from an abnormal end is never taken for success.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

QString scaleFile(const QString& name)
{
    // SENVORA_TEST_SCALES is a string-literal macro joined with "/" at compile time, so the result
    // is a path into the test scale folder.
    return QStringLiteral(SENVORA_TEST_SCALES "/") + name;
}

QStringList lines(const QByteArray& out)
{
    // SkipEmptyParts drops the empty piece after the final newline: "a\nb\n" gives two lines, not
    // three.
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString builtInLine()
{
    const Questionnaire& scale = Questionnaires::standard();
    // The built-in's row in --scales output: id, version, item count and title, tab-separated;
    // every listing in these tests starts with it.
    return QStringLiteral("gds15\t1\t15\t") + scale.title;
}

} // namespace

void TestScaleCommands::builtInScaleShownAndAddedBack()
{
    TestHome home;
    const Result shown = senvora(home.path(), {"--show-scale", "gds15"});
    QCOMPARE(shown.status, 0);
    QCOMPARE(shown.out, ScaleDefinition::write(Questionnaires::standard()));
    Questionnaire read;
    // read returns false when the definition was accepted, hence the negation.
    QVERIFY(!ScaleDefinition::read(shown.out, &read));
    QCOMPARE(read.checksum, Questionnaires::standard().checksum);

    const QString file = home.file(QStringLiteral("gds15.json"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(shown.out);
    written.close();
    // Adding back the built-in's own exported definition still reports one line, and the listing
    // afterwards holds just the built-in row.
    const Result added = senvora(home.path(), {"--add-scale", file});
    QCOMPARE(added.status, 0);
    QCOMPARE(lines(added.out).size(), 1);
    QVERIFY(added.out.contains("gds15"));
    QCOMPARE(lines(senvora(home.path(), {"--scales"}).out), QStringList{builtInLine()});
}

void TestScaleCommands::addedScaleIsListedAndShown()
{
    TestHome home;
    const Result added = senvora(home.path(), {"--add-scale", scaleFile("fhir-madeup3.json")});
    QCOMPARE(added.status, 0);
    QVERIFY2(added.out.contains("madeup-3"), added.out.constData());
    QCOMPARE(lines(added.out).size(), 1);
    // yesno30.json is installed only so the listing below has a third row.
    QCOMPARE(senvora(home.path(), {"--add-scale", scaleFile("yesno30.json")}).status, 0);
    const Result listed = senvora(home.path(), {"--scales"});
    QCOMPARE(listed.status, 0);
    QCOMPARE(lines(listed.out),
             (QStringList{builtInLine(), "madeup-3\t2.1\t3\tMade-up three-item form",
                          "yesno30\t1\t30\tMade-up yes/no scale of thirty items"}));
    const Result shown = senvora(home.path(), {"--show-scale", "madeup-3"});
    QCOMPARE(shown.status, 0);
    Questionnaire fromFhir;
    Questionnaire shownScale;
    QFile fhir(scaleFile("fhir-madeup3.json"));
    QVERIFY(fhir.open(QIODevice::ReadOnly));
    QVERIFY(!ScaleDefinition::read(fhir.readAll(), &fromFhir));
    QVERIFY(!ScaleDefinition::read(shown.out, &shownScale));
    QCOMPARE(shownScale.checksum, fromFhir.checksum);

    const Result unknown = senvora(home.path(), {"--show-scale", "phq9"});
    // An unknown id exits with 2, the same status as a refused file.
    QCOMPARE(unknown.status, 2);
    QVERIFY(unknown.err.contains(QStringLiteral(" — no scale with id \"phq9\"")));
}

void TestScaleCommands::refusedFileInstallsNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("english");
    QTest::newRow("no items") << QByteArray(R"({"format":"senvora-scale/1","id":"x","version":"1",
        "title":"t","items":[]})")
                              << "items has fewer than 1 entries";
    QTest::newRow("value as text") << QByteArray(R"({"format":"senvora-scale/1","id":"x",
        "version":"1","title":"t","options":[{"label":"a","value":"0"},{"label":"b","value":1}],
        "items":[{"linkId":"1","text":"q"}]})")
                                   << "field options[1].value is of the wrong type";
    QTest::newRow("FHIR free text") << QByteArray(R"({"resourceType":"Questionnaire","id":"f",
        "version":"1","title":"t","item":[{"linkId":"name","type":"string","text":"Name?"}]})")
                                    << "item item[linkId=name] cannot be scored (string)";
    // A lone 0xE9 byte with no continuation bytes after it is not valid UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("{\"title\":\"\xe9\"}")
                               << "the definition is not UTF-8 text";
}

void TestScaleCommands::refusedFileInstallsNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, english);
    TestHome home;
    const QString file = home.file(QStringLiteral("scale.json"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(content);
    written.close();
    const Result refused = senvora(home.path(), {"--add-scale", file});
    QCOMPARE(refused.status, 2);
    QVERIFY(refused.out.isEmpty());
    // One line: the Persian, a dash, the English.
    QCOMPARE(refused.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(refused.err.contains(QStringLiteral(" — ") + english), qPrintable(refused.err));
    const QString persian = refused.err.section(QStringLiteral(" — "), 0, 0);
    // Requires at least one Arabic-script character before the dash, so the first half is Persian
    // without fixing its wording.
    QVERIFY(std::any_of(persian.cbegin(), persian.cend(),
                        [](QChar c) { return c.script() == QChar::Script_Arabic; }));
    QCOMPARE(lines(senvora(home.path(), {"--scales"}).out), QStringList{builtInLine()});

    // A device path is refused with status 2 and named as not a regular file.
    const Result fifo = senvora(home.path(), {"--add-scale", "/dev/zero"});
    QCOMPARE(fifo.status, 2);
    QVERIFY(fifo.err.contains(QStringLiteral("not a regular file")));
}

void TestScaleCommands::scaleAddedInOneRoomIsListedInAnother()
{
    if (!TestServerDatabase::wanted())
        QSKIP("rooms share scales only on a server");
    TestHome room; // its server database is every room's (SENVORA_DATABASE)
    // A second, empty program folder; the scale can reach it only through the shared server
    // database.
    QTemporaryDir otherRoom;
    QCOMPARE(senvora(room.path(), {"--add-scale", scaleFile("fourpoint9.json")}).status, 0);
    const Result listed = senvora(otherRoom.path(), {"--scales"});
    QCOMPARE(listed.status, 0);
    // value(1) is the row after the built-in; value returns an empty string when that row is
    // missing, so the comparison fails instead of crashing.
    QCOMPARE(
        lines(listed.out).value(1),
        QStringLiteral("fourpoint9\t2\t9\tمقیاس ساختگی چهار گزینه‌ای"));
    // Installed from the other room as well: the same definition, nothing added.
    const Result again = senvora(otherRoom.path(), {"--add-scale", scaleFile("fourpoint9.json")});
    QCOMPARE(again.status, 0);
    QVERIFY(again.out.contains("already"));
    // Still two rows, the built-in and fourpoint9: the second install added no copy.
    QCOMPARE(lines(senvora(room.path(), {"--scales"}).out).size(), 2);
}

QTEST_GUILESS_MAIN(TestScaleCommands)
#include "tst_scalecommands.moc"
