// The server panel of the settings menu: testing an address, switching this workstation to a
// server and back to its local file, the password kept in ~/.pgpass only.

#include "app/Frm1.h"
#include "appearance/ThemeFiles.h"
#include "data/Database.h"
#include "data/PasswordFile.h"
#include "data/ServerStore.h"
#include "support/ForeignFile.h"
#include "support/LayoutSweep.h"
#include "support/OwnCluster.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

class TestServerPanel : public QObject
{
    Q_OBJECT

  private slots:
    void anAddressThatDoesNotServeChangesNothing_data();
    void anAddressThatDoesNotServeChangesNothing();
    void switchesToTheServerAndBack();
    void thePasswordGoesFirstAndEveryOtherByteStays_data();
    void thePasswordGoesFirstAndEveryOtherByteStays();
    void everyServerOfSeveralHasItsLine_data();
    void everyServerOfSeveralHasItsLine();
    void aPasswordOrFileThatCannotBeKeptIsRefused_data();
    void aPasswordOrFileThatCannotBeKeptIsRefused();
    void theFileNamedByPgpassfileIsTheOneWritten();
    void theWorkstationLogsInWithTheSavedPassword();
    void everyMessageIsShownWhole_data();
    void everyMessageIsShownWhole();
};

namespace {

void click(QWidget& window, const char* name)
{
    auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(button && button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void openPanel(Frm1& window)
{
    click(window, "Command9");
    click(window, "ServerPanelButton");
}

QLineEdit* box(Frm1& window, const char* name)
{
    return window.findChild<QLineEdit*>(QString::fromLatin1(name));
}

void typeAddress(Frm1& window, const ServerStore::Address& address)
{
    box(window, "ServerHost")->setText(address.host);
    box(window, "ServerPort")
        ->setText(address.port > 0 ? QString::number(address.port) : QString());
    box(window, "ServerDatabase")->setText(address.database);
    box(window, "ServerUser")->setText(address.user);
    box(window, "ServerPassword")->clear();
    typeText(box(window, "ServerPassword"), address.password);
}

QString result(Frm1& window)
{
    return window.findChild<QLabel*>(QStringLiteral("ServerResult"))->text();
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QFile::Permissions othersMay(const QString& path)
{
    return QFile::permissions(path) &
           (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther);
}

// A home folder of its own for the life of the object, with no PGPASSFILE naming another
// password file (a test may name one; it is dropped with the object).
class TemporaryHome
{
  public:
    TemporaryHome()
        : previous_(qgetenv("HOME")), previousFile_(qgetenv("PGPASSFILE")),
          hadFile_(qEnvironmentVariableIsSet("PGPASSFILE"))
    {
        qputenv("HOME", dir_.path().toUtf8());
        qunsetenv("PGPASSFILE");
    }
    ~TemporaryHome()
    {
        qputenv("HOME", previous_);
        if (hadFile_)
            qputenv("PGPASSFILE", previousFile_);
        else
            qunsetenv("PGPASSFILE");
    }
    QString file(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
    QByteArray previousFile_;
    bool hadFile_;
};

// The server panel's faults found by the layout sweep (the rest of the window is not its own).
QStringList panelFaults(Frm1& window)
{
    QStringList faults;
    for (const QString& fault : LayoutSweep::faults(&window)) {
        if (fault.startsWith(QLatin1String("Frm1/ServerPanel")))
            faults << fault;
    }
    return faults;
}

// The server the password tests keep a password for.
ServerStore::Address passwordServer()
{
    ServerStore::Address address;
    address.host = QStringLiteral("db.example");
    address.port = 5432;
    address.database = QStringLiteral("senvora");
    address.user = QStringLiteral("clinic");
    address.password = QStringLiteral("n:e\\w");
    return address;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
}

// A statement run as the cluster's owner, who logs in over its socket without a password.
bool asOwner(const ServerStore::Address& socket, const QString& statement)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "owner");
        db.setHostName(socket.host);
        db.setPort(socket.port);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(QStringLiteral("postgres"));
        done = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("owner"));
    return done;
}

} // namespace

void TestServerPanel::thePasswordGoesFirstAndEveryOtherByteStays_data()
{
    QTest::addColumn<QByteArray>("before"); // "<none>": no file yet
    QTest::addColumn<QByteArray>("kept");   // what follows the new line
    const QByteArray line = "db.example:5432:senvora:clinic:";
    QTest::newRow("no file yet") << QByteArray("<none>") << QByteArray();
    QTest::newRow("an earlier line of the same server") << line + "old\nother:*:*:*:x\n"
                                                        << QByteArray("other:*:*:*:x\n");
    QTest::newRow("the same server twice, once written with escapes")
        << "db.example:5432:senvora:cl\\inic:one\n# note\n" + line + "two\n"
        << QByteArray("# note\n");
    QTest::newRow("a line for every server of the user comes after it")
        << QByteArray("*:*:*:clinic:wild\n") << QByteArray("*:*:*:clinic:wild\n");
    const QByteArray foreign = "# servers\n\n\nh\xe9te:*:*:*:p\xe4ss\r\nx:1:y:z:w\n\n#end";
    QTest::newRow("Latin-1 bytes, blank lines, comments, CR LF, no last line break")
        << foreign << foreign;
    QTest::newRow("another port or database of the same host")
        << QByteArray("db.example:5433:senvora:clinic:a\ndb.example:5432:other:clinic:b\n")
        << QByteArray("db.example:5433:senvora:clinic:a\ndb.example:5432:other:clinic:b\n");
}

// The client library takes the first line that fits: the new password goes first, the lines of
// the same server go, and every other byte of the file stays as it was.
void TestServerPanel::thePasswordGoesFirstAndEveryOtherByteStays()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, kept);
    TemporaryHome user;
    const QString pgpass = user.file(QStringLiteral(".pgpass"));
    if (before != "<none>")
        writeFile(pgpass, before);
    Failure problem;
    QVERIFY2(PasswordFile::remember(passwordServer(), &problem),
             qPrintable(StoreWords::told(problem)));
    QCOMPARE(contentOf(pgpass), "db.example:5432:senvora:clinic:n\\:e\\\\w\n" + kept);
    QCOMPARE(othersMay(pgpass), QFile::Permissions());
}

void TestServerPanel::everyServerOfSeveralHasItsLine_data()
{
    QTest::addColumn<QString>("hosts");
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("one port for both")
        << "primary.lan,standby.lan"
        << "5432" << QByteArray()
        << QByteArray("primary.lan:5432:senvora:clinic:pw\nstandby.lan:5432:senvora:clinic:pw\n");
    QTest::newRow("a port each, the older line of either gone")
        << "primary.lan,standby.lan"
        << "5432,5433"
        << QByteArray("standby.lan:5433:senvora:clinic:old\nprimary.lan:5433:senvora:clinic:x\n")
        << QByteArray("primary.lan:5432:senvora:clinic:pw\nstandby.lan:5433:senvora:clinic:pw\n"
                      "primary.lan:5433:senvora:clinic:x\n");
    QTest::newRow("a server without its port")
        << "primary.lan,standby.lan"
        << ",5433" << QByteArray()
        << QByteArray("primary.lan:*:senvora:clinic:pw\nstandby.lan:5433:senvora:clinic:pw\n");
    QTest::newRow("socket folders, the default server")
        << "/run/a,,/run/b"
        << "" << QByteArray("localhost:*:senvora:clinic:old\n")
        << QByteArray("/run/a:*:senvora:clinic:pw\nlocalhost:*:senvora:clinic:pw\n"
                      "/run/b:*:senvora:clinic:pw\n");
}

// The client library looks a password up for each server it tries, by that server's own name
// and port: a primary named with its standbys has a line for each, the older lines of each gone.
void TestServerPanel::everyServerOfSeveralHasItsLine()
{
    QFETCH(QString, hosts);
    QFETCH(QString, ports);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TemporaryHome user;
    const QString pgpass = user.file(QStringLiteral(".pgpass"));
    if (!before.isEmpty())
        writeFile(pgpass, before);
    ServerStore::Address address = passwordServer();
    address.host = hosts;
    address.password = QStringLiteral("pw");
    Failure problem;
    QVERIFY2(ServerChoice::readPorts(ports, &address, &problem),
             qPrintable(StoreWords::told(problem)));
    QVERIFY2(PasswordFile::remember(address, &problem), qPrintable(StoreWords::told(problem)));
    QCOMPARE(contentOf(pgpass), after);
    QCOMPARE(othersMay(pgpass), QFile::Permissions());
}

void TestServerPanel::aPasswordOrFileThatCannotBeKeptIsRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("file"); // what ~/.pgpass is: "file", "pipe" or "folder"
    QTest::newRow("a line feed in the password") << "new\nother:*:*:*:x"
                                                 << "file";
    QTest::newRow("a carriage return in the password") << "new\r"
                                                       << "file";
    QTest::newRow("a pipe in the file's place") << "new"
                                                << "pipe";
    QTest::newRow("a folder in the file's place") << "new"
                                                  << "folder";
}

// Refused with a reason, at once (a pipe is never waited on), the file as it was.
void TestServerPanel::aPasswordOrFileThatCannotBeKeptIsRefused()
{
    QFETCH(QString, password);
    QFETCH(QString, file);
    TemporaryHome user;
    const QString pgpass = user.file(QStringLiteral(".pgpass"));
    const QByteArray before = "db.example:5432:senvora:clinic:old\n";
    if (file == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(pgpass).constData(), 0600), 0);
    else if (file == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(pgpass));
    else
        writeFile(pgpass, before);
    ServerStore::Address address = passwordServer();
    address.password = password;
    Failure refused;
    QVERIFY(!PasswordFile::remember(address, &refused));
    const QString problem = StoreWords::told(refused);
    QVERIFY2(problem.contains(file == QLatin1String("file") ? QStringLiteral("شکست سطر") : pgpass),
             qPrintable(problem));
    const QFileInfo after(pgpass);
    if (file == QLatin1String("file"))
        QCOMPARE(contentOf(pgpass), before);
    else
        QVERIFY(!after.isFile() && after.exists());
}

// PGPASSFILE names the file the client library reads: that is the file written, and ~/.pgpass
// is left alone.
void TestServerPanel::theFileNamedByPgpassfileIsTheOneWritten()
{
    TemporaryHome user;
    const QString named = user.file(QStringLiteral("clinic-passwords"));
    qputenv("PGPASSFILE", QFile::encodeName(named));
    QCOMPARE(PasswordFile::path(), named);
    Failure problem;
    QVERIFY2(PasswordFile::remember(passwordServer(), &problem),
             qPrintable(StoreWords::told(problem)));
    QVERIFY(contentOf(named).startsWith("db.example:5432:senvora:clinic:"));
    QVERIFY(!QFile::exists(user.file(QStringLiteral(".pgpass"))));
}

// On a cluster that asks for a password: a wrong one is told as such, and nothing switches; the
// right one is kept where the client library finds it (an older line of the same server and a
// line for all servers in the file before), tried from the file alone, and the workstation then
// works on the server through it. The same with PGPASSFILE naming another file.
void TestServerPanel::theWorkstationLogsInWithTheSavedPassword()
{
    if (!TestServerDatabase::wanted())
        QSKIP("runs against the test cluster only (the _server entry of this test)");
    OwnCluster cluster;
    QVERIFY(cluster.started());
    ServerStore::Address server = cluster.overSocket(QStringLiteral("senvora"));
    // The clinic's user logs in with a password; the owner still without one.
    QVERIFY(asOwner(server, QStringLiteral("CREATE ROLE clinic LOGIN PASSWORD 'right'")));
    QVERIFY(asOwner(server, QStringLiteral("CREATE DATABASE senvora OWNER clinic")));
    const QString hba = server.host + QStringLiteral("/data/pg_hba.conf");
    const QByteArray rules = contentOf(hba);
    QVERIFY(cluster.run("halt"));
    writeFile(hba, "local all clinic scram-sha-256\n" + rules);
    QVERIFY(cluster.run("resume"));

    TestHome home;
    TemporaryHome user;
    const QByteArray chosenByVariable = qgetenv(ServerStore::Variable);
    qputenv(ServerStore::Variable, QByteArray());
    Database::closeAll();
    server.user = QStringLiteral("clinic");
    const QString pgpass = user.file(QStringLiteral(".pgpass"));
    const QByteArray ofThisServer =
        server.host.toUtf8() + ":" + QByteArray::number(server.port) + ":senvora:clinic:";
    const QByteArray allServers = "*:*:*:clinic:stale\n";
    writeFile(pgpass, ofThisServer + "older\n" + allServers);

    Frm1 window;
    window.show();
    openPanel(window);
    server.password = QStringLiteral("wrong");
    typeAddress(window, server);
    click(window, "ServerTest");
    const QString wrong = result(window);
    QVERIFY2(wrong.contains(QStringLiteral("گذرواژه")) && wrong.contains(QStringLiteral("نپذیرفت")),
             qPrintable(wrong));
    QVERIFY2(!wrong.contains(QStringLiteral("اتصال شبکه")), qPrintable(wrong));
    QVERIFY2(panelFaults(window).isEmpty(), qPrintable(panelFaults(window).join('\n')));
    {
        ModalDriver driver;
        driver.box();
        click(window, "ServerUse");
        QVERIFY(driver.done());
        QVERIFY2(driver.lastText().contains(QStringLiteral("نپذیرفت")),
                 qPrintable(driver.lastText()));
    }
    QVERIFY(!Database::isServer(Database::File::Subjects));
    QCOMPARE(contentOf(pgpass), ofThisServer + "older\n" + allServers);

    server.password = QStringLiteral("right");
    typeAddress(window, server);
    click(window, "ServerUse");
    QVERIFY2(Database::isServer(Database::File::Subjects), qPrintable(result(window)));
    QCOMPARE(contentOf(pgpass), ofThisServer + "right\n" + allServers);
    click(window, "ServerClose");
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("BYFILE")}));
    {
        ServerStore::Address withoutPassword = server;
        withoutPassword.password.clear();
        ServerStore::Connection direct(withoutPassword);
        QCOMPARE(StoreWords::told(direct.problem()), QString());
    }

    // Back to the local file; then the same with PGPASSFILE naming the file.
    openPanel(window);
    click(window, "ServerLocal");
    const QString named = user.file(QStringLiteral("elsewhere"));
    writeFile(named, ofThisServer + "older\n");
    qputenv("PGPASSFILE", QFile::encodeName(named));
    typeAddress(window, server);
    click(window, "ServerUse");
    const bool switched = Database::isServer(Database::File::Subjects);
    const QString told = result(window);

    // Back again; then this server named after a standby that does not answer (a socket folder
    // where none serves), as a workstation names a primary and its standbys: the client library
    // looks the password up for the server that answers, under its own name.
    click(window, "ServerClose");
    openPanel(window);
    click(window, "ServerLocal");
    qunsetenv("PGPASSFILE");
    writeFile(pgpass, ofThisServer + "older\n" + allServers);
    ServerStore::Address withStandby = server;
    const QString standby = QStringLiteral("/nonexistent/senvora-standby");
    withStandby.host = standby + QLatin1Char(',') + server.host;
    typeAddress(window, withStandby);
    {
        ModalDriver refusal; // a refusal would come in a box; it is then told below
        refusal.box();
        click(window, "ServerUse");
    }
    const bool switchedToBoth = Database::isServer(Database::File::Subjects);
    const QString toldForBoth = result(window);
    qputenv(ServerStore::Variable, chosenByVariable);
    Database::closeAll();
    QVERIFY2(switched, qPrintable(told));
    QCOMPARE(contentOf(named), ofThisServer + "right\n");
    QVERIFY2(switchedToBoth, qPrintable(toldForBoth));
    QCOMPARE(contentOf(pgpass), standby.toUtf8() + ":" + QByteArray::number(server.port) +
                                    ":senvora:clinic:right\n" + ofThisServer + "right\n" +
                                    allServers);
}

void TestServerPanel::everyMessageIsShownWhole_data()
{
    QTest::addColumn<int>("theme");
    for (int theme = 1; theme <= 11; ++theme)
        QTest::addRow("theme %d", theme) << theme;
}

// The longest messages of the panel, each in every theme: the note that SENVORA_DATABASE
// chooses, and a server that cannot be reached with the driver's words. The result shows every
// line of them, and the panel's buttons stay clear of it.
void TestServerPanel::everyMessageIsShownWhole()
{
    QFETCH(int, theme);
    TestHome home;
    ThemeFiles::installMissing(home.path());
    Fixture::setSetting(QStringLiteral("TH"), QString::number(theme));
    const QByteArray chosenByVariable = qgetenv(ServerStore::Variable);
    Frm1 window;
    window.show();
    // Chosen once the window stands (it would read its subjects there).
    qputenv(ServerStore::Variable, "postgresql://clinic@/senvora?host=/nonexistent/senvora-pg");
    openPanel(window);
    const QString note = result(window);
    const QStringList withNote = panelFaults(window);
    box(window, "ServerHost")->setText(QStringLiteral("/nonexistent/senvora-socket-folder"));
    box(window, "ServerDatabase")->setText(QStringLiteral("senvora"));
    box(window, "ServerUser")->setText(QStringLiteral("clinic"));
    click(window, "ServerTest");
    const QString unreachable = result(window);
    const QStringList withFailure = panelFaults(window);
    qputenv(ServerStore::Variable, chosenByVariable);
    Database::closeAll();
    QVERIFY2(note.contains(QLatin1String(ServerStore::Variable)), qPrintable(note));
    QVERIFY2(withNote.isEmpty(), qPrintable(withNote.join('\n')));
    QVERIFY2(unreachable.contains(StoreWords::TechnicalDetail), qPrintable(unreachable));
    QVERIFY2(withFailure.isEmpty(), qPrintable(withFailure.join('\n')));
}

void TestServerPanel::anAddressThatDoesNotServeChangesNothing_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("told");
    QTest::newRow("no server at that socket folder") << "/nonexistent/senvora-socket"
                                                     << ""
                                                     << "senvora"
                                                     << "اتصال به سرور پایگاه داده";
    QTest::newRow("port not a number") << "localhost"
                                       << "54x"
                                       << "senvora"
                                       << "درگاه باید";
    QTest::newRow("port out of range") << "localhost"
                                       << "70000"
                                       << "senvora"
                                       << "درگاه باید";
    QTest::newRow("no database") << "localhost"
                                 << "5432"
                                 << ""
                                 << "نام پایگاه داده";
}

void TestServerPanel::anAddressThatDoesNotServeChangesNothing()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, database);
    QFETCH(QString, told);
    TestHome home;
    TemporaryHome user;
    const bool wasServer = Database::isServer(Database::File::Subjects);
    Frm1 window;
    window.show();
    openPanel(window);
    box(window, "ServerHost")->setText(host);
    box(window, "ServerPort")->setText(port);
    box(window, "ServerDatabase")->setText(database);
    typeText(box(window, "ServerPassword"), QStringLiteral("secret"));
    click(window, "ServerTest");
    QVERIFY2(result(window).contains(told), qPrintable(result(window)));

    ModalDriver driver;
    driver.box();
    click(window, "ServerUse");
    QVERIFY(driver.done());
    QVERIFY2(driver.lastText().contains(told), qPrintable(driver.lastText()));
    QVERIFY(!QFile::exists(home.file(ServerStore::choiceFile())));
    QVERIFY(!QFile::exists(user.file(QStringLiteral(".pgpass"))));
    QCOMPARE(Database::isServer(Database::File::Subjects), wasServer);
}

void TestServerPanel::switchesToTheServerAndBack()
{
    if (!TestServerDatabase::wanted())
        QSKIP("runs against the test cluster only (the _server entry of this test)");
    TestHome home;
    TemporaryHome user;
    const QByteArray chosenByVariable = qgetenv(ServerStore::Variable);
    ServerStore::Address server;
    Failure problem;
    QVERIFY2(ServerStore::parse(QString::fromUtf8(chosenByVariable), &server, &problem),
             qPrintable(StoreWords::told(problem)));
    server.password = QStringLiteral("s:e\\cr et");
    qputenv(ServerStore::Variable, QByteArray()); // the workstation's own choice counts
    Database::closeAll();
    // A password file with a line of another server and an old line of this one: the new line
    // goes first, the old one goes.
    const QString pgpass = user.file(QStringLiteral(".pgpass"));
    const QByteArray other = "db.example:5432:reg:clinic:other\\:pass";
    {
        QFile file(pgpass);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(other + "\n" + server.host.toUtf8() + ":*:" + server.database.toUtf8() + ":" +
                   server.user.toUtf8() + ":old\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    Frm1 window;
    window.show();
    Fixture::enrol({.code = QStringLiteral("LOCAL")});
    openPanel(window);
    QVERIFY(result(window).contains(QStringLiteral("پرونده محلی")));
    typeAddress(window, server);
    click(window, "ServerTest");
    QVERIFY2(result(window).contains(QStringLiteral("پاسخ داد")), qPrintable(result(window)));
    QVERIFY(!Database::isServer(Database::File::Subjects)); // a test switches nothing

    click(window, "ServerUse");
    QVERIFY(Database::isServer(Database::File::Subjects));
    QVERIFY2(result(window).contains(ServerStore::describe(server)), qPrintable(result(window)));
    const QString choice = home.file(ServerStore::choiceFile());
    QVERIFY(!contentOf(choice).contains("cr et"));
    QCOMPARE(othersMay(choice), QFile::Permissions());
    QCOMPARE(contentOf(pgpass), server.host.toUtf8() + ":*:" + server.database.toUtf8() + ":" +
                                    server.user.toUtf8() + ":s\\:e\\\\cr et\n" + other + "\n");
    QCOMPARE(othersMay(pgpass), QFile::Permissions());
    QVERIFY(box(window, "ServerPassword")->text().isEmpty());

    // The screens now work on the server; the local file keeps what it held.
    click(window, "ServerClose");
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("ONSERVER")}));
    {
        ServerStore::Connection direct(server);
        QCOMPARE(StoreWords::told(direct.problem()), QString());
        QSqlQuery query(direct.db());
        QVERIFY(query.exec(QStringLiteral("SELECT string_agg(\"Code\", ',') FROM \"IDE\"")) &&
                query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("ONSERVER"));
    }
    const QString localFile = Database::absolutePath(Database::File::Subjects);

    // A new start of the program on this folder keeps the choice; one click goes back.
    Database::closeAll();
    openPanel(window);
    QCOMPARE(box(window, "ServerDatabase")->text(), server.database);
    click(window, "ServerLocal");
    QVERIFY(!Database::isServer(Database::File::Subjects));
    QVERIFY(!QFile::exists(choice));
    QVERIFY(result(window).contains(QStringLiteral("پرونده محلی")));
    click(window, "ServerClose");
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("BACKHOME")}));
    Database::closeAll();
    QCOMPARE(peek(localFile, QStringLiteral("SELECT Code FROM IDE ORDER BY ID")),
             (QStringList{"LOCAL", "BACKHOME"}));

    // The variable still chooses over the workstation's choice, and the panel says so.
    qputenv(ServerStore::Variable, chosenByVariable);
    Database::closeAll();
    QVERIFY(Database::isServer(Database::File::Subjects));
    openPanel(window);
    QVERIFY(result(window).contains(QLatin1String(ServerStore::Variable)));
}

QTEST_MAIN(TestServerPanel)
#include "tst_serverpanel.moc"
