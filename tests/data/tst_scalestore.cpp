/*
 * Qt Test cases for ScaleStore, which installs questionnaire definitions, lists them, switches
 * them on and off, and loads the switched-on ones into the Questionnaires registry. Helpers in the
 * anonymous namespace read fixture JSON files, derive a changed version of a scale, and call
 * install and definition, stopping the run through qFatal if a store call fails. That leaves the
 * tests to check only refusals and stored content. Further cases check the audit trail left by
 * installs and switches, and the group figures computed from saved sessions of an installed scale.
 */
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/GroupStatistics.h"
#include "data/ScaleStore.h"
#include "data/TestSessionStore.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "support/TestSupport.h"

#include <QtTest>

// The installed scales, on the subject file or on the server: installed in one transaction, a
// version never changed once installed, switched off rather than deleted, and given to the
// registry as they are stored.
class TestScaleStore : public QObject
{
    Q_OBJECT

  private slots:
    void installedVersionsStayAsInstalled();
    void builtInScaleIsNotInstalledAgain();
    void registryOffersWhatIsSwitchedOn();
    void refusedWriteInstallsNothing();
    void installsAndSwitchesAreTrailed();
    void groupFiguresOfAScaleScoringAboveItsItemCount();
};

namespace {

// readFile returns a problem value that is false on success. Any refusal of a fixture stops the
// run.
Questionnaire fixture(const QString& name)
{
    Questionnaire scale;
    if (ScaleStore::readFile(QStringLiteral(SENVORA_TEST_SCALES "/") + name, &scale))
        qFatal("fixture %s refused", qPrintable(name));
    return scale;
}

// The scale with another version and, when given, another first item text.
Questionnaire changed(Questionnaire scale, const QString& version, const QString& firstText = {})
{
    scale.version = version;
    if (!firstText.isEmpty())
        scale.items[0].text = firstText;
    // The checksum is recomputed after the edits, so the changed scale carries a checksum that
    // matches its new content.
    scale.checksum = ScaleDefinition::checksumOf(scale);
    return scale;
}

// A store Failure aborts the run. A refusal of the definition is returned instead, so a test
// asserts !install(...) when the scale should be accepted. The already flag reports that an
// identical version was present.
DefinitionProblem install(const Questionnaire& scale, bool* already = nullptr)
{
    DefinitionProblem refused;
    const Failure failed = ScaleStore::install(scale, &refused, already);
    if (failed)
        qFatal("install failed: %s", qPrintable(failed.detail));
    return refused;
}

QByteArray stored(const QString& id, const QString& version)
{
    QByteArray json;
    if (ScaleStore::definition(id, version, &json))
        qFatal("definition not read");
    return json;
}

// Each entry is id/version, listed in the order Questionnaires::all gives the scales.
QStringList ids()
{
    QStringList listed;
    for (const Questionnaire* scale : Questionnaires::all())
        listed << scale->id + QLatin1Char('/') + scale->version;
    return listed;
}

} // namespace

void TestScaleStore::installedVersionsStayAsInstalled()
{
    TestHome home;
    const Questionnaire four = fixture(QStringLiteral("fourpoint9.json"));
    // already starts as true, so the check below proves that install sets it to false for a new
    // version.
    bool already = true;
    QVERIFY(!install(four, &already));
    QVERIFY(!already);
    const QByteArray first = stored(four.id, four.version);
    Questionnaire read;
    QVERIFY(!ScaleDefinition::read(first, &read));
    QCOMPARE(read, four);

    QVERIFY(!install(four, &already)); // the same again: left as it is
    QVERIFY(already);
    // The same version with a different first item text is refused as VersionTaken on the version
    // field and is not stored.
    const DefinitionProblem taken = install(changed(four, four.version, QStringLiteral("other")));
    QCOMPARE(int(taken.kind), int(DefinitionProblem::Kind::VersionTaken));
    QCOMPARE(taken.field, QStringLiteral("version"));
    QVERIFY(!install(changed(four, QStringLiteral("3"), QStringLiteral("other"))));

    QList<ScaleStore::Row> rows;
    QVERIFY(!ScaleStore::list(&rows));
    // The two installed versions are listed with version 2 first, and each row carries the
    // checksum, item count, title, enabled state and an ISO install time.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).version, QStringLiteral("2"));
    QCOMPARE(rows.at(0).checksum, four.checksum);
    QCOMPARE(rows.at(0).items, 9);
    QCOMPARE(rows.at(0).title, four.title);
    QVERIFY(rows.at(0).enabled);
    QVERIFY(QDateTime::fromString(rows.at(0).installedAt, Qt::ISODate).isValid());
    QCOMPARE(rows.at(1).version, QStringLiteral("3"));
    QCOMPARE(stored(four.id, four.version), first); // byte for byte as installed
    QCOMPARE(Fixture::rowCount(TableName::Scales), 2);
}

void TestScaleStore::builtInScaleIsNotInstalledAgain()
{
    TestHome home;
    Questionnaire builtIn;
    // Writing the built-in scale and reading it back gives an equal definition. Installing that
    // counts as already present, while a new version of it is refused as BuiltIn on the id field,
    // and neither adds a row.
    QVERIFY(!ScaleDefinition::read(ScaleDefinition::write(Questionnaires::standard()), &builtIn));
    bool already = false;
    QVERIFY(!install(builtIn, &already));
    QVERIFY(already);
    const DefinitionProblem refused = install(changed(builtIn, QStringLiteral("2")));
    QCOMPARE(int(refused.kind), int(DefinitionProblem::Kind::BuiltIn));
    QCOMPARE(refused.field, QStringLiteral("id"));
    QCOMPARE(Fixture::rowCount(TableName::Scales), 0);
}

void TestScaleStore::registryOffersWhatIsSwitchedOn()
{
    TestHome home;
    const Questionnaire yesNo = fixture(QStringLiteral("yesno30.json"));
    const Questionnaire four = fixture(QStringLiteral("fourpoint9.json"));
    QVERIFY(!install(yesNo));
    QVERIFY(!install(four));
    QVERIFY(!ScaleStore::load());
    // After load, the built-in gds15 is listed first, followed by the two installed scales.
    QCOMPARE(ids(), (QStringList{"gds15/1", "yesno30/1", "fourpoint9/2"}));
    const Questionnaire* offered = Questionnaires::byId(QStringLiteral("fourpoint9"));
    QVERIFY(offered);
    QCOMPARE(*offered, four);

    // A later version takes the earlier one's place; the earlier one is still found by version.
    QVERIFY(!install(changed(four, QStringLiteral("3"), QStringLiteral("other"))));
    QVERIFY(!ScaleStore::setEnabled(yesNo.id, yesNo.version, false));
    QVERIFY(!ScaleStore::load());
    QCOMPARE(ids(), (QStringList{"gds15/1", "fourpoint9/3"}));
    // This compares pointers: the version-2 scale found after the reload is the same object that
    // was offered before it. The switched-off yesno30 is also still found by its version.
    QCOMPARE(Questionnaires::byVersion(QStringLiteral("fourpoint9"), QStringLiteral("2")), offered);
    QVERIFY(Questionnaires::byVersion(yesNo.id, yesNo.version));
    QCOMPARE(Questionnaires::standard().id, QStringLiteral("gds15"));
    // Switching a scale that was never installed fails with NotFound.
    QCOMPARE(int(ScaleStore::setEnabled(QStringLiteral("none"), QStringLiteral("1"), true).kind),
             int(Failure::Kind::NotFound));

    QVERIFY(!ScaleStore::setEnabled(yesNo.id, yesNo.version, true));
    QVERIFY(!ScaleStore::load());
    QCOMPARE(ids(), (QStringList{"gds15/1", "yesno30/1", "fourpoint9/3"}));
    // The installed scales are removed from the registry before the next test runs.
    Questionnaires::setInstalled({});
}

void TestScaleStore::refusedWriteInstallsNothing()
{
    TestHome home;
    // Inserts into the scales table are refused, so install reports a Failure with an inner
    // detail. Once writes are allowed again the table is still empty.
    Fixture::refuseWrites(Database::File::Subjects, TableName::Scales, QStringLiteral("INSERT"));
    DefinitionProblem refused;
    const Failure failed = ScaleStore::install(fixture(QStringLiteral("peritem.json")), &refused);
    QVERIFY(failed.failed());
    QVERIFY(!failed.innermost().detail.isEmpty());
    Fixture::allowWrites(Database::File::Subjects, TableName::Scales);
    QCOMPARE(Fixture::rowCount(TableName::Scales), 0);
}

// Nine items of values 0 to 3 score up to 27: every score has its place in the figures.
// Each change of the installed scales leaves its row, with no subject's code; what changes
// nothing leaves none, and a trail row not written undoes the change.
void TestScaleStore::installsAndSwitchesAreTrailed()
{
    TestHome home;
    const Questionnaire four = fixture(QStringLiteral("fourpoint9.json"));
    QVERIFY(!install(four));
    // Repeating the install and switching off twice change nothing, so the trail holds three rows:
    // install, off and on.
    QVERIFY(!install(four)); // already installed
    QVERIFY(!ScaleStore::setEnabled(four.id, four.version, false));
    QVERIFY(!ScaleStore::setEnabled(four.id, four.version, false)); // already off
    QVERIFY(!ScaleStore::setEnabled(four.id, four.version, true));
    QStringList rows;
    for (const AuditTrail::Entry& entry : AuditTrail::entries(QString()))
        rows << QStringList{entry.action, entry.change.field, entry.change.oldValue,
                            entry.change.newValue}
                    .join(QLatin1Char('|'));
    // A switch row names the scale as "fourpoint9 2", its id and version. The install row puts the
    // version and checksum in its new value.
    const QString named = four.id + QStringLiteral(" 2");
    QCOMPARE(rows,
             (QStringList{QStringLiteral("scale-install|fourpoint9||2 ") + four.checksum,
                          QStringLiteral("scale-state|") + named + QStringLiteral("|on|off"),
                          QStringLiteral("scale-state|") + named + QStringLiteral("|off|on")}));

    // With trail inserts refused, both install and setEnabled fail. The scales table keeps its
    // single row, and that row stays switched on.
    Fixture::refuseWrites(Database::File::Subjects, TableName::AuditTrail,
                          QStringLiteral("INSERT"));
    DefinitionProblem refused;
    QVERIFY(ScaleStore::install(fixture(QStringLiteral("peritem.json")), &refused).failed());
    QVERIFY(ScaleStore::setEnabled(four.id, four.version, false).failed());
    Fixture::allowWrites(Database::File::Subjects, TableName::AuditTrail);
    QCOMPARE(Fixture::rowCount(TableName::Scales), 1);
    QList<ScaleStore::Row> listed;
    QVERIFY(!ScaleStore::list(&listed));
    QVERIFY(listed.at(0).enabled);
}

void TestScaleStore::groupFiguresOfAScaleScoringAboveItsItemCount()
{
    TestHome home;
    const Questionnaire four = fixture(QStringLiteral("fourpoint9.json"));
    // Item 4 is reverse-scored. H1 scores 8×3 + 0 = 24, and H2 scores 8×0 + 0 = 0, so each lands
    // in a different score and a different band.
    for (const auto& [code, values] : {std::pair{"H1", "333333333"}, {"H2", "000300000"}}) {
        Fixture::enrol({QString::fromLatin1(code)});
        TestSessionStore::Save save;
        save.code = QString::fromLatin1(code);
        save.scale = &four;
        for (const char value : std::string_view(values))
            save.answers << QString(QLatin1Char(value));
        save.now = QDateTime::currentDateTime();
        // A save that succeeds returns a false value, which is why the result is negated.
        QVERIFY(!TestSessionStore::save(save));
    }
    GroupStatistics figures;
    Failure error;
    QVERIFY(GroupStatistics::of(four, QString(), &figures, &error));
    QCOMPARE(figures.count, 2);
    // There is one entry for each possible score from 0 to 27, which makes 28.
    QCOMPARE(figures.perScore.size(), 28);
    QCOMPARE(figures.perScore.at(24), 1); // item 4 in reverse: 8 × 3 + 0
    QCOMPARE(figures.perScore.at(0), 1);
    // Five bands in all: H2 falls in the first and H1 in the last.
    QCOMPARE(figures.perBand, (QList<int>{1, 0, 0, 0, 1}));
}

QTEST_MAIN(TestScaleStore)
#include "tst_scalestore.moc"
