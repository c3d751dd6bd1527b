#include "data/ClinicSettings.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

// The one settings object: what it reads, what it writes and what it signals, checked against
// the store by an independent reader (the fixture's own SQL).
class TestClinicSettings : public QObject
{
    Q_OBJECT

  private slots:
    void eachChangeIsSignalledOnce();
    void storedValuesSurviveAReopen();
    void refusedWriteChangesNothing_data();
    void refusedWriteChangesNothing();
    void clinicIsSharedOnAServerThemeStaysLocal();
};

void TestClinicSettings::eachChangeIsSignalledOnce()
{
    TestHome home;
    ClinicSettings& settings = ClinicSettings::instance();
    QCOMPARE(settings.theme(), QStringLiteral("1")); // a new settings file's row
    QSignalSpy changed(&settings, &ClinicSettings::changed);
    QSignalSpy theme(&settings, &ClinicSettings::themeChanged);
    QSignalSpy clinic(&settings, &ClinicSettings::clinicChanged);
    QSignalSpy textSize(&settings, &ClinicSettings::textSizeChanged);

    QVERIFY(!settings.storeTheme(QStringLiteral("3")));
    QCOMPARE(theme.size(), 1);
    QCOMPARE(theme.first().first().toString(), QStringLiteral("3"));
    QVERIFY(!settings.storeTheme(QStringLiteral("3"))); // the same again: no change, no signal
    QVERIFY(!settings.storeClinic(QStringLiteral("کلینیک مهر"), QStringLiteral("تهران")));
    QCOMPARE(clinic.size(), 1);
    QCOMPARE(clinic.first(), (QVariantList{QStringLiteral("کلینیک مهر"), QStringLiteral("تهران")}));
    QVERIFY(!settings.storeTextSize(QStringLiteral("150")));
    QCOMPARE(textSize.size(), 1);
    QVERIFY(!settings.reload()); // nothing changed in the store
    QCOMPARE(theme.size(), 1);
    QCOMPARE(clinic.size(), 1);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(Fixture::setting(SettingsColumn::Theme), QStringLiteral("3"));

    // A change made by another program is seen at the next reload, and signalled then.
    Fixture::setSetting(SettingsColumn::Name, QStringLiteral("کلینیک امید"));
    QCOMPARE(clinic.size(), 2);
    QCOMPARE(settings.clinicName(), QStringLiteral("کلینیک امید"));
}

void TestClinicSettings::storedValuesSurviveAReopen()
{
    TestHome home;
    ClinicSettings& settings = ClinicSettings::instance();
    QVERIFY(!settings.storeTheme(QStringLiteral("8")));
    QVERIFY(!settings.storeTextSize(QStringLiteral("200")));
    QVERIFY(!settings.storeClinic(QStringLiteral("نام"), QStringLiteral("آدرس")));
    Database::closeAll();
    QVERIFY(!settings.reload());
    QCOMPARE(settings.theme(), QStringLiteral("8"));
    QCOMPARE(settings.textSize(), QStringLiteral("200"));
    QCOMPARE(settings.clinicName(), QStringLiteral("نام"));
    QCOMPARE(settings.clinicAddress(), QStringLiteral("آدرس"));
    for (const auto& [column, value] :
         QList<std::pair<QString, QString>>{{SettingsColumn::Theme, "8"},
                                            {SettingsColumn::TextSize, "200"},
                                            {SettingsColumn::Name, QStringLiteral("نام")},
                                            {SettingsColumn::Address, QStringLiteral("آدرس")}})
        QCOMPARE(Fixture::setting(column), value);
}

// A store that refuses the write, or a settings file without its row: the failure is a value,
// the kept values and the store are as before, and nothing is signalled.
void TestClinicSettings::refusedWriteChangesNothing_data()
{
    QTest::addColumn<bool>("rowMissing");
    QTest::addColumn<int>("kind");
    QTest::newRow("the store refuses") << false << int(Failure::Kind::Unwritten);
    QTest::newRow("no settings row") << true << int(Failure::Kind::Refused);
}

void TestClinicSettings::refusedWriteChangesNothing()
{
    QFETCH(bool, rowMissing);
    QFETCH(int, kind);
    TestHome home;
    ClinicSettings& settings = ClinicSettings::instance();
    QCOMPARE(settings.theme(), QStringLiteral("1"));
    if (rowMissing) {
        QSqlQuery query(Database::connection(Database::File::Settings));
        QVERIFY(query.exec(QStringLiteral("DELETE FROM Theme")));
    } else {
        Fixture::refuseWrites(Database::File::Settings, TableName::Settings,
                              QStringLiteral("UPDATE"));
    }
    QSignalSpy changed(&settings, &ClinicSettings::changed);
    const Failure failure = settings.storeTheme(QStringLiteral("5"));
    QCOMPARE(int(failure.kind), kind);
    QVERIFY(!StoreWords::reason(failure).isEmpty());
    QCOMPARE(settings.theme(), rowMissing ? QString() : QStringLiteral("1"));
    QCOMPARE(Fixture::setting(SettingsColumn::Theme), rowMissing ? QString() : QStringLiteral("1"));
    QCOMPARE(changed.size(), rowMissing ? 1 : 0); // the row's loss itself, read back
}

// Two workstations of one server: the clinic's name and address are the server's, the theme is
// each workstation's own.
void TestClinicSettings::clinicIsSharedOnAServerThemeStaysLocal()
{
    if (!TestServerDatabase::wanted())
        QSKIP("the subjects are on a server only in the run against the cluster");
    TestHome home;
    ClinicSettings& settings = ClinicSettings::instance();
    QVERIFY(!settings.storeClinic(QStringLiteral("کلینیک مهر"), QStringLiteral("تهران")));
    QVERIFY(!settings.storeTheme(QStringLiteral("4")));

    QTemporaryDir other; // the second workstation's program folder, on the same server
    const QString first = QDir::currentPath();
    Database::closeAll();
    QDir::setCurrent(other.path());
    QCOMPARE(settings.clinicName(), QStringLiteral("کلینیک مهر"));
    QCOMPARE(settings.clinicAddress(), QStringLiteral("تهران"));
    QCOMPARE(settings.theme(), QStringLiteral("1"));
    QVERIFY(!settings.storeClinic(QStringLiteral("کلینیک امید"), QStringLiteral("تهران")));
    Database::closeAll();
    QDir::setCurrent(first);
    QVERIFY(!settings.reload());
    QCOMPARE(settings.clinicName(), QStringLiteral("کلینیک امید"));
    QCOMPARE(settings.theme(), QStringLiteral("4"));
}

QTEST_MAIN(TestClinicSettings)
#include "tst_clinicsettings.moc"
