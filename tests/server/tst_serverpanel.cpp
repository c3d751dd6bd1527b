// The server panel of the settings menu: testing an address, switching this workstation to a
// server and back to its local file, the password kept in ~/.pgpass only.

#include "app/Frm1.h"
#include "data/Database.h"
#include "data/ServerStore.h"
#include "support/ForeignFile.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

class TestServerPanel : public QObject
{
    Q_OBJECT

  private slots:
    void anAddressThatDoesNotServeChangesNothing_data();
    void anAddressThatDoesNotServeChangesNothing();
    void switchesToTheServerAndBack();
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

// A home folder of its own for the life of the object.
class TemporaryHome
{
  public:
    TemporaryHome() : previous_(qgetenv("HOME")) { qputenv("HOME", dir_.path().toUtf8()); }
    ~TemporaryHome() { qputenv("HOME", previous_); }
    QString file(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

} // namespace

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
    QString problem;
    QVERIFY2(ServerStore::parse(QString::fromUtf8(chosenByVariable), &server, &problem),
             qPrintable(problem));
    server.password = QStringLiteral("s:e\\cr et");
    qputenv(ServerStore::Variable, QByteArray()); // the workstation's own choice counts
    Database::closeAll();
    // A password file with a line of another server and an old line of this one.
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
    QCOMPARE(contentOf(pgpass), other + "\n" + server.host.toUtf8() +
                                    ":*:" + server.database.toUtf8() + ":" + server.user.toUtf8() +
                                    ":s\\:e\\\\cr et\n");
    QCOMPARE(othersMay(pgpass), QFile::Permissions());
    QVERIFY(box(window, "ServerPassword")->text().isEmpty());

    // The screens now work on the server; the local file keeps what it held.
    click(window, "ServerClose");
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("ONSERVER")}));
    {
        ServerStore::Connection direct(server);
        QCOMPARE(direct.problem(), QString());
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
