// The layout of the server's tables over versions, and the clinic's name and address shared on
// it: a layout of version 1 (as that version made it) is brought to ours in one transaction, a
// failure on the way leaves version 1 whole, and a name saved at one workstation is what every
// workstation shows and prints, while each keeps its own theme.

#include "app/Frm1.h"
#include "appearance/ClinicPanel.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/Migrations.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "data/ServerStore.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

class TestServerLayout : public QObject
{
    Q_OBJECT

  private slots:
    void anOlderLayoutIsUpgradedInPlace_data();
    void anOlderLayoutIsUpgradedInPlace();
    void aFailedUpgradeLeavesVersionOne();
    void twoWorkstationsUpgradingAtOnce();
    void theClinicIsSharedAndTheThemeStaysLocal();
    void serverFailuresTellWhatToDoBeforeTheDriversWords();
};

namespace {

const char* const onClusterOnly =
    "runs against the test cluster only (the _server entry of this test)";

// A connection of the chosen server that is not one of the program's: it makes and reads the
// tables as the test needs, without the program bringing them to its layout first.
class RawServer
{
  public:
    RawServer()
    {
        ServerStore::Address address;
        Failure problem;
        if (!ServerStore::parse(ServerStore::chosenUri(), &address, &problem))
            qFatal("%s", qPrintable(StoreWords::told(problem)));
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name());
        db_.setHostName(address.host);
        db_.setDatabaseName(address.database);
        db_.setUserName(address.user);
        if (!db_.open())
            qFatal("%s", qPrintable(db_.lastError().text()));
    }
    ~RawServer()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name());
    }
    bool run(const QStringList& statements)
    {
        QSqlQuery query(db_);
        for (const QString& statement : statements) {
            if (!query.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                return false;
            }
        }
        return true;
    }
    // The first column of every row the statement gives, as texts.
    QStringList values(const QString& statement)
    {
        QSqlQuery query(db_);
        if (!query.exec(statement))
            return {QStringLiteral("<error> ") + query.lastError().text()};
        QStringList values;
        while (query.next())
            values << (query.isNull(0) ? QStringLiteral("<null>") : query.value(0).toString());
        return values;
    }
    // Every row of every subject table as the earlier layouts held them (Administration a table
    // there, a view of the scale tables now), as one text per row in ID order.
    QStringList subjectRows()
    {
        QStringList rows;
        // Each row's values of the columns every layout has (a later one adds columns; the
        // administrations are read through what every layout calls Administration; the tables of
        // later layouts are left out).
        for (const TableSchema& table : Schema::subjectTables()) {
            if (table.name == TableName::ScaleAdministrations ||
                table.name == TableName::ScaleAnswers || table.name == TableName::Scales ||
                table.name == QLatin1String("ExportSecret") || table.name == TableName::Signatures)
                continue;
            QStringList columns{Schema::quoted(QStringLiteral("ID"))};
            for (const QString& column : table.columns) {
                if (!table.later.contains(column))
                    columns << Schema::quoted(column);
            }
            rows << values(
                QStringLiteral("SELECT ROW(%1)::text FROM %2 ORDER BY \"ID\"")
                    .arg(columns.join(QStringLiteral(", ")), Schema::quoted(table.name)));
        }
        rows << values(QStringLiteral("SELECT row::text FROM %1 AS row ORDER BY \"ID\"")
                           .arg(Schema::quoted(TableName::Administrations)));
        return rows;
    }
    bool hasTable(const QString& table)
    {
        return values(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL")
                          .arg(Schema::quoted(table))) == QStringList{QStringLiteral("true")};
    }

  private:
    static QString name() { return QStringLiteral("raw-server"); }
    QSqlDatabase db_;
};

// The server's tables at an earlier layout, as the frozen list of layouts made them (the
// clinic's row, at layout 2, as a workstation of then wrote it), holding two subjects.
void makeLayout(RawServer& server, int layout)
{
    QStringList statements;
    for (const Migrations::Step& step : Migrations::steps()) {
        if (step.version <= Migrations::versionOfServerLayout(layout))
            statements << step.server;
    }
    statements << QStringLiteral("UPDATE \"SenvoraSchema\" SET version = %1").arg(layout);
    if (layout >= 2)
        statements << QStringLiteral("INSERT INTO \"Clinic\" (\"Name\", \"Adress\") VALUES "
                                     "('کلینیک سرور', 'اصفهان')");
    statements << QStringLiteral(
                      "INSERT INTO \"IDE\" (\"Code\", \"FName\", \"LName\", \"Group\") "
                      "VALUES ('V1', 'مریم', 'کاظمی', 'A'), ('V2', 'O''Neil', NULL, 'B')")
               << QStringLiteral("INSERT INTO \"Answer\" (\"Code\", \"Group\", \"1\", \"15\") "
                                 "VALUES ('V1', 'A', '1', '0')")
               << QStringLiteral("INSERT INTO \"Print1\" (\"Code\", \"Score\", \"Comment\") "
                                 "VALUES ('V1', '4', 'بهنجار')")
               << QStringLiteral("INSERT INTO \"Administration\" (\"ID\", \"Code\", \"Number\", "
                                 "\"AdministeredAt\", \"1\", \"2\", \"15\") VALUES (4, 'V1', 1, "
                                 "'2024-03-20T10:00:00+03:30', '1', '', '0'), (7, 'V1', 2, "
                                 "'2024-06-20T10:00:00+03:30', NULL, '1', NULL)")
               << QStringLiteral("INSERT INTO \"AuditTrail\" (\"At\", \"Action\", \"Code\") "
                                 "VALUES ('2024-03-20T10:00:00+03:30', 'enrol', 'V1')");
    QVERIFY(server.run(statements));
}

void makeVersionOne(RawServer& server)
{
    makeLayout(server, 1);
}

// The name and address this workstation keeps in its own settings file.
void setLocalClinic(const QString& name, const QString& address)
{
    QSqlQuery query(Database::connection(Database::File::Settings));
    query.prepare(QStringLiteral("UPDATE [Theme] SET [Name] = ?, [Adress] = ?"));
    query.addBindValue(name);
    query.addBindValue(address);
    QVERIFY(query.exec());
}

QString localSetting(const QString& column)
{
    QSqlQuery query(Database::connection(Database::File::Settings));
    if (!query.exec(QStringLiteral("SELECT %1 FROM [Theme]").arg(Schema::quoted(column))) ||
        !query.next())
        return QStringLiteral("<none>");
    return query.value(0).toString();
}

QLabel* header(QWidget* window)
{
    return window->findChild<QLabel*>(QStringLiteral("SkinLabel1"));
}

void click(QWidget* window, const char* name)
{
    auto* button = window->findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(button && button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

void TestServerLayout::anOlderLayoutIsUpgradedInPlace_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("clinic"); // its row once upgraded
    QTest::newRow("layout 1: the clinic from the workstation's own settings")
        << 1 << QStringLiteral("کلینیک مهر|تهران، خیابان آزادی");
    QTest::newRow("layout 2: the clinic the server holds")
        << 2 << QStringLiteral("کلینیک سرور|اصفهان");
    QTest::newRow("layout 3: the administrations move into the scale tables")
        << 3 << QStringLiteral("کلینیک سرور|اصفهان");
}

// The first workstation of the new version to connect upgrades the layout: from layout 1 the
// clinic's table is made holding the name and address it kept itself; the look-up indexes run in
// row order within each value, the version row says ours, and every subject row is as it was.
void TestServerLayout::anOlderLayoutIsUpgradedInPlace()
{
    QFETCH(int, layout);
    QFETCH(QString, clinic);
    QCOMPARE(Migrations::serverLayout(), Schema::Version);
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    RawServer server;
    makeLayout(server, layout);
    if (QTest::currentTestFailed())
        return;
    const QStringList before = server.subjectRows();
    QCOMPARE(before.size(), 7);
    QCOMPARE(server.values(QStringLiteral("SELECT version FROM \"SenvoraSchema\"")),
             QStringList{QString::number(layout)});
    setLocalClinic(QStringLiteral("کلینیک مهر"), QStringLiteral("تهران، خیابان آزادی"));

    QCOMPARE(StoreWords::told(Database::verify()), QString());
    QCOMPARE(server.values(QStringLiteral("SELECT version FROM \"SenvoraSchema\"")),
             QStringList{QString::number(Schema::Version)});
    QCOMPARE(server.values(QStringLiteral("SELECT concat_ws('|', \"Name\", \"Adress\") FROM "
                                          "\"Clinic\"")),
             QStringList{clinic});
    QCOMPARE(server.values(QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = "
                                          "'IDE' ORDER BY indexname")),
             (QStringList{"IDE_Code", "IDE_FName_ID", "IDE_Group_ID", "IDE_LName_ID", "IDE_pkey"}));
    QCOMPARE(server.values(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = "
                                          "'Answer_Code_ID'")),
             QStringList{QStringLiteral("CREATE INDEX \"Answer_Code_ID\" ON public.\"Answer\" "
                                        "USING btree (\"Code\", \"ID\")")});
    QCOMPARE(server.subjectRows(), before);

    // Later starts, of this workstation or another, change nothing more.
    Database::closeAll();
    setLocalClinic(QStringLiteral("نام دیگر"), QString());
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    QCOMPARE(server.values(QStringLiteral("SELECT concat_ws('|', \"Name\", \"Adress\") FROM "
                                          "\"Clinic\"")),
             QStringList{clinic});
    QCOMPARE(server.subjectRows(), before);
    Frm1 window;
    QCOMPARE(header(&window)->text(), clinic.section(QLatin1Char('|'), 0, 0));

    // The administrations are the built-in scale's under their IDs, one row per answer given,
    // and the next one is numbered after them.
    QCOMPARE(server.values(QStringLiteral("SELECT concat_ws('|', \"ID\", \"Code\", \"Scale\", "
                                          "\"Version\", \"Checksum\", \"Number\") FROM "
                                          "\"ScaleAdministration\" ORDER BY \"ID\"")),
             (QStringList{"4|V1|gds15|1||1", "7|V1|gds15|1||2"}));
    QCOMPARE(server.values(QStringLiteral("SELECT concat_ws('|', \"Administration\", \"Item\", "
                                          "\"Value\") FROM \"ScaleAnswer\" ORDER BY \"ID\"")),
             (QStringList{"4|1|1", "4|2|", "4|15|0", "7|2|1"}));
    QCOMPARE(server.values(QStringLiteral("INSERT INTO \"ScaleAdministration\" (\"Code\", "
                                          "\"Scale\", \"Version\", \"Checksum\", \"Number\", "
                                          "\"AdministeredAt\") VALUES ('V2', 'gds15', '1', '', 1, "
                                          "'2025-01-01T10:00:00+03:30') RETURNING \"ID\"")),
             QStringList{"8"});
}

// The upgrade fails after it has made the clinic's table (the version row refuses to change):
// nothing of it stays, the workstation says so in Persian, and the next start, once the cause
// is gone, upgrades.
void TestServerLayout::aFailedUpgradeLeavesVersionOne()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    RawServer server;
    makeVersionOne(server);
    QVERIFY(server.run(
        {QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$BEGIN RAISE EXCEPTION 'version row is read-only'; END$$"),
         QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT OR UPDATE ON \"SenvoraSchema\" "
                        "FOR EACH ROW EXECUTE FUNCTION refuse()")}));
    const QStringList before = server.subjectRows();

    const QString problem = StoreWords::told(Database::verify());
    const QStringList lines = problem.split(QLatin1Char('\n'));
    QVERIFY2(lines.first().startsWith(QStringLiteral("پایگاه داده سرور")), qPrintable(problem));
    QVERIFY2(
        problem.contains(QStringLiteral("از نسخه 1 به نسخه %1 به‌روز نشد")
                             .arg(Schema::Version)),
        qPrintable(problem));
    QVERIFY2(lines.last().startsWith(StoreWords::TechnicalDetail) &&
                 lines.last().contains(QLatin1String("version row is read-only")),
             qPrintable(problem));
    QVERIFY(!Database::connection(Database::File::Subjects).isOpen());
    QCOMPARE(server.values(QStringLiteral("SELECT version FROM \"SenvoraSchema\"")),
             QStringList{QStringLiteral("1")});
    QVERIFY(!server.hasTable(TableName::Clinic));
    QCOMPARE(server.subjectRows(), before);

    QVERIFY(server.run({QStringLiteral("DROP TRIGGER refuse ON \"SenvoraSchema\"")}));
    Database::closeAll();
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    QCOMPARE(server.values(QStringLiteral("SELECT version FROM \"SenvoraSchema\"")),
             QStringList{QString::number(Schema::Version)});
    QCOMPARE(server.subjectRows(), before);
}

// Several workstations of the new version start at once on a layout of version 1: one upgrades
// it, the others wait for it and find it done.
void TestServerLayout::twoWorkstationsUpgradingAtOnce()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    RawServer server;
    makeVersionOne(server);
    const QStringList before = server.subjectRows();
    constexpr int stations = 4;
    QStringList problems(stations);
    QList<QThread*> threads;
    for (int i = 0; i < stations; ++i) {
        threads << QThread::create([&problems, i] {
            ServerStore::Connection connection;
            problems[i] = StoreWords::told(connection.problem());
        });
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    QCOMPARE(problems, QStringList(stations));
    QCOMPARE(server.values(QStringLiteral("SELECT version FROM \"SenvoraSchema\"")),
             QStringList{QString::number(Schema::Version)});
    QCOMPARE(server.values(QStringLiteral("SELECT count(*) FROM \"Clinic\"")),
             QStringList{QStringLiteral("1")});
    QCOMPARE(server.subjectRows(), before);
}

// The name saved on one workstation's clinic panel is on the server: a second workstation (its
// own program folder, its own settings file) shows it in its header and on its clinic panel;
// neither settings file takes it, and each keeps its own theme.
void TestServerLayout::theClinicIsSharedAndTheThemeStaysLocal()
{
    if (!TestServerDatabase::wanted())
        QSKIP(onClusterOnly);
    TestHome home;
    Fixture::setSetting(SettingsColumn::Theme, QStringLiteral("3"));
    {
        Frm1 window;
        window.show();
        click(&window, "Command9");
        click(&window, "Command67");
        window.clinicPanel()->nameBox()->setText(QStringLiteral("کلینیک مشترک"));
        window.clinicPanel()->addressBox()->setText(QStringLiteral("شیراز"));
        click(&window, "Command64");
        QVERIFY(!window.clinicPanel()->isVisible());
    }
    QCOMPARE(localSetting(SettingsColumn::Name), QString());
    QCOMPARE(localSetting(SettingsColumn::Theme), QStringLiteral("3"));

    QTemporaryDir secondStation;
    const QString first = QDir::currentPath();
    Database::closeAll();
    QDir::setCurrent(secondStation.path());
    {
        Frm1 window;
        QCOMPARE(header(&window)->text(), QStringLiteral("کلینیک مشترک"));
        QCOMPARE(window.clinicPanel()->addressBox()->text(), QStringLiteral("شیراز"));
        QCOMPARE(localSetting(SettingsColumn::Theme), QStringLiteral("1"));
        QCOMPARE(localSetting(SettingsColumn::Name), QString());
        RecordSet clinic(Database::File::Clinic, TableName::Clinic);
        QVERIFY(clinic.refresh());
        QCOMPARE(clinic.field(SettingsColumn::Address), QStringLiteral("شیراز"));
    }
    Database::closeAll();
    QDir::setCurrent(first);
}

// What the user reads when the server fails: Persian first (what failed, that nothing was
// changed, what to do), the driver's English last on its own line, marked as technical.
void TestServerLayout::serverFailuresTellWhatToDoBeforeTheDriversWords()
{
    ServerStore::Address nowhere;
    nowhere.host = QDir::temp().filePath(QStringLiteral("senvora-no-server-here"));
    nowhere.database = QStringLiteral("senvora");
    nowhere.user = QStringLiteral("clinic");
    ServerStore::Connection connection(nowhere);
    const QStringList lines = StoreWords::told(connection.problem()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(
        lines[0],
        QStringLiteral("اتصال به سرور پایگاه داده «senvora@%1» برقرار نشد.").arg(nowhere.host));
    QVERIFY(
        lines[1].contains(QStringLiteral("هیچ تغییری نیمه‌کاره ثبت نشد")));
    QVERIFY(lines[1].contains(QStringLiteral("دوباره تلاش کنید")));
    QVERIFY2(lines[2].startsWith(StoreWords::TechnicalDetail) &&
                 lines[2].contains(QLatin1String("senvora-no-server-here")),
             qPrintable(lines[2]));

    if (!TestServerDatabase::wanted())
        return;
    // A read on a connection the server has dropped.
    TestHome home;
    RecordSet subjects(Database::File::Subjects, TableName::Subjects);
    QVERIFY(subjects.refresh());
    QSqlQuery own(Database::connection(Database::File::Subjects));
    QVERIFY(own.exec(QStringLiteral("SELECT current_database()")) && own.next());
    QVERIFY(TestServerDatabase::administer(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                       "datname = '%1' AND pid <> pg_backend_pid()")
            .arg(own.value(0).toString())));
    // A connection the server ended while idle is taken up anew as soon as its end shows on the
    // socket; before that, the read is refused with the words of a failed read.
    if (!subjects.refresh()) {
        const QString words = StoreWords::told(subjects.lastError());
        const QStringList told = words.split(QLatin1Char('\n'));
        QVERIFY2(told.size() >= 3 && told.first().startsWith(QStringLiteral("خواندن اطلاعات از")) &&
                     told[1].contains(QStringLiteral("دوباره تلاش کنید")) &&
                     told.last().startsWith(StoreWords::TechnicalDetail),
                 qPrintable(words));
    }
    QVERIFY(subjects.refresh()); // the next action connects anew
}

QTEST_MAIN(TestServerLayout)
#include "tst_serverlayout.moc"
